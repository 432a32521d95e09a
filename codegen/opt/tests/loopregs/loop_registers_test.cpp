// Loop register assignment over small loops built as IL: which variables
// get registers, which register, and the loads, register accesses, binding
// lists and stores back that the phase puts in.
#include "opt_fixture.h"

#include "opt/cse.h"
#include "opt/driver.h"
#include "opt/global_walk.h"
#include "opt/lists.h"
#include "opt/loop_registers.h"
#include "opt/loops.h"
#include "opt/register_bindings.h"
#include "wcode/profile.h"

#include <functional>
#include <map>
#include <string>

namespace {

// IL printed with the register numbers of register loads (130),
// definitions (131) and binding items (132): "regload:3[i]".
std::string show(const IlNode *n) {
  std::string s(wcp::opcode_name(n->opcode));
  if (n->opcode == 130 || n->opcode == 131 || n->opcode == 132)
    s += ":" + std::to_string(n->value1);
  if (n->opcode == 132)
    s += "/" + std::to_string(opt_binding_flag(n));
  if (n->symbol != nullptr && n->symbol->name != nullptr)
    s += "[" + std::string(n->symbol->name, n->symbol->name_length) + "]";
  if (n->opcode == 27)
    s += "#" + std::to_string(n->value1);
  if (n->operand_count > 0 && n->opcode != 132) {
    s += "(";
    for (int i = 0; i < n->operand_count; ++i)
      s += (i ? "," : "") + show(n->operands[i]);
    s += ")";
  }
  if (n->opcode == 132 && n->operand_count > 0)
    s += " " + show(n->operands[0]);
  return s;
}

class LoopRegisters : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    backend_options.opt_level = 3;
    opt_state.level = 3;
  }
  void TearDown() override {
    loop_list_free();
    opt_phases = OptPhases{};
    global_walk_uninstall();
    OptFixture::TearDown();
  }

public:
  using OptFixture::k;
  using OptFixture::op;
  using OptFixture::stmt;
  using OptFixture::sym;
  IlSymbol *local(const char *name) {
    IlSymbol *&s = locals_[name];
    if (s == nullptr) {
      s = sym_create(nullptr, 0, 5, 4, 1);
      s->name = name;
      s->name_length = static_cast<uint16_t>(std::strlen(name));
      s->parent = proc_;
    }
    return s;
  }
  IlSymbol *label(const char *name) {
    IlSymbol *l = sym_new_label();
    l->name = name;
    l->name_length = static_cast<uint16_t>(std::strlen(name));
    return l;
  }
  IlNode *ld(const char *name) { return cgtest::il_node(30, 5, 4, {}, local(name)); }
  IlNode *st(const char *name, IlNode *value) {
    return stmt(cgtest::il_node(12, 5, 4, {value}, local(name)));
  }
  IlNode *lab(IlSymbol *l) { return stmt(il_new_label_stmt(l)); }
  // Jump to `l` when `a` REL `b` (IL relation codes 18..23).
  IlNode *jt(IlSymbol *l, uint8_t rel, IlNode *a, IlNode *b) {
    return stmt(cgtest::il_node(9, 16, 0, {op(rel, a, b)}, l));
  }
  IlNode *jmp(IlSymbol *l) { return stmt(il_new_jump(l)); }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  IlNode *call(const char *name) {
    IlNode *c = cgtest::il_node(39, 5, 4, {}, cgtest::declare_procedure(name, 0));
    return stmt(cgtest::il_node(52, 16, 0, {c}));
  }
  IlNode *inc(const char *name) { return st(name, op(13, ld(name), k(1))); }

  std::string print_all(IlBlock *first) const {
    std::string out;
    for (IlBlock *b = first; b != nullptr; b = b->next) {
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        out += show(s) + "\n";
      out += "--\n";
    }
    return out;
  }

  // Builds the loops, runs the phase over them, inner loops first.
  std::string assign(IlBlock *first) {
    opt_state.current_proc = first;
    opt_state.proc_symbol = proc_;
    EXPECT_TRUE(pass_loop_build(first));
    for (OptLoop *l = loop_list(); l != nullptr; l = l->next)
      pass_loop_reg_assign(l, first);
    return print_all(first);
  }
  LoopRecord *first_loop() { return loop_record(loop_list()); }

  // "variable:register" for each register definition of `block`, in order.
  static std::string loads_in(const IlBlock *block) {
    std::string out;
    for (IlNode *s = block->first; s != nullptr; s = s->next)
      if (s->opcode == 131)
        out += (out.empty() ? "" : " ") + std::string(s->symbol->name, s->symbol->name_length) +
               ":" + std::to_string(s->value1);
    return out;
  }
  // The number of plain loads and stores of `name` in the statements of `block`.
  int memory_accesses(const IlBlock *block, const char *name) {
    int n = 0;
    std::function<void(const IlNode *)> count = [&](const IlNode *x) {
      if ((x->opcode == 30 || x->opcode == 12) && x->symbol == local(name))
        ++n;
      for (int i = 0; i < x->operand_count; ++i)
        if (x->operands[i] != nullptr && x->opcode != 132)
          count(x->operands[i]);
    };
    for (IlNode *s = block->first; s != nullptr; s = s->next)
      count(s);
    return n;
  }

  std::map<std::string, IlSymbol *> locals_;
};

// entry; i = 0 | L: i = i + 1; if (i < 100) goto L | ret
TEST_F(LoopRegisters, ACounterAloneGetsRegisterThreeAndIsStoredBackAtTheExit) {
  IlSymbol *top = label("L");
  block({entry(), st("i", k(0))});
  block({lab(top), inc("i"), jt(top, 22, ld("i"), k(100))});
  block({ret()});
  EXPECT_EQ(assign(first_), "entry[proc]\nstore[i](const#0)\nop131:3[i](load[i])\n--\n"
                            "label[L]\nop132:3/1[i]\nop131:3[i](add(op130:3[i],const#1))\n"
                            "jt[L](gt(op130:3[i],const#100))\n--\n"
                            "label\nop132:3/0[i]\nstore[i](op130:3[i])\nret\n--\n");
  const LoopRecord *loop = first_loop();
  for (int r = 0; r < 6; ++r)
    EXPECT_EQ(loop->reg_needs[r], 0) << r;
  EXPECT_EQ(loop->call_mask, 0u);
  EXPECT_EQ(loop_block_registers(loop->header)->mask, 0x04);
  EXPECT_EQ(loop_block_registers(first_)->mask, 0x04); // the preheader
}

// One loop body per row: i = i + 1 and n read in the closing test, plus the
// row's statements; the variables that get registers, in the order they
// are loaded, and the loop's register needs (registers 1..6).
struct AssignCase {
  const char *what;
  std::function<std::vector<IlNode *>(LoopRegisters &)> body;
  const char *loaded;
  std::vector<int> needs;
  uint32_t call_mask;
};

TEST_F(LoopRegisters, RegistersFollowTheNeedsOfTheLoopsCode) {
  const AssignCase cases[] = {
      {"nothing else: i in ecx, n next in edx",
       [](LoopRegisters &) { return std::vector<IlNode *>{}; },
       "i:3 n:4",
       {0, 0, 0, 0, 0, 0},
       0},
      {"a division wants eax and edx: i in ecx, the others in edi and esi",
       [](LoopRegisters &t) {
         return std::vector<IlNode *>{t.st("q", t.op(14, t.ld("i"), t.ld("d")))};
       },
       "i:3 d:5 n:6",
       {1, 0, 0, 1, 0, 0},
       0},
      {"a call wants eax, ecx and edx: i in edi",
       [](LoopRegisters &t) { return std::vector<IlNode *>{t.call("f")}; },
       "i:5 n:6",
       {1, 0, 1, 1, 0, 0},
       0x0D},
      {"a variable whose address is taken stays in memory",
       [](LoopRegisters &t) {
         return std::vector<IlNode *>{t.stmt(
             cgtest::il_node(12, 4, 4, {cgtest::il_node(29, 4, 4, {}, t.local("n"))}, t.sym("g")))};
       },
       "i:3",
       {0, 0, 0, 0, 0, 0},
       0},
      {"a two-byte access inside the four bytes rejects the variable",
       [](LoopRegisters &t) {
         return std::vector<IlNode *>{
             t.stmt(cgtest::il_node(12, 5, 2, {t.k(1, 5, 2)}, t.local("n")))};
       },
       "i:3",
       {0, 0, 0, 0, 0, 0},
       0},
      {"no more than five variables",
       [](LoopRegisters &t) {
         std::vector<IlNode *> b;
         for (const char *v : {"a", "b", "c", "d", "e"})
           b.push_back(t.st(v, t.op(13, t.ld(v), t.ld("i"))));
         return b;
       },
       "i:3 a:4 b:1 c:5 d:6",
       {0, 0, 0, 0, 0, 0},
       0},
  };
  for (const AssignCase &c : cases) {
    SCOPED_TRACE(c.what);
    loop_list_free();
    first_ = nullptr;
    IlSymbol *top = label("L");
    IlBlock *pre = block({entry(), st("i", k(0))});
    IlBlock *body = block({lab(top)});
    for (IlNode *s : c.body(*this))
      il_append_stmt(&body->first, s);
    il_append_stmt(&body->first, inc("i"));
    il_append_stmt(&body->first, jt(top, 22, ld("i"), ld("n")));
    block({ret()});
    assign(first_);
    EXPECT_EQ(loads_in(pre), c.loaded);
    EXPECT_EQ(std::vector<int>(first_loop()->reg_needs, first_loop()->reg_needs + 6), c.needs);
    EXPECT_EQ(first_loop()->call_mask, c.call_mask);
  }
}

// entry; i = 0; s = 0; if (c == 0) goto X
// L: if (i >= n) goto E; s = s + i; if (s > 100) goto X; i = i + 1; goto L
// E: r = s; ret
// X: r = s + 1; ret
TEST_F(LoopRegisters, WrittenVariablesAreStoredBackWhereverTheLoopIsLeft) {
  IlSymbol *top = label("L");
  IlSymbol *done = label("E");
  IlSymbol *out = label("X");
  block({entry(), st("i", k(0)), st("s", k(0)), jt(out, 18, load("c"), k(0))});
  block({lab(top), jt(done, 19, ld("i"), load("n")), st("s", op(13, ld("s"), ld("i"))),
         jt(out, 20, ld("s"), k(100)), inc("i"), jmp(top)});
  block({lab(done), stmt(cgtest::il_node(12, 5, 4, {ld("s")}, sym("r"))), ret()});
  block({lab(out), stmt(cgtest::il_node(12, 5, 4, {op(13, ld("s"), k(1))}, sym("r"))), ret()});
  std::string got = assign(first_);
  EXPECT_EQ(got,
            "entry[proc]\nstore[i](const#0)\nstore[s](const#0)\njt[X](eq(load[c],const#0))\n"
            "op131:3[i](load[i])\nop131:4[s](load[s])\n--\n"
            "label[L]\nop132:3/1[i] op132:4/1[s]\njt[E](le(op130:3[i],load[n]))\n"
            "op131:4[s](add(op130:4[s],op130:3[i]))\njt(lt(op130:4[s],const#100))\n"
            "op131:3[i](add(op130:3[i],const#1))\njmp[L]\n--\n"
            // Only the loop reaches E: its own block takes the stores.
            "label[E]\nop132:3/0[i] op132:4/0[s]\nstore[s](op130:4[s])\nstore[i](op130:3[i])\n"
            "store[r](load[s])\nret\n--\n"
            // The entry reaches X too: the loop's exit gets a block in front of it.
            "label\nop132:3/0[i] op132:4/0[s]\nstore[s](op130:4[s])\nstore[i](op130:3[i])\n--\n"
            "label[X]\nstore[r](add(load[s],const#1))\nret\n--\n")
      << got;
}

// A return leaves the procedure: nothing is stored back there. Code behind
// the closing branch in the tail block runs after the loop: the value is
// stored back right behind the branch, and that code reads memory.
TEST_F(LoopRegisters, AReturnNeedsNoStoreAndCodeBehindTheBranchReadsMemory) {
  IlSymbol *top = label("L");
  IlSymbol *skip = label("K");
  block({entry(), st("i", k(0))});
  block({lab(top), jt(skip, 20, ld("i"), load("n"))});
  block({ret()});
  block({lab(skip), inc("i"), jt(top, 22, ld("i"), k(50)),
         stmt(cgtest::il_node(12, 5, 4, {op(13, ld("i"), k(2))}, sym("r"))), ret()});
  EXPECT_EQ(assign(first_), "entry[proc]\nstore[i](const#0)\nop131:3[i](load[i])\n--\n"
                            "label[L]\nop132:3/1[i]\njt[K](lt(op130:3[i],load[n]))\n--\n"
                            "label\nop132:3/1[i]\nret\n--\n"
                            "label[K]\nop132:3/1[i]\nop131:3[i](add(op130:3[i],const#1))\n"
                            "jt[L](gt(op130:3[i],const#50))\nstore[i](op130:3[i])\n"
                            "store[r](add(load[i],const#2))\nret\n--\n");
}

// The outer loop keeps its own variable in a register the inner loop does
// not hold; variables of the inner loop stay in memory for the outer one.
TEST_F(LoopRegisters, AnOuterLoopAvoidsTheRegistersOfItsInnerLoop) {
  IlSymbol *outer = label("O");
  IlSymbol *inner = label("I");
  block({entry(), st("k", k(0)), st("t", k(0))});
  block({lab(outer), st("j", k(0))});
  block({lab(inner), inc("j"), jt(inner, 22, ld("j"), k(10))});
  block({st("t", op(13, ld("t"), ld("j"))), inc("k"), jt(outer, 22, ld("k"), k(10))});
  block({ret()});
  assign(first_);
  IlBlock *outer_pre = first_;
  IlBlock *inner_pre = first_->next;
  EXPECT_EQ(loads_in(inner_pre), "j:3");
  EXPECT_EQ(loads_in(outer_pre), "k:4 t:1");
  // Each block of the outer loop records both loops' registers where both
  // hold them.
  EXPECT_EQ(loop_block_registers(inner_pre)->mask, 0x04 | 0x08 | 0x01);
  EXPECT_EQ(memory_accesses(inner_pre->next->next, "t"), 0);
  // j: the inner loop's store back and the outer loop's read.
  EXPECT_EQ(memory_accesses(inner_pre->next->next, "j"), 2);
}

// Variables other code may reach (a global, a based or address-taken
// variable) and loops with a global label or in a guarded region keep their
// variables in memory.
TEST_F(LoopRegisters, WhatOtherCodeMayReachStaysInMemory) {
  for (int shape = 0; shape < 3; ++shape) {
    SCOPED_TRACE(shape);
    loop_list_free();
    first_ = nullptr;
    IlSymbol *top = label("L");
    IlBlock *pre = block({entry(), st("i", k(0))});
    IlNode *head = lab(top);
    if (shape == 1)
      head->opcode = 63; // a global label
    IlNode *g = stmt(cgtest::il_node(12, 5, 4, {op(13, load("g"), k(1))}, sym("g")));
    block({head, g, inc("i"), jt(top, 22, ld("i"), k(9))});
    block({ret()});
    opt_state.current_proc = first_;
    opt_state.proc_symbol = proc_;
    ASSERT_TRUE(pass_loop_build(first_));
    if (shape == 2)
      loop_list()->flags |= LOOP_IN_GUARDED_REGION;
    pass_loop_reg_assign(loop_list(), first_);
    EXPECT_EQ(loads_in(pre), shape == 0 ? "i:3" : "");
  }
}

} // namespace
