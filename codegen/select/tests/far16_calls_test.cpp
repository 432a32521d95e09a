// Calls of 16-bit procedures: the reserved area, the arguments in the
// 16-bit layout and the thunk's three words, all removed by the caller.
#include "listing_lines.h"

#include <string>
#include <vector>

namespace {

using namespace listing_lines;

std::vector<std::string> lines(const char *code, int linkage) {
  std::string dir = cgtest::temp_dir() + "/far16_calls_" + std::to_string(linkage);
  std::filesystem::create_directories(dir);
  std::string more = "declare sym=$h class=4 dtype=5 size=2 align=2 name=\"h\"\n"
                     "declare sym=$g class=11 dtype=14 name=\"g\"\n"
                     "type type=&t4 size=4 dtype=5\n"
                     "entry sym=$g linkage=" +
                     std::to_string(linkage) + " type=&t4\n";
  return body(code, dir, unit_text(4, more.c_str()), "O"); // S and L make every linkage 31
}

// g(h, x): 6 bytes of arguments, not a multiple of 4.
const char *kCall = "load/sym sym=$x\nload/sym sym=$h\ncall/call callee=$g args=2\n"
                    "store/sym sym=$y\n";

TEST(Far16Calls, PascalPushesTheFirstArgumentFirst) {
  EXPECT_EQ(lines(kCall, 8),
            (std::vector<std::string>{
                "\tsub\tesp,03ah", "\tmovsx\teax,word ptr h", "\tpush\tax", "\tpush\tdword ptr x",
                "\tpush\t06h", "\tpush\toffset FLAT: G", "\tpush\t0h",
                "\tcall\t__ORX3216 ; _System", "\tadd\tesp,04ch", "\tmov\tdword ptr y,eax"}));
}

TEST(Far16Calls, CdeclPushesTheLastArgumentFirst) {
  EXPECT_EQ(lines(kCall, 7),
            (std::vector<std::string>{
                "\tsub\tesp,03ah", "\tpush\tdword ptr x", "\tmovsx\teax,word ptr h", "\tpush\tax",
                "\tpush\t06h", "\tpush\toffset FLAT: _g", "\tpush\t01h",
                "\tcall\t__ORX3216 ; _System", "\tadd\tesp,04ch", "\tmov\tdword ptr y,eax"}));
}

} // namespace
