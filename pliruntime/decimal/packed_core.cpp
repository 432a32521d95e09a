// Packed decimal moves with decimal shifts, and dropping digits with
// truncation, rounding, floor or ceiling.
#include "internal.h"

using namespace pli;

namespace {

constexpr int kShiftCap = 256;

uint8_t built_sign(uint8_t source_sign) { return negative_sign(source_sign) ? 0xD : 0xC; }

// Digits of a packed field, most significant last dropped by n (n >= 0).
void drop_digits(const Digits &in, int n, Digits &out) {
  out.n = 0;
  for (int i = n; i < in.n; ++i)
    out.d[out.n++] = in.d[i];
}

// Adds one unit to the last digit of the target's magnitude; a carry out of
// the first byte is dropped.
void packed_increment(uint8_t *t, int len) {
  Digits d;
  digits_from_packed(t, len, d);
  for (int i = 0; i < d.n; ++i) {
    if (d.d[i] < 9) {
      ++d.d[i];
      break;
    }
    d.d[i] = 0;
  }
  digits_to_packed(d, t, len, t[len - 1] & 0xF);
}

bool dropped_nonzero(const Digits &src, int n) {
  for (int i = 0; i < n && i < src.n; ++i)
    if (src.d[i] != 0)
      return true;
  return false;
}

enum class Round { Truncate, HalfUp, Floor, Ceiling };

// Stores the truncated value first, then adds one to its magnitude when the mode asks for it. The
// source digits and sign are saved before the target is written, so both may be the same field. A
// negative n counts as 0.
void drop_entry(const void *source, int32_t ps, void *target, int32_t pt, int32_t n, Round mode) {
  const auto *s = static_cast<const uint8_t *>(source);
  auto *t = static_cast<uint8_t *>(target);
  int sl = packed_length(ps);
  int tl = packed_length(pt);
  check_packed(s, sl);
  if (n < 0)
    n = 0;
  Digits src;
  digits_from_packed(s, sl, src);
  Digits kept;
  drop_digits(src, n, kept);
  uint8_t ssign = s[sl - 1] & 0xF;
  // An even n keeps the source's sign code as it is, while an odd n rewrites it as C or D. A
  // source sign F thus stays F for n = 2 and becomes C for n = 1.
  uint8_t sign = (n % 2 == 0) ? ssign : built_sign(ssign);
  digits_to_packed(kept, t, tl, sign);
  bool increment = false;
  switch (mode) {
  case Round::Truncate:
    break;
  case Round::HalfUp:
    // The highest dropped digit decides: 12350 with n = 2 looks at the 5 and turns 123 into 124.
    // The magnitude grows for either sign, so halves go away from zero. Beyond the source's digits
    // the deciding digit would be 0, hence no increment.
    increment = n > 0 && n <= src.n && src.d[n - 1] >= 5;
    break;
  case Round::Floor:
    // Floor enlarges the magnitude of negative values only: -1.2 becomes -2 and 1.2 stays 1.
    // Ceiling is the mirror image.
    increment = negative_sign(ssign) && dropped_nonzero(src, n);
    break;
  case Round::Ceiling:
    increment = !negative_sign(ssign) && dropped_nonzero(src, n);
    break;
  }
  if (increment)
    packed_increment(t, tl);
}

} // namespace

extern "C" {

// Moves raw bytes without checking or unpacking them. A longer target gets zero bytes on the left,
// a shorter one loses leading bytes.
void ORXPXDZ0(const void *source, int32_t ps, void *target, int32_t pt,
              PLI_OVERFLOW_ROUTINE overflow) {
  const auto *s = static_cast<const uint8_t *>(source);
  auto *t = static_cast<uint8_t *>(target);
  int sl = packed_length(ps);
  int tl = packed_length(pt);
  if (pt >= ps || tl >= sl) {
    int lead = tl - sl;
    if (lead > 0)
      std::memset(t, 0, lead);
    std::memmove(t + (lead > 0 ? lead : 0), s + (lead < 0 ? -lead : 0), lead >= 0 ? sl : tl);
    return;
  }
  for (int i = 0; i < sl - tl; ++i) {
    if (s[i] != 0) {
      // The routine is called once at most. If it returns, the low-order bytes are still moved.
      if (overflow != nullptr)
        overflow();
      break;
    }
  }
  std::memmove(t, s + (sl - tl), tl);
}

// A positive c multiplies by a power of ten and a negative one divides with truncation: 123
// becomes 12300 for c = 2 and 12 for c = -1. No shift at all is left to the plain byte move, which
// does not check the digits.
void ORXPXDZA(const void *source, int32_t ps, void *target, int32_t pt, int32_t c,
              PLI_OVERFLOW_ROUTINE overflow) {
  if (c == 0) {
    ORXPXDZ0(source, ps, target, pt, overflow);
    return;
  }
  const auto *s = static_cast<const uint8_t *>(source);
  auto *t = static_cast<uint8_t *>(target);
  int sl = packed_length(ps);
  int tl = packed_length(pt);
  check_packed(s, sl);
  Digits src;
  digits_from_packed(s, sl, src);
  Digits shifted;
  if (c < 0) {
    drop_digits(src, -c > kShiftCap ? kShiftCap : -c, shifted);
  } else {
    int append = c > kShiftCap ? kShiftCap : c;
    shifted.n = 0;
    for (int i = 0; i < append && shifted.n < kMaxDigits; ++i)
      shifted.d[shifted.n++] = 0;
    for (int i = 0; i < src.n && shifted.n < kMaxDigits; ++i)
      shifted.d[shifted.n++] = src.d[i];
  }
  // Significance: digits beyond the target's precision must be zero.
  bool lost = false;
  for (int i = pt; i < shifted.n; ++i)
    if (shifted.d[i] != 0)
      lost = true;
  if (lost) {
    if (overflow != nullptr)
      overflow();
    // An even precision leaves a spare digit position in its first byte, and the digit at index pt
    // would land there. For pt = 4, an overflowing 12345 is stored as 02345.
    if (pt % 2 == 0 && pt < shifted.n)
      shifted.d[pt] = 0;
  }
  digits_to_packed(shifted, t, tl, s[sl - 1] & 0xF);
}

void ORXPXDRT(const void *source, int32_t ps, void *target, int32_t pt, int32_t n) {
  drop_entry(source, ps, target, pt, n, Round::Truncate);
}

void ORXPXDRR(const void *source, int32_t ps, void *target, int32_t pt, int32_t n) {
  drop_entry(source, ps, target, pt, n, Round::HalfUp);
}

void ORXPXDRF(const void *source, int32_t ps, void *target, int32_t pt, int32_t n) {
  drop_entry(source, ps, target, pt, n, Round::Floor);
}

void ORXPXDRC(const void *source, int32_t ps, void *target, int32_t pt, int32_t n) {
  drop_entry(source, ps, target, pt, n, Round::Ceiling);
}

// Multiplies by a power of ten, putting n zeros below the source digits. Unlike ORXPXDZA it makes
// no significance test and takes no overflow routine.
void ORXPXDLT(const void *source, int32_t ps, void *target, int32_t pt, int32_t n) {
  const auto *s = static_cast<const uint8_t *>(source);
  auto *t = static_cast<uint8_t *>(target);
  int sl = packed_length(ps);
  int tl = packed_length(pt);
  check_packed(s, sl);
  if (n < 0)
    n = 0;
  Digits src;
  digits_from_packed(s, sl, src);
  Digits out;
  out.n = 0;
  for (int i = 0; i < n && out.n < kMaxDigits; ++i)
    out.d[out.n++] = 0;
  for (int i = 0; i < src.n && out.n < kMaxDigits; ++i)
    out.d[out.n++] = src.d[i];
  digits_to_packed(out, t, tl, s[sl - 1] & 0xF);
}

} // extern "C"
