// CHARACTER to FIXED BINARY, FIXED DECIMAL and FLOAT, real or complex, decimal
// or binary constants.
#include "char_side.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace pli;

namespace {

constexpr PLI_DESCRIPTOR kExtendedBinary = {{PLI_TYPE_FLOAT, 0x12, 54, 0x80}};
constexpr PLI_DESCRIPTOR kExtendedDecimal = {{PLI_TYPE_FLOAT, 0x16, 33, 0x80}};

// IEEE targets take the correctly rounded value of the scanned
// constant; false when the value lies outside the target's normal range (the
// way through an extended value raises its condition).
bool to_ieee(const char *digits, int32_t length, int32_t exponent, void *t,
             const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t f = td->arith.flags;
  if (f & PLI_FLAG_HEX)
    return false;
  char text[64];
  int n = 0;
  for (int32_t i = 0; i < length; ++i)
    text[n++] = static_cast<char>(side.in(static_cast<uint8_t>(digits[i])));
  auto [end, ec] = std::to_chars(text + n, text + sizeof text, exponent);
  (void)ec;
  int size = (f & PLI_FLAG_EXTENDED) ? 10 : (f & PLI_FLAG_LONG) ? 8 : 4;
  std::memmove(text + n + 1, text + n, end - (text + n));
  text[n] = 'e';
  end += 1;
  uint8_t value[10];
  const bool zero = std::all_of(text, text + n, [](char c) { return c == '0'; });
  if (size == 10) {
    long double x = 0;
    if (std::from_chars(text, end, x).ec != std::errc() || (!zero && !std::isnormal(x)))
      return false;
    std::memcpy(value, &x, 10);
  } else if (size == 8) {
    double x = 0;
    if (std::from_chars(text, end, x).ec != std::errc() || (!zero && !std::isnormal(x)))
      return false;
    std::memcpy(value, &x, 8);
  } else {
    float x = 0;
    if (std::from_chars(text, end, x).ec != std::errc() || (!zero && !std::isnormal(x)))
      return false;
    std::memcpy(value, &x, 4);
  }
  auto *target = static_cast<uint8_t *>(t);
  std::memcpy(target, value, size);
  if (f & PLI_FLAG_COMPLEX)
    std::memset(target + (size == 10 ? 16 : size), 0, size);
  return true;
}

bool nonzero(const char *digits, int32_t length, const CharSide &side) {
  return std::any_of(digits, digits + length,
                     [&side](char c) { return side.in(static_cast<uint8_t>(c)) != '0'; });
}

void to_float(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
              const PLI_DESCRIPTOR *td, const CharSide &side) {
  char digits[40];
  int32_t length = 0, exponent = 0;
  PLI_BCD_WORK work;
  long double value = 0;
  uint8_t temp[32] = {};
  if (side.ebcdic) {
    pliScanDecimalConstantE(s, k, sd, digits, &length, &exponent, 34);
    if (to_ieee(digits, length, exponent, t, td, side))
      return;
    pliScannedToBcdE(digits, length, exponent, &work);
    pliBcdToFloatE(&work, &value);
    check_extended_range(value, nonzero(digits, length, side));
    store_extended(temp, value);
    ORXPHYFF(temp, &kExtendedDecimal, t, td);
  } else {
    pliScanDecimalConstant(s, k, sd, digits, &length, &exponent, 34);
    if (to_ieee(digits, length, exponent, t, td, side))
      return;
    pliScannedToBcd(digits, length, exponent, &work);
    pliBcdToFloat(&work, &value);
    check_extended_range(value, nonzero(digits, length, side));
    store_extended(temp, value);
    ORXPCYFF(temp, &kExtendedDecimal, t, td);
  }
}

void to_fixed_bin(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
                  const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t temp[32] = {};
  to_float(s, k, sd, temp, &kExtendedBinary, side);
  if (side.ebcdic)
    ORXPHEFX(temp, &kExtendedBinary, t, td);
  else
    ORXPCEFX(temp, &kExtendedBinary, t, td);
}

void to_fixed_dec(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
                  const PLI_DESCRIPTOR *td, const CharSide &side) {
  char digits[40];
  int32_t length = 0, exponent = 0;
  if (side.ebcdic) {
    pliScanDecimalConstantE(s, k, sd, digits, &length, &exponent, 31);
    pliDigitsToFixedDecE(digits, length, exponent, td, t);
  } else {
    pliScanDecimalConstant(s, k, sd, digits, &length, &exponent, 31);
    pliDigitsToFixedDec(digits, length, exponent, td, t);
  }
}

// A binary constant through an extended temporary.
void binary_via_float(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
                      const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t temp[32] = {};
  if (side.ebcdic)
    pliCharToFloatE(s, k, sd, temp, &kExtendedBinary);
  else
    pliCharToFloat(s, k, sd, temp, &kExtendedBinary);
  if (td->arith.type == PLI_TYPE_FIXED_BIN) {
    (side.ebcdic ? ORXPHEFX : ORXPCEFX)(temp, &kExtendedBinary, t, td);
    return;
  }
  (side.ebcdic ? ORXPHHFD : ORXPCHFD)(temp, &kExtendedBinary, t, td);
}

void to_picture(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
                const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t temp[32] = {};
  if (td->arith.type == PLI_TYPE_PICTURE_FIXED) {
    PLI_DESCRIPTOR dd{};
    dd.arith = {PLI_TYPE_FIXED_DEC,
                static_cast<uint8_t>(PLI_FLAG_DECIMAL | (td->arith.flags & PLI_FLAG_NO_SIZE)),
                td->arith.precision, td->arith.scale};
    to_fixed_dec(s, k, sd, temp, &dd, side);
    (side.ebcdic ? ORXPHODP : ORXPCODP)(temp, &dd, t, td);
    return;
  }
  to_float(s, k, sd, temp, &kExtendedBinary, side);
  (side.ebcdic ? ORXPHHFP : ORXPCHFP)(temp, &kExtendedBinary, t, td);
}

void binary_to_picture(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
                       const PLI_DESCRIPTOR *td, const CharSide &side) {
  uint8_t temp[32] = {};
  (side.ebcdic ? pliCharToFloatE : pliCharToFloat)(s, k, sd, temp, &kExtendedDecimal);
  (side.ebcdic ? ORXPHHFP : ORXPCHFP)(temp, &kExtendedDecimal, t, td);
}

void by_target_type(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
                    const PLI_DESCRIPTOR *td, const CharSide &side) {
  switch (td->arith.type) {
  case PLI_TYPE_FIXED_BIN:
    to_fixed_bin(s, k, sd, t, td, side);
    return;
  case PLI_TYPE_FIXED_DEC:
    to_fixed_dec(s, k, sd, t, td, side);
    return;
  case PLI_TYPE_FLOAT:
    to_float(s, k, sd, t, td, side);
    return;
  default:
    to_picture(s, k, sd, t, td, side);
    return;
  }
}

void part_to_arith(const uint8_t *first, const uint8_t *last, void *t,
                   const PLI_DESCRIPTOR *complex_td, const CharSide &side) {
  PLI_DESCRIPTOR real_td = *complex_td;
  real_td.arith.flags &= static_cast<uint8_t>(~PLI_FLAG_COMPLEX);
  const PLI_DESCRIPTOR *td = &real_td;
  PLI_KIND_RECORD kind{8, 0, 0, 0, 0};
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = PLI_FORM_CHAR;
  d.str.flags = side.str_flags();
  auto length = static_cast<uint32_t>(last - first + 1);
  uint8_t a = side.in(*last);
  if (a == 'B' || a == 'b') {
    d.str.length = length - 1;
    if (td->arith.type == PLI_TYPE_FLOAT)
      (side.ebcdic ? pliCharToFloatE : pliCharToFloat)(first, &kind, &d, t, td);
    else if (td->arith.type == PLI_TYPE_FIXED_BIN || td->arith.type == PLI_TYPE_FIXED_DEC)
      binary_via_float(first, &kind, &d, t, td, side);
    else
      binary_to_picture(first, &kind, &d, t, td, side);
    return;
  }
  d.str.length = length;
  by_target_type(first, &kind, &d, t, td, side);
}

void clear_target(void *value, const PLI_DESCRIPTOR *d, void **imaginary, int32_t mode) {
  int size = arith_part_size(d);
  auto *p = static_cast<uint8_t *>(value);
  *imaginary = p + size;
  if (mode <= 1)
    return;
  uint8_t *part = mode == 2 ? p + size : p;
  switch (d->arith.type) {
  case PLI_TYPE_FIXED_BIN:
    std::memset(part, 0, size);
    return;
  case PLI_TYPE_FIXED_DEC:
    std::memset(part, 0, size);
    part[size - 1] = 0x0C;
    return;
  case PLI_TYPE_FLOAT:
    std::memset(part, 0, size < 10 ? size : 10);
    return;
  default: {
    static const uint8_t kPositiveZero = 0x0C;
    static const PLI_DESCRIPTOR kDec1 = {{PLI_TYPE_FIXED_DEC, PLI_FLAG_DECIMAL, 1, 0x80}};
    PLI_DESCRIPTOR real = *d;
    real.arith.flags &= static_cast<uint8_t>(~PLI_FLAG_COMPLEX);
    ORXPCODP(&kPositiveZero, &kDec1, part, &real);
    return;
  }
  }
}

bool is_letter_i(uint8_t a) { return a == 'I' || a == 'i'; }
bool is_letter_b(uint8_t a) { return a == 'B' || a == 'b'; }
bool is_exponent_letter(uint8_t a) {
  return a == 'D' || a == 'E' || a == 'F' || a == 'Q' || a == 'S' || a == 'd' || a == 'e' ||
         a == 'f' || a == 'q' || a == 's';
}

void char_to_arith(const void *s, const PLI_KIND_RECORD *k, const PLI_DESCRIPTOR *sd, void *t,
                   const PLI_DESCRIPTOR *td, const CharSide &side) {
  static const uint8_t kZeroText[2] = {'0', 0xF0};
  for (;;) {
    Field f = string_field(s, sd);
    if (f.length <= 0) {
      const uint8_t *zero = &kZeroText[side.ebcdic ? 1 : 0];
      part_to_arith(zero, zero, t, td, side);
      break;
    }
    int32_t i = 0, end = f.length;
    while (i < end && f.data[i] == side.blank())
      ++i;
    if (i == end) {
      side.raise(12, f.data, f.length, f.data);
      continue;
    }
    while (f.data[end - 1] == side.blank())
      --end;
    if (is_letter_i(side.in(f.data[end - 1]))) {
      if (end - 1 == i) {
        side.raise(12, f.data, f.length, f.data);
        continue;
      }
      int32_t j = end - 2;
      if (is_letter_b(side.in(f.data[j])) && j > i)
        --j;
      int32_t start = i;
      for (; j > i; --j) {
        uint8_t a = side.in(f.data[j]);
        if ((a == '+' || a == '-') && !is_exponent_letter(side.in(f.data[j - 1]))) {
          start = j;
          break;
        }
      }
      void *imaginary = nullptr;
      uint8_t scratch[64];
      clear_target(t, td, &imaginary, 1);
      bool complex = td->arith.flags & PLI_FLAG_COMPLEX;
      part_to_arith(&f.data[start], &f.data[end - 2], complex ? imaginary : scratch, td, side);
      if (start > i)
        part_to_arith(&f.data[i], &f.data[start - 1], t, td, side);
      else
        clear_target(t, td, &imaginary, 3);
      return;
    }
    if (end - i > 1 && is_letter_b(side.in(f.data[end - 1])))
      part_to_arith(&f.data[i], &f.data[end - 1], t, td, side);
    else
      by_target_type(s, k, sd, t, td, side);
    break;
  }
  if (td->arith.flags & PLI_FLAG_COMPLEX) {
    void *imaginary = nullptr;
    clear_target(t, td, &imaginary, 2);
  }
}

void check_char_picture(const void *string, const void *record, int32_t *result,
                        const uint8_t *letters, const CharSide &side) {
  const auto *r = static_cast<const uint8_t *>(record);
  const auto *p = static_cast<const uint8_t *>(string);
  uint16_t n;
  std::memcpy(&n, r + 2, 2);
  *result = 0;
  for (int i = 0; i < n; ++i) {
    uint8_t a = side.in(p[i]);
    bool blank = p[i] == side.blank();
    bool ok = true;
    if (r[6 + i] == 0)
      ok = blank || (a >= 'A' && a <= 'Z') || (letters && letters[p[i]] == 0);
    else if (r[6 + i] == 4)
      ok = blank || is_digit(a);
    if (!ok) {
      *result = 1;
      return;
    }
  }
}

} // namespace

extern "C" {

PLI_STRING_TO_ARITH_TWIN(ORXPCCAA, ORXPHCAA, char_to_arith)
PLI_STRING_TO_ARITH_TWIN(ORXPCCN, ORXPHCN, to_fixed_bin)
PLI_STRING_TO_ARITH_TWIN(ORXPCCD, ORXPHCD, to_fixed_dec)
PLI_STRING_TO_ARITH_TWIN(ORXPCTHF, ORXPHTHF, to_float)
PLI_STRING_TO_ARITH_TWIN(pliCharToFixedBin, pliCharToFixedBinE, binary_via_float)
PLI_STRING_TO_ARITH_TWIN(pliBinaryCharToDecimal, pliBinaryCharToDecimalE, binary_via_float)
PLI_STRING_TO_ARITH_TWIN(pliCharToPicture, pliCharToPictureE, to_picture)
PLI_STRING_TO_ARITH_TWIN(pliBinaryCharToPicture, pliBinaryCharToPictureE, binary_to_picture)

void pliCharPartToArith(const void *first, const void *last, void *t, const PLI_DESCRIPTOR *td) {
  part_to_arith(static_cast<const uint8_t *>(first), static_cast<const uint8_t *>(last), t, td,
                kAsciiSide);
}
void pliCharPartToArithE(const void *first, const void *last, void *t, const PLI_DESCRIPTOR *td) {
  part_to_arith(static_cast<const uint8_t *>(first), static_cast<const uint8_t *>(last), t, td,
                kEbcdicSide);
}
void pliClearArithTarget(void *value, const PLI_DESCRIPTOR *d, void **imaginary, int32_t mode) {
  clear_target(value, d, imaginary, mode);
}
void ORXPCCP(const void *string, const void *record, int32_t *result, const uint8_t *letters) {
  check_char_picture(string, record, result, letters, kAsciiSide);
}
void ORXPHCP(const void *string, const void *record, int32_t *result, const uint8_t *letters) {
  check_char_picture(string, record, result, letters, kEbcdicSide);
}

} // extern "C"
