// 64-bit built-ins that call run-time routines or shift word pairs.
#include "listing_lines.h"

#include <string>
#include <vector>

namespace {

using namespace listing_lines;

// One built-in declared as $op with the call's result type `type` (5 or 6).
std::string long_unit(const char *name, int type, int level = 1) {
  std::string more = "declare sym=$op class=11 dtype=14 attr=64 name=\"" + std::string(name) +
                     "\"\n"
                     "declare sym=$p class=4 dtype=6 size=4 align=4 name=\"p\"\n"
                     "declare sym=$z class=4 dtype=6 size=4 align=4 name=\"z\"\n"
                     "declare sym=$n class=4 dtype=5 size=4 align=4 name=\"n\"\n"
                     "type type=&t4 size=4 dtype=" +
                     std::to_string(type) + "\nentry sym=$op linkage=31 type=&t4\n";
  return unit_text(5, more.c_str(), level);
}

// op(z:y, p:x): operand 1 is x, the right low word; y is the left low word.
const char *const kBinary = "load/sym sym=$x\nload/sym sym=$p\nload/sym sym=$y\nload/sym sym=$z\n"
                            "call/call callee=$op args=4\nstore/sym sym=$y\n";

std::vector<std::string> lines(const char *code, const std::string &unit, const char *target,
                               const std::vector<std::string> &env = {},
                               std::string *out = nullptr) {
  std::string dir = cgtest::temp_dir() + "/builtin_ll";
  std::filesystem::create_directories(dir);
  return body(code, dir, unit, target, env, out);
}

// Below level 2 a product calls "__multi64": on target S with the left and
// right operands on the stack, left low word lowest; elsewhere with the left
// high word pushed and right low, right high and left low in eax, edx, ecx.
TEST(BuiltinLong, ProductBelowLevelTwoIsARoutineCall) {
  EXPECT_EQ(lines(kBinary, long_unit("__LLMPY", 6), "W"),
            (std::vector<std::string>{"\tpush\tdword ptr _z", "\tmov\teax,dword ptr _x",
                                      "\tmov\tedx,dword ptr _p", "\tmov\tecx,dword ptr _y",
                                      "\tcall\t__multi64 ; _Optlink", "\tadd\tesp,04h",
                                      "\tmov\tdword ptr _y,eax"}));
  EXPECT_EQ(
      lines(kBinary, long_unit("__LLMPY", 6), "S"),
      (std::vector<std::string>{"\tpush\tdword ptr p", "\tpush\tdword ptr x", "\tpush\tdword ptr z",
                                "\tpush\tdword ptr y", "\tcall\t__multi64 ; SCO", "\tadd\tesp,010h",
                                "\tmov\tdword ptr y,eax"}));
}

// Division and remainder always call a routine. Off target S the dividend
// goes in eax and edx, the divisor's low word in ecx and its high word on
// the stack; the signed routine of the old names also gets 12 bytes below
// its argument. OBE_NEW_DIVMOD64 (any value) picks the newer names.
TEST(BuiltinLong, DivisionAndRemainderCallRoutines) {
  struct Case {
    const char *name;
    int type;
    const char *target;
    std::vector<std::string> env;
    std::vector<std::string> lines;
  };
  auto registers = [](const char *underscore) {
    std::string u = underscore;
    return std::vector<std::string>{
        "\tpush\tdword ptr " + u + "p", "\tmov\teax,dword ptr " + u + "y",
        "\tmov\tedx,dword ptr " + u + "z", "\tmov\tecx,dword ptr " + u + "x"};
  };
  auto with = [](std::vector<std::string> v, std::initializer_list<std::string> more) {
    v.insert(v.end(), more);
    return v;
  };
  const Case cases[] = {
      {"__LLDIV",
       5,
       "W",
       {"OBE_NEW_DIVMOD64"},
       with(registers("_"), {"\tsub\tesp,0ch", "\tcall\t__divi64 ; _Optlink", "\tadd\tesp,010h",
                             "\tmov\tdword ptr _y,eax"})},
      {"__LLDIV",
       6,
       "W",
       {"OBE_NEW_DIVMOD64"},
       with(registers("_"),
            {"\tcall\t__divu64 ; _Optlink", "\tadd\tesp,04h", "\tmov\tdword ptr _y,eax"})},
      {"__LLMOD",
       5,
       "W",
       {"OBE_NEW_DIVMOD64="},
       with(registers("_"),
            {"\tcall\t__ll_modi ; _Optlink", "\tadd\tesp,04h", "\tmov\tdword ptr _y,eax"})},
      {"__LLMOD",
       6,
       "O",
       {"OBE_NEW_DIVMOD64=1"},
       with(registers(""),
            {"\tcall\t__ll_modu ; _Optlink", "\tadd\tesp,04h", "\tmov\tdword ptr y,eax"})},
  };
  for (const Case &c : cases)
    EXPECT_EQ(lines(kBinary, long_unit(c.name, c.type), c.target, c.env), c.lines)
        << c.name << " " << c.type << " " << c.target;
}

// On target S both operands go on the stack; nothing is written on standard
// output.
TEST(BuiltinLong, DivisionOnTargetSTakesTheStack) {
  std::string out;
  std::string two = std::string(kBinary) + kBinary;
  EXPECT_EQ(lines(two.c_str(), long_unit("__LLDIV", 5), "S", {}, &out),
            (std::vector<std::string>{
                "\tpush\tdword ptr p", "\tpush\tdword ptr x", "\tpush\tdword ptr z",
                "\tpush\tdword ptr y", "\tcall\t__divi64 ; SCO", "\tadd\tesp,010h",
                "\tmov\tdword ptr y,eax", "\tpush\tdword ptr p", "\tpush\tdword ptr x",
                "\tpush\tdword ptr z", "\tpush\tdword ptr y", "\tcall\t__divi64 ; SCO",
                "\tadd\tesp,010h", "\tmov\tdword ptr y,eax"}));
  EXPECT_EQ(out, "");
  EXPECT_EQ(
      lines(kBinary, long_unit("__LLMOD", 6), "S", {}, &out),
      (std::vector<std::string>{"\tpush\tdword ptr p", "\tpush\tdword ptr x", "\tpush\tdword ptr z",
                                "\tpush\tdword ptr y", "\tcall\t__modu64 ; SCO", "\tadd\tesp,010h",
                                "\tmov\tdword ptr y,eax"}));
  EXPECT_EQ(out, "");
}

// With OBE_NEW_DIVMOD64 a divisor whose high word is the constant 0 takes
// the short routine: nothing pushed, nothing to remove.
TEST(BuiltinLong, ShortDivisorForm) {
  const char *code = "load/sym sym=$x\nconst/value v1=0 dtype=6 size=4\nload/sym sym=$y\n"
                     "load/sym sym=$z\ncall/call callee=$op args=4\nstore/sym sym=$y\n";
  EXPECT_EQ(lines(code, long_unit("__LLDIV", 5), "W", {"OBE_NEW_DIVMOD64=1"}),
            (std::vector<std::string>{"\tmov\teax,dword ptr _y", "\tmov\tedx,dword ptr _z",
                                      "\tmov\tecx,dword ptr _x", "\tcall\t__li_divi ; _Optlink",
                                      "\tmov\tdword ptr _y,eax"}));
}

// Constant shifts of z:y whose high word is unused.
TEST(BuiltinLong, ConstantShiftsOfTheLowWord) {
  struct Case {
    const char *name;
    int count;
    std::vector<std::string> lines;
  };
  const std::string load_y = "\tmov\teax,dword ptr y", load_z = "\tmov\teax,dword ptr z",
                    both = "\tmov\tedx,dword ptr z", store = "\tmov\tdword ptr y,eax",
                    zero = "\txor\teax,eax";
  const Case cases[] = {
      {"__LLSLA", 0, {load_y, store}},
      {"__LLSLA", 3, {load_y, "\tlea\teax,dword ptr [eax*08h]", store}},
      {"__LLSLA", 4, {load_y, "\tshl\teax,04h", store}},
      {"__LLSLA", 33, {zero, store}},
      {"__LLSLA", 70, {zero, store}},
      {"__LLSRA", 0, {load_y, store}},
      {"__LLSRA", 4, {load_y, both, "\tshrd\teax,edx,04h", store}},
      {"__LLSRA", 32, {load_z, store}},
      {"__LLSRA", 33, {load_z, "\tsar\teax", store}},
      {"__LLSRA", 40, {load_z, "\tsar\teax,08h", store}},
      {"__LLSRA", 70, {load_z, "\tsar\teax,01fh", store}},
      {"__LLSRL", 31, {load_y, both, "\tshrd\teax,edx,01fh", store}},
      {"__LLSRL", 40, {load_z, "\tshr\teax,08h", store}},
      {"__LLSRL", 63, {load_z, "\tshr\teax,01fh", store}},
      {"__LLSRL", 64, {zero, store}},
  };
  for (const Case &c : cases) {
    std::string code = "const/value v1=" + std::to_string(c.count) +
                       " dtype=5 size=4\nload/sym sym=$y\nload/sym sym=$z\n"
                       "call/call callee=$op args=3\nstore/sym sym=$y\n";
    EXPECT_EQ(lines(code.c_str(), long_unit(c.name, 6), "S"), c.lines) << c.name << " " << c.count;
  }
}

// |z:y| through the sign of the high word: cdq, then (x ^ t) - t.
TEST(BuiltinLong, AbsoluteValueOfTheLowWord) {
  EXPECT_EQ(
      lines("load/sym sym=$y\nload/sym sym=$z\ncall/call callee=$op args=2\nstore/sym sym=$y\n",
            long_unit("__LLABS", 5), "S"),
      (std::vector<std::string>{"\tmov\teax,dword ptr y", "\tmov\tedx,dword ptr z",
                                "\tmov\tecx,eax", "\tmov\teax,edx", "\tcdq\t", "\txor\tecx,edx",
                                "\tsub\tecx,edx", "\tmov\tdword ptr y,ecx"}));
}

} // namespace
