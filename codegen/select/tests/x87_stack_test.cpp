// x87 stack places: nine values live at once, dead values popped.
#include "procedure_lines.h"

#include "machine/vreg.h"
#include "select/insn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MachInsn *load(PseudoReg *r, IlSymbol *g) {
  MachInsn *m = mi_append_reg_mem(I_FLD, r, 0, K_ABS, g, 0, nullptr);
  m->size = 4;
  return m;
}

// v1 + (v2 + (... + v9)) with all nine loaded first: the ninth load pushes
// the value needed last into a temporary, which comes back for its add.
TEST(X87Stack, NineLiveValuesSpillTheOneNeededLast) {
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [] {
    IlSymbol *g = declare_symbol("g", 4, 11);
    PseudoReg *r[9];
    for (auto &v : r) {
      v = vreg_new(3);
      load(v, g);
    }
    for (int k = 7; k >= 0; --k)
      mi_append_vreg_vreg(I_FADD, r[k], r[k + 1]);
    mi_append_reg_mem(I_FST, r[0], 1, K_ABS, g, 0, nullptr)->size = 4;
  });
  std::vector<std::string> want = {"push\tebp", "mov\tebp,esp", "sub\tesp,0ch"};
  for (int k = 0; k < 8; ++k)
    want.push_back("fld\tdword ptr _g");
  // r[0], loaded first and used last, goes to a temporary.
  want.insert(want.end(), {"fxch\tst(7)", "fstp\ttbyte ptr [ebp-0ch]", "fld\tdword ptr _g"});
  // r[7] += r[8] at the bottom, then each sum moves down into the place of
  // the operand that died.
  want.insert(want.end(), {"fxch\tst(7)", "fadd\tst(0),st(7)", "fstp\tst(7)"});
  for (int i = 6; i >= 1; --i) {
    std::string st = "st(" + std::to_string(i) + ")";
    want.insert(want.end(), {"fadd\tst(0)," + st, "fstp\t" + st});
  }
  want.insert(want.end(), {"fld\ttbyte ptr [ebp-0ch]", "fadd\tst(0),st(1)", "fstp\tst(1)",
                           "fstp\tdword ptr _g", "leave\t", "ret\t"});
  // The temporary's name in the comment depends on the symbols made before.
  for (std::string &l : lines)
    l = l.substr(0, l.find(";\t@L"));
  EXPECT_EQ(lines, want);
}

} // namespace
