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
#include "opt/register_parms.h"
#include "select/builtins.h"
#include "select/select.h"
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

class LoopRegisters;

// A loop shape: statements before the loop, the body's, and the register
// loads expected in the preheader.
struct KindCase {
  const char *what;
  std::function<std::vector<IlNode *>(LoopRegisters &)> before;
  std::function<std::vector<IlNode *>(LoopRegisters &)> body;
  const char *loaded;
};

using Stmts = std::vector<IlNode *>;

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
  using OptFixture::load;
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
  // A local of one or two bytes and its accesses.
  IlSymbol *narrow(const char *name, int32_t size) {
    IlSymbol *&s = locals_[name];
    if (s == nullptr) {
      s = sym_create(nullptr, 0, 5, size, 1);
      s->name = name;
      s->name_length = static_cast<uint16_t>(std::strlen(name));
      s->parent = proc_;
    }
    return s;
  }
  IlNode *ldn(const char *name, int32_t size) {
    return cgtest::il_node(30, 5, size, {}, narrow(name, size));
  }
  // name = name + 1 in SIZE bytes.
  IlNode *incn(const char *name, int32_t size) {
    return stmt(
        cgtest::il_node(12, 5, size, {op(13, ldn(name, size), k(1, 5, size))}, narrow(name, size)));
  }
  IlNode *gst(const char *name, IlNode *value) {
    return stmt(cgtest::il_node(12, 5, 4, {value}, sym(name)));
  }
  // *p, and *p = value, through the local pointer p.
  IlNode *deref() { return cgtest::il_node(6, 5, 4, {ld("p")}); }
  IlNode *put(IlNode *value) { return stmt(cgtest::il_node(26, 5, 4, {value, ld("p")})); }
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

  // Each case as `i = 0; BEFORE; L: HEAD; BODY; i += 1; if i < 9 goto L`: the
  // register loads the phase puts into the preheader.
  template <class Cases>
  void expect_preheader_loads(const Cases &cases, const std::function<Stmts()> &head) {
    for (const KindCase &c : cases) {
      SCOPED_TRACE(c.what);
      loop_list_free();
      first_ = nullptr;
      locals_.clear();
      IlSymbol *top = label("L");
      IlBlock *pre = block({entry(), st("i", k(0))});
      for (IlNode *s : c.before(*this))
        il_append_stmt(&pre->first, s);
      IlBlock *body = block({lab(top)});
      for (IlNode *s : head())
        il_append_stmt(&body->first, s);
      for (IlNode *s : c.body(*this))
        il_append_stmt(&body->first, s);
      il_append_stmt(&body->first, inc("i"));
      il_append_stmt(&body->first, jt(top, 22, ld("i"), k(9)));
      block({ret()});
      assign(first_);
      EXPECT_EQ(loads_in(pre), c.loaded);
    }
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
        out += (out.empty() ? "" : " ") + name_of(s->symbol) + ":" + std::to_string(s->value1);
    return out;
  }
  // A temporary standing for a location reached through a pointer is "tmp".
  static std::string name_of(const IlSymbol *s) {
    return s->name_length == 0 ? "tmp" : std::string(s->name, s->name_length);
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
  block({gst("r", ld("i")), ret()});
  EXPECT_EQ(assign(first_),
            "entry[proc]\nstore[i](const#0)\nop131:3[i](load[i])\n--\n"
            "label[L]\nop132:3/1[i]\nop131:3[i](add(op130:3[i],const#1))\n"
            "jt[L](gt(op130:3[i],const#100))\n--\n"
            "label\nop132:3/0[i]\nstore[i](op130:3[i])\nstore[r](load[i])\nret\n--\n");
  const LoopRecord *loop = first_loop();
  for (int r = 0; r < 6; ++r)
    EXPECT_EQ(loop->reg_needs[r], 0) << r;
  EXPECT_EQ(loop->call_mask, 0u);
  EXPECT_EQ(loop_block_registers(loop->header)->mask, 0x04);
  EXPECT_EQ(loop_block_registers(first_)->mask, 0x04); // the preheader
}

// After binding, CSE and the Walk see the preheader and the exits again (not
// the loop's blocks): the register starts from the constant stored before
// it; after the loop g reads the register, and the store back of i, dead
// before the return, goes: g's store evaluates the register load it shared.
TEST_F(LoopRegisters, ThePreheaderAndTheExitsAreSimplifiedAgain) {
  cse_install();
  walk_install_integer_rules();
  IlSymbol *top = label("L");
  block({entry(), st("i", k(0))});
  block({lab(top), inc("i"), jt(top, 22, ld("i"), k(100))});
  block({gst("g", ld("i")), ret()});
  EXPECT_EQ(assign(first_), "entry[proc]\nstore[i](const#0)\nop131:3[i](const#0)\n--\n"
                            "label[L]\nop132:3/1[i]\nop131:3[i](add(op130:3[i],const#1))\n"
                            "jt[L](gt(op130:3[i],const#100))\n--\n"
                            "label\nop132:3/0[i]\nstore[g](op130:3[i])\nret\n--\n");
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
// E: r = s + i; ret
// X: r = s + 1; ret
TEST_F(LoopRegisters, WrittenVariablesAreStoredBackWhereverTheLoopIsLeft) {
  IlSymbol *top = label("L");
  IlSymbol *done = label("E");
  IlSymbol *out = label("X");
  block({entry(), st("i", k(0)), st("s", k(0)), jt(out, 18, load("c"), k(0))});
  block({lab(top), jt(done, 19, ld("i"), load("n")), st("s", op(13, ld("s"), ld("i"))),
         jt(out, 20, ld("s"), k(100)), inc("i"), jmp(top)});
  block({lab(done), stmt(cgtest::il_node(12, 5, 4, {op(13, ld("s"), ld("i"))}, sym("r"))), ret()});
  block({lab(out), stmt(cgtest::il_node(12, 5, 4, {op(13, ld("s"), k(1))}, sym("r"))), ret()});
  std::string got = assign(first_);
  EXPECT_EQ(got,
            "entry[proc]\nstore[i](const#0)\nstore[s](const#0)\njt[X](eq(load[c],const#0))\n"
            // n is only read, and nothing in the loop reaches it otherwise.
            "op131:3[i](load[i])\nop131:4[s](load[s])\nop131:1[n](load[n])\n--\n"
            "label[L]\nop132:3/1[i] op132:4/1[s] op132:1/1[n]\n"
            "jt[E](le(op130:3[i],op130:1[n]))\n"
            "op131:4[s](add(op130:4[s],op130:3[i]))\njt(lt(op130:4[s],const#100))\n"
            "op131:3[i](add(op130:3[i],const#1))\njmp[L]\n--\n"
            // Only the loop reaches E: its own block takes the stores.
            "label[E]\nop132:3/0[i] op132:4/0[s]\nstore[s](op130:4[s])\nstore[i](op130:3[i])\n"
            "store[r](add(load[s],load[i]))\nret\n--\n"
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
  EXPECT_EQ(assign(first_), "entry[proc]\nstore[i](const#0)\nop131:3[i](load[i])\n"
                            "op131:4[n](load[n])\n--\n"
                            "label[L]\nop132:3/1[i] op132:4/1[n]\n"
                            "jt[K](lt(op130:3[i],op130:4[n]))\n--\n"
                            "label\nop132:3/1[i] op132:4/1[n]\nret\n--\n"
                            "label[K]\nop132:3/1[i] op132:4/1[n]\n"
                            "op131:3[i](add(op130:3[i],const#1))\n"
                            "jt[L](gt(op130:3[i],const#50))\nstore[i](op130:3[i])\n"
                            "store[r](add(load[i],const#2))\nret\n--\n");
}

// The outer loop keeps the inner loop's variable in the register the inner
// loop holds it in: the inner loop's load and store back become register
// copies, and the variable is read and written in memory only outside both.
TEST_F(LoopRegisters, AnOuterLoopKeepsTheInnerLoopsVariableInItsRegister) {
  IlSymbol *outer = label("O");
  IlSymbol *inner = label("I");
  block({entry(), st("k", k(0)), st("t", k(0))});
  block({lab(outer), st("j", k(0))});
  block({lab(inner), inc("j"), jt(inner, 22, ld("j"), k(10))});
  block({st("t", op(13, ld("t"), ld("j"))), inc("k"), jt(outer, 22, ld("k"), k(10))});
  block({gst("r", op(13, op(13, ld("t"), ld("k")), ld("j"))), ret()});
  EXPECT_EQ(assign(first_),
            "entry[proc]\nstore[k](const#0)\nstore[t](const#0)\n"
            "op131:3[j](load[j])\nop131:4[k](load[k])\nop131:1[t](load[t])\n--\n"
            "label[O]\nop132:3/1[j] op132:4/1[k] op132:1/1[t]\n"
            "op131:3[j](const#0)\nop131:3[j](op130:3[j])\n--\n"
            "label[I]\nop132:3/1[j] op132:4/1[k] op132:1/1[t]\n"
            "op131:3[j](add(op130:3[j],const#1))\n"
            "jt[I](gt(op130:3[j],const#10))\n--\n"
            "label\nop132:3/1[j] op132:4/1[k] op132:1/1[t]\n"
            "op131:3[j](op130:3[j])\nop131:1[t](add(op130:1[t],op130:3[j]))\n"
            "op131:4[k](add(op130:4[k],const#1))\njt[O](gt(op130:4[k],const#10))\n--\n"
            "label\nop132:3/0[j] op132:4/0[k] op132:1/0[t]\n"
            "store[t](op130:1[t])\nstore[k](op130:4[k])\nstore[j](op130:3[j])\n"
            "store[r](add(add(load[t],load[k]),load[j]))\nret\n--\n");
  IlBlock *inner_pre = first_->next;
  EXPECT_EQ(loop_block_registers(inner_pre)->mask, 0x04 | 0x08 | 0x01);
  EXPECT_EQ(memory_accesses(inner_pre->next->next, "j"), 0);
}

// A global the loop's call may reach, and the variables of loops with a
// global label or in a guarded region stay in memory.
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
    block({head, g, call("f"), inc("i"), jt(top, 22, ld("i"), k(9))});
    block({ret()});
    opt_state.current_proc = first_;
    opt_state.proc_symbol = proc_;
    ASSERT_TRUE(pass_loop_build(first_));
    if (shape == 2)
      loop_list()->flags |= LOOP_IN_GUARDED_REGION;
    pass_loop_reg_assign(loop_list(), first_);
    // The call keeps the global in memory; i avoids what the call changes.
    EXPECT_EQ(loads_in(pre), shape == 0 ? "i:5" : "");
  }
}

// One loop per row: i = i + 1 up to 9 and the row's statements, the row's
// set-up before the loop; the variables loaded in the preheader with their
// registers, and the registers the loop's code needs.

TEST_F(LoopRegisters, NarrowAndReachableVariables) {
  auto none = [](LoopRegisters &) { return Stmts{}; };
  // a's address is taken before the loop: pointers and calls may reach it.
  auto exposed = [](LoopRegisters &t) {
    return Stmts{t.gst("q", cgtest::il_node(29, 4, 4, {}, t.local("a")))};
  };
  auto a_plus_i = [](LoopRegisters &t) { return t.st("a", t.op(13, t.ld("a"), t.ld("i"))); };
  const KindCase cases[] = {
      {"a byte counter and a halfword sum: any register with a byte form", none,
       [](LoopRegisters &t) {
         return Stmts{t.incn("c", 1),
                      t.stmt(cgtest::il_node(12, 5, 2, {t.op(13, t.ldn("h", 2), t.k(5, 5, 2))},
                                             t.narrow("h", 2)))};
       },
       "i:3 c:4 h:5"},
      {"a byte variable skips the registers without byte forms and takes eax last", none,
       [](LoopRegisters &t) {
         Stmts b;
         for (const char *v : {"a", "b", "d"})
           b.push_back(t.st(v, t.op(13, t.ld(v), t.ld("i"))));
         b.push_back(t.incn("c", 1));
         return b;
       },
       "i:3 a:4 b:5 d:6 c:2"},
      {"a division wants eax and edx: the byte variable gets ebx after ecx; q is only "
       "written",
       none,
       [](LoopRegisters &t) {
         return Stmts{t.st("q", t.op(14, t.ld("i"), t.ld("e"))), t.incn("c", 1), t.incn("c", 1)};
       },
       "i:3 c:2 e:5"},
      {"a variable whose address is taken outside the loop is kept while nothing in the "
       "loop reaches memory through pointers or calls",
       exposed,
       [=](LoopRegisters &t) {
         return Stmts{a_plus_i(t), a_plus_i(t)};
       },
       "i:3 a:4"},
      {"a call may read or write it", exposed,
       [=](LoopRegisters &t) {
         return Stmts{a_plus_i(t), a_plus_i(t), t.call("f")};
       },
       "i:5"},
      {"a load through a pointer may read it when the loop writes it", exposed,
       [=](LoopRegisters &t) {
         return Stmts{a_plus_i(t), a_plus_i(t), t.st("s", t.deref())};
       },
       "i:3 p:4"},
      {"but not when the loop only reads it; *p is read before any branch and held too", exposed,
       [](LoopRegisters &t) {
         return Stmts{t.st("s", t.op(13, t.op(13, t.ld("a"), t.deref()), t.ld("s")))};
       },
       "i:3 s:4 tmp:1 a:5"},
      {"a store through a pointer may write it", exposed,
       [](LoopRegisters &t) {
         return Stmts{t.put(t.ld("a")), t.put(t.ld("a"))};
       },
       "i:3 p:4"},
      {"its address taken in the loop keeps it in memory", none,
       [=](LoopRegisters &t) {
         return Stmts{a_plus_i(t), a_plus_i(t),
                      t.gst("q", cgtest::il_node(29, 4, 4, {}, t.local("a")))};
       },
       "i:3"},
      {"a global (storage class 6) is not a register candidate", none,
       [](LoopRegisters &t) {
         IlSymbol *g = sym_find_or_add_external("gx", 2, 6, 0, 4, 5);
         return Stmts{t.stmt(cgtest::il_node(
             12, 5, 4, {t.op(13, cgtest::il_node(30, 5, 4, {}, g), t.ld("i"))}, g))};
       },
       "i:3"},
  };
  expect_preheader_loads(cases, [] { return Stmts{}; });
}

// A variable the loop writes that is not the procedure's own (a name of
// storage class 2 without a parameter record) is stored back at the exit; a
// return from inside the loop would leave its value in the register, so it
// stays in memory there, while a local needs no store at a return.
TEST_F(LoopRegisters, AVariableThatOutlivesTheProcedureStaysInMemoryWhenTheLoopReturns) {
  for (bool global : {false, true}) {
    SCOPED_TRACE(global);
    loop_list_free();
    first_ = nullptr;
    locals_.clear();
    IlSymbol *top = label("L");
    IlSymbol *skip = label("K");
    IlNode *write =
        global ? gst("g", op(13, load("g"), ld("i"))) : st("t", op(13, ld("t"), ld("i")));
    IlBlock *pre = block({entry(), st("i", k(0))});
    block({lab(top), jt(skip, 20, ld("i"), ld("n"))});
    block({ret()});
    block({lab(skip), write, inc("i"), jt(top, 22, ld("i"), k(50))});
    block({ret()});
    assign(first_);
    EXPECT_EQ(loads_in(pre), global ? "i:3 n:4" : "i:3 t:4 n:1");
  }
}

// The registers a built-in changes, from the built-in table, are the ones
// its calls in the loop need; other calls change eax, ecx and edx.
class BuiltinServices : public cgtest::RecordingServices {
public:
  const BuiltinDesc *builtin(uint32_t index) override { return &builtin_entry(index); }
};

TEST_F(LoopRegisters, BuiltinCallsNeedTheRegistersTheTableSaysTheyChange) {
  BuiltinServices services;
  set_select_services(&services);
  struct Row {
    const char *name;
    uint32_t mask;
    const char *loaded;
  } rows[] = {
      {"__abs", 0x09, "i:3 n:5"},    // eax, edx
      {"__memset", 0x15, "i:4 n:6"}, // eax, ecx, edi
      {"__lrotl", 0x04, "i:4 n:1"},  // ecx
      {"f", 0x0D, "i:5 n:6"},        // not a built-in
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    loop_list_free();
    first_ = nullptr;
    locals_.clear();
    IlSymbol *callee = cgtest::declare_procedure(r.name, 0);
    uint32_t index = builtin_lookup(r.name, static_cast<int16_t>(std::strlen(r.name)));
    callee->proc()->builtin_index = index;
    if (r.name[0] == '_') {
      ASSERT_NE(index, 0u);
    }
    IlSymbol *top = label("L");
    IlBlock *pre = block({entry(), st("i", k(0))});
    IlNode *c = cgtest::il_node(39, 5, 4, {}, callee);
    block(
        {lab(top), stmt(cgtest::il_node(52, 16, 0, {c})), inc("i"), jt(top, 22, ld("i"), ld("n"))});
    block({ret()});
    assign(first_);
    EXPECT_EQ(first_loop()->call_mask, r.mask);
    EXPECT_EQ(loads_in(pre), r.loaded);
  }
  set_select_services(&fake);
}

// A scaled index that four nodes share is a complex address computation:
// variables used twice or less wait for a second round, which has one
// register fewer.
TEST_F(LoopRegisters, ComplexAddressesLeaveFewerRegistersForLightVariables) {
  for (bool complex : {false, true}) {
    SCOPED_TRACE(complex);
    loop_list_free();
    first_ = nullptr;
    locals_.clear();
    IlSymbol *top = label("L");
    IlBlock *pre = block({entry(), st("i", k(0))});
    IlBlock *body = block({lab(top)});
    for (const char *v : {"a", "b", "c", "d", "e"})
      il_append_stmt(&body->first, st(v, op(13, ld(v), k(1))));
    if (complex) {
      IlNode *index = cgtest::il_node(24, 4, 4, {ld("j"), ld("p")});
      index->value1 = 12;
      index->use_count = 4;
      il_append_stmt(&body->first, gst("r", cgtest::il_node(6, 5, 4, {index})));
    }
    il_append_stmt(&body->first, inc("i"));
    il_append_stmt(&body->first, jt(top, 22, ld("i"), k(9)));
    block({ret()});
    assign(first_);
    EXPECT_EQ(loads_in(pre), complex ? "i:3 a:4 b:1 c:5" : "i:3 a:4 b:1 c:5 d:6");
  }
}

// The first register parameters keep their own registers when the loop's
// code needs them no more than the parameter is read.
TEST_F(LoopRegisters, ARegisterParameterKeepsItsRegister) {
  for (bool in_register : {false, true}) {
    SCOPED_TRACE(in_register);
    loop_list_free();
    first_ = nullptr;
    locals_.clear();
    regparm_table = RegParmTable{};
    if (in_register) {
      regparm_table.integer[0] = {local("n"), 0, 1};
      regparm_table.mask = 0x0001;
      regparm_table.counts = 1;
    }
    IlSymbol *top = label("L");
    IlBlock *pre = block({entry(), st("i", k(0))});
    block({lab(top), inc("i"), jt(top, 22, ld("i"), ld("n"))});
    block({ret()});
    assign(first_);
    EXPECT_EQ(loads_in(pre), in_register ? "i:3 n:1" : "i:3 n:4");
  }
  regparm_table = RegParmTable{};
}

// *p = *p + i with p unchanged in the loop: the location lives in a register
// for a new temporary, loaded through p in the preheader and stored back
// through p at the exit; p itself is needed no more inside the loop. (The
// store back of i, dead before the return, goes when the exit is walked.)
TEST_F(LoopRegisters, ALocationReachedThroughAnInvariantPointerIsHeldForATemporary) {
  IlSymbol *top = label("L");
  block({entry(), st("i", k(0))});
  block({lab(top), put(op(13, deref(), ld("i"))), inc("i"), jt(top, 22, ld("i"), k(9))});
  block({ret()});
  std::string got = assign(first_);
  EXPECT_EQ(got,
            "entry[proc]\nstore[i](const#0)\nop131:3[i](load[i])\nop131:4(iload(load[p]))\n--\n"
            "label[L]\nop132:3/1[i] op132:4/1\n"
            "op131:4(add(op130:4,op130:3[i]))\n"
            "op131:3[i](add(op130:3[i],const#1))\njt[L](gt(op130:3[i],const#9))\n--\n"
            "label\nop132:3/0[i] op132:4/0\nistore(op130:4,load[p])\nret\n--\n")
      << got;
}

// One loop per row: *p = *p + i first in the loop, then the row's
// statements; whether the location is held ("tmp").
TEST_F(LoopRegisters, WhatKeepsALocationReachedThroughAPointerInMemory) {
  const KindCase cases[] = {
      {"nothing else", [](LoopRegisters &) { return Stmts{}; },
       [](LoopRegisters &) { return Stmts{}; }, "i:3 tmp:4"},
      {"the pointer changes", [](LoopRegisters &) { return Stmts{}; },
       [](LoopRegisters &t) { return Stmts{t.st("p", t.op(13, t.ld("p"), t.k(4)))}; }, "p:3 i:4"},
      {"a call", [](LoopRegisters &) { return Stmts{}; },
       [](LoopRegisters &t) { return Stmts{t.call("f")}; }, "i:5 p:6"},
      {"a store through another pointer", [](LoopRegisters &) { return Stmts{}; },
       [](LoopRegisters &t) {
         return Stmts{t.stmt(cgtest::il_node(26, 5, 4, {t.ld("i"), t.ld("q")}))};
       },
       "i:3 p:4 q:1"},
      {"a load through another pointer", [](LoopRegisters &) { return Stmts{}; },
       [](LoopRegisters &t) { return Stmts{t.st("s", cgtest::il_node(6, 5, 4, {t.ld("q")}))}; },
       "i:3 p:4 q:1"},
      {"a store to a variable pointers may reach",
       [](LoopRegisters &t) {
         return Stmts{t.gst("r", cgtest::il_node(29, 4, 4, {}, t.local("a")))};
       },
       [](LoopRegisters &t) { return Stmts{t.st("a", t.ld("i"))}; }, "i:3 p:4"},
      {"the pointer's other bytes", [](LoopRegisters &) { return Stmts{}; },
       [](LoopRegisters &t) {
         IlNode *at8 = cgtest::il_node(26, 5, 4, {t.ld("i"), t.ld("p")});
         at8->value2 = 8;
         return Stmts{t.stmt(at8)};
       },
       "i:3 tmp:4"},
      {"overlapping bytes through the same pointer", [](LoopRegisters &) { return Stmts{}; },
       [](LoopRegisters &t) {
         IlNode *at2 = cgtest::il_node(26, 5, 4, {t.ld("i"), t.ld("p")});
         at2->value2 = 2;
         return Stmts{t.stmt(at2)};
       },
       "i:3 p:4"},
  };
  expect_preheader_loads(cases, [this] { return Stmts{put(op(13, deref(), ld("i")))}; });
}

// Read only after the loop's first branch, the location has no weight: its
// load may not move to the preheader.
TEST_F(LoopRegisters, ALocationReadOnlyAfterABranchStaysInMemory) {
  IlSymbol *top = label("L");
  IlSymbol *skip = label("K");
  IlBlock *pre = block({entry(), st("i", k(0))});
  block({lab(top), jt(skip, 18, ld("p"), k(0))});
  block({put(op(13, deref(), ld("i")))});
  block({lab(skip), inc("i"), jt(top, 22, ld("i"), k(9))});
  block({ret()});
  assign(first_);
  EXPECT_EQ(loads_in(pre), "i:3 p:4");
}

// Floating locals on the x87 stack: s = s + x * x in a loop that may call
// `f`, whose register-save record keeps KEPT x87 registers. A variable the
// loop only reads takes place 29 when the calls keep enough places; one the
// loop writes only when the unit keeps floating temporaries in 80 bits.
// Every exit takes the places off the stack (a list with flag 0), and the
// variables written are stored back first.
TEST_F(LoopRegisters, FloatingVariablesTakeX87PlacesWhileTheCallsKeepThem) {
  struct Row {
    const char *what;
    int kept; // -1: no call in the loop
    bool extended;
    const char *loaded;
    const char *exit;
  } rows[] = {
      {"no call", -1, false, "x:29 i:3", "label\nop132:3/0[i]\nop132:29/0[x]\n"},
      {"a call that keeps eight", 8, false, "x:29 i:5", ""},
      {"a call that keeps none", 0, false, "i:5", ""},
      {"80-bit temporaries", -1, true, "s:29 x:30 i:3",
       "label\nop132:3/0[i]\nop132:29/0[s] op132:30/0[x]\nstore[s](op130:29[s])\n"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    loop_list_free();
    first_ = nullptr;
    locals_.clear();
    backend_options.fp_extended_folding = r.extended;
    IlSymbol *top = label("L");
    IlSymbol *x = sym_create(nullptr, 0, 11, 8, 1);
    IlSymbol *sum = sym_create(nullptr, 0, 11, 8, 1);
    x->name = "x";
    x->name_length = 1;
    sum->name = "s";
    sum->name_length = 1;
    x->parent = sum->parent = proc_;
    auto fl = [&](IlSymbol *v) { return cgtest::il_node(30, 11, 8, {}, v); };
    IlBlock *pre = block({entry(), st("i", k(0))});
    IlBlock *body = block({lab(top)});
    if (r.kept >= 0) {
      IlSymbol *callee = cgtest::declare_procedure("f", 0);
      // The record the symbol was made with, cleared: the symbols' pool gives it back.
      CallInfo *info = callee->proc()->call_info;
      *info = CallInfo{};
      info->bytes[9] = static_cast<uint8_t>(r.kept);
      il_append_stmt(&body->first,
                     stmt(cgtest::il_node(52, 16, 0, {cgtest::il_node(39, 5, 4, {}, callee)})));
    }
    il_append_stmt(&body->first,
                   stmt(cgtest::il_node(
                       12, 11, 8, {op(13, fl(sum), op(16, fl(x), fl(x), 11, 8), 11, 8)}, sum)));
    il_append_stmt(&body->first, inc("i"));
    il_append_stmt(&body->first, jt(top, 22, ld("i"), k(9)));
    IlBlock *after = block({ret()});
    std::string all = assign(first_);
    EXPECT_EQ(loads_in(pre), r.loaded) << all;
    std::string place = r.extended ? "30" : "29";
    bool held = std::string(r.loaded).find("x:" + place) != std::string::npos;
    int reads = 0;
    std::function<void(const IlNode *)> count = [&](const IlNode *n) {
      reads += n->opcode == 30 && n->symbol == x;
      for (int i = 0; i < n->operand_count; ++i)
        if (n->operands[i] != nullptr && n->opcode != 132)
          count(n->operands[i]);
    };
    for (IlNode *st = body->first; st != nullptr; st = st->next)
      count(st);
    EXPECT_EQ(reads, held ? 0 : 2) << all;
    EXPECT_EQ(all.find("op132:" + place + "/1[x]") != std::string::npos, held) << all;
    EXPECT_EQ(all.find("op132:" + place + "/0[x]") != std::string::npos, held) << all;
    if (*r.exit != 0) {
      std::string exit;
      for (IlNode *st = after->first; st != nullptr && st->opcode != 31; st = st->next)
        exit += show(st) + "\n";
      EXPECT_EQ(exit, r.exit) << all;
    }
  }
  backend_options.fp_extended_folding = false;
}

// Code behind the closing branch runs after the loop: there the variables
// written are stored back and a list gives the x87 places up.
TEST_F(LoopRegisters, BehindTheClosingBranchTheX87PlacesAreGivenUp) {
  backend_options.fp_extended_folding = true;
  IlSymbol *top = label("L");
  IlSymbol *x = sym_create(nullptr, 0, 11, 8, 1);
  IlSymbol *sum = sym_create(nullptr, 0, 11, 8, 1);
  x->name = "x";
  x->name_length = 1;
  sum->name = "s";
  sum->name_length = 1;
  x->parent = sum->parent = proc_;
  auto fl = [&](IlSymbol *v) { return cgtest::il_node(30, 11, 8, {}, v); };
  block({entry(), st("i", k(0))});
  block({lab(top),
         stmt(cgtest::il_node(12, 11, 8,
                              {op(13, fl(sum), op(16, fl(x), fl(x), 11, 8), 11, 8)}, sum)),
         inc("i"), jt(top, 22, ld("i"), k(9)), gst("r", ld("i")), ret()});
  EXPECT_EQ(assign(first_),
            "entry[proc]\nstore[i](const#0)\nop131:29[s](load[s])\nop131:30[x](load[x])\n"
            "op131:3[i](load[i])\n--\n"
            "label[L]\nop132:3/1[i]\nop132:29/1[s] op132:30/1[x]\n"
            "op131:29[s](add(op130:29[s],mul(op130:30[x],op130:30[x])))\n"
            "op131:3[i](add(op130:3[i],const#1))\njt[L](gt(op130:3[i],const#9))\n"
            "store[i](op130:3[i])\nstore[s](op130:29[s])\nop132:29/0[s] op132:30/0[x]\n"
            "store[r](load[i])\nret\n--\n");
  backend_options.fp_extended_folding = false;
}

} // namespace
