// The string search built-ins (INDEX, VERIFY, SEARCH, TALLY and their kin) and
// LENGTH and MAXLENGTH.
#include "builtin_table.hpp"

#include "orxws20.h"

#include <cstring>

namespace plieval {

namespace {

// Evaluates the string built-ins on the operand stack and pushes a FIXED BINARY(31) result.
// EVAL_STRING_SEARCH checks the arguments, answers LENGTH and MAXLENGTH from the operand's extent,
// and for the searches brings both strings to a common kind. It then calls ORXQEVC, ORXQEVB or
// ORXQEVG for character, bit or graphic data, and these use searchBy to pick the run-time routine
// for the function code. The two conversion buffers are shared by all calls, so a search must be
// finished before the next one starts.
enum Function : uint8_t {
  f_index = 1,
  f_length,
  f_verify,
  f_maxlength,
  f_search,
  f_searchr,
  f_trim,
  f_verifyr,
  f_tally
};

// One buffer per operand, so converting the second string cannot overwrite the first.
uint8_t work1[kWorkBuffer], work2[kWorkBuffer];

// The membership table of set: 255 at its characters (member) or elsewhere.
void membership(const uint8_t *set, int32_t length, bool member, uint8_t table[256]) {
  // SEARCH marks the characters in the set and VERIFY those outside it, so one scan routine serves
  // both. An empty set therefore marks nothing for SEARCH and everything for VERIFY; duplicates do
  // no harm.
  std::memset(table, member ? 0 : 255, 256);
  for (int32_t i = 0; i < length; ++i)
    table[set[i]] = member ? 255 : 0;
}

// The size tells VERIFY (1) from SEARCH (2), and a negative sign selects the form that works from
// the right.
int8_t modeOf(uint8_t function) {
  switch (function) {
  case f_verify:
    return 1;
  case f_search:
    return 2;
  case f_searchr:
    return -2;
  default:
    return -1; // VERIFYR
  }
}

[[noreturn]] void unmatched(const char *routine) {
  ORXPERNP(routine, static_cast<int32_t>(std::strlen(routine)));
  // Upholds noreturn if the error routine comes back.
  fail(0);
}

uint16_t lengthPrefix(const uint8_t *data, const EXP_EXTENT *extent) {
  // Bytes 1 and 2 read as 258 in big-endian order and as 513 in little-endian order.
  return (extent->str.flags & x_prefix_big_endian) ? static_cast<uint16_t>(data[0] << 8 | data[1])
                                                   : static_cast<uint16_t>(data[0] | data[1] << 8);
}

int32_t currentLength(const EXP_OPERAND *o, bool maximum) {
  const uint8_t code = o->type->arith.type;
  if (code == t_picture_fixed || code == t_picture_float)
    return static_cast<int32_t>(TYPE_STORAGE_SIZE(o->type, o->extent));
  if (o->extent == nullptr)
    fail(0);
  const EXP_EXTENT *extent = o->extent;
  // Answered before the data pointer is looked at, so MAXLENGTH needs no value.
  if (maximum)
    return static_cast<int32_t>(extent->str.length);
  const auto *data = static_cast<const uint8_t *>(o->data);
  if (data == nullptr)
    fail(0);
  const uint32_t limit = extent->str.length;
  switch (extent->str.form) {
  case 3: { // NUL-terminated characters
    // The scan stops at the declared length, which is also the result when no NUL is found.
    const void *end = std::memchr(data, 0, limit);
    return static_cast<int32_t>(end != nullptr ? static_cast<const uint8_t *>(end) - data : limit);
  }
  case 4:
  case 7:
  case 11:
    return lengthPrefix(data, extent);
  case 10: { // NUL-terminated graphic characters
    uint32_t n = 0;
    // Only a pair of zero bytes ends the string; a character with one zero byte still counts.
    while (n < limit && (data[2 * n] != 0 || data[2 * n + 1] != 0))
      ++n;
    return static_cast<int32_t>(n);
  }
  default:
    // Other forms have no stored length, so the declared one is the current one.
    return static_cast<int32_t>(limit);
  }
}

} // namespace

namespace {

// One function code to the run-time routine of one string kind.
template <class Index, class Tally, class Verify>
void searchBy(uint8_t function, const char *routine, int32_t *result, Index index, Tally tally,
              Verify verify) {
  switch (function) {
  case f_index:
    *result = index();
    return;
  case f_tally:
    *result = tally();
    return;
  case f_verify:
  case f_search:
  case f_searchr:
  case f_verifyr:
    *result = verify(modeOf(function));
    return;
  default:
    unmatched(routine);
  }
}

} // namespace

void ORXQEVC(uint8_t function, const uint8_t *s, uint32_t s_length, const uint8_t *t,
             uint32_t t_length, int32_t start, int32_t *result) {
  // Lengths wrap at 32768: 32767 passes unchanged and 32770 is searched as 2.
  const auto ls = static_cast<int32_t>(s_length % 32768);
  const auto lt = static_cast<int32_t>(t_length % 32768);
  searchBy(
      function, "ORXQEVC", result, [&] { return ORXPBCIN(s, ls, t, lt, start); },
      [&] { return ORXPBCTY(s, ls, t, lt); },
      [&](int8_t mode) {
        uint8_t table[256];
        // Built only when a function of the VERIFY or SEARCH family runs; INDEX and TALLY use the
        // string t directly.
        membership(t, lt, function == f_search || function == f_searchr, table);
        return ORXPBCVE(s, ls, table, start, mode);
      });
}

void ORXQEVB(uint8_t function, const uint8_t *s, uint32_t s_length, const uint8_t *t,
             uint32_t t_length, int32_t start, int32_t *result) {
  const auto ls = static_cast<int32_t>(s_length % 32768);
  const auto lt = static_cast<int32_t>(t_length % 32768);
  searchBy(
      function, "ORXQEVB", result, [&] { return ORXPBBIN(s, ls, 0, t, lt, 0, start); },
      [&] { return ORXPBBTY(s, ls, 0, t, lt, 0); },
      [&](int8_t mode) { return ORXPBBVE(s, ls, 0, t, lt, 0, start, mode); });
}

void ORXQEVG(uint8_t function, const uint8_t *s, uint32_t s_length, const uint8_t *t,
             uint32_t t_length, int32_t start, int32_t *result) {
  // Graphic lengths count two-byte characters, so they wrap at half the character limit.
  const auto ls = static_cast<int32_t>(s_length % 16384);
  const auto lt = static_cast<int32_t>(t_length % 16384);
  searchBy(
      function, "ORXQEVG", result, [&] { return ORXPBGIN(s, ls, t, lt, start); },
      [&] { return ORXPBGTY(s, ls, t, lt); },
      [&](int8_t mode) { return ORXPBGVE(s, ls, t, lt, start, mode); });
}

void EVAL_STRING_SEARCH(const BuiltinCall &call) {
  // Every argument is checked before any is converted, and the message depends on the position of
  // the first bad one.
  for (uint32_t i = 1; i <= call.count; ++i) {
    if (isComputational(builtinArgument(call, i)->type->arith.type))
      continue;
    if (call.count == 1)
      failBuiltin(call, 1076);
    if (i == 3)
      SET_INSERT_INT(2, 3);
    failBuiltin(call, i == 1 ? 1081 : i == 2 ? 1082 : 1091);
  }
  int32_t result = 0;
  switch (call.index) {
  case f_length:
  case f_maxlength: {
    const EXP_OPERAND *x = builtinArgument(call, 1);
    const uint8_t code = x->type->arith.type;
    // Coded numbers are refused, but pictures pass because their value is stored as characters.
    if (code == t_fixed_bin || code == t_fixed_dec || code == t_float)
      failBuiltin(call, 1130);
    result = currentLength(x, call.index == f_maxlength);
    break;
  }
  case f_index:
  case f_verify:
  case f_search:
  case f_searchr:
  case f_verifyr:
  case f_tally: {
    int32_t start = call.count == 3 ? OPERAND_INTEGER(builtinArgument(call, 3)) : 1;
    const EXP_OPERAND *a = builtinArgument(call, 1), *b = builtinArgument(call, 2);
    // Both operands must be fetched as the same kind, since each search routine compares like with
    // like.
    const uint8_t kind = CONCAT_RESULT_KIND(a->type, b->type, true);
    const uint8_t *s = nullptr, *t = nullptr;
    uint32_t ls = 0, lt = 0;
    if (kind == t_bit) {
      BIT_OPERAND(a, work1, &s, &ls);
      BIT_OPERAND(b, work2, &t, &lt);
    } else if (kind == t_graphic) {
      GRAPHIC_OPERAND(a, work1, &s, &ls);
      GRAPHIC_OPERAND(b, work2, &t, &lt);
    } else {
      CHAR_OPERAND(a, work1, &s, &ls);
      CHAR_OPERAND(b, work2, &t, &lt);
    }
    // The right-to-left forms start at the last character by default. This must wait until the
    // operand is fetched, as ls is 0 before that; an empty string gives start 0.
    if (call.count < 3 && (call.index == f_searchr || call.index == f_verifyr))
      start = static_cast<int32_t>(ls);
    if (kind == t_bit)
      ORXQEVB(call.index, s, ls, t, lt, start, &result);
    else if (kind == t_graphic)
      ORXQEVG(call.index, s, ls, t, lt, start, &result);
    else
      ORXQEVC(call.index, s, ls, t, lt, start, &result);
    break;
  }
  default: // TRIM
    // f_trim ends here as well, together with unknown codes.
    failBuiltin(call, 1104);
  }
  // The arguments come off only now, because s and t may refer to their data during the search.
  POP_OPERANDS(call.count);
  // The raw scale byte 128 stands for scale 0.
  const PLI_DESCRIPTOR type = {{t_fixed_bin, f_long, 31, 128}};
  PUSH_INLINE_VALUE(type, &result, 4);
}

} // namespace plieval
