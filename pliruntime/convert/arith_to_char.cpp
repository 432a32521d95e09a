// FIXED BINARY, FIXED DECIMAL, FLOAT and numeric PICTURE values to CHARACTER.
#include "char_side.h"

#include <cstring>

using namespace pli;

namespace {

// The intermediate form for FIXED BINARY values with a scale factor. Scales are stored with 128
// added, so 0x80 means 0.
constexpr PLI_DESCRIPTOR kExtendedDecimal = {{PLI_TYPE_FLOAT, 0x16, 33, 0x80}};
// The two digits of n stand at offset 2 * n, 47 at offset 94 for example.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

// Writes v right-aligned ending at end, two digits at a time; returns the first digit.
char *put_digits(uint64_t v, char *end) {
  // Digits are written in pairs, so an odd count touches one more byte on the left, which must
  // belong to the buffer. The loop runs at least once, so 0 still gives a digit.
  char *p = end;
  do {
    unsigned pair = static_cast<unsigned>(v % 100);
    v /= 100;
    *--p = kPairs[2 * pair + 1];
    *--p = kPairs[2 * pair];
  } while (v != 0);
  // The spare zero of the top pair becomes a blank: 123 is written as 0123 and then shown as "
  // 123". For 0 the pair 00 keeps its second digit.
  if (*p == '0' && p + 1 < end)
    *p++ = ' ';
  return p;
}

char *unsigned_digits(uint64_t v, char *buffer, int size) {
  std::memset(buffer, ' ', size);
  return put_digits(v, buffer + size);
}

// A record of the sign and 34 digits (side characters), left-aligned.
struct DigitRecord {
  char rec[35];
  int32_t exponent = 0;
};

void record_from_text(DigitRecord &r, bool negative, const char *digits, int count,
                      const CharSide &side) {
  r.rec[0] = static_cast<char>(side.out(negative ? '-' : '+'));
  for (int i = 0; i < 34; ++i)
    r.rec[1 + i] = static_cast<char>(side.out(i < count ? digits[i] : '0'));
  // The 34 digits are read as one integer times ten to the exponent. For 123 that integer is 123
  // followed by 31 zeros, so the exponent is 3 - 34 = -31. Zero gets exponent 0.
  r.exponent = count == 1 && digits[0] == '0' ? 0 : count - 34;
}

struct Precision {
  int32_t pq[2];
};

Precision fixed_bin_precision(const PLI_DESCRIPTOR *d) {
  // The scale is converted by its size and gets its sign back afterwards, since decimal_digits is
  // given only non-negative numbers here.
  int q = static_cast<int>(d->arith.scale) - 128;
  int dq = decimal_digits(q < 0 ? -q : q);
  return {{decimal_digits(d->arith.precision) + 1, q < 0 ? -dq : dq}};
}

void float_digits(const void *value, const PLI_DESCRIPTOR *d, DigitRecord &r,
                  const CharSide &side) {
  (side.ebcdic ? pliFloatToDigitsE : pliFloatToDigits)(value, d, r.rec, &r.exponent);
}

void fixed_bin_record(const void *s, const PLI_DESCRIPTOR *sd, DigitRecord &r,
                      const CharSide &side) {
  // Only a value with scale 0 is a plain integer whose digits can be written directly; any other
  // goes through the decimal float.
  if (sd->arith.scale != 0x80) {
    uint8_t temp[32] = {};
    (side.ebcdic ? ORXPHNF : ORXPCNF)(s, sd, temp, &kExtendedDecimal);
    float_digits(temp, &kExtendedDecimal, r, side);
    return;
  }
  uint64_t bits = fixed_bin_bits(s, sd);
  bool is_unsigned = sd->arith.flags & PLI_FLAG_UNSIGNED;
  int size = fixed_bin_size(sd);
  // The sign is tested on 64 bits, so a narrower negative value has to arrive from fixed_bin_bits
  // sign-extended.
  bool negative = !is_unsigned && static_cast<int64_t>(bits) < 0;
  char buffer[24];
  char *first;
  if (is_unsigned)
    first = size == 8 ? pliUnsigned64ToDigits(bits, buffer)
                      : pliUnsignedToDigits(static_cast<uint32_t>(bits), buffer);
  else if (size == 8)
    first = pliSigned64ToDigits(static_cast<int64_t>(bits), buffer);
  else
    first = ORXPCI2C(static_cast<int32_t>(bits), buffer);
  // The end depends on the routine used: the 32-bit ones fill 14 characters, the 64-bit ones all
  // 24. A wrong end would give a wrong digit count and with it a wrong exponent.
  char *end = buffer + (size == 8 ? 24 : 14);
  // The sign goes into the record separately, so it must not be counted as a digit. For -45 the
  // count is 2 and the exponent -32.
  if (*first == '-')
    ++first;
  record_from_text(r, negative, first, static_cast<int>(end - first), side);
}

// ERROR for an E item whose digit counts break the limits; returns after it.
void check_e_item(const PLI_KIND_RECORD *k) {
  int s = k->scale_or_digits, d = k->fraction_digits;
  if (s > 17 || d > 16 || d > s)
    ORXPERRC(PLI_ERROR, 247, 0);
}

void layout(const DigitRecord &r, const Precision &p, void *t, const PLI_KIND_RECORD *tk,
            const PLI_DESCRIPTOR *td, const CharSide &side) {
  if (is_e_item(tk)) {
    check_e_item(tk);
    // The float formatters take the exponent with its sign reversed, unlike the fixed ones below.
    int32_t scale[2] = {p.pq[0], -r.exponent};
    (side.ebcdic ? pliFormatFloatE : pliFormatFloat)(r.rec, scale, t, tk, td);
    return;
  }
  (side.ebcdic ? pliFormatFixedE : pliFormatFixed)(r.rec, r.exponent, p.pq, t, tk, td);
}

void fixed_bin_to_char(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                       const PLI_DESCRIPTOR *td, const CharSide &side) {
  DigitRecord r;
  fixed_bin_record(s, sd, r, side);
  layout(r, fixed_bin_precision(sd), t, tk, td, side);
}

void fixed_dec_to_char(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                       const PLI_DESCRIPTOR *td, const CharSide &side) {
  DigitRecord r;
  Precision p;
  (side.ebcdic ? pliCheckPackedDataE : pliCheckPackedData)(s, sd);
  (side.ebcdic ? pliPackedToDigitsE : pliPackedToDigits)(s, sd, r.rec, p.pq);
  int removed = 0;
  while (removed < 34 && side.in(static_cast<uint8_t>(r.rec[1 + removed])) == '0')
    ++removed;
  // An all-zero value stays as it is with exponent 0; counting its zeros would give it a
  // meaningless exponent.
  if (removed == 34) {
    r.exponent = 0;
  } else {
    std::memmove(r.rec + 1, r.rec + 1 + removed, 34 - removed);
    std::memset(r.rec + 35 - removed, side.out('0'), removed);
    // Moving the digits left multiplies the integer by ten for each zero removed, and the exponent
    // makes up for that and for the scale. In FIXED DECIMAL(5,2), 123.45 has 29 leading zeros, so
    // the exponent is -(29 + 2) = -31.
    r.exponent = -(removed + p.pq[1]);
  }
  layout(r, p, t, tk, td, side);
}

// An IEEE copy of a hexadecimal FLOAT value (both parts); returns the source to use.
const void *ieee_copy(const void *s, const PLI_DESCRIPTOR *&sd, PLI_DESCRIPTOR &copy_desc,
                      uint8_t *copy) {
  // Other values pass through and leave the copy unset. A converted one no longer has the HEX
  // flag, so the second call, in float_to_char, does not convert it again.
  if (sd->arith.type != PLI_TYPE_FLOAT || !(sd->arith.flags & PLI_FLAG_HEX))
    return s;
  copy_desc = *sd;
  copy_desc.arith.flags &= static_cast<uint8_t>(~PLI_FLAG_HEX);
  ORXPCYFF(s, sd, copy, &copy_desc);
  // The caller's descriptor pointer now points to copy_desc, so copy_desc and copy must live as
  // long as the caller uses the source.
  sd = &copy_desc;
  return copy;
}

void float_to_char(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                   const PLI_DESCRIPTOR *td, const CharSide &side) {
  PLI_DESCRIPTOR copy_desc;
  uint8_t copy[32];
  s = ieee_copy(s, sd, copy_desc, copy);
  DigitRecord r;
  float_digits(s, sd, r, side);
  int P = (sd->arith.flags & PLI_FLAG_DECIMAL) ? sd->arith.precision
                                               : decimal_digits(sd->arith.precision);
  Precision p{{P, 0}};
  if (is_p_item(tk)) {
    layout(r, p, t, tk, td, side);
    return;
  }
  int32_t scale[2] = {P, -r.exponent};
  // Without a picture item the value is first laid out as a field of P + 8 characters with one
  // digit before the point, then assigned to the target. For P = 6 the field has 14 characters and
  // 5 fraction digits.
  PLI_KIND_RECORD item{'P', 0x08, static_cast<uint16_t>(P + 8), static_cast<uint8_t>(P - 1),
                       static_cast<uint8_t>(P)};
  uint8_t field[300];
  (side.ebcdic ? pliFormatFloatE : pliFormatFloat)(r.rec, scale, field, &item, td);
  assign_characters(field, P + 8, t, td, side);
}

void real_to_char(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                  const PLI_DESCRIPTOR *td, const CharSide &side) {
  switch (sd->arith.type) {
  case PLI_TYPE_FIXED_BIN:
    fixed_bin_to_char(s, sd, t, tk, td, side);
    return;
  case PLI_TYPE_FIXED_DEC:
    fixed_dec_to_char(s, sd, t, tk, td, side);
    return;
  default:
    float_to_char(s, sd, t, tk, td, side);
    return;
  }
}

void check_picture_target(void *t, const PLI_KIND_RECORD *tk, const PLI_DESCRIPTOR *td,
                          const CharSide &side) {
  // The characters already stored are run through the picture conversion with the target as its
  // own source.
  if (tk && tk->kind == 12)
    (side.ebcdic ? ORXPHCQA : ORXPCCQA)(t, tk, td, t, tk, td);
}

void move_characters(const void *s, uint32_t length, const PLI_KIND_RECORD *sk, void *t,
                     const PLI_KIND_RECORD *tk, const PLI_DESCRIPTOR *td, const CharSide &side) {
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = PLI_FORM_CHAR;
  d.str.flags = side.str_flags();
  d.str.length = length;
  if (tk && tk->kind == 12)
    (side.ebcdic ? ORXPHCQA : ORXPCCQA)(s, sk, &d, t, tk, td);
  else
    (side.ebcdic ? ORXPHCCA : ORXPCCCA)(s, sk, &d, t, tk, td);
}

int part_width(const PLI_DESCRIPTOR *sd) {
  // This must agree with the field width float_to_char produces, P + 8.
  if (sd->arith.type == PLI_TYPE_FLOAT)
    return ((sd->arith.flags & PLI_FLAG_DECIMAL) ? sd->arith.precision
                                                 : decimal_digits(sd->arith.precision)) +
           8;
  Precision p = sd->arith.type == PLI_TYPE_FIXED_BIN
                    ? fixed_bin_precision(sd)
                    : Precision{{sd->arith.precision, static_cast<int>(sd->arith.scale) - 128}};
  int P = p.pq[0], Q = p.pq[1];
  int q = Q < 0 ? -Q : Q;
  // FIXED DECIMAL(5,2) needs 8 characters. A scale below 0 or above the precision takes one more,
  // and a second or third scale digit one each: (5,-12) needs 10.
  return P + 3 + (Q < 0 || Q > P ? 1 : 0) + (q > 9 ? 1 : 0) + (q > 99 ? 1 : 0);
}

void arith_to_char(const void *s, const PLI_DESCRIPTOR *sd, void *t, const PLI_KIND_RECORD *tk,
                   const PLI_DESCRIPTOR *td, const CharSide &side) {
  PLI_DESCRIPTOR copy_desc;
  uint8_t copy[32];
  // Converted before the parts are separated, so that both parts of a complex value are IEEE.
  s = ieee_copy(s, sd, copy_desc, copy);
  uint8_t type = sd->arith.type;
  bool picture = type >= 4 && type <= 7;
  if (picture) {
    uint32_t length = sd->bytes[5];
    // Both parts of a complex picture are moved as one string, so the length doubles.
    if (sd->arith.flags & PLI_FLAG_COMPLEX)
      length *= 2;
    move_characters(s, length, reinterpret_cast<const PLI_KIND_RECORD *>(sd), t, tk, td, side);
    return;
  }
  if (is_p_item(tk) || !(sd->arith.flags & PLI_FLAG_COMPLEX)) {
    real_to_char(s, sd, t, tk, td, side);
    check_picture_target(t, tk, td, side);
    return;
  }
  int w = part_width(sd);
  uint8_t area[128];
  PLI_DESCRIPTOR part{};
  part.str.cls = 2;
  part.str.form = PLI_FORM_CHAR;
  part.str.flags = side.str_flags();
  part.str.length = static_cast<uint32_t>(w);
  void *imaginary = nullptr;
  // Called for the address of the imaginary part, which is converted below.
  pliClearArithTarget(const_cast<void *>(s), sd, &imaginary, 1);
  real_to_char(s, sd, area, tk, &part, side);
  real_to_char(imaginary, sd, area + w, tk, &part, side);
  uint8_t *im = area + w;
  int blanks = 0;
  while (blanks < w && im[blanks] == side.blank())
    ++blanks;
  if (blanks > 0) {
    // The imaginary part needs a sign between it and the real part, and the last leading blank
    // gives way to the plus. With w = 8, "    4.50" becomes "+4.50" followed by 3 blanks.
    if (blanks < w && side.in(im[blanks]) != '-')
      im[--blanks] = side.out('+');
    std::memmove(im, im + blanks, w - blanks);
    std::memset(im + w - blanks, side.blank(), blanks);
  }
  int used = w - blanks;
  std::memmove(im + used + 1, im + used, blanks);
  im[used] = side.out('I');
  move_characters(area, static_cast<uint32_t>(2 * w + 1), tk, t, tk, td, side);
}

} // namespace

extern "C" {

// The buffer must have 14 characters, or 24 for the 64-bit forms. The digits end at its last byte
// without a NUL, and the result points to the first one.
char *pliUnsignedToDigits(uint32_t value, char *buffer) {
  return unsigned_digits(value, buffer, 14);
}
char *pliUnsigned64ToDigits(uint64_t value, char *buffer) {
  return unsigned_digits(value, buffer, 24);
}
char *pliSigned64ToDigits(int64_t value, char *buffer) {
  if (value == INT64_MIN) {
    const char text[] = "-9223372036854775808";
    std::memset(buffer, ' ', 24);
    std::memcpy(buffer + 4, text, 20);
    return buffer + 4;
  }
  // Negating in unsigned arithmetic avoids signed overflow.
  uint64_t m = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char *first = unsigned_digits(m, buffer, 24);
  // There is always room for the sign: 19 digits at most in 24 characters.
  if (value < 0)
    *--first = '-';
  return first;
}

// Only arith_to_char deals with pictures, complex values and the check of a picture target; the
// other three bodies go straight to the conversion of one source type.
PLI_ARITH_TO_STRING_TWIN(ORXPCACA, ORXPHACA, arith_to_char)
PLI_ARITH_TO_STRING_TWIN(ORXPCNC, ORXPHNC, fixed_bin_to_char)
PLI_ARITH_TO_STRING_TWIN(ORXPCDC, ORXPHDC, fixed_dec_to_char)
PLI_ARITH_TO_STRING_TWIN(ORXPCFC, ORXPHFC, float_to_char)

} // extern "C"
