// Comparison, concatenation and repetition of CHARACTER, BIT and GRAPHIC strings.
#include "bit_fetch.h"
#include "internal.h"

#include <cstring>

using namespace pli;

namespace {

int compare_chars(const uint8_t *a, int32_t na, const uint8_t *b, int32_t nb, uint8_t blank) {
  int32_t n = na < nb ? na : nb;
  for (int32_t i = 0; i < n; ++i)
    if (a[i] != b[i])
      return a[i] < b[i] ? -1 : 1;
  for (int32_t i = n; i < na; ++i)
    if (a[i] != blank)
      return a[i] < blank ? -1 : 1;
  for (int32_t i = n; i < nb; ++i)
    if (b[i] != blank)
      return b[i] > blank ? -1 : 1;
  return 0;
}

uint16_t unit(const uint8_t *p, int32_t i, int32_t n) {
  return i < n ? static_cast<uint16_t>(p[2 * i] << 8 | p[2 * i + 1]) : 0x8140;
}

} // namespace

extern "C" {

int32_t ORXPBCCA(const void *a, int32_t na, const void *b, int32_t nb) {
  return compare_chars(static_cast<const uint8_t *>(a), na, static_cast<const uint8_t *>(b), nb,
                       0x20);
}
int32_t ORXPBCCE(const void *a, int32_t na, const void *b, int32_t nb) {
  return compare_chars(static_cast<const uint8_t *>(a), na, static_cast<const uint8_t *>(b), nb,
                       0x40);
}

int32_t ORXPBBCM(const void *a, int32_t abits, int32_t aoff, const void *b, int32_t bbits,
                 int32_t boff) {
  const auto *pa = static_cast<const uint8_t *>(a);
  const auto *pb = static_cast<const uint8_t *>(b);
  int64_t n = abits > bbits ? abits : bbits;
  for (int64_t i = 0; i < n; i += 8) {
    uint8_t x = fetch8(pa, aoff + i, abits - i);
    uint8_t y = fetch8(pb, boff + i, bbits - i);
    if (x != y)
      return x > y ? 1 : -1;
  }
  return 0;
}

int32_t ORXPBGCM(const void *a, int32_t na, int8_t av, const void *b, int32_t nb, int8_t bv) {
  const uint8_t *pa = varying_operand(a, na, av);
  const uint8_t *pb = varying_operand(b, nb, bv);
  int32_t n = na > nb ? na : nb;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t x = unit(pa, i, na), y = unit(pb, i, nb);
    if (x != y)
      return x > y ? 1 : -1;
  }
  return 0;
}

void ORXPBCCM() {}

void ORXPBBCY(const void *source, int32_t bits, int32_t offset, int32_t count, void *target,
              int32_t, int32_t target_offset) {
  if (bits != 0 && 32767 / bits < count)
    count = 32767 / bits;
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = PLI_FORM_BIT;
  d.str.length = static_cast<uint32_t>(bits < 0 ? 0 : bits);
  d.str.bit_offset = static_cast<uint8_t>(offset);
  PLI_DESCRIPTOR td = d;
  auto *t = static_cast<uint8_t *>(target);
  int64_t position = target_offset;
  static const PLI_KIND_RECORD kBit{9, 0, 0, 0, 0};
  for (int32_t k = 0; k < count; ++k) {
    td.str.bit_offset = static_cast<uint8_t>(position & 7);
    ORXPCBBA(source, &kBit, &d, t + (position >> 3), &kBit, &td);
    position += bits;
  }
}

void ORXPBBCC(const void *a, int32_t abits, int32_t aoff, const void *b, int32_t bbits,
              int32_t boff, void *target, int32_t, int32_t target_offset) {
  ORXPBBCY(a, abits, aoff, 1, target, 0, target_offset);
  int64_t next = static_cast<int64_t>(target_offset) + abits;
  ORXPBBCY(b, bbits, boff, 1, static_cast<uint8_t *>(target) + (next >> 3), 0,
           static_cast<int32_t>(next & 7));
}

void ORXPBGCC(const void *a, int32_t na, int8_t av, const void *b, int32_t, int8_t bv, void *target,
              int32_t result_length) {
  const uint8_t *pa = varying_operand(a, na, av);
  int32_t nb = 0;
  const uint8_t *pb = varying_operand(b, nb, bv);
  auto *t = static_cast<uint8_t *>(target);
  std::memmove(t, pa, 2 * static_cast<size_t>(na));
  if (result_length > na)
    std::memmove(t + 2 * na, pb, 2 * static_cast<size_t>(result_length - na));
}

int32_t ORXPBGCL(const void *address) {
  const auto *p = static_cast<const uint8_t *>(address);
  int32_t n = 0;
  while (p[2 * n] != 0 || p[2 * n + 1] != 0)
    ++n;
  return n;
}

void ORXPBCCY(const void *source, int32_t length, int8_t varying, int32_t count, void *target,
              int32_t, int8_t target_varying) {
  const uint8_t *s = varying_operand(source, length, varying);
  auto *t = static_cast<uint8_t *>(target);
  uint8_t *data = target_varying > 0 ? t + 2 : t;
  int32_t copies = count > 0 ? count : 0;
  for (int32_t k = 0; k < copies; ++k)
    std::memmove(data + static_cast<size_t>(k) * length, s, length);
  if (target_varying > 0)
    store_native_prefix(t, copies * length);
}

void ORXPBGCY(const void *source, int32_t length, int8_t varying, int32_t count, void *target,
              int32_t, int8_t target_varying) {
  const uint8_t *s = varying_operand(source, length, varying);
  if (length != 0 && 16383 / length < count)
    count = 16383 / length;
  auto *t = static_cast<uint8_t *>(target);
  uint8_t *data = target_varying > 0 ? t + 2 : t;
  int32_t copies = count > 0 ? count : 0;
  for (int32_t k = 0; k < copies; ++k)
    std::memmove(data + 2 * static_cast<size_t>(k) * length, s, 2 * static_cast<size_t>(length));
  if (target_varying > 0)
    store_native_prefix(t, copies * length);
}

} // extern "C"
