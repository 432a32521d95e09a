// Tail calls of a procedure to itself: which become loops, and how.
#include "opt_fixture.h"

#include "opt/driver.h"
#include "opt/register_parms.h"
#include "opt/tail_recursion.h"
#include "wcode/build.h"

#include <string>

namespace {

// f(a, b, n) with parameters declared a, b, n under linkage 31; BODY is the
// code after the entry and the parameters.
std::string unit(const std::string &body, const std::string &extra_decls = "") {
  return "options lang=4 level=2\n"
         "type type=&t4 size=4 dtype=5\n"
         "declare sym=$f class=10 dtype=14 name=\"f\"\n"
         "declare sym=$a class=2 dtype=5 size=4 owner=$f name=\"a\"\n"
         "declare sym=$b class=2 dtype=5 size=4 owner=$f name=\"b\"\n"
         "declare sym=$n class=2 dtype=5 size=4 owner=$f name=\"n\"\n"
         "declare sym=$g class=6 dtype=5 size=4 align=4 name=\"g\"\n" +
         extra_decls +
         "entry sym=$f linkage=31 type=&t4\n"
         "file w\n"
         "entry/sym sym=$f\nparm/sym sym=$a\nparm/sym sym=$b\nparm/sym sym=$n\n" +
         body + "exit/plain\n";
}

// Arguments of f(b, a, n - 1), pushed last first.
const char *const kSwapArgs = "load/sym sym=$n\nconst/value v1=1 dtype=5 size=4\nsub/plain\n"
                              "load/sym sym=$a\nload/sym sym=$b\n";
// if (n == 0) return a - b;
const char *const kBaseCase = "load/sym sym=$n\nconst/value v1=0 dtype=5 size=4\nop18/plain\n"
                              "jf/jump v1=1\nload/sym sym=$a\nload/sym sym=$b\nsub/plain\n"
                              "callval/value dtype=5 size=4\nret/plain\nlabel/labelref label=1\n";

class TailRecursion : public opttest::OptFixture {
protected:
  void TearDown() override {
    opt_phases = OptPhases{};
    release_procedure();
    OptFixture::TearDown();
  }
  IlBlock *build(const std::string &text) {
    release_procedure();
    cgtest::open_unit(cgtest::assemble_or_fail(text));
    first_ = pass_process_wcode();
    opt_state.has_loops = false;
    return first_;
  }
  // The procedure printed after naming its unnamed symbols: parameters by
  // their declarations (a, b, n), labels L1, L2 ... and temporaries t1, t2 ...
  // in order of appearance.
  std::string printed(IlBlock *first) {
    static const char *const parm_names[] = {"a", "b", "n"};
    int parms = 0;
    for (IlNode *s = first->first; s != nullptr; s = s->next)
      if (s->opcode == 11 && parms < 3)
        give_name(s->symbol, parm_names[parms++]);
    for (IlBlock *b = first; b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        name_tree(s);
    return print(first);
  }
  void give_name(IlSymbol *s, const std::string &name) {
    if (s == nullptr || s->name_length != 0)
      return;
    s->name = sym_store_name(name.c_str(), static_cast<uint32_t>(name.size()));
    s->name_length = static_cast<uint16_t>(name.size());
  }
  void name_tree(IlNode *n) {
    if (n->symbol != nullptr && n->symbol->name_length == 0)
      give_name(n->symbol, n->symbol->label() != nullptr ? "L" + std::to_string(++labels_)
                                                         : "t" + std::to_string(++temps_));
    for (int i = 0; i < n->operand_count; ++i)
      name_tree(n->operands[i]);
  }
  int labels_ = 0, temps_ = 0;
  int count_opcode(IlBlock *first, uint8_t opcode) const {
    int n = 0;
    for (IlBlock *b = first; b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        n += s->opcode == opcode;
    return n;
  }
  bool calls_itself(IlBlock *first) const {
    for (IlBlock *b = first; b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        if (cgtest::il_print(s).find("call[f]") != std::string::npos)
          return true;
    return false;
  }
};

TEST_F(TailRecursion, ASelfCallExchangingParametersGoesThroughTemporaries) {
  IlBlock *first = build(unit(std::string(kBaseCase) + kSwapArgs +
                              "call/call callee=$f args=3\ncallval/value dtype=5 size=4\n"
                              "ret/plain\n"));
  opt_tail_recursion(first);
  EXPECT_FALSE(calls_itself(first));
  EXPECT_TRUE(opt_state.has_loops);
  // Operand 1 of the call is its last argument: n - 1 goes to n, a to b, b to a.
  std::string out = printed(first);
  EXPECT_NE(out.find("store[t1](sub(const#1,load[n]))\n"
                     "store[t2](load[a])\n"
                     "store[t3](load[b])\n"
                     "store[n](load[t1])\n"
                     "store[b](load[t2])\n"
                     "store[a](load[t3])\n"
                     "jmp[L1]\n--\n"),
            std::string::npos)
      << out;
  // The new block starts right after the parameters with the loop label.
  EXPECT_EQ(out.rfind("entry[f]\nparm[a]\nparm[b]\nparm[n]\n--\nlabel[L1]\n", 0), 0u) << out;
  IlSymbol *label = first->next->first->symbol;
  ASSERT_NE(label->label(), nullptr);
  EXPECT_EQ(label->label()->label_flags & 0x04, 0x04u);
  EXPECT_EQ(label->label()->statement, first->next->first);
}

TEST_F(TailRecursion, OnlyCallsWhoseValueIsReturnedAsItIsAreRewritten) {
  struct Case {
    const char *what;
    std::string body;
    bool rewritten;
  };
  const std::string call = std::string(kSwapArgs) + "call/call callee=$f args=3\n";
  const Case cases[] = {
      {"value returned", call + "callval/value dtype=5 size=4\nret/plain\n", true},
      {"call statement then return", call + "eval/plain\nret/plain\n", true},
      {"value feeds an addition",
       call + "const/value v1=1 dtype=5 size=4\nadd/plain\ncallval/value dtype=5 size=4\n"
              "ret/plain\n",
       false},
      {"a store follows",
       call + "eval/plain\nconst/value v1=1 dtype=5 size=4\n"
              "store/sym sym=$g\nret/plain\n",
       false},
      {"jump to a block that only returns",
       call + "eval/plain\njmp/jump v1=2\nlabel/labelref label=3\n"
              "const/value v1=1 dtype=5 size=4\nstore/sym sym=$g\nlabel/labelref label=2\n"
              "ret/plain\n",
       true},
      {"jump to a block that stores first",
       call + "eval/plain\njmp/jump v1=2\nlabel/labelref label=2\n"
              "const/value v1=1 dtype=5 size=4\nstore/sym sym=$g\nret/plain\n",
       false},
  };
  for (const Case &c : cases) {
    IlBlock *first = build(unit(std::string(kBaseCase) + c.body));
    std::string before = print(first);
    opt_tail_recursion(first);
    EXPECT_EQ(calls_itself(first), !c.rewritten) << c.what << "\n" << print(first);
    if (!c.rewritten) {
      EXPECT_EQ(print(first), before) << c.what;
      EXPECT_FALSE(opt_state.has_loops) << c.what;
    }
  }
}

// A call whose value is also used by an earlier statement: only an evaluate
// statement of the same call may be that use, and it goes with the call.
TEST_F(TailRecursion, ACallUsedTwiceQualifiesOnlyThroughAnEarlierEvaluation) {
  for (bool evaluated : {true, false}) {
    SetUp();
    first_ = nullptr;
    IlNode *e = entry("f", 13); // _Pascal: the parameters in the operands' order
    IlSymbol *p = sym("p");
    IlNode *call = cgtest::il_node(39, 5, 4, {op(13, load("p"), k(1))}, proc_);
    IlNode *first_use =
        evaluated ? stmt(op(52, call)) : stmt(cgtest::il_node(12, 5, 4, {call}, sym("g")));
    IlBlock *b = block({e, stmt(cgtest::il_node(11, 5, 4, {}, p)), first_use, stmt(op(77, call)),
                        stmt(cgtest::il_node(31, 16, 0))});
    ASSERT_EQ(call->use_count, 2);
    std::string before = print(b);
    opt_tail_recursion(b);
    if (!evaluated) {
      EXPECT_EQ(print(b), before);
      TearDown();
      continue;
    }
    EXPECT_EQ(printed(b), "entry[f]\nparm[p]\n--\nlabel[L1]\n"
                          "store[t1](add(load[p],const#1))\nstore[p](load[t1])\njmp[L1]\n--\n");
    TearDown();
  }
}

// The search for the statement after a call that ends its block starts at the
// next block's first statement: work there keeps the call.
TEST_F(TailRecursion, WorkAtTheStartOfTheNextBlockKeepsTheCall) {
  IlNode *e = entry("f", 13);
  IlSymbol *p = sym("p");
  IlNode *call = cgtest::il_node(39, 5, 4, {load("p")}, proc_);
  IlBlock *b = block({e, stmt(cgtest::il_node(11, 5, 4, {}, p)), stmt(op(52, call))});
  block({store("g", k(1)), stmt(cgtest::il_node(31, 16, 0))});
  std::string before = print(b);
  opt_tail_recursion(b);
  EXPECT_EQ(print(b), before);
}

TEST_F(TailRecursion, TwoTailCallsShareOneLabelAndOneNewBlock) {
  // if (n == 0) return f(a, b, n - 1) ... else return f(b, a, n - 1).
  IlBlock *first = build(
      unit("load/sym sym=$n\nconst/value v1=0 dtype=5 size=4\nop18/plain\njf/jump v1=1\n" +
           std::string("load/sym sym=$n\nconst/value v1=1 dtype=5 size=4\nsub/plain\n"
                       "load/sym sym=$b\nload/sym sym=$a\ncall/call callee=$f args=3\n"
                       "callval/value dtype=5 size=4\nret/plain\nlabel/labelref label=1\n") +
           kSwapArgs + "call/call callee=$f args=3\ncallval/value dtype=5 size=4\nret/plain\n"));
  int blocks_before = 0;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    ++blocks_before;
  int labels_before = count_opcode(first, 33);
  opt_tail_recursion(first);
  int blocks_after = 0;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    ++blocks_after;
  EXPECT_FALSE(calls_itself(first));
  EXPECT_EQ(blocks_after, blocks_before + 1);
  EXPECT_EQ(count_opcode(first, 33), labels_before + 1);
  IlSymbol *loop = first->next->first->symbol;
  int jumps = 0;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      jumps += s->opcode == 10 && s->symbol == loop;
  EXPECT_EQ(jumps, 2);
  EXPECT_EQ(count_opcode(first, 31), 0); // both returns went with their calls
}

TEST_F(TailRecursion, ProceduresThePassMustLeaveAlone) {
  const std::string body = std::string(kBaseCase) + kSwapArgs +
                           "call/call callee=$f args=3\ncallval/value dtype=5 size=4\nret/plain\n";
  {
    IlBlock *first = build(unit(body));
    proc_set_flags(first->first->symbol->proc(), 0x00000010);
    opt_tail_recursion(first);
    EXPECT_TRUE(calls_itself(first)) << "flag 0x10";
  }
  {
    IlBlock *first = build(unit(body));
    first->first->symbol->proc()->linkage = 1; // _Optlink: parameters in registers
    regparm_table = RegParmTable{};
    regparm_table.counts = 0x10; // a floating register parameter
    opt_tail_recursion(first);
    EXPECT_TRUE(calls_itself(first)) << "floating register parameter";
    regparm_table.counts = 0x01; // integer ones only
    opt_tail_recursion(first);
    EXPECT_FALSE(calls_itself(first)) << "integer register parameters";
    regparm_table = RegParmTable{};
  }
}

TEST_F(TailRecursion, TheLoopStartsAfterTheStoresOfArrivedRegisters) {
  // Under _Optlink a, b and n arrive in eax, edx and ecx and are stored at
  // the entry; a jump back must not store those registers again.
  IlBlock *first = build(unit(std::string(kBaseCase) + kSwapArgs +
                              "call/call callee=$f args=3\ncallval/value dtype=5 size=4\n"
                              "ret/plain\n"));
  first->first->symbol->proc()->linkage = 1;
  opt_state.level = 2;
  regparm_table = RegParmTable{};
  opt_home_register_parms(first);
  opt_tail_recursion(first);
  EXPECT_FALSE(calls_itself(first));
  int at_entry = 0, in_loop = 0;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 12 && s->operand_count == 1 && s->operands[0]->opcode == 130)
        ++(b == first ? at_entry : in_loop);
  EXPECT_EQ(at_entry, 3);
  EXPECT_EQ(in_loop, 0);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->first->opcode, 33); // the loop label
  regparm_table = RegParmTable{};
}

TEST_F(TailRecursion, AtLevelThreeTheLoopPhasesRunAfterwards) {
  IlBlock *first = build(unit(std::string(kBaseCase) + kSwapArgs +
                              "call/call callee=$f args=3\ncallval/value dtype=5 size=4\n"
                              "ret/plain\n"));
  backend_options.opt_level = 3;
  tail_recursion_install();
  static int loop_builds;
  loop_builds = 0;
  opt_phases.loop_build = [](IlBlock *) {
    ++loop_builds;
    return false;
  };
  first = pass_optimizer(first, false);
  EXPECT_EQ(loop_builds, 1);
  EXPECT_FALSE(calls_itself(first));
}

} // namespace
