// Floating constants kept in the narrowest size that holds them exactly: a
// reference of an 8- or 16-byte constant whose value fits in fewer bytes
// reads a pooled constant of that size under a widening conversion.
#include "il/transform1.h"

#include "driver/messages.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/optimizer.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <cstring>

namespace {

struct Extended {
  bool sign;
  unsigned exponent; // 15 bits, biased by 16383
  uint64_t significand;
};

Extended read_extended(const uint8_t x[10]) {
  Extended e{};
  for (int i = 7; i >= 0; --i)
    e.significand = e.significand << 8 | x[i];
  e.exponent = (unsigned(x[9] & 0x7F) << 8) | x[8];
  e.sign = (x[9] & 0x80) != 0;
  return e;
}

void write_extended(const Extended &e, uint8_t x[10]) {
  for (int i = 0; i < 8; ++i)
    x[i] = uint8_t(e.significand >> (8 * i));
  x[8] = uint8_t(e.exponent);
  x[9] = uint8_t((e.exponent >> 8) & 0x7F) | (e.sign ? 0x80 : 0);
}

// A double (little-endian bytes) in the 80-bit form, exactly.
void double_to_extended(const uint8_t d[8], uint8_t x[10]) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | d[i];
  Extended e{};
  e.sign = (bits >> 63) != 0;
  unsigned exponent = unsigned(bits >> 52) & 0x7FF;
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF) {
    e.exponent = 0x7FFF;
    e.significand = uint64_t{1} << 63 | mantissa << 11;
  } else if (exponent == 0 && mantissa == 0) {
    e.exponent = 0;
  } else if (exponent == 0) { // subnormal: normalised in the wider exponent
    int shift = 0;
    while (!(mantissa & (uint64_t{1} << 52))) {
      mantissa <<= 1;
      ++shift;
    }
    e.exponent = unsigned(16383 - 1022 - shift);
    e.significand = mantissa << 11;
  } else {
    e.exponent = exponent - 1023 + 16383;
    e.significand = uint64_t{1} << 63 | mantissa << 11;
  }
  write_extended(e, x);
}

// The value in `m` (4 or 8) bytes; float_min_size said that it fits.
void narrowed(const uint8_t x[10], int m, uint8_t out[8]) {
  Extended e = read_extended(x);
  uint64_t bits;
  if (m == 4) {
    uint32_t f = e.sign ? 0x80000000u : 0;
    if (e.significand != 0 || e.exponent != 0)
      f |= (e.exponent - 16383 + 127) << 23 | (uint32_t(e.significand >> 40) & 0x7FFFFF);
    bits = f;
  } else {
    bits = e.sign ? uint64_t{1} << 63 : 0;
    if (e.exponent == 0x7FFF) {
      uint64_t mantissa = (e.significand >> 11) & ((uint64_t{1} << 52) - 1);
      if (mantissa == 0 && (e.significand << 1) != 0)
        mantissa = uint64_t{1} << 51; // a not-a-number stays one
      bits |= uint64_t{0x7FF} << 52 | mantissa;
    } else if (e.significand != 0 || e.exponent != 0) {
      bits |= uint64_t(e.exponent - 16383 + 1023) << 52 |
              ((e.significand >> 11) & ((uint64_t{1} << 52) - 1));
    }
  }
  for (int i = 0; i < m; ++i)
    out[i] = uint8_t(bits >> (8 * i));
}

} // namespace

IlNode *xf_narrow_float(IlNode *n) {
  IlSymbol *v = n->symbol;
  if (n->size != 8 && n->size != 16)
    msg_cannot_generate();
  uint8_t value[16];
  if (n->value2 != 0 || !static_float_value(v, value))
    return nullptr;
  uint8_t x[10];
  if (n->size == 8)
    double_to_extended(value, x);
  else
    std::memcpy(x, value, sizeof x);
  int m = float_min_size(x);
  if (m >= n->size)
    return nullptr;
  uint8_t bytes[8];
  narrowed(x, m, bytes);
  IlSymbol *pooled = const_pool_lookup(bytes, m, true);
  if (pooled == nullptr)
    return nullptr; // no pool: the constant keeps its size
  IlNode *r = xf_turned(n, 30, 0);
  xf_drop_aliases(r);
  r->symbol = pooled;
  r->size = m;
  r->value2 = 0;
  xf_alias(r, pooled, ALIAS_READ);
  il_compute_height(r);
  IlNode *k = xf_convert(r, 11, n->size);
  k->flags |= 0x00008000;
  xf_replace(n, k);
  return k;
}
