// Constants of the unit's constant table: short integers by signedness, and
// floating constants placed by their bytes.
#include "cgtest/support.h"

#include "symbols/pool.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class StaticConstants : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    static_reset();
  }
  void TearDown() override {
    static_reset();
    cgtest::reset_all();
  }
  cgtest::RecordingServices fake;
};

TEST_F(StaticConstants, ShortIntegersKeepTheirTypesSign) {
  const struct {
    uint8_t type;
    std::vector<uint8_t> bytes;
    int32_t value;
  } cases[] = {
      {5, {0xFF}, -1},
      {4, {0xFF}, 255},
      {6, {0xFF}, 255},
      {5, {0x7F}, 127},
      {5, {0x00, 0x80}, -32768},
      {4, {0x00, 0x80}, 32768},
      {5, {0xFE, 0xFF, 0xFF, 0xFF}, -2},
  };
  uint32_t number = 1;
  for (const auto &c : cases) {
    IlSymbol *item = sym_define_static_item(
        number, c.type, 0, static_cast<uint32_t>(c.bytes.size()), 1, c.bytes.data());
    EXPECT_EQ(item, nullptr) << "an integer constant is kept as a value";
    int32_t value = 0;
    IlSymbol *kept = nullptr;
    ASSERT_TRUE(static_constant(number, &value, &kept));
    EXPECT_EQ(value, c.value) << "type " << int(c.type) << " of " << c.bytes.size() << " bytes";
    EXPECT_EQ(static_constant_type(number), c.type);
    ++number;
  }
}

TEST_F(StaticConstants, FloatingZeroGoesToZeroedDataNegativeZeroToReadOnly) {
  const struct {
    const char *name;
    std::vector<uint8_t> bytes;
    int16_t segment;
  } cases[] = {
      {"0.0", {0, 0, 0, 0, 0, 0, 0, 0}, 3},
      {"-0.0", {0, 0, 0, 0, 0, 0, 0, 0x80}, 2},
      {"1.0", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 2},
      {"0.0f", {0, 0, 0, 0}, 3},
  };
  uint32_t number = 1;
  for (const auto &c : cases) {
    IlSymbol *item = sym_define_static_item(number++, 11, 0, static_cast<uint32_t>(c.bytes.size()),
                                            1, c.bytes.data());
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(item->segment, c.segment) << c.name;
    EXPECT_EQ(item->size, static_cast<int32_t>(c.bytes.size())) << c.name;
    // Only items with data are read-only constants of their own.
    EXPECT_EQ((item->storage_attributes & 0x04000000) != 0, c.segment == 2) << c.name;
  }
}

// A read-only string literal keeps its bytes; its length is cut at the first
// zero byte, or at the first zero 16-bit unit, as the reader asks.
TEST_F(StaticConstants, StringLiteralsAreCutAtTheirTerminator) {
  const std::vector<uint8_t> ab = {'a', 'b', 0};
  IlSymbol *s = sym_define_static_item(1, 13, 1, 3, 1, ab.data());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(sym_const_value_length(s), 3);
  EXPECT_TRUE(sym_const_string_length(s));
  EXPECT_EQ(sym_const_value_length(s), 2);
  EXPECT_NE(s->flags & SYM_STRING_CUT, 0u);
  EXPECT_EQ(std::vector<uint8_t>(sym_const_value(s), sym_const_value(s) + 2),
            (std::vector<uint8_t>{'a', 'b'}));

  const std::vector<uint8_t> abc = {'a', 'b', 'c'};
  IlSymbol *unterminated = sym_define_static_item(2, 13, 1, 3, 1, abc.data());
  EXPECT_FALSE(sym_const_string_length(unterminated));
  EXPECT_EQ(sym_const_value_length(unterminated), 3);
  EXPECT_EQ(unterminated->flags & SYM_STRING_CUT, 0u);

  // "a" "b" in 16-bit units: the first zero byte ends the byte string.
  const std::vector<uint8_t> wide = {'a', 0, 'b', 0, 0, 0};
  IlSymbol *w = sym_define_static_item(3, 13, 1, 6, 1, wide.data());
  EXPECT_TRUE(sym_wide_const_length(w));
  EXPECT_EQ(sym_const_value_length(w), 4);
  EXPECT_TRUE(sym_const_string_length(w));
  EXPECT_EQ(sym_const_value_length(w), 1);

  // A static item with initial data may be written: no bytes are kept.
  IlSymbol *data = sym_define_static_item(4, 13, 0, 3, 1, ab.data());
  EXPECT_FALSE(sym_const_string_length(data));
  EXPECT_EQ(sym_const_value_length(data), -1);
  EXPECT_EQ(sym_const_value(data), nullptr);
}

} // namespace
