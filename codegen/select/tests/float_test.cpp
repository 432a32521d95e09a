// Floating-point selection and stack places as the listing shows them.
#include "listing_lines.h"

namespace {

using namespace listing_lines;

const std::string kFloatUnit =
    unit_text(5, R"(declare sym=$a class=4 dtype=11 size=8 align=8 name="a"
declare sym=$b class=4 dtype=11 size=8 align=8 name="b"
declare sym=$c class=4 dtype=11 size=8 align=8 name="c"
declare sym=$s class=4 dtype=11 size=4 align=4 name="s"
declare sym=$i class=4 dtype=5 size=4 align=4 name="i"
)");

TEST(Float, GoldenLines) {
  check_cases(
      "float",
      {
          {"x - y with x in a register and y a variable: fsub x, [y]",
           "load/sym sym=$a\nload/sym sym=$b\nmul/plain\nload/sym sym=$c\nsub/plain\n"
           "store/sym sym=$c\n",
           {"\tfld\tqword ptr a", "\tfmul\tqword ptr b", "\tfsub\tqword ptr c",
            "\tfstp\tqword ptr c"}},
          {"x - y with y in a register and x a variable: fsubr y, [x]",
           "load/sym sym=$a\nload/sym sym=$b\nload/sym sym=$c\nmul/plain\nsub/plain\n"
           "store/sym sym=$c\n",
           {"\tfld\tqword ptr b", "\tfmul\tqword ptr c", "\tfsubr\tqword ptr a",
            "\tfstp\tqword ptr c"}},
          {"a 4-byte and an 8-byte variable: the 4-byte one stays in memory",
           "load/sym sym=$s\nload/sym sym=$a\nadd/plain\nstore/sym sym=$c\n",
           {"\tfld\tqword ptr a", "\tfadd\tdword ptr s", "\tfstp\tqword ptr c"}},
          {"x * x of a value used twice multiplies the register by itself",
           "load/sym sym=$a\ndup/plain\nmul/plain\nstore/sym sym=$c\n",
           {"\tsub\tesp,08h", "\tfld\tqword ptr a", "\tfstp\tqword ptr [ebp-08h];\t@CBE0",
            "\tfld\tqword ptr [ebp-08h];\t@CBE0", "\tfmul\tst(0),st(0)", "\tfstp\tqword ptr c"}},
          {"a stored value that is used again is stored without popping",
           "load/sym sym=$a\nload/sym sym=$b\nadd/plain\ndup/plain\nstore/sym sym=$c\n"
           "load/sym sym=$a\nadd/plain\nstore/sym sym=$b\n",
           {"\tsub\tesp,08h", "\tfld\tqword ptr a", "\tfadd\tqword ptr b",
            "\tfstp\tqword ptr [ebp-08h];\t@CBE0", "\tfld\tqword ptr [ebp-08h];\t@CBE0",
            "\tfst\tqword ptr c", "\tfadd\tqword ptr a", "\tfstp\tqword ptr b"}},
      },
      kFloatUnit);
}

// An unordered compare satisfies != alone: LT and LE compare the operands
// the other way round so that "above" answers them.
TEST(Float, ComparesAndBranches) {
  check_cases(
      "float_compare",
      {
          {"a < b as a value",
           "load/sym sym=$a\nload/sym sym=$b\nop22/plain\nstore/sym sym=$i\n",
           {"\tfld\tqword ptr a", "\tfld\tqword ptr b", "\tfucomi\tst(0),st(1)", "\tfstp\tst(0)",
            "\tfstp\tst(0)", "\tseta\tal", "\tmovzx\teax,al", "\tmov\tdword ptr i,eax"}},
          {"a == b as a value also needs an ordered compare",
           "load/sym sym=$a\nload/sym sym=$b\nop18/plain\nstore/sym sym=$i\n",
           {"\tfld\tqword ptr a", "\tfld\tqword ptr b", "\tfxch\tst(1)", "\tfucomi\tst(0),st(1)",
            "\tfstp\tst(0)", "\tfstp\tst(0)", "\tsete\tal", "\tsetpo\tdl", "\tand\tal,dl",
            "\tmovzx\teax,al", "\tmov\tdword ptr i,eax"}},
          {"a branch on a == b is skipped when unordered",
           "load/sym sym=$a\nload/sym sym=$b\nop18/plain\njt/jump v1=1\n"
           "label/labelref label=1\n",
           {"\tfld\tqword ptr a", "\tfld\tqword ptr b", "\tfxch\tst(1)", "\tfucomi\tst(0),st(1)",
            "\tfstp\tst(0)", "\tfstp\tst(0)", "\tjpe\t@BLBL1", "\tje\t@BLBL0",
            "@BLBL1:", "@BLBL0:"}},
      },
      kFloatUnit);
}

} // namespace
