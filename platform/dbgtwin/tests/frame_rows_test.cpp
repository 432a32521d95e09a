// The frame bases kept from the call-frame table's rows: a row answers for the addresses it
// holds, and nothing answers where the library might find another row (rows that overlap, a
// table read only in part), nor where the base is not EBP's, which the library then gives.
#include "dwarf_storage.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using dbgtwin::Frame_Base;
using dbgtwin::Frame_Rows;

struct Row {
  uint64_t start, end;
  Frame_Base base;
};

std::optional<Frame_Base> found(const Frame_Rows &rows, uint64_t address) {
  Frame_Base base;
  if (!rows.find(address, base))
    return std::nullopt;
  return base;
}

Frame_Rows made(const std::vector<Row> &rows, bool distrusted = false) {
  Frame_Rows out;
  for (const Row &row : rows)
    out.add(row.start, row.end, row.base);
  if (distrusted)
    out.distrust();
  out.finish();
  return out;
}

constexpr Frame_Base ebp_8{true, false, 8};
constexpr Frame_Base slot_minus_4{true, true, -4};
constexpr Frame_Base esp_based{false, false, 0};

TEST(Frame_Rows, EachAddressOfARowKeptHasItsBase) {
  // Added as the table's FDEs come, not by address.
  const Frame_Rows rows = made({{0x2000, 0x2010, slot_minus_4}, {0x1003, 0x1020, ebp_8}});
  const struct {
    uint64_t address;
    std::optional<int64_t> offset;
    bool indirect;
  } cases[] = {
      {0x1002, std::nullopt, false}, // before the first row
      {0x1003, 8, false},            {0x101F, 8, false},
      {0x1020, std::nullopt, false}, // a row's end is not its own
      {0x2000, -4, true},            {0x200F, -4, true},
      {0x2010, std::nullopt, false}, {0x100000000, std::nullopt, false},
  };
  for (const auto &c : cases) {
    const std::optional<Frame_Base> base = found(rows, c.address);
    ASSERT_EQ(base.has_value(), c.offset.has_value()) << std::hex << c.address;
    if (!base)
      continue;
    EXPECT_TRUE(base->known);
    EXPECT_EQ(base->ebp_offset, *c.offset) << std::hex << c.address;
    EXPECT_EQ(base->indirect, c.indirect) << std::hex << c.address;
  }
}

TEST(Frame_Rows, ABaseNotOfEbpOrBeyondThirtyTwoBitsIsLeftToTheLibrary) {
  const Frame_Rows rows = made({{0x1000, 0x1001, esp_based},
                                {0x1001, 0x1003, {true, false, int64_t{1} << 40}},
                                {0x1003, 0x1010, ebp_8}});
  EXPECT_FALSE(found(rows, 0x1000));
  EXPECT_FALSE(found(rows, 0x1002));
  EXPECT_TRUE(found(rows, 0x1003));
}

TEST(Frame_Rows, RowsThatOverlapOrATableReadInPartAnswerNothing) {
  EXPECT_FALSE(found(made({{0x1000, 0x1010, ebp_8}, {0x1008, 0x1020, ebp_8}}), 0x1004));
  EXPECT_FALSE(found(made({{0x1000, 0x1010, ebp_8}}, true), 0x1004));
  EXPECT_TRUE(found(made({{0x1000, 0x1010, ebp_8}, {0x1010, 0x1020, ebp_8}}), 0x1004));
}

} // namespace
