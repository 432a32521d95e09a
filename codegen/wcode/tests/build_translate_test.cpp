// Build Procedure and Translate with recording fakes of the later passes.
#include "cgtest/support.h"

#include "driver/backend.h"
#include "driver/options.h"
#include "il/il.h"
#include "symbols/symbol.h"
#include "wcode/build.h"
#include "wcode/interpreter.h"
#include "wcode/reader.h"
#include "wcode/statements.h"

#include <gtest/gtest.h>

namespace {

// Fixture that feeds textual wcode through the real passes while RecordingServices notes the calls
// to the faked ones. Opcode 40 is the entry statement, so `order` collects procedure names in the
// order they are translated. A test that replaces on_translate leaves `order` empty.
class Procedures : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    backend_options.target = 3;
    fake.on_translate = [this](IlNode *n) {
      if (n->opcode == 40 && n->symbol)
        order.emplace_back(n->symbol->name, n->symbol->name_length);
    };
  }
  void TearDown() override { cgtest::reset_all(); }

  // A procedure of `loads` load/store pairs.
  static std::string proc(const std::string &name, int pairs = 1) {
    // The body comes to 3 + 2 * pairs nodes: entry, ret and exit, plus a load and a store for each
    // pair. The default has 5. The symbols a and b come from run().
    std::string s = "entry/sym sym=$" + name + "\n";
    for (int i = 0; i < pairs; ++i)
      s += "load/sym sym=$a\nstore/sym sym=$b\n";
    return s + "ret/plain\nexit/plain\n";
  }

  void run(const std::string &decls, const std::string &code, const std::string &options = "") {
    // a and b are declared first and take symbol numbers 1 and 2, so the first symbol in `decls`
    // is number 3. The sym_of_number() calls in the tests depend on this.
    std::string text = "options lang=4 " + options + "\n" +
                       "declare sym=$a class=4 dtype=5 size=4 name=\"a\"\n"
                       "declare sym=$b class=4 dtype=5 size=4 name=\"b\"\n" +
                       decls + "file w\n" + code;
    cgtest::open_unit(cgtest::assemble_or_fail(text));
    // The budgets are set by hand after the unit is opened and before translation starts. The last
    // one is a third of the first: 120000 / 3 = 40000.
    proc_budget = 120000;
    inline_budget = 180000;
    proc_budget_third = 40000;
    pass_translate();
  }

  cgtest::RecordingServices fake;
  std::vector<std::string> order;
};

TEST_F(Procedures, BelowLevel3EachComesOutAsRead) {
  run("declare sym=$p1 class=10 dtype=14 name=\"p1\"\n"
      "declare sym=$p2 class=12 dtype=14 owner=$p1 name=\"p2\"\n"
      "declare sym=$p3 class=10 dtype=14 name=\"p3\"\n"
      "entry sym=$p2 linkage=3 level=2\n",
      proc("p2") +
          "entry/sym sym=$p1\ncall/call callee=$p2 args=0\neval/plain\nret/plain\nexit/plain\n" +
          proc("p3"),
      "level=1");
  // Number 4 is p2, the second symbol in `decls`. Its one call is the one in p1.
  EXPECT_EQ(sym_of_number(4)->proc()->call_count, 1);
  // The unit text asks for level 1, yet the level is expected to be 2 after the run.
  EXPECT_EQ(backend_options.opt_level, 2);
  // The nested p2 waits until its enclosing p1 is done.
  EXPECT_EQ(order, (std::vector<std::string>{"p1", "p3", "p2"}));
}

TEST_F(Procedures, AtLevel3TheyAreKeptAndPicked) {
  // p1 and p2 have class 10 and come out although nobody calls them. The symbol named unused has
  // class 12, the internal class, and is the one dropped.
  run("declare sym=$p1 class=10 dtype=14 name=\"p1\"\n"
      "declare sym=$p2 class=10 dtype=14 name=\"p2\"\n"
      "declare sym=$unused class=12 dtype=14 name=\"unused\"\n",
      proc("p1") + proc("unused") + proc("p2"), "level=3");
  // After the end of the input the newest kept procedure comes first; an
  // internal procedure nobody calls is discarded.
  EXPECT_EQ(order, (std::vector<std::string>{"p2", "p1"}));
  // Nothing may stay on the kept list once translation is over.
  EXPECT_EQ(build_state.kept_procs, nullptr);
}

TEST_F(Procedures, PassesRunInOrderPerProcedure) {
  backend_options.object_wanted = true;
  run("declare sym=$p1 class=10 dtype=14 name=\"p1\"\n", proc("p1"), "level=1");
  // The filter also lets emit_listing and vreg calls through, so the exact comparison below proves
  // that no listing is emitted when just the object is wanted.
  auto calls = fake.only({"reset_procedure", "pass_", "prepare_storage", "ra_init", "mi_list",
                          "cg_reset", "emit_object", "emit_listing", "finish_storage", "vreg"});
  // These steps are repeated for each block. The body from proc() has two blocks, entry to ret and
  // exit, so the sequence is inserted twice between the per-procedure steps.
  const std::vector<std::string> block = {"pass_fix_instructions", "pass_peephole",
                                          "pass_register_assign", "mi_list_reset",
                                          "cg_reset_frame_caches"};
  std::vector<std::string> want = {"pass_transform1", "pass_transform2", "reset_procedure",
                                   "pass_optimizer",  "prepare_storage", "ra_init_procedure"};
  want.insert(want.end(), block.begin(), block.end()); // entry .. ret
  want.insert(want.end(), block.begin(), block.end()); // exit
  for (const char *c :
       {"pass_prologue_epilogue", "emit_object", "finish_storage", "vreg_free_all", "mi_list_free"})
    want.push_back(c);
  EXPECT_EQ(calls, want);
}

TEST_F(Procedures, Level3ValueTrackingSchedulingAndListing) {
  backend_options.listing_wanted = true;
  // The flag is set while the entry statement is being translated, early enough for the prologue
  // pass to be left out. "pass_prologue" is in the filter to show that it does not appear.
  fake.on_translate = [](IlNode *n) {
    if (n->opcode == 40)
      proc_set_flags(n->symbol->proc(), PROC_NO_PROLOGUE);
  };
  run("declare sym=$p1 class=10 dtype=14 name=\"p1\"\n", proc("p1"), "level=3 bits=0");
  EXPECT_TRUE(backend_options.scheduling);
  auto calls =
      fake.only({"pass_value", "pass_scheduling", "pass_prologue", "emit_object", "emit_listing"});
  // Scheduling 1 appears twice, in line with the two blocks of the body. The later steps appear
  // once each, with value tracking 0 before scheduling 2 and value tracking 1 after it.
  EXPECT_EQ(calls, (std::vector<std::string>{"pass_scheduling 1", "pass_scheduling 1",
                                             "pass_value_tracking 0", "pass_scheduling 2",
                                             "pass_value_tracking 1", "emit_listing"}));
}

TEST_F(Procedures, NoOptimisationListLowersOneProcedure) {
  // The name p2 is on the list, so it is expected to be lowered at level 1 while its neighbours
  // keep level 3. Since kept procedures come out newest first, the levels line up with p3, p2, p1.
  fake.noopt = {"p2"};
  run("declare sym=$p1 class=10 dtype=14 name=\"p1\"\n"
      "declare sym=$p2 class=10 dtype=14 name=\"p2\"\n"
      "declare sym=$p3 class=10 dtype=14 name=\"p3\"\n",
      proc("p1") + proc("p2") + proc("p3"), "level=3 bits=0");
  ASSERT_EQ(order, (std::vector<std::string>{"p3", "p2", "p1"}));
  EXPECT_EQ(fake.levels_seen, (std::vector<int>{3, 1, 3}));
  // This shows that lowering p2 did not switch scheduling off for the rest of the unit.
  EXPECT_TRUE(backend_options.scheduling); // restored
  // Scheduling #2 ran for p3 and p1 only.
  EXPECT_EQ(fake.only({"pass_scheduling 2"}).size(), 2u);
}

TEST_F(Procedures, CandidateOf120NodesIsPreparedNotChosen) {
  // 1 entry + 59 pairs of 2 + ret + exit = 121 nodes.
  run("declare sym=$p1 class=10 dtype=14 name=\"p1\"\n", proc("p1", 59),
      "level=3 inline=100 bits=0x02040000");
  // The procedure gets its optimizer prepass and is still translated as usual, but it ends without
  // the candidate bit.
  EXPECT_TRUE(backend_options.keep_procedures);
  EXPECT_EQ(fake.only({"pass_optimizer prepass"}).size(), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"p1"}));
  EXPECT_FALSE(proc_flag_word(sym_of_number(3)->proc()) & PROC_CANDIDATE);
}

TEST_F(Procedures, InternalCalledTwiceLosesTheCandidateBitAtTheEnd) {
  // With no code, this run just declares the symbols, which gives the cases below something to
  // attach kept procedures to: number 3 for class 12 and number 4 for class 10.
  run("declare sym=$p1 class=12 dtype=14 name=\"p1\"\n"
      "declare sym=$p2 class=10 dtype=14 name=\"p2\"\n",
      "", "level=3");
  struct Case {
    uint8_t cls;
    int32_t size;
    int32_t calls;
    bool ended;
    bool keeps;
  };
  // The rows sit on both sides of the limits. In class 10 with one call, size 100 loses the bit
  // and 99 keeps it; with two calls, 30 loses it and 24 keeps it. In class 12, size 120 with two
  // calls keeps it once the input has ended, but not before.
  const Case cases[] = {
      {12, 300, 2, true, false}, {12, 120, 2, true, true}, {12, 120, 2, false, false},
      {10, 100, 1, true, false}, {10, 99, 1, true, true},  {10, 30, 2, true, false},
      {10, 24, 2, true, true},
  };
  for (const Case &c : cases) {
    IlSymbol *s = sym_of_number(c.cls == 12 ? 3 : 4);
    // The list is emptied first, so the procedure made here is the one entry
    // build_withdraw_candidates() has to judge.
    build_state.kept_procs = nullptr;
    KeptProc *k = kept_proc_new(s);
    k->size = c.size;
    s->proc()->call_count = c.calls;
    proc_set_flags(s->proc(), PROC_CANDIDATE);
    build_state.wcode_ended = c.ended;
    build_withdraw_candidates();
    EXPECT_EQ((proc_flag_word(s->proc()) & PROC_CANDIDATE) != 0, c.keeps)
        << int(c.cls) << " size " << c.size << " calls " << c.calls;
    kept_proc_unlink(k, false);
  }
}

TEST_F(Procedures, BlocksEndAtJumpsAndLabels) {
  // The unit is opened directly instead of through run(), because the test inspects the blocks
  // that pass_process_wcode() returns and translates nothing.
  cgtest::open_unit(cgtest::assemble_or_fail(
      "options lang=4\ndeclare sym=$p class=10 dtype=14 name=\"p\"\n"
      "declare sym=$a class=4 dtype=5 size=4 name=\"a\"\nfile w\n"
      "entry/sym sym=$p\nload/sym sym=$a\nstore/sym sym=$a\nline/imm2 v2=7\n"
      "label/labelref label=%L\nload/sym sym=$a\njt/labelref label=%L\nret/plain\nexit/plain\n"));
  IlBlock *first = pass_process_wcode();
  ASSERT_NE(first, nullptr);
  std::vector<std::string> blocks;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    blocks.push_back(cgtest::il_print_list(b->first));
  // The label starts the second block and ret ends it, while the conditional jt stays inside. The
  // line statement is read before the label but is expected after it, in the block whose code it
  // precedes.
  EXPECT_EQ(blocks,
            (std::vector<std::string>{"entry[p]\nstore[a](load[a])\n",
                                      "label[#0]\nline\njt[#0](load[a])\nret\n", "exit\n"}));
  // The first block's prev leads to the last block, whose next is null. Walking forward therefore
  // ends, and the tail is one step away. Opcode 35 is the exit statement.
  EXPECT_EQ(first->prev->next, nullptr);
  EXPECT_EQ(first->prev->first->opcode, 35);
  EXPECT_EQ(fake.only({"pass_transform1"}).size(), 1u);
  EXPECT_EQ(pass_process_wcode(), nullptr); // the end of the procedures
}

// Block boundaries disappear in the joined text, so tests using this check the order of statements
// and not where blocks are split.
std::string flatten(IlBlock *first) {
  std::string out;
  for (IlBlock *b = first; b != nullptr; b = b->next)
    out += cgtest::il_print_list(b->first);
  return out;
}

TEST_F(Procedures, DebugScopeStatementsArePlaced) {
  for (int lang : {4, 5}) {
    // SetUp() runs once per test, so each round has to reset the state, install the fakes and set
    // the target again.
    cgtest::reset_all();
    fake.install();
    backend_options.target = 3;
    cgtest::open_unit(cgtest::assemble_or_fail(
        "options lang=" + std::to_string(lang) +
        " level=3 bits=0x00040001\n"
        "declare sym=$p class=10 dtype=14 name=\"p\"\n"
        "declare sym=$a class=4 dtype=5 size=4 name=\"a\"\nfile w\n"
        "entry/sym sym=$p\nparm/plain\nload/sym sym=$a\nstore/sym sym=$a\n"
        "op66/imm2 v2=5\nop68/descr d8=1\nop66/imm2 v2=6\nop67/imm2 v2=9\nop67/imm2 v2=3\n"
        "load/sym sym=$a\nstore/sym sym=$a\nret/plain\nexit/plain\n"));
    // The input has two op66 and two op67 statements, but one dbgbegin and one dbgend are
    // expected. The dbgend moves past the second store and ret to just before exit. Language 4
    // also keeps a dbgdecl, which language 5 does not.
    std::string want = lang == 4 ? "entry[p]\nparm\ndbgdecl\ndbgbegin\nstore[a](load[a])\n"
                                 : "entry[p]\nparm\ndbgbegin\nstore[a](load[a])\n";
    want += "store[a](load[a])\nret\ndbgend\nexit\n";
    EXPECT_EQ(flatten(pass_process_wcode()), want) << lang;
  }
}

TEST_F(Procedures, CallsAreHoistedIntoEvaluateStatements) {
  for (bool scalar : {false, true}) {
    cgtest::reset_all();
    fake.install();
    fake.scalar_result = scalar;
    backend_options.target = 3;
    cgtest::open_unit(cgtest::assemble_or_fail(
        "options lang=4 level=3 bits=0x00040008\n"
        "declare sym=$p class=10 dtype=14 name=\"p\"\n"
        "declare sym=$fc class=11 dtype=14 name=\"fc\"\n"
        "declare sym=$a class=4 dtype=11 size=8 name=\"a\"\n"
        "declare sym=$x class=4 dtype=11 size=8 name=\"x\"\n"
        "type type=&t size=8 dtype=11\nentry sym=$fc type=&t linkage=3\nfile w\n"
        "entry/sym sym=$p\ncall/call callee=$fc args=0\nload/sym sym=$a\nadd/plain\n"
        "store/sym sym=$x\nret/plain\nexit/plain\n"));
    // In both cases the call is first evaluated in a statement of its own. A scalar result is then
    // used in the add directly; otherwise it is stored in the temporary #0 and the add loads that.
    // The load of a comes after the call either way.
    std::string want = scalar ? "entry[p]\neval(call[fc])\nstore[x](add(load[a],call[fc]))\n"
                              : "entry[p]\neval(call[fc])\nstore[#0](call[fc])\n"
                                "store[x](add(load[a],load[#0]))\n";
    EXPECT_EQ(flatten(pass_process_wcode()), want + "ret\nexit\n") << scalar;
  }
}

TEST_F(Procedures, TallestOperandIsTranslatedFirst) {
  fake.on_translate = nullptr;
  cgtest::open_unit(cgtest::assemble_or_fail("options lang=4\n"));
  auto leaf = [](uint8_t op) {
    IlNode *n = il_new_node(op, 2);
    return n;
  };
  // The height is set by hand on a node without operands, so a leaf can pose as a tall tree and
  // the order depends on that number alone.
  auto tree = [&](uint8_t op, int height) {
    IlNode *n = leaf(op);
    n->height = static_cast<int16_t>(height);
    return n;
  };
  IlNode *call = il_new_node(39, 4);
  call->operand_count = 4;
  call->operands[0] = tree(30, 1); // load
  call->operands[1] = tree(13, 3); // add
  call->operands[2] = tree(17, 3); // sub
  call->operands[3] = tree(16, 9); // mul: beyond the first three
  // Of the first three operands, with heights 1, 3 and 3, the two tall ones go first and the tie
  // keeps operand order, so add precedes sub and load comes last. The mul is left alone in spite
  // of its height of 9.
  EXPECT_EQ(il_translate_operands(call, false), 3);
  EXPECT_EQ(fake.calls,
            (std::vector<std::string>{"translate add", "translate sub", "translate load"}));
  fake.calls.clear();
  IlNode *add = il_new_node(13, 2);
  add->operand_count = 2;
  add->operands[0] = tree(27, 1); // constant: marked, left until forced
  add->operands[1] = tree(30, 1);
  // Without force, the constant is just flagged NODE_UNTRANSLATED. The forced call then translates
  // it and does not repeat the load, which is already done.
  il_translate_operands(add, false);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"translate load"}));
  EXPECT_TRUE(add->operands[0]->flags & NODE_UNTRANSLATED);
  il_translate_operands(add, true);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"translate load", "translate const"}));
  for (IlNode *n : {call, add}) {
    // These nodes were linked by hand, so their reference counts are set to 1 here before
    // il_release_node() takes the trees apart.
    n->ref_count = 1;
    for (int i = 0; i < n->operand_count; ++i)
      n->operands[i]->ref_count = 1;
    il_release_node(n, true);
  }
}

} // namespace
