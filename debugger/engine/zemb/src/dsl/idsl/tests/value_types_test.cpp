#include "idsl/address_range.hpp"
#include "idsl/cul_object.hpp"
#include "idsl/module_address.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ModuleAddressTest, EqualityNeedsOffsetSectionAndExactName) {
  const Module_Address base("PROG.EXE", 2, Unsigned_Bits(0x1234u));
  struct Case {
    const char *name;
    uint32_t section;
    uint32_t offset;
    bool equal;
  };
  const Case cases[] = {
      {"PROG.EXE", 2, 0x1234, true},  {"prog.exe", 2, 0x1234, false},
      {"Prog.exe", 2, 0x1234, false}, {"PROG.EXE", 3, 0x1234, false},
      {"PROG.EXE", 2, 0x1235, false}, {"PROG.EX", 2, 0x1234, false},
  };
  for (const Case &c : cases) {
    const Module_Address other(c.name, c.section, Unsigned_Bits(c.offset));
    EXPECT_EQ(base == other, c.equal) << c.name << " " << c.section << " " << c.offset;
    EXPECT_EQ(other == base, c.equal) << c.name;
  }
}

TEST(ModuleAddressTest, WideOffsetsCompareByWidthAndBytes) {
  const Module_Address narrow("A", 1, Unsigned_Bits(0x10u));
  const Module_Address wide("A", 1, Unsigned_Bits(uint16_t(0x10)));
  EXPECT_FALSE(narrow == wide);
  EXPECT_TRUE(wide == Module_Address("A", 1, Unsigned_Bits(uint16_t(0x10))));
}

TEST(ModuleAddressTest, CopiesAreIndependent) {
  auto original = std::make_unique<Module_Address>("LIB.DLL", 1, Unsigned_Bits(uint16_t(7)));
  const Module_Address copy(*original);
  original.reset();
  EXPECT_EQ(copy.module_name(), IString("LIB.DLL"));
  EXPECT_EQ(copy.section(), 1u);
  EXPECT_EQ(copy.offset().width(), 16u);
  EXPECT_EQ(copy.offset().low_word(), 7u);
}

TEST(ModuleRangeTest, CarriesStartAndLength) {
  const Module_Address start("LIB.DLL", 4, Unsigned_Bits(0x400u));
  const Module_Range from_start(start, Unsigned_Bits(0x20u));
  const Module_Range from_fields("LIB.DLL", 4, Unsigned_Bits(0x400u), Unsigned_Bits(0x20u));
  EXPECT_TRUE(static_cast<const Module_Address &>(from_start) == start);
  EXPECT_TRUE(static_cast<const Module_Address &>(from_fields) == start);
  EXPECT_EQ(from_start.length().low_word(), 0x20u);
  const Module_Range copy(from_fields);
  EXPECT_EQ(copy.length().low_word(), 0x20u);
  EXPECT_EQ(copy.section(), 4u);
}

TEST(AddressRangeTest, TextGivesEachBoundAtItsOwnWidth) {
  struct Case {
    Unsigned_Bits start;
    Unsigned_Bits end;
    const char *text;
  };
  const Case cases[] = {
      {Unsigned_Bits(uint16_t(0x1234)), Unsigned_Bits(0x40100Au), "1234:0040100A"},
      {Unsigned_Bits(0x1Fu), Unsigned_Bits(0xFFFFFFFFu), "0000001F:FFFFFFFF"},
      // The end is kept as given, even below the start.
      {Unsigned_Bits(0x20u), Unsigned_Bits(uint16_t(0x1)), "00000020:0001"},
  };
  for (const Case &c : cases) {
    const Address_Range range(c.start, c.end);
    IString text("old");
    EXPECT_EQ(&range.to_text(text), &text);
    EXPECT_EQ(text, IString(c.text));
  }
}

struct Derived_Object : CUL_Object {
  uint32_t holds() override { return 7; }
};

TEST(CulObjectTest, DefaultQueriesAnswerZeroAndOne) {
  CUL_Object plain;
  EXPECT_EQ(plain.is_finished(), 0u);
  EXPECT_EQ(plain.holds(), 1u);
  std::unique_ptr<CUL_Object> derived = std::make_unique<Derived_Object>();
  EXPECT_EQ(derived->holds(), 7u);
  EXPECT_EQ(derived->is_finished(), 0u);
}

} // namespace
