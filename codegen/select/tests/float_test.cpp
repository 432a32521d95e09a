// Floating-point selection and stack places as the listing shows them.
#include "listing_lines.h"

namespace {

using namespace listing_lines;

// Runs short stack-code programs through instruction selection and compares the listing with
// expected lines. The programs share one unit with three 8-byte floating variables, a 4-byte one
// and an integer, so the expected operand sizes follow from these declarations. The unit as
// declared leads to status-word compares; with the altered header the same variables are compared
// through fucomi. Expected lines include stack adjustments and label numbers, so a change in
// temporary placement also shows up here.
const std::string kFloatUnit =
    unit_text(5, R"(declare sym=$a class=4 dtype=11 size=8 align=8 name="a"
declare sym=$b class=4 dtype=11 size=8 align=8 name="b"
declare sym=$c class=4 dtype=11 size=8 align=8 name="c"
declare sym=$s class=4 dtype=11 size=4 align=4 name="s"
declare sym=$i class=4 dtype=5 size=4 align=4 name="i"
)");

// The x87 forms matter because subtraction is not commutative: fsubr computes memory minus st(0),
// so a - b*c needs no exchange once the product is on the stack. The cases with dup give the
// shared value an 8-byte slot, which accounts for the sub esp,08h, and fst instead of fstp keeps
// it in st(0) for the addition that follows.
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

// The same unit for an instruction set with fucomi (header value 4).
std::string with_fucomi(std::string unit) { return unit.replace(unit.find('\n'), 1, " fp=4\n"); }

// An unordered compare satisfies != alone: LT and LE compare the operands
// the other way round so that "above" answers them.
TEST(Float, ComparesAndBranches) {
  // The operand loaded last is st(0). For a < b that is b, so the test becomes b above a, and
  // unordered, which sets CF, gives 0. Equality exchanges the operands first, and since unordered
  // also sets ZF it needs the parity check, as setpo for a value or jpe for a branch. fucomip pops
  // only one operand; fstp st(0) removes the other.
  check_cases(
      "float_compare",
      {
          {"a < b as a value",
           "load/sym sym=$a\nload/sym sym=$b\nop22/plain\nstore/sym sym=$i\n",
           {"\tfld\tqword ptr a", "\tfld\tqword ptr b", "\tfucomip\tst(0),st(1)", "\tfstp\tst(0)",
            "\tseta\tal", "\tmovzx\teax,al", "\tmov\tdword ptr i,eax"}},
          {"a == b as a value also needs an ordered compare",
           "load/sym sym=$a\nload/sym sym=$b\nop18/plain\nstore/sym sym=$i\n",
           {"\tfld\tqword ptr a", "\tfld\tqword ptr b", "\tfxch\tst(1)", "\tfucomip\tst(0),st(1)",
            "\tfstp\tst(0)", "\tsete\tal", "\tsetpo\tdl", "\tand\tal,dl", "\tmovzx\teax,al",
            "\tmov\tdword ptr i,eax"}},
          {"a branch on a == b is skipped when unordered",
           "load/sym sym=$a\nload/sym sym=$b\nop18/plain\njt/jump v1=1\n"
           "label/labelref label=1\n",
           {"\tfld\tqword ptr a", "\tfld\tqword ptr b", "\tfxch\tst(1)", "\tfucomip\tst(0),st(1)",
            "\tfstp\tst(0)", "\tjpe\t@BLBL1", "\tje\t@BLBL0", "@BLBL1:", "@BLBL0:"}},
      },
      with_fucomi(kFloatUnit));
}

// Without fucomi: fucom, the status word in ax, and a test of C0, C2 and C3
// (greater 0, less 0x100, equal 0x4000, unordered 0x4500) that sets ZF.
TEST(Float, StatusWordComparesWithoutFucomi) {
  // The exchange puts a on top, so C0 means a less than b. fucompp pops both operands, which is
  // why no fstp st(0) follows as it does after fucomip.
  const std::vector<std::string> head = {"\tfld\tqword ptr a", "\tfld\tqword ptr b",
                                         "\tfxch\tst(1)", "\tfucompp\t", "\tfnstsw\t"};
  const std::vector<std::string> store = {"\tmovzx\teax,al", "\tmov\tdword ptr i,eax"};
  // Joins the common start with the lines that tell relations apart. Only a value gets the
  // widening and the store; a branch ends at its label.
  auto lines = [&](std::vector<std::string> middle, bool value) {
    std::vector<std::string> all = head;
    all.insert(all.end(), middle.begin(), middle.end());
    if (value)
      all.insert(all.end(), store.begin(), store.end());
    return all;
  };
  auto value = [](int op) {
    return "load/sym sym=$a\nload/sym sym=$b\nop" + std::to_string(op) +
           "/plain\nstore/sym sym=$i\n";
  };
  // The label follows the jump directly, so the listing ends with the target and both paths meet
  // there.
  auto branch = [](int op, const char *jump) {
    return "load/sym sym=$a\nload/sym sym=$b\nop" + std::to_string(op) + "/plain\n" + jump +
           "/jump v1=1\nlabel/labelref label=1\n";
  };
  // The code text is owned here because it is put together at run time.
  struct Row {
    const char *name;
    std::string code;
    std::vector<std::string> lines;
  };
  // Equality compares the whole masked word with 0x4000; testing that bit alone would accept
  // unordered, 0x4500, too. For >= branching if false, unordered leaves 0x500 after the mask, so
  // jne is taken, as it must be for a failed relation. The <= branches go through sahf, while its
  // value form negates the masked word.
  const Row rows[] = {
      {"EQ value", value(18),
       lines({"\tand\teax,04500h", "\tcmp\teax,04000h", "\tsete\tal"}, true)},
      {"NE value", value(23),
       lines({"\tand\teax,04500h", "\tcmp\teax,04000h", "\tsetne\tal"}, true)},
      {"GE value", value(19), lines({"\ttest\teax,0500h", "\tsete\tal"}, true)},
      {"GT value", value(20), lines({"\ttest\teax,04500h", "\tsete\tal"}, true)},
      {"LE value", value(21),
       lines({"\tand\teax,04500h", "\tneg\teax", "\ttest\teax,04000h", "\tsetne\tal"}, true)},
      {"LT value", value(22), lines({"\tand\teax,04500h", "\tcmp\teax,0100h", "\tsete\tal"}, true)},
      {"EQ branch if true", branch(18, "jt"),
       lines({"\tand\teax,04500h", "\tcmp\teax,04000h", "\tje\t@BLBL0", "@BLBL0:"}, false)},
      {"NE branch if true", branch(23, "jt"),
       lines({"\tand\teax,04500h", "\tcmp\teax,04000h", "\tjne\t@BLBL0", "@BLBL0:"}, false)},
      {"GE branch if false", branch(19, "jf"),
       lines({"\ttest\teax,0500h", "\tjne\t@BLBL0", "@BLBL0:"}, false)},
      {"LT branch if true", branch(22, "jt"),
       lines({"\tand\teax,04500h", "\tcmp\teax,0100h", "\tje\t@BLBL0", "@BLBL0:"}, false)},
      {"LE branch if true: sahf, skipped when unordered", branch(21, "jt"),
       lines({"\tsahf\t", "\tjpe\t@BLBL1", "\tjbe\t@BLBL0", "@BLBL1:", "@BLBL0:"}, false)},
      {"LE branch if false: sahf, taken when unordered", branch(21, "jf"),
       lines({"\tsahf\t", "\tja\t@BLBL0", "\tjpe\t@BLBL0", "@BLBL0:"}, false)},
  };
  // Each case is given a pointer into its row's string, so the rows must stay alive and unchanged
  // until check_cases returns.
  std::vector<GoldenCase> cases;
  for (const Row &r : rows)
    cases.push_back({r.name, r.code.c_str(), r.lines});
  check_cases("float_status", cases, kFloatUnit);
}

// IL 53 rounds under the round-to-nearest control word; a power calls
// "pow" with both operands as doubles.
TEST(Float, RoundingAndPower) {
  // Rounding saves the control word, clears its two rounding bits with the mask 0f3ffh to get
  // round-to-nearest, and loads the changed copy just for fistp; the saved word is reloaded
  // afterwards so that later code keeps its own mode. For the power, the exponent is pushed first
  // and the base last, which leaves the base at the lower address. Each push takes 8 bytes, and
  // the caller removes all 010h after the call.
  check_cases("float_round_power",
              {
                  {"round to the nearest integer",
                   "load/sym sym=$a\nop53/convert word=4 byte=5\nstore/sym sym=$i\n",
                   {"\tsub\tesp,010h", "\tfld\tqword ptr a", "\tfstcw\tword ptr [ebp-010h];\t@CBE0",
                    "\tmovzx\teax,word ptr [ebp-010h];\t@CBE0", "\tand\teax,0f3ffh",
                    "\tmov\t[ebp-0eh],ax;\t@CBE0", "\tfldcw\tword ptr [ebp-0eh];\t@CBE0",
                    "\tfistp\tdword ptr [ebp-08h];\t@CBE0", "\tfldcw\tword ptr [ebp-010h];\t@CBE0",
                    "\tmov\teax,[ebp-08h];\t@CBE0", "\tmov\tdword ptr i,eax"}},
                  {"a float base and an integer exponent are widened to doubles",
                   "load/sym sym=$s\nload/sym sym=$i\npow/plain\nstore/sym sym=$c\n",
                   {"\tfild\tdword ptr i", "\tsub\tesp,08h", "\tfstp\tqword ptr [esp]",
                    "\tfld\tdword ptr s", "\tsub\tesp,08h", "\tfstp\tqword ptr [esp]",
                    "\tcall\tpow ; SCO", "\tadd\tesp,010h", "\tfstp\tqword ptr c"}},
              },
              kFloatUnit);
}

} // namespace
