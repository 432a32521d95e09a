/*
 * Turns raw storage units into fixed-width text and edited text back into units, with a formatter
 * for each display style. make_unit_formatters picks the one or two formatters of a style, and
 * unit_size_of_style gives the bytes per unit they work on. format_units lays units side by side,
 * width_ columns each with no separator, and parse_units cuts the text at the same columns, so a
 * formatter must fill exactly its width. A null unit stands for storage that cannot be read and is
 * drawn as question marks. When parsing, 0 means accepted and 1 refused.
 */
#include "model/storage/unit_formatter.hpp"

#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Display byte of each EBCDIC byte; a permutation of the 256 values.
constexpr std::array<uint8_t, 256> ebcdic_table = {
    0x00, 0x01, 0x02, 0x03, 0xCF, 0x09, 0xD3, 0x7F, 0xD4, 0xD5, 0xC3, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0xC7, 0xB4, 0x08, 0xC9, 0x18, 0x19, 0xCC, 0xCD, 0x83, 0x1D, 0xD2, 0x1F,
    0x81, 0x82, 0x1C, 0x84, 0x86, 0x0A, 0x17, 0x1B, 0x89, 0x91, 0x92, 0x95, 0xA2, 0x05, 0x06, 0x07,
    0xE0, 0xEE, 0x16, 0xE5, 0xD0, 0x1E, 0xEA, 0x04, 0x8A, 0xF6, 0xC6, 0xC2, 0x14, 0x15, 0xC1, 0x1A,
    0x20, 0xA6, 0xE1, 0x80, 0xEB, 0x90, 0x9F, 0xE2, 0xAB, 0x8B, 0x9B, 0x2E, 0x3C, 0x28, 0x2B, 0x7C,
    0x26, 0xA9, 0xAA, 0x9C, 0xDB, 0xA5, 0x99, 0xE3, 0xA8, 0x9E, 0x21, 0x24, 0x2A, 0x29, 0x3B, 0x5E,
    0x2D, 0x2F, 0xDF, 0xDC, 0x9A, 0xDD, 0xDE, 0x98, 0x9D, 0xAC, 0xBA, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
    0xD7, 0x88, 0x94, 0xB0, 0xB1, 0xB2, 0xFC, 0xD6, 0xFB, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
    0xF8, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x96, 0xA4, 0xF3, 0xAF, 0xAE, 0xC5,
    0x8C, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x97, 0x87, 0xCE, 0x93, 0xF1, 0xFE,
    0xC8, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xEF, 0xC0, 0xDA, 0x5B, 0xF2, 0xF9,
    0xB5, 0xB6, 0xFD, 0xB7, 0xB8, 0xB9, 0xE6, 0xBB, 0xBC, 0xBD, 0x8D, 0xD9, 0xBF, 0x5D, 0xD8, 0xC4,
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xCB, 0xCA, 0xBE, 0xE8, 0xEC, 0xED,
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xA1, 0xAD, 0xF5, 0xF4, 0xA3, 0x8F,
    0x5C, 0xE7, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xA0, 0x85, 0x8E, 0xE9, 0xE4, 0xD1,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xB3, 0xF7, 0xF0, 0xFA, 0xA7, 0xFF,
};

// This is a true inverse only while the table is a permutation: a value listed twice would keep
// just its last index, and a missing value would map to 0.
constexpr std::array<uint8_t, 256> inverse_of(const std::array<uint8_t, 256> &table) {
  std::array<uint8_t, 256> inverse{};
  for (uint32_t i = 0; i < 256; ++i)
    inverse[table[i]] = uint8_t(i);
  return inverse;
}

constexpr std::array<uint8_t, 256> ebcdic_inverse = inverse_of(ebcdic_table);

// The "C" class of printable characters, whatever the process locale.
bool is_printable(uint8_t c) { return c >= 0x20 && c < 0x7F; }

bool has_sign(const std::string &text) { return text.find_first_of("+-") != std::string::npos; }

// Writes exactly the formatter's width: snprintf's text, cut or blank-padded.
template <class... Args> void put(char *out, uint32_t width, const char *format, Args... args) {
  char text[64];
  int n = std::snprintf(text, sizeof text, format, args...);
  // A failed snprintf counts as no text, and longer text is cut at the 63 characters the buffer
  // can hold. No terminating null goes to out, because the next unit's columns follow directly.
  uint32_t length = n < 0 ? 0 : std::min<uint32_t>(uint32_t(n), sizeof text - 1);
  std::memset(out, ' ', width);
  std::memcpy(out, text, std::min(length, width));
}

// Copied with memcpy because a unit may lie at any address, where a direct typed read could be
// misaligned. The bytes are taken in the host's order.
template <class T> T load(const uint8_t *unit) {
  T value;
  std::memcpy(&value, unit, sizeof value);
  return value;
}

template <class T> void store(uint8_t *unit, T value) { std::memcpy(unit, &value, sizeof value); }

// Scans a signed number alone on the text; the range check is the caller's.
std::optional<long long> scan_signed(const std::string &text, const char *format) {
  long long value = 0;
  char rest[2];
  // The callers' formats end in %1s, which catches the first non-blank character after the number
  // and raises the count to 2. So "12   " gives 1 and passes, "12x" gives 2 and is refused, and a
  // blank text converts nothing and is refused too.
  if (std::sscanf(text.c_str(), format, &value, rest) != 1)
    return std::nullopt;
  return value;
}

std::optional<unsigned long long> scan_unsigned(const std::string &text, const char *format) {
  // The scanf family accepts a minus sign for unsigned conversions and wraps the value, so "-1"
  // would come back as a huge number. Signs are therefore refused before scanning.
  if (has_sign(text))
    return std::nullopt;
  unsigned long long value = 0;
  char rest[2];
  if (std::sscanf(text.c_str(), format, &value, rest) != 1)
    return std::nullopt;
  return value;
}

class Hex_Byte_Formatter : public Unit_Formatter {
public:
  Hex_Byte_Formatter() : Unit_Formatter(2) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    put(out, width(), "%2.2X", unsigned(*unit));
  }
  uint32_t units_in_text(std::string_view text) const override {
    // Two digits make a byte: "A1B2" is 2 units, while an odd length such as "A1B" gives 0.
    return text.size() % 2 == 0 ? uint32_t(text.size() / 2) : 0;
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    // Both characters are tested because strtoul by itself would also take a leading blank or
    // sign, as in " 5" or "+5".
    if (text.size() != 2 || !std::isxdigit(uint8_t(text[0])) || !std::isxdigit(uint8_t(text[1])))
      return 1;
    *unit = uint8_t(std::strtoul(text.c_str(), nullptr, 16));
    return 0;
  }
};

class Character_Formatter : public Unit_Formatter {
public:
  explicit Character_Formatter(char replacement) : Unit_Formatter(1), replacement_(replacement) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    uint8_t c = to_display(*unit);
    *out = is_printable(c) ? char(c) : replacement_;
  }
  uint32_t units_in_text(std::string_view text) const override { return uint32_t(text.size()); }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    // The replacement character may stand for a byte that cannot be shown, so it leaves the stored
    // byte alone and still counts as accepted. Writing back an unedited format_unit text thus
    // keeps its unprintable bytes.
    if (text.empty() || text[0] == replacement_)
      return 0;
    *unit = from_display(uint8_t(text[0]));
    return 0;
  }
  uint32_t format_unit_in_context(char *out, const Unit_List &units, Storage_Format_Owner *owner,
                                  uint32_t position, uint32_t index) const override;

protected:
  virtual uint8_t to_display(uint8_t byte) const { return byte; }
  virtual uint8_t from_display(uint8_t byte) const { return byte; }

private:
  char replacement_;
};

// Returns how many following units were drawn as well. A pair starting at index 2 returns 1, so
// format_units goes on at index 4. The caller has ruled out a null units[index], but not a null
// neighbour.
uint32_t Character_Formatter::format_unit_in_context(char *out, const Unit_List &units,
                                                     Storage_Format_Owner *owner, uint32_t position,
                                                     uint32_t index) const {
  const uint32_t n = uint32_t(units.size());
  // When a double-byte character straddles the line's edge, only half of it is here; that half
  // becomes a dot instead of being taken for a letter or a lead byte.
  if ((index == 0 && owner->line_starts_in_dbcs(position)) ||
      (index == n - 1 && owner->line_ends_in_dbcs(position))) {
    *out = '.';
    return 0;
  }
  uint8_t c = *units[index];
  bool lead = owner->is_dbcs_lead_byte(c);
  // The second byte must be a readable unit of this line.
  bool has_next = index + 1 < n && units[index + 1] != nullptr;
  if (lead && has_next && is_dbcs_second_byte(*units[index + 1])) {
    out[0] = char(c);
    out[1] = char(*units[index + 1]);
    return 1;
  }
  if (!lead && is_printable(c)) {
    *out = char(c);
    return 0;
  }
  *out = '.';
  if (!lead || !has_next)
    return 0;
  // A lead byte with an unsuitable second byte uses up both units: a lead byte followed by 0x20
  // gives two dots, and the blank is not drawn by itself. When no readable unit follows, one dot
  // is written and the next unit is handled separately.
  out[1] = '.';
  return 1;
}

class Ebcdic_Character_Formatter : public Character_Formatter {
public:
  using Character_Formatter::Character_Formatter;
  // Double-byte characters are not EBCDIC: each byte stands alone.
  uint32_t format_unit_in_context(char *out, const Unit_List &units, Storage_Format_Owner *owner,
                                  uint32_t position, uint32_t index) const override {
    // Naming the base class skips the pairing in Character_Formatter. The format_unit call inside
    // it is still virtual, so the byte goes through this class's to_display.
    return Unit_Formatter::format_unit_in_context(out, units, owner, position, index);
  }

protected:
  uint8_t to_display(uint8_t byte) const override { return ebcdic_table[byte]; }
  uint8_t from_display(uint8_t byte) const override { return ebcdic_inverse[byte]; }
};

class Int16_Formatter : public Unit_Formatter {
public:
  Int16_Formatter() : Unit_Formatter(6) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    // A sign and five digits fill the 6 columns: -42 becomes "-00042".
    put(out, width(), "%+5.5d", int(load<int16_t>(unit)));
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    auto v = scan_signed(text, "%6lld %1s");
    // Six columns can hold numbers beyond int16_t, such as "+40000", so the range is tested before
    // the narrowing cast.
    if (!v || *v < -32768 || *v > 32767)
      return 1;
    store(unit, int16_t(*v));
    return 0;
  }
};

class Uint16_Formatter : public Unit_Formatter {
public:
  Uint16_Formatter() : Unit_Formatter(5) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    put(out, width(), "%+5.5u", unsigned(load<uint16_t>(unit)));
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    auto v = scan_unsigned(text, "%5llu %1s");
    if (!v || *v > 65535)
      return 1;
    store(unit, uint16_t(*v));
    return 0;
  }
};

// Also the near pointer: the styles tell them apart, the texts do not.
class Hex16_Formatter : public Unit_Formatter {
public:
  Hex16_Formatter() : Unit_Formatter(4) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    put(out, width(), "%4.4X", unsigned(load<uint16_t>(unit)));
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    // At most four hex digits are read, so the value cannot exceed 0xFFFF and needs no range test.
    auto v = scan_unsigned(text, "%4llx %1s");
    if (!v)
      return 1;
    store(unit, uint16_t(*v));
    return 0;
  }
};

class Near_Pointer_Formatter : public Hex16_Formatter {};

class Int32_Formatter : public Unit_Formatter {
public:
  Int32_Formatter() : Unit_Formatter(11) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    put(out, width(), "%+10.10d", int(load<int32_t>(unit)));
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    auto v = scan_signed(text, "%11lld %1s");
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
      return 1;
    store(unit, int32_t(*v));
    return 0;
  }
};

class Uint32_Formatter : public Unit_Formatter {
public:
  Uint32_Formatter() : Unit_Formatter(10) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    put(out, width(), "%+10.10u", unsigned(load<uint32_t>(unit)));
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    auto v = scan_unsigned(text, "%10llu %1s");
    // Ten digits reach 9999999999, past the 32-bit limit of 4294967295. The scan into a wider type
    // keeps such a value intact for this test.
    if (!v || *v > std::numeric_limits<uint32_t>::max())
      return 1;
    store(unit, uint32_t(*v));
    return 0;
  }
};

// Also the flat pointer.
class Hex32_Formatter : public Unit_Formatter {
public:
  Hex32_Formatter() : Unit_Formatter(8) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    put(out, width(), "%8.8X", unsigned(load<uint32_t>(unit)));
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    auto v = scan_unsigned(text, "%8llx %1s");
    if (!v)
      return 1;
    store(unit, uint32_t(*v));
    return 0;
  }
};

class Flat_Pointer_Formatter : public Hex32_Formatter {};

class Float32_Formatter : public Unit_Formatter {
public:
  Float32_Formatter() : Unit_Formatter(16) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    // Nine significant digits are enough to get the same float back. A finite value takes 15
    // columns, such as "+1.50000000e+00", and the last column is blank.
    put(out, width(), "%-+16.8e", double(load<float>(unit)));
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    float value = 0;
    char rest[2];
    if (std::sscanf(text.c_str(), "%16E %1s", &value, rest) != 1)
      return 1;
    store(unit, value);
    return 0;
  }
};

class Float64_Formatter : public Unit_Formatter {
public:
  Float64_Formatter() : Unit_Formatter(24) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    // Seventeen significant digits are enough to get the same double back; with a three-digit
    // exponent the text takes exactly 24 columns.
    put(out, width(), "%-+24.16le", load<double>(unit));
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    double value = 0;
    char rest[2];
    if (std::sscanf(text.c_str(), "%24lE %1s", &value, rest) != 1)
      return 1;
    store(unit, value);
    return 0;
  }
};

// The x87 extended format: 64-bit significand with an explicit integer bit,
// then the sign-and-exponent word; 10 bytes of a 16-byte unit.
class Float80_Formatter : public Unit_Formatter {
public:
  Float80_Formatter() : Unit_Formatter(28) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    uint64_t significand = load<uint64_t>(unit);
    uint16_t sign_exponent = load<uint16_t>(unit + 8);
    // A non-zero exponent needs the integer bit; without it the value is
    // shown as a quiet NaN.
    bool integer_bit = (significand >> 63) != 0;
    // The mask drops the sign bit. The value 1.0 has the word 0x3FFF and the top significand bit
    // set, so it passes; zero and denormals have exponent 0 and pass without that bit.
    if ((sign_exponent & 0x7FFF) != 0 && !integer_bit) {
      put(out, width(), "%-+28.19LE", std::numeric_limits<long double>::quiet_NaN());
      return;
    }
    long double value = 0;
    // Relies on the host's long double having this same x87 layout. Bytes 10 to 15 of the unit are
    // neither read here nor written by parse_unit.
    std::memcpy(&value, unit, 10);
    put(out, width(), "%-+28.19LE", value);
  }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    long double value = std::strtold(begin, &end);
    // An end that has not moved means no number was found, as with an all-blank text. The loop
    // below then allows only white space after the number, so "1.5 x" is refused.
    if (end == begin)
      return 1;
    for (const char *p = end; *p != '\0'; ++p)
      if (!std::isspace(uint8_t(*p)))
        return 1;
    std::memcpy(unit, &value, 10);
    return 0;
  }
};

class Far_Pointer_Formatter : public Unit_Formatter {
public:
  Far_Pointer_Formatter() : Unit_Formatter(9) {}
  void format_unit(char *out, const uint8_t *unit) const override {
    // The offset lies in the first two bytes and the selector in the next two, but the selector is
    // printed first: selector 0x0012 with offset 0x3400 gives "0012:3400".
    put(out, width(), "%4.4X:%4.4X", unsigned(load<uint16_t>(unit + 2)),
        unsigned(load<uint16_t>(unit)));
  }
  // Keeps the colon so that an unreadable pointer lines up with readable ones. parse_units
  // compares edited text against this same pattern.
  void format_unknown(char *out) const override { std::memcpy(out, "????:????", 9); }
  uint32_t parse_unit(uint8_t *unit, const std::string &text) const override {
    if (has_sign(text))
      return 1;
    unsigned short selector = 0;
    unsigned short offset = 0;
    char rest[2];
    // The count must be exactly 2: fewer means a half or the colon is missing, and 3 means
    // something follows the offset.
    if (std::sscanf(text.c_str(), "%4hx:%4hx %1s", &selector, &offset, rest) != 2)
      return 1;
    store(unit, uint16_t(offset));
    store(unit + 2, uint16_t(selector));
    return 0;
  }
};

} // namespace

bool is_dbcs_second_byte(uint8_t byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

uint8_t ebcdic_to_display(uint8_t byte) { return ebcdic_table[byte]; }
uint8_t display_to_ebcdic(uint8_t byte) { return ebcdic_inverse[byte]; }

std::string Unit_Formatter::format_units(const Unit_List &units, Storage_Format_Owner *owner,
                                         uint32_t position) const {
  const uint32_t n = uint32_t(units.size());
  std::string text(size_t(width_) * n, ' ');
  uint32_t i = 0;
  while (i < n) {
    char *out = text.data() + size_t(i) * width_;
    uint32_t covered = 0;
    if (units[i] == nullptr)
      format_unknown(out);
    else if (owner != nullptr && owner->is_dbcs())
      covered = format_unit_in_context(out, units, owner, position, i);
    else
      format_unit(out, units[i]);
    // Units drawn together with this one already have their columns filled, so they are skipped.
    // Columns depend on the index alone: with a width of 4, unit 2 starts at column 8.
    i += 1 + covered;
  }
  return text;
}

uint32_t Unit_Formatter::units_in_text(std::string_view) const { return 1; }

// Carries on after a refused piece, so units with good text are stored even when the result is 1.
// Text that is too short is padded with blanks: "12345" for two 4-column hex units is cut into
// "1234" and "5   ", stored as 0x1234 and 0x0005.
uint32_t Unit_Formatter::parse_units(const Unit_List &units, std::string_view text) const {
  uint32_t result = 0;
  std::string unknown(width_, ' ');
  format_unknown(unknown.data());
  for (size_t i = 0; i < units.size(); ++i) {
    size_t p = i * width_;
    std::string piece = p < text.size() ? std::string(text.substr(p, width_)) : std::string();
    piece.resize(width_, ' ');
    if (units[i] == nullptr) {
      // An unreadable unit has nowhere to store a value, so its columns must still hold the
      // placeholder; any edit there is reported as refused.
      if (piece != unknown)
        result = 1;
      continue;
    }
    if (parse_unit(units[i], piece) != 0)
      result = 1;
  }
  return result;
}

void Unit_Formatter::format_unknown(char *out) const { std::memset(out, '?', width_); }

uint32_t Unit_Formatter::format_unit_in_context(char *out, const Unit_List &units,
                                                Storage_Format_Owner *, uint32_t,
                                                uint32_t index) const {
  format_unit(out, units[index]);
  return 0;
}

uint32_t unit_size_of_style(uint32_t display_style) {
  // Indexed by display style, and must stay in step with make_unit_formatters, whose formatters
  // load their bytes without a length check. Style 11 takes 16 bytes although its formatter uses
  // 10, and style 13 takes 4 for its two 16-bit halves. Style 0 and styles above 16 give 0.
  static constexpr uint32_t sizes[17] = {0, 1, 1, 2, 2, 2, 4, 4, 4, 4, 8, 16, 2, 4, 4, 1, 1};
  return display_style < 17 ? sizes[display_style] : 0;
}

// Styles 1 and 15 show the same one-byte units twice, as hex and as characters, so they fill both
// members; the other known styles fill only first. An unknown style leaves both empty, so first
// must be tested before use.
Unit_Formatter_Pair make_unit_formatters(uint32_t display_style, char replacement) {
  Unit_Formatter_Pair pair;
  switch (display_style) {
  case 1:
    pair.first = std::make_unique<Hex_Byte_Formatter>();
    pair.second = std::make_unique<Character_Formatter>(replacement);
    break;
  case 2:
    pair.first = std::make_unique<Character_Formatter>(replacement);
    break;
  case 3:
    pair.first = std::make_unique<Int16_Formatter>();
    break;
  case 4:
    pair.first = std::make_unique<Uint16_Formatter>();
    break;
  case 5:
    pair.first = std::make_unique<Hex16_Formatter>();
    break;
  case 6:
    pair.first = std::make_unique<Int32_Formatter>();
    break;
  case 7:
    pair.first = std::make_unique<Uint32_Formatter>();
    break;
  case 8:
    pair.first = std::make_unique<Hex32_Formatter>();
    break;
  case 9:
    pair.first = std::make_unique<Float32_Formatter>();
    break;
  case 10:
    pair.first = std::make_unique<Float64_Formatter>();
    break;
  case 11:
    pair.first = std::make_unique<Float80_Formatter>();
    break;
  case 12:
    pair.first = std::make_unique<Near_Pointer_Formatter>();
    break;
  case 13:
    pair.first = std::make_unique<Far_Pointer_Formatter>();
    break;
  case 14:
    pair.first = std::make_unique<Flat_Pointer_Formatter>();
    break;
  case 15:
    pair.first = std::make_unique<Hex_Byte_Formatter>();
    pair.second = std::make_unique<Ebcdic_Character_Formatter>(replacement);
    break;
  case 16:
    pair.first = std::make_unique<Ebcdic_Character_Formatter>(replacement);
    break;
  default:
    break;
  }
  return pair;
}
