// x87 stack places: nine values live at once, values read again from their
// variables, dead operands popped by the operations that use them last.
#include "procedure_lines.h"

#include "driver/options.h"
#include "machine/vreg.h"
#include "objout/listing.h"
#include "select/insn.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

MachInsn *load(PseudoReg *r, IlSymbol *g) {
  MachInsn *m = mi_append_reg_mem(I_FLD, r, 0, K_ABS, g, 0, nullptr);
  m->size = 4;
  return m;
}

void store(PseudoReg *r, IlSymbol *g) {
  mi_append_reg_mem(I_FST, r, 1, K_ABS, g, 0, nullptr)->size = 4;
}

// The body's instructions, between the prologue and the epilogue, with the
// temporaries' names left out of the comments.
std::vector<std::string> body_lines(const std::function<void()> &body) {
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, body);
  std::vector<std::string> out;
  for (std::string &l : lines) {
    l = l.substr(0, l.find(";\t@L"));
    if (l != "push\tebp" && l != "mov\tebp,esp" && l != "sub\tesp,0ch" && l != "leave\t" &&
        l != "pop\tebp" && l != "ret\t")
      out.push_back(l);
  }
  return out;
}

// v1 + (v2 + (... + v9)) with all nine loaded first; `between` runs after
// the eighth load.
std::vector<std::string> nine_values(const std::function<void(PseudoReg **, IlSymbol *)> &between) {
  return body_lines([&] {
    IlSymbol *g = declare_symbol("g", 4, 11);
    PseudoReg *r[9];
    for (int k = 0; k < 9; ++k) {
      r[k] = vreg_new(3);
      if (k == 8)
        between(r, g);
      load(r[k], g);
    }
    for (int k = 7; k >= 0; --k)
      mi_append_vreg_vreg(I_FADD, r[k], r[k + 1]);
    store(r[0], g);
  });
}

// The first of the nine is needed last and was read from a variable: it is
// dropped (the top value takes its place) and read again from the variable.
TEST(X87Stack, NineLiveValuesDropTheOneThatCanBeReadAgain) {
  std::vector<std::string> want(8, "fld\tdword ptr _g");
  want.insert(want.end(), {"fstp\tst(7)", "fld\tdword ptr _g"});
  // Each sum moves down into the place of the operand that dies.
  for (int i = 7; i >= 1; --i)
    want.push_back("faddp\tst(" + std::to_string(i) + "),st(0)");
  want.insert(want.end(), {"fld\tdword ptr _g", "faddp\tst(1),st(0)", "fstp\tdword ptr _g"});
  EXPECT_EQ(nine_values([](PseudoReg **, IlSymbol *) {}), want);
}

// A store into the variable after the loads: the values no longer equal
// it, so the one needed last goes to a temporary.
TEST(X87Stack, NineLiveValuesSpillOnceTheVariableChanged) {
  std::vector<std::string> want(8, "fld\tdword ptr _g");
  want.insert(want.end(), {"fst\tdword ptr _g", "fxch\tst(7)", "fstp\ttbyte ptr [ebp-0ch]",
                           "fld\tdword ptr _g"});
  for (int i = 7; i >= 1; --i)
    want.push_back("faddp\tst(" + std::to_string(i) + "),st(0)");
  want.insert(want.end(), {"fld\ttbyte ptr [ebp-0ch]", "faddp\tst(1),st(0)", "fstp\tdword ptr _g"});
  EXPECT_EQ(nine_values([](PseudoReg **r, IlSymbol *g) { store(r[7], g); }), want);
}

// A store between the drop and the reload would change what is read
// again: the value that cannot be dropped goes to a temporary instead.
TEST(X87Stack, NoDropAcrossAStoreToTheVariable) {
  auto lines = body_lines([] {
    IlSymbol *g = declare_symbol("g", 4, 11);
    IlSymbol *h = declare_symbol("h", 4, 11);
    PseudoReg *r[9];
    for (int k = 0; k < 8; ++k) {
      r[k] = vreg_new(3);
      load(r[k], g);
    }
    r[8] = vreg_new(3);
    load(r[8], h);
    // g changes before r[0], loaded from it, is needed again.
    store(r[8], g);
    for (int k = 7; k >= 0; --k)
      mi_append_vreg_vreg(I_FADD, r[k], r[k + 1]);
    store(r[0], h);
  });
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[8], "fxch\tst(7)");
  EXPECT_EQ(lines[9], "fstp\ttbyte ptr [ebp-0ch]");
  EXPECT_EQ(lines[10], "fld\tdword ptr _h");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "fld\ttbyte ptr [ebp-0ch]"), lines.end());
}

// A value dropped from the full stack and then stored at its variable's
// size is copied from memory to memory; a 10-byte value as two doublewords
// and a word, so nothing beyond the stored bytes is written.
TEST(X87Stack, DroppedValueIsStoredByACopyOfItsBytes) {
  struct Case {
    int32_t size;
    std::vector<std::string> copy;
  } cases[] = {
      {4, {"mov	eax,dword ptr _e", "mov	dword ptr _f,eax"}},
      {8,
       {"mov	eax,dword ptr _e", "mov	dword ptr _f,eax", "mov	eax,dword ptr _e+04h",
        "mov	dword ptr _f+04h,eax"}},
      {10,
       {"mov	eax,dword ptr _e", "mov	dword ptr _f,eax", "mov	eax,dword ptr _e+04h",
        "mov	dword ptr _f+04h,eax", "mov	ax,word ptr _e+08h", "mov	word ptr _f+08h,ax"}},
  };
  for (const Case &c : cases) {
    lst_reset();
    auto lines = body_lines([&] {
      IlSymbol *e = declare_symbol("e", 4, 11);
      IlSymbol *f = declare_symbol("f", 4, 11);
      IlSymbol *g = declare_symbol("g", 4, 11);
      PseudoReg *r[9];
      for (int k = 0; k < 9; ++k) {
        r[k] = vreg_new(3);
        mi_append_reg_mem(I_FLD, r[k], 0, K_ABS, k == 0 ? e : g, 0, nullptr)->size =
            static_cast<uint8_t>(k == 0 ? c.size : 4);
      }
      for (int k = 7; k >= 1; --k)
        mi_append_vreg_vreg(I_FADD, r[k], r[k + 1]);
      store(r[1], g);
      mi_append_reg_mem(I_FST, r[0], 1, K_ABS, f, 0, nullptr)->size = static_cast<uint8_t>(c.size);
    });
    ASSERT_GE(lines.size(), c.copy.size()) << c.size;
    std::vector<std::string> tail(lines.end() - static_cast<long>(c.copy.size()), lines.end());
    EXPECT_EQ(tail, c.copy) << c.size;
    for (const std::string &l : lines)
      EXPECT_EQ(l.find("_f+0ch"), std::string::npos) << c.size;
  }
}

struct FormCase {
  const char *name;
  uint8_t processor;
  bool three; // z is loaded too
  std::function<void(PseudoReg *x, PseudoReg *y, PseudoReg *z, IlSymbol *a, IlSymbol *c)> body;
  std::vector<std::string> lines;
};

// x and y are loaded from a and b, then z from b where a case asks for it.
TEST(X87Stack, PoppingReversedAndCopyForms) {
  const FormCase cases[] = {
      {"x - y, y at the top dies: the popping form",
       1,
       false,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *, IlSymbol *, IlSymbol *c) {
         mi_append_vreg_vreg(I_FSUB, x, y);
         store(x, c);
       },
       {"fsubp\tst(1),st(0)", "fstp\tdword ptr _c"}},
      {"y - x, x below the top dies: the reversed popping form leaves y in x's place",
       1,
       false,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *, IlSymbol *, IlSymbol *c) {
         mi_append_vreg_vreg(I_FSUB, y, x);
         store(y, c);
       },
       {"fsubrp\tst(1),st(0)", "fstp\tdword ptr _c"}},
      {"y / x likewise: fdivrp",
       1,
       false,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *, IlSymbol *, IlSymbol *c) {
         mi_append_vreg_vreg(I_FDIV, y, x);
         store(y, c);
       },
       {"fdivrp\tst(1),st(0)", "fstp\tdword ptr _c"}},
      {"x - y with y needed again: st(1) = st(1) - st(0), both stay",
       1,
       false,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *, IlSymbol *a, IlSymbol *c) {
         mi_append_vreg_vreg(I_FSUB, x, y);
         store(x, c);
         store(y, a);
       },
       {"fsub\tst(1),st(0)", "fxch\tst(1)", "fstp\tdword ptr _c", "fstp\tdword ptr _a"}},
      {"a store of a value needed again, not at the top: copied, stored and popped",
       2,
       false,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *, IlSymbol *a, IlSymbol *c) {
         store(x, c);
         mi_append_vreg_vreg(I_FADD, y, y);
         store(y, a);
         store(x, a);
       },
       {"fld\tst(1)", "fstp\tdword ptr _c", "fadd\tst(0),st(0)", "fstp\tdword ptr _a",
        "fstp\tdword ptr _a"}},
      {"x + y, neither at the top, y needed again, no exchange preferred: a copy of y",
       2,
       true,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *z, IlSymbol *a, IlSymbol *c) {
         mi_append_vreg_vreg(I_FADD, x, y);
         mi_append_vreg_vreg(I_FMUL, z, z);
         store(z, c);
         store(x, a);
         store(y, c);
       },
       {"fld\tst(1)", "faddp\tst(3),st(0)", "fmul\tst(0),st(0)", "fstp\tdword ptr _c",
        "fxch\tst(1)", "fstp\tdword ptr _a", "fstp\tdword ptr _c"}},
      {"the same where fxch is preferred: the next user of y comes to the top",
       1,
       true,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *z, IlSymbol *a, IlSymbol *c) {
         mi_append_vreg_vreg(I_FADD, x, y);
         store(y, c);
         store(z, c);
         store(x, a);
       },
       {"fxch\tst(1)", "fadd\tst(2),st(0)", "fstp\tdword ptr _c", "fstp\tdword ptr _c",
        "fstp\tdword ptr _a"}},
      {"x compared with y, both die: fucompp",
       1,
       false,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *, IlSymbol *, IlSymbol *) {
         mi_append_vreg_vreg(120, x, y);
       },
       {"fxch\tst(1)", "fucompp\t"}},
      {"x compared with y, only x dies: fucomip",
       1,
       false,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *, IlSymbol *, IlSymbol *c) {
         mi_append_vreg_vreg(I_FUCOMI, x, y);
         store(y, c);
       },
       {"fxch\tst(1)", "fucomip\tst(0),st(1)", "fstp\tdword ptr _c"}},
      {"x compared with y, x needed again, no exchange preferred: a copy compared and popped",
       2,
       false,
       [](PseudoReg *x, PseudoReg *y, PseudoReg *, IlSymbol *a, IlSymbol *c) {
         mi_append_vreg_vreg(I_FUCOMI, x, y);
         store(y, c);
         store(x, a);
       },
       {"fld\tst(1)", "fucomip\tst(0),st(1)", "fstp\tdword ptr _c", "fstp\tdword ptr _a"}},
  };
  for (const FormCase &c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = body_lines([&] {
      backend_options.processor_model = c.processor;
      IlSymbol *a = declare_symbol("a", 4, 11);
      IlSymbol *b = declare_symbol("b", 4, 11);
      IlSymbol *out = declare_symbol("c", 4, 11);
      PseudoReg *x = vreg_new(3), *y = vreg_new(3), *z = vreg_new(3);
      load(x, a);
      load(y, b);
      if (c.three)
        load(z, b);
      c.body(x, y, z, a, out);
    });
    backend_options.processor_model = 1;
    std::vector<std::string> want = {"fld\tdword ptr _a", "fld\tdword ptr _b"};
    if (c.three)
      want.push_back("fld\tdword ptr _b");
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lines, want);
  }
}

} // namespace

namespace {

MachInsn *layout(int32_t code, std::initializer_list<PseudoReg *> regs) {
  MachInsn *m = mi_append_slots(I_REGASFP, regs);
  m->imm = code;
  return m;
}

// Slot 1's register ends on top, the last slot's at the bottom. Values that
// are the only ones on the stack are put in order without memory: fxch for
// the top, fld, fxch and fstp for two below it.
TEST(X87Stack, RegasfpOrdersTheStackInPlace) {
  struct Case {
    const char *name;
    std::vector<int> order; // the loaded values named from slot 1 on
    std::vector<std::string> lines;
  } cases[] = {
      {"already in place", {3, 2, 1, 0}, {}},
      {"the top belongs at the bottom", {0, 2, 1, 3}, {"fxch\tst(3)"}},
      {"the two lowest exchanged below the top",
       {3, 2, 0, 1},
       {"fld\tst(3)", "fxch\tst(3)", "fstp\tst(4)"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = body_lines([&] {
      IlSymbol *g[4] = {declare_symbol("g0", 4, 11), declare_symbol("g1", 4, 11),
                        declare_symbol("g2", 4, 11), declare_symbol("g3", 4, 11)};
      PseudoReg *r[4];
      for (int k = 0; k < 4; ++k) {
        r[k] = vreg_new(3);
        load(r[k], g[k]);
      }
      layout(1, {r[c.order[0]], r[c.order[1]], r[c.order[2]], r[c.order[3]]});
      // Stored top first: the order the regasfp asked for.
      for (int k = 0; k < 4; ++k)
        store(r[c.order[static_cast<size_t>(k)]], g[0]);
    });
    std::vector<std::string> want = {"fld\tdword ptr _g0", "fld\tdword ptr _g1",
                                     "fld\tdword ptr _g2", "fld\tdword ptr _g3"};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    for (int k = 0; k < 4; ++k)
      want.push_back("fstp\tdword ptr _g0");
    EXPECT_EQ(lines, want);
  }
}

// A live value the regasfp does not name waits in memory; after the label
// that only jumps reach, the named values are where the regasfp says, with
// no instruction; the code 5 marker drops the other value on its path.
TEST(X87Stack, RegasfpAcrossALabel) {
  auto lines = body_lines([] {
    IlSymbol *g = declare_symbol("g", 4, 11);
    IlSymbol *h = declare_symbol("h", 4, 11);
    PseudoReg *x = vreg_new(3), *s = vreg_new(3), *r = vreg_new(3);
    load(x, g);
    mi_append_vreg(I_FCHS, x); // x no longer equals g
    load(r, g);
    load(s, h);
    layout(0, {s, r});
    IlSymbol *take_r = sym_new_block_label();
    IlSymbol *joined = sym_new_block_label();
    mi_append_mem(I_JE, K_LABEL, take_r, 0, nullptr);
    layout(5, {s});
    mi_append_mem(I_JMP, K_LABEL, joined, 0, nullptr);
    mi_append(I_LAB)->ref1 = take_r;
    layout(3, {s, r});
    layout(4, {r});
    mi_append(I_LAB)->ref1 = joined;
    layout(0, {r});
    mi_append_vreg_vreg(I_FADD, r, x);
    store(r, g);
  });
  std::vector<std::string> want = {
      "fld\tdword ptr _g", "fchs\t", "fld\tdword ptr _g", "fld\tdword ptr _h",
      // x goes to a temporary; s on top of r as the regasfp lists them.
      "fxch\tst(2)", "fstp\ttbyte ptr [ebp-0ch]", "fxch\tst(1)", "je",
      // s takes r's place.
      "fstp\tst(1)", "jmp",
      // s goes, r stays.
      "fstp\tst(0)", "fld\ttbyte ptr [ebp-0ch]", "faddp\tst(1),st(0)", "fstp\tdword ptr _g"};
  // The labels' names depend on the symbols made before.
  for (std::string &l : lines)
    if (l.rfind("je\t", 0) == 0 || l.rfind("jmp\t", 0) == 0)
      l = l.substr(0, l.find('\t'));
  EXPECT_EQ(lines, want);
}

// At the highest level a run of loads is put in the order of their values'
// next uses, the one needed last loaded first: no exchange is needed. A
// copy stays below the load of its source; below that level nothing moves.
TEST(X87Stack, LoadsOrderedByTheirNextUse) {
  struct Case {
    const char *name;
    uint8_t level;
    bool copy; // the second load copies the first value
    std::vector<std::string> want;
  } cases[] = {
      {"level 3: the value stored last is loaded first",
       3,
       false,
       {"fld\tdword ptr _b", "fld\tdword ptr _a", "fstp\tdword ptr _c", "fstp\tdword ptr _d"}},
      {"level 2: in their own order, then exchanged",
       2,
       false,
       {"fld\tdword ptr _a", "fld\tdword ptr _b", "fxch\tst(1)", "fstp\tdword ptr _c",
        "fstp\tdword ptr _d"}},
      {"level 3: a copy stays after its source",
       3,
       true,
       {"fld\tdword ptr _a", "fld\tst(0)", "fxch\tst(1)", "fstp\tdword ptr _c",
        "fstp\tdword ptr _c"}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> lines = body_lines([&] {
      backend_options.opt_level = c.level;
      IlSymbol *a = declare_symbol("a", 4, 11);
      IlSymbol *b = declare_symbol("b", 4, 11);
      IlSymbol *cc = declare_symbol("c", 4, 11);
      IlSymbol *d = declare_symbol("d", 4, 11);
      PseudoReg *x = vreg_new(3);
      PseudoReg *y = vreg_new(3);
      load(x, a);
      if (c.copy)
        mi_append_vreg_vreg(I_FLD, y, x);
      else
        load(y, b);
      store(x, cc);              // x is needed first
      store(y, c.copy ? cc : d); // both into c: the stores keep their order
    });
    EXPECT_EQ(lines, c.want) << c.name;
  }
}

// At the highest level consecutive stores into distinct variables go in the
// order of the stored values' places, the top first; stores into one
// variable or through a pointer keep their order.
TEST(X87Stack, StoresOrderedByTheirPlaces) {
  struct Case {
    const char *name;
    uint8_t level;
    int second; // 0 d, 1 c again, 2 through a pointer
    std::vector<std::string> want;
  } cases[] = {
      {"level 3: the top value stored first", 3, 0, {"fstp\tdword ptr _d", "fstp\tdword ptr _c"}},
      {"level 2: in their own order",
       2,
       0,
       {"fxch\tst(1)", "fstp\tdword ptr _c", "fstp\tdword ptr _d"}},
      {"level 3: one variable", 3, 1, {"fxch\tst(1)", "fstp\tdword ptr _c", "fstp\tdword ptr _c"}},
      {"level 3: through a pointer",
       3,
       2,
       {"fxch\tst(1)", "fstp\tdword ptr _c", "fstp\tdword ptr [eax]"}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> lines = body_lines([&] {
      backend_options.opt_level = c.level;
      IlSymbol *a = declare_symbol("a", 4, 11);
      IlSymbol *cc = declare_symbol("c", 4, 11);
      IlSymbol *d = declare_symbol("d", 4, 11);
      IlSymbol *p = declare_symbol("p", 4, 4);
      PseudoReg *x = vreg_new(3);
      PseudoReg *y = vreg_new(3);
      PseudoReg *q = vreg_new(0);
      mi_append_reg_mem(I_MOV, q, 0, K_ABS, p, 0, nullptr)->size = 4;
      load(x, a);
      mi_append_vreg(I_FCHS, x);
      load(y, a);
      mi_append_vreg(I_FABS, y); // y on top, x below it
      store(x, cc);
      if (c.second == 2)
        mi_append_reg_mem(I_FST, y, 1, K_BASE, nullptr, 0, q)->size = 4;
      else
        store(y, c.second == 1 ? cc : d);
    });
    // The stores, after the loads and the two operations.
    ASSERT_GE(lines.size(), c.want.size()) << c.name;
    std::vector<std::string> tail(lines.end() - static_cast<std::ptrdiff_t>(c.want.size()),
                                  lines.end());
    EXPECT_EQ(tail, c.want) << c.name;
  }
}

} // namespace
