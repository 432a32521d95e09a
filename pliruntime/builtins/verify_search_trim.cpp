// VERIFY, SEARCH and TRIM for CHARACTER, BIT and GRAPHIC strings.
#include "bit_fetch.h"
#include "internal.h"

#include <cstring>

using namespace pli;

namespace {

// Positions count from 1 and 0 means not found; nonzero table entries mark the characters that
// stop the scan. Going backwards, start 0 is accepted and finds nothing.
int32_t scan(const uint8_t *s, int32_t length, const uint8_t *table, int32_t start, bool forward) {
  if (forward) {
    if (start <= 0 || start > length)
      return 0;
    for (int32_t i = start; i <= length; ++i)
      if (table[s[i - 1]] != 0)
        return i;
    return 0;
  }
  if (start < 0 || start > length)
    return 0;
  for (int32_t i = start; i >= 1; --i)
    if (table[s[i - 1]] != 0)
      return i;
  return 0;
}

} // namespace

extern "C" {

void ORXPBCVB(const void *set, int32_t length, int8_t varying, int8_t mode, uint8_t *table) {
  const uint8_t *s = varying_operand(set, length, varying);
  bool verify = mode == 1 || mode == -1;
  // VERIFY stops at a character outside the set and SEARCH at one inside it, so filling the table
  // in opposite ways lets one scan serve both. Repeated set characters do no harm.
  std::memset(table, verify ? 0xFF : 0, 256);
  for (int32_t i = 0; i < length; ++i)
    table[s[i]] = verify ? 0 : 0xFF;
}

// No length prefix is skipped here, so s must point at the characters themselves.
int32_t ORXPBCVE(const void *s, int32_t length, const uint8_t *table, int32_t start,
                 int8_t direction) {
  return scan(static_cast<const uint8_t *>(s), length, table, start, direction > 0);
}

// The result points into the source; nothing is copied. Nonzero entries in leading and trailing
// mark characters to keep: trimming blanks from '  ab ' finds first = 3 and last = 4, hence length
// 2.
void ORXPBCTM(const void *s, int32_t length, int8_t varying, const uint8_t *leading,
              const uint8_t *trailing, int32_t *result_length, const void **result_address) {
  const uint8_t *data = varying_operand(s, length, varying);
  *result_address = data;
  *result_length = 0;
  int32_t first = scan(data, length, leading, 1, true);
  if (first == 0)
    return;
  int32_t last = scan(data, length, trailing, length, false);
  // The two tables may differ: 'ab' with a trimmed in front and b behind gives first = 2 and last
  // = 1, and the result stays empty.
  if (last >= first) {
    *result_length = last - first + 1;
    *result_address = data + first - 1;
  }
}

int32_t ORXPBGVE(const void *s, int32_t length, const void *set, int32_t set_length, int32_t start,
                 int8_t mode) {
  bool forward = mode > 0;
  bool verify = mode == 1 || mode == -1;
  if (forward ? (start <= 0 || start > length + 1) : (start < 0 || start > length))
    return 0;
  const auto *ps = static_cast<const uint8_t *>(s);
  const auto *pt = static_cast<const uint8_t *>(set);
  for (int32_t i = start; forward ? i <= length : i >= 1; i += forward ? 1 : -1) {
    bool member = false;
    for (int32_t k = 0; k < set_length && !member; ++k)
      member = std::memcmp(ps + 2 * (i - 1), pt + 2 * k, 2) == 0;
    // With an empty set member stays false, so VERIFY returns the first position examined and
    // SEARCH finds nothing.
    if (member != verify)
      return i;
  }
  return 0;
}

int32_t ORXPBBVE(const void *s, int32_t bits, int32_t offset, const void *set, int32_t set_bits,
                 int32_t set_offset, int32_t start, int8_t mode) {
  bool forward = mode > 0;
  bool search = mode == 2 || mode == -2;
  if (forward ? (start <= 0 || start > bits + 1) : (start < 0 || start > bits))
    return 0;
  if (set_bits <= 0)
    return 1;
  const auto *pt = static_cast<const uint8_t *>(set);
  bool first = bit_at(pt, set_offset);
  // A set with both bit values matches every bit, so the answer is known without reading the
  // source. Otherwise the set comes down to the single value in first.
  if (set_bits > 1) {
    bool both = false;
    for (int32_t k = 1; k < set_bits && !both; ++k)
      both = bit_at(pt, static_cast<int64_t>(set_offset) + k) != first;
    if (both)
      return search ? start : 0;
  }
  // The loop stops at the first bit that differs from member: SEARCH for '1'B in '0010'B makes
  // member 0 and returns 3 from start 1.
  bool member = search ? !first : first; // SEARCH b is VERIFY against NOT b
  const auto *ps = static_cast<const uint8_t *>(s);
  for (int32_t i = start; forward ? i <= bits : i >= 1; i += forward ? 1 : -1)
    if (bit_at(ps, static_cast<int64_t>(offset) + i - 1) != member)
      return i;
  return 0;
}

void ORXPBCVR() {}
void ORXPBBVR() {}
void ORXPBGVR() {}

} // extern "C"
