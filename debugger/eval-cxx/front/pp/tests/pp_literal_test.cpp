// Preprocessor literals: integer, character and floating constants.
#include "pp/pp_literal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orx::pp;

namespace {

// The tests hand spellings to `ppConvertNumber` and `ppConvertChar` and compare type, value and
// messages. The converters report through the `PpLiteralMessages` they are given; this helper
// keeps the first member of each entry, the message number, in the order reported.
std::vector<int> numbers(const PpLiteralMessages &m) {
  std::vector<int> v;
  for (auto &x : m)
    v.push_back(x.first);
  return v;
}

TEST(PpLiteralTest, IntegerTypesAndValues) {
  struct Case {
    const char *spelling;
    PpNumType type;
    uint64_t value;
    std::vector<int> messages;
  } cases[] = {
      {"2147483647", PpNumType::Int, 2147483647u, {}},
      {"2147483648", PpNumType::ULong, 2147483648u, {}},
      {"0x80000000", PpNumType::UInt, 0x80000000u, {}},
      {"0x7fffffff", PpNumType::Int, 0x7fffffffu, {}},
      {"4294967296", PpNumType::ULong, 0, {59}},
      {"0777", PpNumType::Int, 511, {}},
      {"08", PpNumType::Int, 0, {49, 48}},
      {"1LL", PpNumType::LongLong, 1, {}},
      {"1LLL", PpNumType::LongLong, 1, {44}},
      {"10u", PpNumType::UInt, 10, {}},
      {"10ul", PpNumType::ULong, 10, {}},
      {"10L", PpNumType::Long, 10, {}},
      {"3000000000L", PpNumType::ULong, 3000000000u, {}},
      {"0xffffffffffffffffULL", PpNumType::ULongLong, ~0ull, {}},
      {"0x1g", PpNumType::Int, 1, {42}},
  };
  // The base decides the type above 2147483647: decimal 2147483648 becomes ULong, the equal
  // 0x80000000 UInt. 4294967296 is 2^32, one past 32 bits, and gives 0 with message 59.
  for (const Case &c : cases) {
    PpLiteralMessages m;
    PpNumber n = ppConvertNumber(c.spelling, true, m);
    EXPECT_EQ(n.type, c.type) << c.spelling;
    EXPECT_EQ(n.value, c.value) << c.spelling;
    EXPECT_EQ(numbers(m), c.messages) << c.spelling;
  }
}

TEST(PpLiteralTest, LongLongSuffixNeedsTheOption) {
  PpLiteralMessages m;
  ppConvertNumber("1LL", false, m);
  // Without the option the second L is one too many, the same message 44 that `1LLL` gets with it.
  EXPECT_EQ(numbers(m), std::vector<int>{44});
}

TEST(PpLiteralTest, CharacterConstants) {
  struct Case {
    const char *spelling;
    uint64_t value;
    std::vector<int> messages;
  } cases[] = {{"'a'", 'a', {}},         {"'ab'", 0x6162, {2}},
               {"'\\x1FF'", 0xff, {20}}, {"'\\377'", 255, {}},
               {"'\\n'", 10, {}},        {"''", 0, {1}},
               {"'abcde'", 0, {3}},      {"L'\\x1FFFF'", 0xffff, {20}},
               {"L'ab'", 'b', {61}},     {"'\\''", '\'', {}}};
  for (const Case &c : cases) {
    PpLiteralMessages m;
    // Narrow characters are packed with the first one highest: `'ab'` is 0x61 * 256 + 0x62 =
    // 0x6162. The wide `L'ab'` keeps only its last character, and `'\x1FF'` only its low byte,
    // 0xff.
    PpNumber n = ppConvertChar(c.spelling, m);
    EXPECT_EQ(n.value, c.value) << c.spelling;
    EXPECT_EQ(numbers(m), c.messages) << c.spelling;
  }
}

TEST(PpLiteralTest, FloatingConstants) {
  PpLiteralMessages m;
  PpNumber f = ppConvertNumber("1e39f", true, m);
  EXPECT_EQ(f.type, PpNumType::Float);
  // The largest float is about 3.4e38, so 1e39 becomes infinity and reports 33.
  EXPECT_TRUE(std::isinf(f.real));
  EXPECT_EQ(numbers(m), std::vector<int>{33});
  // Without this the 33 from above would fail the check for an empty list below.
  m.clear();
  PpNumber d = ppConvertNumber("1.5e3", true, m);
  EXPECT_EQ(d.type, PpNumType::Double);
  EXPECT_EQ(d.real, 1500.0L);
  EXPECT_TRUE(m.empty());
  PpNumber l = ppConvertNumber(".5L", true, m);
  EXPECT_EQ(l.type, PpNumType::LongDouble);
  ppConvertNumber("1.2.3", true, m);
  // The list was not cleared since `1.5e3`, so this also shows that `.5L` reported nothing.
  EXPECT_EQ(numbers(m), std::vector<int>{41});
}

} // namespace
