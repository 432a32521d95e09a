// float f = i in source language 1: through the bit tables unless the unit
// asks for the value's full precision (option bit 0x08).
#include "listing_lines.h"

#include <string>
#include <vector>

namespace {

using namespace listing_lines;

std::string unit(const char *bits) {
  std::string text = unit_text(1, "declare sym=$fl class=4 dtype=11 size=4 align=4 name=\"fl\"\n");
  return text.replace(text.find(" level=1"), 8, std::string(" level=1 bits=") + bits);
}

std::vector<std::string> lines(const char *code, const std::string &u) {
  std::string dir = cgtest::temp_dir() + "/float_bit_table";
  std::filesystem::create_directories(dir);
  return body(code, dir, u);
}

TEST(FloatBitTable, SignedIntegerToFloat) {
  const char *code = "load/sym sym=$x\ncvt/convert word=4 byte=11\nstore/sym sym=$fl\n";
  EXPECT_EQ(lines(code, unit("0")),
            (std::vector<std::string>{
                "\tsub\tesp,010h", "\tmov\teax,dword ptr x", "\txor\tedx,edx",
                "\tshld\tedx,eax,08h", "\tmovzx\tecx,byte ptr [edx+ _signedBitsShift]",
                "\tsar\teax,cl", "\tshl\teax,cl", "\tmov\t[ebp-08h],eax;\t@CBE0",
                "\tfild\tdword ptr [ebp-08h];\t@CBE0", "\tfstp\tdword ptr fl"}));
  EXPECT_EQ(lines(code, unit("0x08")),
            (std::vector<std::string>{"\tfild\tdword ptr x", "\tfstp\tdword ptr fl"}));
}

// An unsigned value goes through its own table and an 8-byte fild with a
// zero high word.
TEST(FloatBitTable, UnsignedIntegerToFloat) {
  const char *code = "load/sym sym=$u\ncvt/convert word=4 byte=11\nstore/sym sym=$fl\n";
  std::vector<std::string> got = lines(code, unit("0"));
  ASSERT_GE(got.size(), 10u);
  EXPECT_EQ(got[4], "\tmovzx\tecx,byte ptr [edx+ _unsignedBitsShift]");
  EXPECT_EQ(got[7], "\tmov\t[ebp-08h],eax;\t@CBE0");
  EXPECT_EQ(got[8], "\tmov\tdword ptr [ebp-04h],0h;\t@CBE0");
  EXPECT_EQ(got[9], "\tfild\tqword ptr [ebp-08h];\t@CBE0");
}

} // namespace
