// Decimal and binary arithmetic constants read from character strings.
#include "char_side.h"

#include <cmath>
#include <cstring>

using namespace pli;

namespace {

// Describes the 16-byte temporary that char_to_float fills through store_extended, so the two must
// agree on the format.
constexpr PLI_DESCRIPTOR kExtendedDecimal = {{PLI_TYPE_FLOAT, 0x16, 33, 0x80}};

// Expects a character already translated by side.in. Both scanners below use it, so decimal and
// binary constants accept the same letters.
bool is_exponent_letter(uint8_t a) {
  switch (a) {
  case 'D':
  case 'E':
  case 'F':
  case 'Q':
  case 'S':
  case 'd':
  case 'e':
  case 'f':
  case 'q':
  case 's':
    return true;
  default:
    return false;
  }
}

// Picks the detail code that goes with a CONVERSION raise. Flag bit 0x08 splits P items into 6 and
// 3, and the picture test is guarded because the record may be null.
int32_t detail_of(const PLI_KIND_RECORD *k) {
  if (is_p_item(k))
    return (k->flags & 0x08) ? 6 : 3;
  if (k && (k->kind == PLI_TYPE_PICTURE_FIXED || k->kind == PLI_TYPE_PICTURE_FLOAT))
    return 24;
  return 12;
}

// One attempt at a decimal constant; returns false after raising CONVERSION.
struct DecimalScan {
  const PLI_KIND_RECORD *kind;
  const CharSide &side;
  // Receives the text in the source's own character set, without a terminator. zero() fills 34
  // bytes whatever max is, and a normal scan can need max + 3 for a minus, a leading zero and the
  // point.
  char *out;
  int32_t max;
  Field f{};
  int32_t n = 0;
  // Power of ten that the text in out must still be multiplied by.
  int32_t exponent = 0;

  bool fail(const uint8_t *at) {
    side.raise(detail_of(kind), f.data, f.length, at);
    return false;
  }
  // Writes from out[0], so a minus stored earlier is lost and zero comes out unsigned, as one
  // digit.
  void zero() {
    std::memset(out, side.out('0'), 34);
    n = 1;
    exponent = 0;
  }
  uint8_t at(int32_t i) const { return side.in(f.data[i]); }

  // Fetches the field again and resets the results, because scan_decimal calls it repeatedly and a
  // failed attempt may have left partial output.
  bool run(const void *source, const PLI_DESCRIPTOR *d) {
    f = item_field(source, kind, d);
    n = 0;
    exponent = 0;
    bool p_item = is_p_item(kind);
    bool e_form = is_e_item(kind);
    int32_t i = 0, end = f.length;
    const uint8_t blank = side.blank();
    while (i < end && f.data[i] == blank)
      ++i;
    while (end > i && f.data[end - 1] == blank)
      --end;
    // An empty or all-blank field counts as zero, not as an error.
    if (i == end) {
      zero();
      return true;
    }
    if (at(i) == '+' || at(i) == '-') {
      // Only a minus is stored; a plus is accepted and dropped.
      if (at(i) == '-')
        out[n++] = static_cast<char>(f.data[i]);
      if (i + 1 == end)
        return fail(&f.data[i]);
      ++i;
    }
    int32_t sign_chars = n;
    bool zero_seen = false, point = false;
    int32_t copied = 0;
    if (at(i) != '.') {
      // Leading zeros are not copied and do not use up max, but zero_seen remembers that a digit
      // was present.
      while (i < end && at(i) == '0') {
        zero_seen = true;
        ++i;
      }
      if (i == end) {
        zero();
        return true;
      }
      for (; i < end && is_digit(at(i)) && copied < max; ++i, ++copied)
        out[n++] = static_cast<char>(f.data[i]);
      // Integer digits beyond max are dropped, and each raises the exponent to keep the magnitude.
      // With max 3, 12345 becomes 123 with exponent 2.
      for (; i < end && is_digit(at(i)); ++i)
        ++exponent;
      if (copied == 0 && !zero_seen && i == end)
        return fail(&f.data[end - 1]);
    }
    if (i < end && at(i) == '.') {
      point = true;
      // Gives the point a digit in front of it when the integer part was absent or all zeros.
      if (n == sign_chars)
        out[n++] = static_cast<char>(side.out('0'));
      out[n++] = static_cast<char>(f.data[i++]);
      // The digit limit is already used up, so the fraction is skipped; dropping it changes only
      // precision and leaves the exponent alone.
      if (copied >= max) {
        while (i < end && is_digit(at(i)))
          ++i;
      } else {
        if (copied == 0) {
          bool fraction_zero = false;
          // Zeros right after the point lower the exponent instead of being stored. For 0.0012 the
          // text becomes 0.12 with exponent -2.
          for (; i < end && at(i) == '0'; ++i) {
            --exponent;
            fraction_zero = zero_seen = true;
          }
          if (i == end && fraction_zero) {
            zero();
            return true;
          }
        }
        bool fraction_digit = false;
        for (; i < end && is_digit(at(i)) && copied < max; ++i, ++copied) {
          out[n++] = static_cast<char>(f.data[i]);
          fraction_digit = true;
        }
        for (; i < end && is_digit(at(i)); ++i) {
        }
        // Keeps a digit after the point for input such as 0. or 0.0E5, where no fraction digit was
        // copied.
        if (!fraction_digit && copied == 0 && zero_seen)
          out[n++] = static_cast<char>(side.out('0'));
      }
    } else if (i < end) {
      // A P item without an E form may not carry an exponent, and an exponent needs at least one
      // digit before it.
      if ((p_item && !e_form) || (copied == 0 && !zero_seen))
        return fail(&f.data[i]);
    }
    if (p_item && !e_form) {
      if (i < end)
        return fail(&f.data[i]);
      if (copied == 0 && !zero_seen)
        return fail(&f.data[end - 1]);
      // The scale byte is held with an offset of 128, so 128 means no scaling. Without a written
      // point, fraction_digits supplies the implied one: 12345 with two fraction digits gets
      // exponent -2, that is 123.45.
      exponent += static_cast<int32_t>(kind->scale_or_digits) - 128;
      if (!point)
        exponent -= kind->fraction_digits;
      return true;
    }
    if (i == end) {
      if (copied == 0 && !zero_seen)
        return fail(&f.data[end - 1]);
    } else if (!exponent_part(i, end)) {
      return false;
    }
    // The same implied point applies to the mantissa of an E item: 1234E2 with two fraction digits
    // ends with exponent 0.
    if (e_form && !point)
      exponent -= kind->fraction_digits;
    return true;
  }

  // Parses the exponent from i, which must be below end, and adds it to the adjustments made so
  // far. The letter may be missing if a sign is present, so 12+3 reads like 12E3.
  bool exponent_part(int32_t i, int32_t end) {
    bool negative = false;
    uint8_t c = at(i);
    bool letter = is_exponent_letter(c);
    if (letter) {
      if (i + 1 == end)
        return fail(&f.data[i]);
      ++i;
      c = at(i);
    }
    if (c == '+' || c == '-') {
      negative = c == '-';
      if (i + 1 == end)
        return fail(&f.data[i]);
      ++i;
    } else if (!letter) {
      return fail(&f.data[i]);
    } else if (!is_digit(c)) {
      return fail(&f.data[i]);
    }
    // At most four characters may follow, which bounds the value at 9999.
    if (end - i > 4)
      return fail(&f.data[i]);
    int32_t value = 0;
    for (int32_t k = i; k < end; ++k) {
      uint8_t a = at(k);
      if (is_digit(a)) {
        value = value * 10 + (a - '0');
        continue;
      }
      if (f.data[k] == side.blank()) {
        // For an embedded blank the error points at the next nonblank character. One exists
        // because run has already trimmed trailing blanks.
        int32_t m = k;
        while (m < end && f.data[m] == side.blank())
          ++m;
        return fail(&f.data[m]);
      }
      return fail(&f.data[k]);
    }
    exponent += negative ? -value : value;
    return true;
  }
};

void scan_decimal(const void *source, const PLI_KIND_RECORD *kind, const PLI_DESCRIPTOR *d,
                  char *digits, int32_t *length, int32_t *exponent, int32_t max,
                  const CharSide &side) {
  DecimalScan scan{kind, side, digits, max};
  // Repeats until a scan succeeds, so the outputs are set only from a complete attempt.
  while (!scan.run(source, d)) {
  }
  *length = scan.n;
  *exponent = scan.exponent;
}

void scanned_to_bcd(const char *s, int32_t length, int32_t exponent, PLI_BCD_WORK *work,
                    const CharSide &side) {
  // Sign in area[0] and 34 digits after it, the layout that pliDigitsToBcd reads.
  char area[36];
  std::memset(area, static_cast<char>(side.out('0')), sizeof area);
  area[0] = static_cast<char>(side.out('+'));
  int32_t fraction = 0;
  bool point = false;
  int32_t count = 0;
  for (int32_t i = 0; i < length; ++i)
    if (is_digit(side.in(static_cast<uint8_t>(s[i]))))
      ++count;
  // Right-aligns the digits so the last one lands in area[34]. For 12.5 the three digits go to 32
  // to 34 and fraction is 1, giving 125 with exponent -1. Beyond 34 digits the leading ones fall
  // off through the pos test.
  int32_t pos = 34 - count;
  bool nonzero = false;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t a = side.in(static_cast<uint8_t>(s[i]));
    if (a == '-')
      area[0] = s[i];
    else if (a == '.')
      point = true;
    else if (is_digit(a)) {
      ++pos;
      if (point)
        ++fraction;
      if (pos >= 1)
        area[pos] = s[i];
      nonzero |= a != '0';
    }
  }
  // Zero gets a fully cleared work value, so neither a sign nor an exponent survives.
  if (!nonzero) {
    std::memset(work, 0, sizeof *work);
    return;
  }
  if (side.ebcdic)
    pliDigitsToBcdE(area, exponent - fraction, work);
  else
    pliDigitsToBcd(area, exponent - fraction, work);
}

// One attempt at a binary constant; returns false after raising CONVERSION.
bool binary_constant(const Field &f, const CharSide &side, long double &value) {
  // Clamps the reported position to the last character when the scan has run off the end.
  auto fail = [&](int32_t i) {
    side.raise(12, f.data, f.length, &f.data[i < f.length ? i : f.length - 1]);
    return false;
  };
  int32_t i = 0, end = f.length;
  while (i < end && f.data[i] == side.blank())
    ++i;
  bool negative = false;
  if (i < end && (side.in(f.data[i]) == '+' || side.in(f.data[i]) == '-'))
    negative = side.in(f.data[i++]) == '-';
  uint64_t bits = 0;
  int significant = 0, fraction = 0;
  bool seen = false;
  for (; i < end && (side.in(f.data[i]) == '0' || side.in(f.data[i]) == '1'); ++i) {
    int b = side.in(f.data[i]) - '0';
    seen = true;
    if (significant == 0 && b == 0)
      continue;
    // The 63rd significant integer digit raises SIZE; stepping the counter past 62 stops later
    // digits from raising it again.
    if (significant == 62) {
      ORXPERRC(PLI_SIZE, 4, 32);
      ++significant;
      continue;
    }
    if (significant > 62)
      continue;
    bits = bits << 1 | static_cast<uint64_t>(b);
    ++significant;
  }
  if (i < end && side.in(f.data[i]) == '.') {
    for (++i; i < end && (side.in(f.data[i]) == '0' || side.in(f.data[i]) == '1'); ++i) {
      int b = side.in(f.data[i]) - '0';
      seen = true;
      // Leading fraction zeros add no bits but must count in the scaling: 0.0101 gives bits 5 and
      // fraction 4, so 0.3125.
      if (significant == 0 && b == 0) {
        ++fraction;
        continue;
      }
      // Digits past the 62nd are dropped and do not count in the scaling.
      if (significant >= 62)
        continue;
      bits = bits << 1 | static_cast<uint64_t>(b);
      ++significant;
      ++fraction;
    }
  }
  if (!seen)
    return fail(i);
  long double v = std::ldexp(static_cast<long double>(bits), -fraction);
  // Needs a character after the letter; a lone letter is left for the final check, which rejects
  // it.
  if (end - i >= 2 && is_exponent_letter(side.in(f.data[i]))) {
    ++i;
    bool minus = false;
    if (side.in(f.data[i]) == '+' || side.in(f.data[i]) == '-') {
      minus = side.in(f.data[i]) == '-';
      if (i + 1 == end)
        return fail(i);
      ++i;
    }
    int32_t e = 0, count = 0;
    for (; i < end && is_digit(side.in(f.data[i])); ++i) {
      if (++count > 5)
        return fail(i);
      e = e * 10 + (side.in(f.data[i]) - '0');
    }
    // The exponent is written in decimal but scales by powers of two, so 1E3B is 8. Zero needs no
    // scaling or range check.
    if (v != 0) {
      v = std::ldexp(v, minus ? -e : e);
      check_extended_range(v, true);
    }
  }
  // The only thing allowed after the number is one final B, in either case.
  if (i < end && !(i + 1 == end && (side.in(f.data[i]) == 'B' || side.in(f.data[i]) == 'b')))
    return fail(i);
  value = negative ? -v : v;
  return true;
}

void char_to_float(const void *source, const PLI_DESCRIPTOR *sd, void *target,
                   const PLI_DESCRIPTOR *td, const CharSide &side) {
  long double v = 0;
  // Fetches the string again for each attempt, as the decimal scan does.
  while (!binary_constant(string_field(source, sd), side, v)) {
  }
  uint8_t temp[16] = {};
  store_extended(temp, v);
  if (side.ebcdic)
    ORXPHYFF(temp, &kExtendedDecimal, target, td);
  else
    ORXPCYFF(temp, &kExtendedDecimal, target, td);
}

} // namespace

extern "C" {

void pliScanDecimalConstant(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *d,
                            char *digits, int32_t *length, int32_t *exponent, int32_t max) {
  scan_decimal(s, k, d, digits, length, exponent, max, kAsciiSide);
}
void pliScanDecimalConstantE(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *d,
                             char *digits, int32_t *length, int32_t *exponent, int32_t max) {
  scan_decimal(s, k, d, digits, length, exponent, max, kEbcdicSide);
}
void pliScannedToBcd(const char *s, int32_t length, int32_t exponent, PLI_BCD_WORK *w) {
  scanned_to_bcd(s, length, exponent, w, kAsciiSide);
}
void pliScannedToBcdE(const char *s, int32_t length, int32_t exponent, PLI_BCD_WORK *w) {
  scanned_to_bcd(s, length, exponent, w, kEbcdicSide);
}
void pliCharToFloat(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
                    const PLI_DESCRIPTOR *td) {
  char_to_float(s, sd, t, td, kAsciiSide);
}
void pliCharToFloatE(const void *s, const PLI_KIND_RECORD *, const PLI_DESCRIPTOR *sd, void *t,
                     const PLI_DESCRIPTOR *td) {
  char_to_float(s, sd, t, td, kEbcdicSide);
}
// Uses only the low four bits, so ASCII and EBCDIC digits both work. Nothing is checked: the
// caller must pass digits, and nine are sure to fit the result.
int32_t pliDigitsValue(const void *digits, int32_t count) {
  const auto *p = static_cast<const uint8_t *>(digits);
  int32_t v = 0;
  for (int32_t i = 0; i < count; ++i)
    v = v * 10 + (p[i] & 0x0F);
  return v;
}
// Returns a one-based position, leaving 0 to mean that no such character was found. Digits of both
// character sets are accepted, even mixed.
int32_t pliFirstNonDigit(const void *characters, int32_t count) {
  const auto *p = static_cast<const uint8_t *>(characters);
  for (int32_t i = 0; i < count; ++i)
    if (!is_digit(p[i]) && !(p[i] >= 0xF0 && p[i] <= 0xF9))
      return i + 1;
  return 0;
}
int32_t pliConversionDetail(const PLI_KIND_RECORD *k) { return detail_of(k); }

} // extern "C"
