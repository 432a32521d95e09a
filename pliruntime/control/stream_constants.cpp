// Arithmetic constants in stream data: the text of a number (a list item, or
// an F or E field) gets the attributes of a written constant and is converted
// from them to the target. CONVERSION starts the text over when the ON-unit
// corrected it.
#include "control.h"
#include "internal.h"
#include "orxws20.h"
#include "pli_files.h"
#include "stream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr PLI_KIND_RECORD kCharacterKind{8, 0, 0, 0, 0};
constexpr int kFixedLimit = 31, kFloatDecimalLimit = 18, kFloatBinaryLimit = 64;
constexpr uint8_t kFixedFloatItem = 80, kPictureItem = 84, kComplexItem = 92;

bool digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

bool is_format_item(const PLI_DESCRIPTOR *d) {
  const uint8_t code = d->bytes[0];
  return code == kFixedFloatItem || code == kPictureItem || code == kComplexItem;
}
const PLI_FORMAT_ITEM *item_of(const PLI_DESCRIPTOR *d) {
  return reinterpret_cast<const PLI_FORMAT_ITEM *>(d);
}
bool is_e_field(const PLI_DESCRIPTOR *d) {
  return d->bytes[0] == kFixedFloatItem && (item_of(d)->flags & 0x08);
}

// A scanned constant: its attributes and the text the conversion reads (the
// scale factor applied, an F field's implied point placed).
struct Constant {
  PLI_DESCRIPTOR type{};
  std::string text;
};

// Scans `text` (ASCII, trimmed); false at the first character that cannot
// belong to a constant (its index in *bad). field_d >= 0: the text of an F or
// E field with that many fraction digits.
bool scan(const std::string &text, int field_d, Constant &c, size_t *bad) {
  int integer = 0, fraction = 0, scale_factor = 0;
  bool point = false, exponent = false, binary = false, scaled = false;
  char letter = 0;
  std::string mantissa, factor;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const char u = upper(ch);
    if (digit(ch)) {
      if (scaled)
        factor += ch;
      else if (!exponent)
        (point ? fraction : integer) += 1, mantissa += ch;
    } else if ((ch == '+' || ch == '-') &&
               (i == 0 ||
                ((exponent || scaled) && upper(text[i - 1]) == (scaled ? 'F' : letter)))) {
      if (scaled)
        factor += ch;
    } else if (ch == '.' && !point && !exponent && !scaled) {
      point = true;
    } else if ((u == 'E' || u == 'S' || u == 'D' || u == 'Q') && !exponent && !scaled && i > 0) {
      exponent = true;
      letter = u;
    } else if (u == 'F' && !exponent && !scaled && i > 0 && field_d < 0) {
      scaled = true;
    } else if (u == 'B' && i + 1 == text.size() && i > 0 && !scaled) {
      binary = true;
    } else {
      *bad = i;
      return false;
    }
  }
  if (integer + fraction == 0 ||
      (scaled && factor.find_first_of("0123456789") == std::string::npos)) {
    *bad = text.empty() ? 0 : text.size() - 1;
    return false;
  }
  PLI_DESCRIPTOR &d = c.type;
  d = {};
  int p = integer + fraction;
  int q = fraction;
  c.text = text;
  if (exponent) {
    d.arith.type = PLI_TYPE_FLOAT;
    if (binary) {
      p = letter == 'S' ? 21 : letter == 'D' ? 53 : letter == 'Q' ? 64 : p;
      p = std::min(p, kFloatBinaryLimit);
      d.arith.flags = static_cast<uint8_t>(p > 53 ? PLI_FLAG_EXTENDED : p > 21 ? PLI_FLAG_LONG : 0);
    } else {
      p = letter == 'S' ? 6 : letter == 'D' ? 16 : letter == 'Q' ? 18 : p;
      p = std::min(p, kFloatDecimalLimit);
      d.arith.flags = static_cast<uint8_t>(PLI_FLAG_DECIMAL | (p > 16  ? PLI_FLAG_EXTENDED
                                                               : p > 6 ? PLI_FLAG_LONG
                                                                       : 0));
    }
    q = 0;
  } else {
    d.arith.type = binary ? PLI_TYPE_FIXED_BIN : PLI_TYPE_FIXED_DEC;
    if (scaled) {
      // The scale factor moves the decimal point.
      scale_factor = std::clamp(std::stoi(factor), -128, 127);
      p = std::max(fraction, scale_factor) + std::max(integer, -scale_factor);
      q = std::max(fraction - scale_factor, 0);
      std::string digits = mantissa;
      const int at = integer + scale_factor; // where the point goes now
      if (at >= static_cast<int>(digits.size()))
        digits.append(static_cast<size_t>(at) - digits.size(), '0');
      else if (at <= 0)
        digits = "." + std::string(static_cast<size_t>(-at), '0') + digits;
      else
        digits.insert(static_cast<size_t>(at), ".");
      c.text = (text[0] == '-' ? "-" : "") + digits;
    } else if (field_d >= 0) {
      // The field's d is the scale; a field without a point has it implied.
      q = field_d;
      if (!point && field_d > 0) {
        const size_t sign = (text[0] == '+' || text[0] == '-') ? 1 : 0;
        std::string digits = text.substr(sign);
        if (digits.size() < static_cast<size_t>(field_d))
          digits.insert(0, static_cast<size_t>(field_d) - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(field_d), ".");
        c.text = text.substr(0, sign) + digits;
        p = std::max(p, q);
      }
    }
    if (p > kFixedLimit) {
      q -= p - kFixedLimit;
      p = kFixedLimit;
    }
  }
  d.arith.precision = static_cast<uint8_t>(p);
  d.arith.scale = static_cast<uint8_t>(q + 128);
  return true;
}

// Splits a constant with the imaginary suffix into its real text (empty for
// an imaginary constant) and imaginary text (without the I); false when the
// text has no suffix.
bool split_complex(const std::string &text, std::string &real, std::string &imaginary) {
  if (text.size() < 2 || upper(text.back()) != 'I')
    return false;
  size_t start = 0;
  for (size_t j = text.size() - 2; j > 0; --j)
    if ((text[j] == '+' || text[j] == '-') && !std::strchr("EeSsDdQqFf", text[j - 1])) {
      start = j;
      break;
    }
  real = text.substr(0, start);
  imaginary = text.substr(start, text.size() - 1 - start);
  return true;
}

// Common attributes of the two parts of a complex constant.
PLI_DESCRIPTOR common_attributes(const PLI_DESCRIPTOR &a, const PLI_DESCRIPTOR &b) {
  PLI_DESCRIPTOR d = a;
  if (a.arith.type == PLI_TYPE_FLOAT || b.arith.type == PLI_TYPE_FLOAT) {
    d = a.arith.type == PLI_TYPE_FLOAT ? a : b;
    d.arith.precision = std::max(a.arith.type == PLI_TYPE_FLOAT ? a.arith.precision : 0,
                                 b.arith.type == PLI_TYPE_FLOAT ? b.arith.precision : 0);
    d.arith.scale = 128;
  } else {
    // A decimal part meeting a binary one counts 3.32 bits a digit.
    const bool binary = a.arith.type == PLI_TYPE_FIXED_BIN || b.arith.type == PLI_TYPE_FIXED_BIN;
    auto in_base = [&](const PLI_DESCRIPTOR &x, int v) {
      return binary && x.arith.type == PLI_TYPE_FIXED_DEC ? (v * 332 + 99) / 100 : v;
    };
    const int qa = in_base(a, a.arith.scale - 128), qb = in_base(b, b.arith.scale - 128);
    const int ia = in_base(a, a.arith.precision) - qa, ib = in_base(b, b.arith.precision) - qb;
    const int q = std::clamp(std::max(qa, qb), -128, 127);
    d.arith.type = binary ? PLI_TYPE_FIXED_BIN : PLI_TYPE_FIXED_DEC;
    d.arith.precision = static_cast<uint8_t>(std::min(std::max(ia, ib) + q + 1, kFixedLimit));
    d.arith.scale = static_cast<uint8_t>(q + 128);
  }
  d.arith.flags |= PLI_FLAG_COMPLEX;
  return d;
}

// Scans a text that may carry the imaginary suffix (not in F, E or P fields).
bool scan_constant(const std::string &text, int field_d, bool field, Constant &c, size_t *bad) {
  std::string real, imaginary;
  if (field || !split_complex(text, real, imaginary))
    return scan(text, field_d, c, bad);
  Constant r, i;
  if (!scan(imaginary, -1, i, bad)) {
    *bad += real.size();
    return false;
  }
  if (real.empty()) {
    r.type = i.type;
    r.text = "0";
  } else if (!scan(real, -1, r, bad)) {
    return false;
  }
  c.type = common_attributes(r.type, i.type);
  const char sign = i.text[0] == '-' || i.text[0] == '+' ? '\0' : '+';
  c.text = r.text + (sign ? std::string(1, sign) : std::string()) + i.text + "I";
  return true;
}

// One side of the conversion: ASCII text, or EBCDIC text through the H twins.
struct Side {
  bool ebcdic;
  int32_t raise(int32_t detail, std::string &s, size_t at) const {
    return (ebcdic ? ORXPERRH : ORXPERRA)(detail, s.data(), static_cast<int32_t>(s.size()),
                                          s.data() + at);
  }
};

void constant_to_target(const Side &side, const void *text, const PLI_DESCRIPTOR *text_descriptor,
                        void *target, const PLI_DESCRIPTOR *target_type,
                        const PLI_DESCRIPTOR *target_string) {
  std::string s;
  int field_d = -1;
  if (is_format_item(text_descriptor)) {
    const PLI_FORMAT_ITEM *item = item_of(text_descriptor);
    s.assign(static_cast<const char *>(text),
             static_cast<size_t>(std::max<int16_t>(item->width, 0)));
    if (item->code == kFixedFloatItem)
      field_d = item->fraction_digits;
  } else {
    s.assign(reinterpret_cast<const char *>(pli::string_operand_text(text, text_descriptor)),
             pli::string_operand_length(text, text_descriptor));
  }
  const int32_t subcode = pliConversionSubcode(text_descriptor, target_type);
  const char blank = side.ebcdic ? 0x40 : ' ';
  for (;;) {
    std::string ascii = s;
    if (side.ebcdic)
      pliEbcdicToAscii(ascii.data(), s.data(), static_cast<int32_t>(s.size()));
    const size_t first = s.find_first_not_of(blank);
    Constant constant;
    size_t bad = 0;
    bool valid;
    if (first == std::string::npos) {
      // A blank text is 0, except in an E field.
      valid = !is_e_field(text_descriptor);
      if (valid)
        scan("0", -1, constant, &bad);
    } else {
      const std::string trimmed = ascii.substr(first, s.find_last_not_of(blank) - first + 1);
      valid = scan_constant(trimmed, field_d, is_format_item(text_descriptor), constant, &bad);
      bad += first;
    }
    if (!valid) {
      const std::string before = s;
      side.raise(subcode, s, std::min(bad, s.empty() ? 0 : s.size() - 1));
      if (s == before)
        return; // nothing was corrected
      continue;
    }
    // The value in the constant's own type.
    alignas(16) uint8_t work[64] = {};
    const PLI_DESCRIPTOR source =
        pli::character_descriptor(static_cast<uint32_t>(constant.text.size()));
    ORXPCCAA(constant.text.data(), &kCharacterKind, &source, work, &constant.type);
    const uint8_t type = target_type->bytes[0];
    const PLI_KIND_RECORD kind{type, 0, 0, 0, 0};
    if (type == kFixedFloatItem) {
      // An F or E field: laid out by the item's w, d and s.
      (side.ebcdic ? ORXPHACA : ORXPCACA)(work, &constant.type, target,
                                          reinterpret_cast<const PLI_KIND_RECORD *>(target_type),
                                          target_string);
    } else if (type == 9) {
      const bool bin = constant.type.arith.type == PLI_TYPE_FIXED_BIN;
      const bool dec = constant.type.arith.type == PLI_TYPE_FIXED_DEC;
      if (side.ebcdic)
        (bin   ? ORXPHRXB
         : dec ? ORXPHEDB
               : ORXPHRFB)(work, &constant.type, target, &kind, target_string);
      else
        (bin   ? ORXPCRXB
         : dec ? ORXPCEDB
               : ORXPCRFB)(work, &constant.type, target, &kind, target_string);
    } else if (type == 13 || type == 15) {
      // GRAPHIC: through CHARACTER of the constant's list-directed width.
      const int32_t w = pli::list_arithmetic_width(constant.type);
      std::string characters(static_cast<size_t>(w), ' ');
      const PLI_DESCRIPTOR cd = pli::character_descriptor(static_cast<uint32_t>(w));
      ORXPCACA(work, &constant.type, characters.data(), &kCharacterKind, &cd);
      ORXPCCGA(characters.data(), &kCharacterKind, &cd, target, &kind, target_string);
    } else {
      (side.ebcdic ? ORXPHACA : ORXPCACA)(work, &constant.type, target, &kind, target_string);
    }
    return;
  }
}

// Digit values of the hexadecimal characters; 0xFF for the others.
struct HexTable {
  uint8_t ascii[256];
  uint8_t ebcdic[256];
  HexTable() {
    std::memset(ascii, 0xFF, sizeof ascii);
    for (int i = 0; i < 10; ++i)
      ascii['0' + i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 6; ++i)
      ascii['A' + i] = ascii['a' + i] = static_cast<uint8_t>(10 + i);
    for (int i = 0; i < 256; ++i)
      ebcdic[i] = ascii[pli::kEbcdicToAscii[i]];
  }
};

int32_t hex_to_bytes(const uint8_t *table, bool ebcdic, char *text, int32_t length,
                     uint8_t *bytes) {
  for (;;) {
    int32_t i = 0;
    for (; i < length && table[static_cast<uint8_t>(text[i])] != 0xFF; ++i) {
    }
    if (i < length) {
      const std::string before(text, static_cast<size_t>(length));
      (ebcdic ? ORXPERRH : ORXPERRA)(33, text, length, text + i);
      if (before == std::string(text, static_cast<size_t>(length)))
        return -1; // nothing was corrected
      continue;
    }
    for (i = 0; i < length; ++i) {
      const uint8_t v = table[static_cast<uint8_t>(text[i])];
      if (i % 2 == 0)
        bytes[i / 2] = static_cast<uint8_t>(v << 4);
      else
        bytes[i / 2] |= v;
    }
    return (length + 1) / 2;
  }
}

const HexTable &hex_table() {
  static const HexTable t;
  return t;
}

} // namespace

extern "C" {

int32_t pliConversionSubcode(const PLI_DESCRIPTOR *text_descriptor,
                             const PLI_DESCRIPTOR *target_type) {
  if (text_descriptor->bytes[0] == kFixedFloatItem)
    return is_e_field(text_descriptor) ? 6 : 3;
  const uint8_t target = target_type->bytes[0];
  if (target == 5 || target == 7)
    return 24;
  return 12;
}

void pliConstantToTarget(const void *text, const PLI_DESCRIPTOR *text_descriptor, void *target,
                         const PLI_DESCRIPTOR *target_type, const PLI_DESCRIPTOR *target_string) {
  constant_to_target(Side{false}, text, text_descriptor, target, target_type, target_string);
}

void pliConstantToTargetE(const void *text, const PLI_DESCRIPTOR *text_descriptor, void *target,
                          const PLI_DESCRIPTOR *target_type, const PLI_DESCRIPTOR *target_string) {
  constant_to_target(Side{true}, text, text_descriptor, target, target_type, target_string);
}

int32_t pliHexToBytes(char *text, int32_t length, uint8_t *bytes) {
  return hex_to_bytes(hex_table().ascii, false, text, length, bytes);
}

int32_t pliHexToBytesE(char *text, int32_t length, uint8_t *bytes) {
  return hex_to_bytes(hex_table().ebcdic, true, text, length, bytes);
}

} // extern "C"
