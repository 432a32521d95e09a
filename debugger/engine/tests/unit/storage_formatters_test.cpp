// The storage line formatters against printf, python3 and iconv, and their
// parsing of edited text.
#include "model/storage/address_formatter.hpp"
#include "model/storage/unit_formatter.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string run(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

std::unique_ptr<Unit_Formatter> first_of(uint32_t style) {
  return make_unit_formatters(style, '.').first;
}

template <class T> std::vector<uint8_t> bytes_of(T value, size_t size = sizeof(T)) {
  std::vector<uint8_t> bytes(size, 0);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// One unit formatted alone.
std::string text_of(uint32_t style, std::vector<uint8_t> bytes) {
  auto f = first_of(style);
  return f->format_units({bytes.data()}, nullptr, 1);
}

TEST(Unit_Formatters, TextsEqualPrintf) {
  std::string expected = run("/usr/bin/printf '%+10.10d|%8.8X|%-+24.16e' -5 26 1.5");
  std::string ours = text_of(6, bytes_of(int32_t(-5))) + "|" + text_of(8, bytes_of(uint32_t(26))) +
                     "|" + text_of(10, bytes_of(1.5));
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(text_of(3, bytes_of(int16_t(-32768))) + "\n",
            run("python3 -c \"print('%+5.5d' % -32768)\""));
}

TEST(Unit_Formatters, MoreTextsEqualPrintf) {
  struct Case {
    uint32_t style;
    std::vector<uint8_t> unit;
    std::string command;
  };
  const Case cases[] = {
      {6, bytes_of(int32_t(2147483647)), "/usr/bin/printf '%+10.10d' 2147483647"},
      {6, bytes_of(int32_t(-2147483647 - 1)), "/usr/bin/printf '%+10.10d' -2147483648"},
      {7, bytes_of(uint32_t(4294967295u)), "/usr/bin/printf '%+10.10u' 4294967295"},
      {4, bytes_of(uint16_t(65535)), "/usr/bin/printf '%+5.5u' 65535"},
      {5, bytes_of(uint16_t(0xBEEF)), "/usr/bin/printf '%4.4X' 48879"},
      {9, bytes_of(-0.25f), "/usr/bin/printf '%-+16.8e' -0.25"},
      {12, bytes_of(uint16_t(0x12)), "/usr/bin/printf '%4.4X' 18"},
      {14, bytes_of(uint32_t(0x401000)), "/usr/bin/printf '%8.8X' 4198400"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(text_of(c.style, c.unit), run(c.command)) << c.command;
  // Floats are shown widened to double: printf gets the widened value.
  for (float f : {3.0e-5f, -1.1f, 3.4e38f}) {
    char command[96];
    std::snprintf(command, sizeof command, "/usr/bin/printf '%%-+16.8e' %.17g", double(f));
    EXPECT_EQ(text_of(9, bytes_of(f)), run(command)) << command;
  }
  // printf reads its argument in extended precision: give it the double's
  // exact digits.
  for (double d : {-1e300, 0.1, 5e-324}) {
    char command[96];
    std::snprintf(command, sizeof command, "/usr/bin/printf '%%-+24.16e' %.40Lg", (long double)d);
    EXPECT_EQ(text_of(10, bytes_of(d)), run(command)) << command;
  }
}

TEST(Unit_Formatters, Float80UnitsEqualPrintf) {
  for (const char *v : {"0.1", "-2.5", "-0", "1e4000", "3.36210314311209350626e-4932"}) {
    long double value = std::strtold(v, nullptr);
    std::string expected = run(std::string("/usr/bin/printf '%-+28.19E' ") + v);
    EXPECT_EQ(text_of(11, bytes_of(value, 16)), expected) << v;
  }
}

std::vector<uint8_t> extended(uint16_t sign_exponent, uint64_t significand) {
  std::vector<uint8_t> unit(16, 0);
  std::memcpy(unit.data(), &significand, 8);
  std::memcpy(unit.data() + 8, &sign_exponent, 2);
  return unit;
}

TEST(Unit_Formatters, Float80WithoutIntegerBitIsNaNOnlyWithAnExponent) {
  std::string nan = run("/usr/bin/printf '%-+28.19E' nan");
  EXPECT_EQ(text_of(11, extended(0x3FFF, 0)), nan);
  EXPECT_EQ(text_of(11, extended(0x3FFF, 0x4000000000000000ull)), nan);
  EXPECT_EQ(text_of(11, extended(0xC001, 1)), nan);
  // The sign alone is no exponent: -0.0 is a number.
  EXPECT_EQ(text_of(11, extended(0x8000, 0)), run("/usr/bin/printf '%-+28.19E' -0"));
  EXPECT_EQ(text_of(11, extended(0x0000, 0)), run("/usr/bin/printf '%-+28.19E' 0"));
  EXPECT_EQ(text_of(11, extended(0x3FFF, 0x8000000000000000ull)),
            run("/usr/bin/printf '%-+28.19E' 1"));
}

TEST(Unit_Formatters, EbcdicAgreesWithIconv) {
  std::string path = (std::filesystem::temp_directory_path() / "ebcdic_XXXXXX").string();
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  std::array<uint8_t, 256> all;
  for (uint32_t i = 0; i < 256; ++i)
    all[i] = uint8_t(i);
  ASSERT_EQ(write(fd, all.data(), all.size()), 256);
  close(fd);
  std::string latin = run(std::string("iconv -f CP1047 -t ISO-8859-1 ") + path);
  std::remove(path.c_str());
  ASSERT_EQ(latin.size(), 256u);
  auto ebcdic = first_of(16);
  int printable = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t c = uint8_t(latin[i]);
    bool shown = c >= 0x20 && c < 0x7F;
    printable += shown;
    uint8_t byte = uint8_t(i);
    std::string text = ebcdic->format_units({&byte}, nullptr, 1);
    EXPECT_EQ(text, std::string(1, shown ? char(c) : '.')) << "byte " << i;
  }
  EXPECT_EQ(printable, 95);
}

TEST(Unit_Formatters, EbcdicTableIsAPermutationParsedBack) {
  std::array<bool, 256> seen{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t shown = ebcdic_to_display(uint8_t(i));
    EXPECT_FALSE(seen[shown]) << i;
    seen[shown] = true;
    EXPECT_EQ(display_to_ebcdic(shown), i);
  }
  auto ebcdic = first_of(16);
  uint8_t unit = 0;
  EXPECT_EQ(ebcdic->parse_units({&unit}, "A"), 0u);
  EXPECT_EQ(unit, 0xC1);
  EXPECT_EQ(ebcdic->parse_units({&unit}, "."), 0u);
  EXPECT_EQ(unit, 0xC1);
}

TEST(Unit_Formatters, StyleOneShowsHexAndCharacters) {
  auto pair = make_unit_formatters(1, '.');
  std::array<uint8_t, 4> line = {0x41, 0x42, 0x00, 0x7A};
  Unit_List units = {&line[0], &line[1], &line[2], &line[3]};
  EXPECT_EQ(pair.first->format_units(units, nullptr, 1), "4142007A");
  EXPECT_EQ(pair.second->format_units(units, nullptr, 1), "AB.z");
  auto fifteen = make_unit_formatters(15, '.');
  std::array<uint8_t, 3> ebcdic = {0xC1, 0xC2, 0x00};
  EXPECT_EQ(fifteen.first->format_units({&ebcdic[0], &ebcdic[1], &ebcdic[2]}, nullptr, 1),
            "C1C200");
  EXPECT_EQ(fifteen.second->format_units({&ebcdic[0], &ebcdic[1], &ebcdic[2]}, nullptr, 1), "AB.");
}

TEST(Unit_Formatters, StylesHaveTheirWidthsAndUnitSizes) {
  struct Style {
    uint32_t size, first, second;
  };
  const Style styles[17] = {{0, 0, 0},  {1, 2, 1},  {1, 1, 0}, {2, 6, 0},  {2, 5, 0},  {2, 4, 0},
                            {4, 11, 0}, {4, 10, 0}, {4, 8, 0}, {4, 16, 0}, {8, 24, 0}, {16, 28, 0},
                            {2, 4, 0},  {4, 9, 0},  {4, 8, 0}, {1, 2, 1},  {1, 1, 0}};
  for (uint32_t s = 0; s < 19; ++s) {
    Style expected = s < 17 ? styles[s] : Style{0, 0, 0};
    auto pair = make_unit_formatters(s, '.');
    EXPECT_EQ(unit_size_of_style(s), expected.size) << s;
    EXPECT_EQ(pair.first ? pair.first->width() : 0, expected.first) << s;
    EXPECT_EQ(pair.second ? pair.second->width() : 0, expected.second) << s;
  }
}

struct Parse_Case {
  uint32_t style;
  const char *text;
  uint32_t result;
  std::vector<uint8_t> bytes; // the unit after parsing
};

TEST(Unit_Formatters, ParsesTheFullRangesAndRefusesGarbage) {
  const std::vector<uint8_t> untouched = {0xEE, 0xEE, 0xEE, 0xEE};
  const Parse_Case cases[] = {
      {6, "2147483647", 0, bytes_of(int32_t(2147483647))},
      {6, "2147483646", 0, bytes_of(int32_t(2147483646))},
      {6, "-2147483648", 0, bytes_of(int32_t(-2147483647 - 1))},
      {6, "2147483648", 1, untouched},
      {6, "-2147483649", 1, untouched},
      {7, "4294967295", 0, bytes_of(uint32_t(4294967295u))},
      {7, "4294967296", 1, untouched},
      {7, "+5", 1, untouched},
      {3, "-32768", 0, {0x00, 0x80, 0xEE, 0xEE}},
      {3, "+5", 0, {0x05, 0x00, 0xEE, 0xEE}},
      {3, "32768", 1, untouched},
      {3, "5 x", 1, untouched},
      {4, "+5", 1, untouched},
      {4, "-5", 1, untouched},
      {4, "65535", 0, {0xFF, 0xFF, 0xEE, 0xEE}},
      {4, "65536", 1, untouched},
      {5, "beef", 0, {0xEF, 0xBE, 0xEE, 0xEE}},
      {5, "-1", 1, untouched},
      {8, "DEADBEEF", 0, {0xEF, 0xBE, 0xAD, 0xDE}},
      {8, "12 z", 1, untouched},
      {14, "401000", 0, {0x00, 0x10, 0x40, 0x00}},
      {12, "1F", 0, {0x1F, 0x00, 0xEE, 0xEE}},
      {9, "-0.25", 0, bytes_of(-0.25f)},
      {9, "1.0 a", 1, untouched},
      {9, "abc", 1, untouched},
      {13, "001F:0120", 0, {0x20, 0x01, 0x1F, 0x00}},
      {13, "001F:-120", 1, untouched},
      {13, "001F", 1, untouched},
      {1, "4A", 0, {0x4A, 0xEE, 0xEE, 0xEE}},
      {1, "4G", 1, untouched},
      {2, "q", 0, {'q', 0xEE, 0xEE, 0xEE}},
      {2, ".", 0, untouched},
  };
  for (const Parse_Case &c : cases) {
    std::vector<uint8_t> unit = untouched;
    auto f = first_of(c.style);
    EXPECT_EQ(f->parse_units({unit.data()}, c.text), c.result) << c.style << " " << c.text;
    EXPECT_EQ(unit, c.bytes) << c.style << " " << c.text;
  }
}

TEST(Unit_Formatters, WideFloatsParseAndRefuse) {
  std::vector<uint8_t> unit(16, 0xEE);
  auto f64 = first_of(10);
  EXPECT_EQ(f64->parse_units({unit.data()}, "-1.5e10"), 0u);
  EXPECT_EQ(unit, [] {
    auto b = bytes_of(-1.5e10);
    b.resize(16, 0xEE);
    return b;
  }());
  EXPECT_EQ(f64->parse_units({unit.data()}, "1 2"), 1u);

  auto f80 = first_of(11);
  std::vector<uint8_t> wide(16, 0xEE);
  EXPECT_EQ(f80->parse_units({wide.data()}, "0.1"), 0u);
  // Kept in extended precision: the text of 0.1L, not of the double 0.1.
  EXPECT_EQ(f80->format_units({wide.data()}, nullptr, 1), run("/usr/bin/printf '%-+28.19E' 0.1"));
  EXPECT_EQ(wide[10], 0xEE); // only ten bytes are the value
  std::vector<uint8_t> before = wide;
  for (const char *text : {"", "abc", "1.5 x", "--1"}) {
    EXPECT_EQ(f80->parse_units({wide.data()}, text), 1u) << text;
    EXPECT_EQ(wide, before) << text;
  }
}

TEST(Unit_Formatters, UnitsInText) {
  auto hex = first_of(1);
  EXPECT_EQ(hex->units_in_text("41424"), 0u);
  EXPECT_EQ(hex->units_in_text("414243"), 3u);
  EXPECT_EQ(first_of(2)->units_in_text("abcd"), 4u);
  EXPECT_EQ(first_of(6)->units_in_text("12 34"), 1u);
}

TEST(Unit_Formatters, FarPointerRoundTrip) {
  std::vector<uint8_t> unit = {0x20, 0x01, 0x1F, 0x00};
  auto f = first_of(13);
  EXPECT_EQ(f->format_units({unit.data()}, nullptr, 1), "001F:0120");
  std::vector<uint8_t> back(4, 0);
  EXPECT_EQ(f->parse_units({back.data()}, "001F:0120"), 0u);
  EXPECT_EQ(back, unit);
  EXPECT_EQ(f->format_units({nullptr}, nullptr, 1), "????:????");
}

TEST(Unit_Formatters, UnreadableUnitsStayQuestionMarks) {
  auto f = first_of(5);
  std::vector<uint8_t> a = {0x34, 0x12}, c = {0x78, 0x56};
  Unit_List units = {a.data(), nullptr, c.data()};
  EXPECT_EQ(f->format_units(units, nullptr, 1), "1234????5678");
  EXPECT_EQ(f->parse_units(units, "0001????0003"), 0u);
  EXPECT_EQ(a, (std::vector<uint8_t>{0x01, 0x00}));
  // Other text for the unknown unit fails, the readable units still change.
  EXPECT_EQ(f->parse_units(units, "0002000200zz"), 1u);
  EXPECT_EQ(a, (std::vector<uint8_t>{0x02, 0x00}));
  EXPECT_EQ(c, (std::vector<uint8_t>{0x03, 0x00}));
  // A short text is padded with blanks: the missing units do not parse.
  EXPECT_EQ(f->parse_units(units, "0004"), 1u);
  EXPECT_EQ(a, (std::vector<uint8_t>{0x04, 0x00}));
}

// Lead bytes 0x81-0x9F; line flags by line position.
class Dbcs_Owner : public Storage_Format_Owner {
public:
  std::optional<std::string> segmented_address(uint32_t flat) override {
    if (flat < 0x1000)
      return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%4.4X:%4.4X", 0x1B, flat & 0xFFFF);
    return std::string(text);
  }
  bool is_dbcs() const override { return dbcs; }
  bool line_ends_in_dbcs(uint32_t position) const override { return ends.count(position) != 0; }
  bool line_starts_in_dbcs(uint32_t position) const override { return starts.count(position) != 0; }
  bool is_dbcs_lead_byte(uint8_t byte) const override { return byte >= 0x81 && byte <= 0x9F; }
  bool dbcs = true;
  std::set<uint32_t> ends, starts;
};

Unit_List units_of(std::vector<uint8_t> &bytes, std::set<size_t> unreadable = {}) {
  Unit_List units;
  for (size_t i = 0; i < bytes.size(); ++i)
    units.push_back(unreadable.count(i) ? nullptr : &bytes[i]);
  return units;
}

TEST(Unit_Formatters, DoubleByteCharactersAcrossLines) {
  Dbcs_Owner owner;
  auto chars = first_of(2);
  // Line 1 ends in the first byte of a character that line 2 finishes.
  owner.ends = {1};
  owner.starts = {2};
  std::vector<uint8_t> one = {'a', 0x82, 0xA0, 0x85};
  std::vector<uint8_t> two = {0x50, 'b', 0x00, 'c'};
  EXPECT_EQ(chars->format_units(units_of(one), &owner, 1), std::string("a\x82\xA0."));
  EXPECT_EQ(chars->format_units(units_of(two), &owner, 2), ".b.c");

  // A lead byte without a valid second byte shows two dots.
  std::vector<uint8_t> bad = {0x83, 0x10, 'x', 'y'};
  owner.ends.clear();
  owner.starts.clear();
  EXPECT_EQ(chars->format_units(units_of(bad), &owner, 1), "..xy");
  // An unreadable unit after a character: question marks, then normal.
  std::vector<uint8_t> gap = {0x84, 0x41, 0, 'z'};
  EXPECT_EQ(chars->format_units(units_of(gap, {2}), &owner, 1), "\x84\x41?z");
  // A lead byte before an unreadable unit covers nothing.
  std::vector<uint8_t> lead_gap = {0x84, 0, 'z', 'w'};
  EXPECT_EQ(chars->format_units(units_of(lead_gap, {1}), &owner, 1), ".?zw");
  // Not in double-byte mode each byte stands alone.
  owner.dbcs = false;
  EXPECT_EQ(chars->format_units(units_of(gap, {2}), &owner, 1), ".A?z");
}

TEST(Address_Formatters, FlatAndSegmented) {
  Dbcs_Owner owner;
  auto both = make_address_formatters(3, &owner);
  ASSERT_TRUE(both.first && both.second);
  EXPECT_EQ(both.first->width(), 8u);
  EXPECT_EQ(both.second->width(), 9u);
  EXPECT_EQ(both.first->format_address(0x401A), run("/usr/bin/printf '%8.8X' 16410"));
  EXPECT_EQ(both.first->format_unknown(), "????????");
  EXPECT_EQ(both.second->format_address(0x401A), "001B:401A");
  EXPECT_EQ(both.second->format_address(0x10), "????:????");
  EXPECT_EQ(both.second->format_unknown(), "????:????");
  auto segmented = make_address_formatters(2, &owner);
  EXPECT_EQ(segmented.first->width(), 9u);
  EXPECT_EQ(segmented.second, nullptr);
  auto flat = make_address_formatters(1, &owner);
  EXPECT_EQ(flat.first->width(), 8u);
  EXPECT_EQ(flat.second, nullptr);
  for (uint32_t style : {0u, 4u, 9u}) {
    auto none = make_address_formatters(style, &owner);
    EXPECT_EQ(none.first, nullptr);
    EXPECT_EQ(none.second, nullptr);
  }
}

} // namespace
