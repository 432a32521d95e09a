// AND, OR, exclusive OR, NOT and BOOL on bit strings, and the any-one-bit test.
#include "bit_fetch.h"
#include "internal.h"

using namespace pli;

namespace {

// Handles eight bit pairs at once, adding one term for each bit set in m. With m = 6 the two
// middle terms make exclusive OR: x = 0x0C and y = 0x0A give 0x04 | 0x02 = 0x06.
uint8_t bool_op(int m, uint8_t x, uint8_t y) {
  // Bit j of m (from the top) is the result for (x, y) = (0,0), (0,1), (1,0), (1,1).
  uint8_t r = 0;
  if (m & 8)
    r |= static_cast<uint8_t>(~x & ~y);
  if (m & 4)
    r |= static_cast<uint8_t>(~x & y);
  if (m & 2)
    r |= static_cast<uint8_t>(x & ~y);
  if (m & 1)
    r |= static_cast<uint8_t>(x & y);
  return r;
}

// Shared loop of the two-operand entries and NOT. The operands may start at any bit offset, but
// the target has none and starts on a byte boundary.
template <class Op>
void binary(const void *x, int32_t xbits, int32_t xoff, const void *y, int32_t ybits, int32_t yoff,
            void *target, int32_t result_bits, Op op) {
  const auto *px = static_cast<const uint8_t *>(x);
  const auto *py = static_cast<const uint8_t *>(y);
  auto *t = static_cast<uint8_t *>(target);
  // Writes whole bytes: a result of 10 bits fills 2 bytes, including the bits past its end. The
  // count of bits left in an operand goes to zero or below once the result runs past it, and
  // fetch8 receives it that way.
  for (int64_t i = 0; i < result_bits; i += 8)
    t[i / 8] = op(fetch8(px, xoff + i, xbits - i), fetch8(py, yoff + i, ybits - i));
}

} // namespace

extern "C" {

void ORXPBBB1(const void *x, int32_t xb, int32_t xo, const void *y, int32_t yb, int32_t yo, void *t,
              int32_t rb) {
  binary(x, xb, xo, y, yb, yo, t, rb, [](uint8_t a, uint8_t b) { return uint8_t(a & b); });
}
void ORXPBBB7(const void *x, int32_t xb, int32_t xo, const void *y, int32_t yb, int32_t yo, void *t,
              int32_t rb) {
  binary(x, xb, xo, y, yb, yo, t, rb, [](uint8_t a, uint8_t b) { return uint8_t(a | b); });
}
void ORXPBBB6(const void *x, int32_t xb, int32_t xo, const void *y, int32_t yb, int32_t yo, void *t,
              int32_t rb) {
  binary(x, xb, xo, y, yb, yo, t, rb, [](uint8_t a, uint8_t b) { return uint8_t(a ^ b); });
}
void ORXPBBBC(const void *x, int32_t xb, int32_t xo, void *t, int32_t rb) {
  // NOT has one operand, so x stands in as the second with a length of 0 and the lambda ignores
  // what is fetched for it.
  binary(x, xb, xo, x, 0, 0, t, rb, [](uint8_t a, uint8_t) { return uint8_t(~a); });
}
void ORXPBBBO(const void *x, int32_t xb, int32_t xo, const void *y, int32_t yb, int32_t yo, void *t,
              int32_t rb, int32_t, const void *z, int32_t zb, int32_t zo) {
  // The operation string, limited to four bits, arrives in the top half of the byte, and the shift
  // brings it into 0 to 15: '0110'B is fetched as 0x60 and gives 6.
  int m = fetch8(static_cast<const uint8_t *>(z), zo, zb < 4 ? zb : 4) >> 4;
  binary(x, xb, xo, y, yb, yo, t, rb, [m](uint8_t a, uint8_t b) { return bool_op(m, a, b); });
}
// Stops at the first group of eight with a one bit. An empty string gives 0 without any fetch.
int32_t ORXPBBSO(const void *address, int32_t bits, int32_t offset) {
  const auto *p = static_cast<const uint8_t *>(address);
  for (int64_t i = 0; i < bits; i += 8)
    if (fetch8(p, offset + i, bits - i) != 0)
      return 1;
  return 0;
}

} // extern "C"
