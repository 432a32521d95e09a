// The interpreter and statement building, checked through the IL printer.
#include "cgtest/support.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "opt/lists.h"
#include "select/builtins.h"
#include "select/select.h"
#include "symbols/symbol.h"
#include "wcode/interpreter.h"
#include "wcode/profile.h"
#include "wcode/reader.h"
#include "wcode/statements.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Turns short assembly text into statements and compares their printed form, then looks into the
// nodes for what the print does not show. The build helper puts an options line and a shared
// header of declarations before the code, opens the result as a unit and collects statements until
// the builder has no more. Tests that need more symbols or another language change the header or
// the language before they build. Operands travel on a stack, so much of what is checked is which
// value an operator takes and what may remain between statements. Other tests call the option and
// language set-up directly.
class Statements : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
  }
  void TearDown() override {
    // Nodes are given back before the reset, while the state they were built in still stands.
    release_statements();
    cgtest::reset_all();
  }
  // Gives back the statements built so far.
  void release_statements() {
    for (IlNode *s : stmts)
      il_release_node(s, true);
    stmts.clear();
  }

  // Builds the statements of ".w" text (after a standard header) and prints them.
  std::string build(const std::string &code, const std::string &options = "") {
    backend_options.target = 3; // names stay as written
    std::string text = "options lang=" + lang + " " + options + "\n" + header + "file w\n" + code;
    cgtest::open_unit(cgtest::assemble_or_fail(text));
    std::string out;
    IlNode *tail = nullptr;
    // One call can return several linked statements, so the inner loop walks the chain. The tail
    // is carried from call to call.
    while (IlNode *chain = wc_build_statements(&tail)) {
      for (IlNode *s = chain; s != nullptr; s = s->next) {
        out += cgtest::il_print(s) + "\n";
        // The nodes are kept after printing because the tests inspect their links, counts and
        // attachments.
        stmts.push_back(s);
      }
    }
    return out;
  }

  // Symbols are numbered in the order declared: main is 1, f is 2, a to d are 3 to 6, s is 7 and
  // its member m is 8. Tests rely on these numbers, as in sym_of_number(2) or the alias name "#8",
  // so new declarations belong at the end.
  std::string header = R"(declare sym=$main class=10 dtype=14 name="main"
declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=5 size=4 name="a"
declare sym=$b class=4 dtype=5 size=4 name="b"
declare sym=$c class=4 dtype=5 size=4 name="c"
declare sym=$d class=4 dtype=5 size=4 name="d"
declare sym=$s class=4 dtype=13 size=8 name="s"
member sym=$m owner=$s offset=4 dtype=5 size=4 name="m"
)";
  cgtest::RecordingServices fake;
  std::vector<IlNode *> stmts;
  std::string lang = "4";
};

// b is pushed last and is therefore on top, which makes it the first operand: the printed
// sub(load[b],load[a]) has the operands in the reverse of push order. The height counts levels
// from the leaves, here load 1, sub 2 and store 3.
TEST_F(Statements, SubtractTakesTheTopAsOperandOne) {
  EXPECT_EQ(build("entry/sym sym=$main\nload/sym sym=$a\nload/sym sym=$b\nsub/plain\n"
                  "store/sym sym=$c\n"),
            "entry[main]\nstore[c](sub(load[b],load[a]))\n");
  IlNode *store = stmts[1];
  EXPECT_EQ(store->height, 3);
  EXPECT_EQ(store->use_count, 1);
  EXPECT_EQ(store->operands[0]->use_count, 1);
}

// One operator leaves two results, with the remainder on top, so the first store takes the
// remainder and the second the quotient. The two nodes point at each other through next, and each
// operand is counted once for either partner.
TEST_F(Statements, DivideWithRemainderIsAPartnerPair) {
  EXPECT_EQ(build("load/sym sym=$a\nload/sym sym=$b\ndivrem/plain\nstore/sym sym=$c\n"
                  "store/sym sym=$d\n"),
            "store[c](rem(load[b],load[a]))\nstore[d](div(load[b],load[a]))\n");
  IlNode *rem = stmts[0]->operands[0];
  IlNode *div = stmts[1]->operands[0];
  EXPECT_EQ(rem->next, div);
  EXPECT_EQ(div->next, rem);
  EXPECT_EQ(div->operands[0], rem->operands[0]); // the same operands, shared
  EXPECT_EQ(div->operands[0]->use_count, 2);
}

// The first store takes only b from the top. The load of a stays on the stack across the statement
// end and feeds the second store without a message.
TEST_F(Statements, ValueCarriedIntoTheNextStatement) {
  EXPECT_EQ(build("load/sym sym=$a\nload/sym sym=$b\nstore/sym sym=$c\nstore/sym sym=$d\n"),
            "store[c](load[b])\nstore[d](load[a])\n");
  EXPECT_EQ(msg_final_severity(), 0u);
}

// A value may pass from one statement to the next but not over a label. The leftover load of a is
// reported and dropped, so the stack is empty again, and the label and return are still built.
TEST_F(Statements, ValueLeftBeforeALabelIs17AtSeverity12) {
  ::testing::internal::CaptureStdout();
  std::string out = build("load/sym sym=$a\nload/sym sym=$b\nstore/sym sym=$c\n"
                          "label/labelref label=%L\nret/plain\n");
  std::fflush(stdout);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "store[c](load[b])\nlabel[#0]\nret\n");
  EXPECT_NE(printed.find("ORX4017"), std::string::npos) << printed;
  EXPECT_EQ(msg_final_severity(), 12u);
  EXPECT_EQ(wc_stack_depth(), 0);
}

// The kind of a label record is the label's flag bits; a jump naming the
// label first (kind 0) makes it without flags, the records add theirs later.
TEST_F(Statements, LabelRecordKindsAreTheLabelsFlags) {
  build("jmp/jump v1=2\nlabel/labelref label=1 kind=20\nret/plain\n"
        "label/labelref label=2 kind=8\nlabel/labelref label=3 kind=0\nret/plain\n"
        "label/labelref label=2 kind=4\nret/plain\n");
  std::vector<uint32_t> flags;
  for (IlNode *s : stmts)
    if (s->opcode == 33)
      flags.push_back(s->symbol->label()->label_flags);
  ASSERT_EQ(flags.size(), 4u);
  EXPECT_EQ(flags[0], 20u);
  EXPECT_EQ(flags[1], 12u); // label 2: 8, then 4 added by its second record
  EXPECT_EQ(flags[2], 0u);
  EXPECT_EQ(stmts[0]->symbol, stmts[3]->symbol); // the jump's label is label 2
}

TEST_F(Statements, CallsOfThreeArgumentsAreHeapNodes) {
  build("load/sym sym=$a\nload/sym sym=$b\nload/sym sym=$c\ncall/call callee=$f args=3\n"
        "eval/plain\nload/sym sym=$a\ncall/call callee=$f args=1\neval/plain\n");
  // Both calls are wrapped in eval statements, so the call nodes are operand 0. Three arguments
  // put the node on the heap, while one argument does not.
  ASSERT_EQ(stmts.size(), 2u);
  IlNode *three = stmts[0]->operands[0];
  IlNode *one = stmts[1]->operands[0];
  EXPECT_EQ(cgtest::il_print(three), "call[f](load[a],load[b],load[c])");
  EXPECT_TRUE(il_node_is_heap(three));
  EXPECT_FALSE(il_node_is_heap(one));
  // Symbol 2 is f, the callee of both calls.
  EXPECT_EQ(sym_of_number(2)->proc()->call_count, 0); // linkage 0: not counted
  for (IlNode *stmt : stmts)
    il_release_node(stmt, true); // the heap node goes back to the heap
}

// A 16-byte result of this type comes as two 8-byte halves: the call itself is the low one and a
// node with opcode 128 the high one, joined through prev in both directions. The value statement
// must take both as operands, because a half left on the stack would be picked up by the following
// store.
TEST_F(Statements, SplitCallValueTakesBothHalves) {
  header += "type type=&t size=16 dtype=23\nentry sym=$f type=&t\n";
  std::string out = build("load/sym sym=$a\ncall/call callee=$f args=1\n"
                          "callval/value dtype=23 size=16\nload/sym sym=$b\nstore/sym sym=$c\n");
  ASSERT_EQ(stmts.size(), 2u) << out;
  IlNode *value = stmts[0];
  EXPECT_EQ(value->opcode, 77);
  ASSERT_EQ(value->operand_count, 2);
  IlNode *low = value->operands[0];
  IlNode *high = value->operands[1];
  EXPECT_EQ(cgtest::il_print(low), "call[f](load[a])");
  EXPECT_EQ(high->opcode, 128);
  EXPECT_EQ(low->prev, high);
  EXPECT_EQ(high->prev, low);
  for (IlNode *half : {low, high}) {
    EXPECT_EQ(half->data_type, 11);
    EXPECT_EQ(half->size, 8);
    EXPECT_EQ(half->use_count, 1);
  }
  EXPECT_EQ(value->data_type, 11);
  EXPECT_EQ(value->size, 8);
  EXPECT_EQ(value->height, low->height + 1);
  // Nothing of the call is left behind for the next statement.
  EXPECT_EQ(cgtest::il_print(stmts[1]), "store[c](load[b])");
  EXPECT_EQ(wc_stack_depth(), 0);
  EXPECT_EQ(msg_final_severity(), 0u);
}

// With a 4-byte result there is no second half, so the statement takes one operand. The load of d
// pushed before the call must stay on the stack, untouched, for the next store.
TEST_F(Statements, CallValueOfAnUnsplitCallIsUnchanged) {
  header += "type type=&t size=4 dtype=5\nentry sym=$f type=&t\n";
  std::string out = build("load/sym sym=$d\nload/sym sym=$a\ncall/call callee=$f args=1\n"
                          "callval/value dtype=5 size=4\nstore/sym sym=$c\n");
  EXPECT_EQ(out, "callval(call[f](load[a]))\nstore[c](load[d])\n");
  ASSERT_EQ(stmts.size(), 2u);
  EXPECT_EQ(stmts[0]->operand_count, 1);
  EXPECT_EQ(stmts[0]->operands[0]->prev, nullptr);
  EXPECT_EQ(wc_stack_depth(), 0);
}

// Two unrelated loads and a single load both lack the linked halves that a split value needs, and
// either one ends the program with code 16.
TEST_F(Statements, SplitCallValueWithoutAPairIs17) {
  header += "type type=&t size=16 dtype=23\nentry sym=$f type=&t\n";
  for (const char *code : {"load/sym sym=$a\nload/sym sym=$b\ncallval/value dtype=23 size=16\n",
                           "load/sym sym=$a\ncallval/value dtype=23 size=16\n"}) {
    // The body runs in a child process and its output is matched on stderr, so stdout, where the
    // messages go, is first pointed there.
    EXPECT_EXIT(
        {
          ::dup2(2, 1);
          build(code);
        },
        ::testing::ExitedWithCode(16), "4017")
        << code;
  }
}

std::vector<std::pair<std::string, uint32_t>> aliases(const IlNode *n) {
  std::vector<std::pair<std::string, uint32_t>> out;
  // The attachment is an untyped pointer, so its kind is checked before the cast. Any other kind
  // gives an empty result.
  if (n->attach_kind != ATTACH_ALIAS_LIST)
    return out;
  for (auto *c = static_cast<const ListCell *>(n->attach); c != nullptr; c = c->next) {
    auto *s = static_cast<const IlSymbol *>(c->value);
    // Symbols without a name are shown by number, which is how the member of s appears as "#8".
    out.emplace_back(
        s->name ? std::string(s->name, s->name_length) : "#" + std::to_string(s->number), c->flags);
  }
  return out;
}

// Requested level 2 becomes 3, where loads and stores get alias lists. An access to the member
// names both the member and its owner s, with 0x01 on the load and 0x02 on the store. The node
// itself refers to s and keeps the member's offset 4 in value2.
TEST_F(Statements, AliasListsAtLevel3) {
  using V = std::vector<std::pair<std::string, uint32_t>>;
  EXPECT_EQ(
      build("load/sym sym=$m\nstore/sym sym=$a\nload/sym sym=$b\nstore/sym sym=$m\n", "level=2"),
      "store[a](load[s])\nstore[s](load[b])\n");
  EXPECT_EQ(backend_options.opt_level, 3);
  EXPECT_EQ(aliases(stmts[0]->operands[0]), (V{{"#8", 0x01}, {"s", 0x01}}));
  EXPECT_EQ(aliases(stmts[0]), (V{{"a", 0x02}}));
  EXPECT_EQ(aliases(stmts[1]), (V{{"#8", 0x02}, {"s", 0x02}}));
  EXPECT_EQ(stmts[1]->value2, 4); // the member's offset
}

// Requested level 1 becomes 2, one short of the level that attaches lists.
TEST_F(Statements, NoAliasListsBelowLevel3) {
  build("load/sym sym=$m\nstore/sym sym=$a\n", "level=1");
  EXPECT_EQ(backend_options.opt_level, 2);
  EXPECT_EQ(stmts[0]->attach_kind, ATTACH_NONE);
}

// The sum is stored once in a temporary and loaded for each use, so it is not computed twice. A
// constant needs no temporary and is simply repeated in both stores.
TEST_F(Statements, DuplicatedExpressionGoesThroughATemporary) {
  EXPECT_EQ(build("load/sym sym=$a\nload/sym sym=$b\nadd/plain\ndup/imm2\nstore/sym sym=$c\n"
                  "store/sym sym=$d\nconst/value v1=5 dtype=5 size=4\ndup/imm2\nstore/sym sym=$c\n"
                  "store/sym sym=$d\n"),
            "store[#0](add(load[b],load[a]))\nstore[c](load[#0])\nstore[d](load[#0])\n"
            "store[c](const#5)\nstore[d](const#5)\n");
}

// The operands again stand top first, so "a below b" is tested as gt(b, a). The equal test
// follows, and the remaining case needs no test, just a plain jump. Labels all print as #0, so
// they are told apart by their symbols.
TEST_F(Statements, ThreeWayJumpBecomesRelationsAndJumps) {
  EXPECT_EQ(build("load/sym sym=$a\nload/sym sym=$b\njump3/branch3 below=%L1 equal=%L2 above=%L3\n"
                  "label/labelref label=%L1\nret/plain\n"),
            "jt[#0](gt(load[b],load[a]))\njt[#0](eq(load[b],load[a]))\njmp[#0]\nlabel[#0]\nret\n");
  IlSymbol *l1 = stmts[0]->symbol, *l2 = stmts[1]->symbol, *l3 = stmts[2]->symbol;
  EXPECT_NE(l1, l2);
  EXPECT_NE(l2, l3);
  EXPECT_EQ(l1, stmts[3]->symbol); // the first jump goes to the label placed after
  // The second build starts from a full reset, so the statements of the first are given back
  // before it.
  release_statements();
  cgtest::reset_all();
  fake.install();
  // With only the equal target present, one test is made and the other outcomes fall through to
  // the return.
  EXPECT_EQ(build("load/sym sym=$a\nload/sym sym=$b\njump3/branch3 equal=%L2\nret/plain\n"),
            "jt[#0](eq(load[b],load[a]))\nret\n");
}

// Runs the unit options on a block that is zero apart from the fields set here, with the level
// already in place as the command line would leave it, and returns the level that results.
uint8_t level_after(int command_line, uint8_t requested) {
  cgtest::reset_all();
  backend_options.opt_level = static_cast<uint8_t>(command_line);
  uint8_t block[wcp::opts::FULL_LENGTH] = {};
  block[wcp::opts::PROCESSOR] = 1;
  block[wcp::opts::FP_MODEL] = 1;
  block[wcp::opts::LEVEL] = requested;
  block[2] = 0x04; // no scheduling
  wc_unit_options(block, sizeof block);
  return backend_options.opt_level;
}

// A request of 0 to 2 stands for level 1 to 3, and a command-line level above 0 caps it: with 3
// set, request 1 gives 2, while with 1 set, request 3 stays at 1. A command-line level of 0 sets
// no cap, and the out-of-range request 7 falls back to 1.
TEST_F(Statements, FrontEndLevelCanOnlyLower) {
  // (command-line level after -I, requested) -> level
  EXPECT_EQ(level_after(0, 2), 3);
  EXPECT_EQ(level_after(3, 1), 2); // -I 2
  EXPECT_EQ(level_after(3, 0), 1);
  EXPECT_EQ(level_after(1, 3), 1); // -I 0
  EXPECT_EQ(level_after(0, 7), 1);
  EXPECT_EQ(level_after(2, 2), 2);
}

TEST_F(Statements, SchedulingOnlyAtLevel3) {
  // The block asks for the highest level in both rounds, so the command-line level alone decides
  // whether scheduling is turned on.
  for (int level : {2, 3}) {
    cgtest::reset_all();
    fake.calls.clear();
    fake.install();
    backend_options.opt_level = static_cast<uint8_t>(level);
    uint8_t block[wcp::opts::FULL_LENGTH] = {};
    block[wcp::opts::PROCESSOR] = 3;
    block[wcp::opts::FP_MODEL] = 5;
    block[wcp::opts::LEVEL] = 3;
    wc_unit_options(block, sizeof block);
    // Reading the options a second time must not enable the scheduler again; the recorded calls
    // show it once.
    wc_unit_options(block, sizeof block);
    EXPECT_EQ(backend_options.scheduling, level == 3);
    EXPECT_EQ(fake.only({"sched_enable"}).size(), level == 3 ? 1u : 0u);
    // The processor and floating-point codes are translated, not stored as given: 3 becomes 2 and
    // 5 becomes 6.
    EXPECT_EQ(backend_options.processor_model, 2);
    EXPECT_EQ(backend_options.fp_model, 6);
  }
}

// The codes have gaps at 3 and 8 while the languages count from 1 to 8 without one, so code 9 is
// language 7. Each row also fixes the complete set of flags for its code, including those that
// must stay off.
TEST_F(Statements, LanguageCodes) {
  struct Case {
    uint32_t code;
    uint8_t language;
    bool overflow, spill, a, b, c, d, e;
  };
  const Case cases[] = {
      {1, 1, false, false, true, false, false, false, false},
      {2, 2, false, false, true, false, false, false, false},
      {4, 3, true, false, false, true, false, false, false},
      {5, 4, false, false, false, false, false, false, false},
      {6, 5, true, false, true, false, true, false, false},
      {7, 6, true, true, false, false, false, false, true},
      {9, 7, false, true, false, false, true, false, false},
      {10, 8, false, true, true, false, false, true, false},
  };
  for (const Case &c : cases) {
    cgtest::reset_all();
    wc_set_language(c.code);
    const BackendOptions &o = backend_options;
    EXPECT_EQ(o.source_language, c.language) << c.code;
    EXPECT_EQ(o.overflow_checking, c.overflow) << c.code;
    EXPECT_EQ(o.stack_spill_on_store, c.spill) << c.code;
    EXPECT_EQ((std::vector<bool>{o.lang_flag_a, o.lang_flag_b, o.lang_flag_c, o.lang_flag_d,
                                 o.lang_flag_e}),
              (std::vector<bool>{c.a, c.b, c.c, c.d, c.e}))
        << c.code;
  }
  // Checked after the loop, so this is the value left by the last row, code 10.
  EXPECT_EQ(backend_options.directive7_value, 64000u);
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        wc_set_language(8);
      },
      ::testing::ExitedWithCode(16), "4017");
}

// Built-in calls answered from the real table.
class BuiltinCalls : public Statements {
protected:
  struct Table : cgtest::RecordingServices {
    uint32_t builtin_lookup(const char *name, uint16_t length) override {
      return ::builtin_lookup(name, static_cast<int16_t>(length));
    }
    const BuiltinDesc *builtin(uint32_t index) override { return &builtin_entry(index); }
  } table;
  void SetUp() override {
    Statements::SetUp();
    // Installed after the base set-up so that this table, and not the plain fake, answers the
    // lookups of built-ins.
    table.install();
    header += R"(declare sym=$mc class=11 dtype=14 attr=64 name="__memcpy"
declare sym=$cat class=11 dtype=14 attr=64 name="__xilconc"
entry sym=$mc linkage=31
entry sym=$cat linkage=31
)";
  }
  // Whether the optimizer sees the call change or read the variable `load` reads.
  static bool writes(const IlNode *call, const IlNode *load) {
    // The attachments are cast without a look at their kind, so both nodes must carry alias lists.
    // The tests using this helper build with level=2 for that reason.
    return opt_lists_may_alias_marked(static_cast<ListCell *>(load->attach),
                                      static_cast<ListCell *>(call->attach), nullptr);
  }
  static bool reads(const IlNode *call, const IlNode *load) {
    return opt_lists_may_alias_flagged(static_cast<ListCell *>(load->attach),
                                       static_cast<ListCell *>(call->attach));
  }
};

// __memcpy(&a, &b, 4): its mask says the first argument is written; b is
// only read, and a marker's bits replace the mask's.
TEST_F(BuiltinCalls, CallsNameTheStorageOfTheirAddressArguments) {
  // These two statements supply loads of a and b whose alias lists are later compared with the
  // call's.
  const std::string loads =
      "load/sym sym=$a\nstore/sym sym=$c\nload/sym sym=$b\nstore/sym sym=$d\n";
  const std::string call = "const/value v1=4 dtype=5 size=4\n";
  // Without a marker b counts as read. Byte 2 makes it written and no longer read, and byte 3
  // makes it both.
  struct Case {
    const char *what, *b_arg;
    bool b_read, b_written;
  } cases[] = {
      {"no marker", "addr/sym sym=$b\n", true, false},
      {"marker: written", "addr/sym sym=$b\nargmark/convert word=4 byte=2\n", false, true},
      {"marker: read and written", "addr/sym sym=$b\nargmark/convert word=4 byte=3\n", true, true},
  };
  for (const Case &c : cases) {
    release_statements();
    // Arguments are pushed last first: the length, then the address of b, then that of a. The top
    // of the stack is thus the first argument, the target of the copy.
    std::string out = build(loads + call + c.b_arg + "addr/sym sym=$a\n" +
                                "call/call callee=$mc args=3\neval/plain\n",
                            "level=2");
    ASSERT_EQ(stmts.size(), 3u) << out;
    IlNode *load_a = stmts[0]->operands[0], *load_b = stmts[1]->operands[0];
    IlNode *memcpy_call = stmts[2]->operands[0];
    ASSERT_EQ(memcpy_call->opcode, 39) << out;
    EXPECT_EQ(cgtest::il_print(memcpy_call), "call[__memcpy](const#4,addr[b],addr[a])") << c.what;
    EXPECT_TRUE(writes(memcpy_call, load_a)) << c.what;
    EXPECT_TRUE(reads(memcpy_call, load_a)) << c.what;
    EXPECT_EQ(writes(memcpy_call, load_b), c.b_written) << c.what;
    EXPECT_EQ(reads(memcpy_call, load_b), c.b_read) << c.what;
    EXPECT_FALSE(writes(memcpy_call, stmts[1])) << c.what; // d is not an argument
  }
}

// A pointer argument reaches storage no cell names: the call keeps only its
// callee's cell, which tells the optimizer nothing.
TEST_F(BuiltinCalls, PointerArgumentsLeaveTheCallUnnamed) {
  // Here the first argument is the value loaded from p and not the address of a symbol. Even b,
  // whose address is passed, then gets no cell of its own.
  header += "declare sym=$p class=4 dtype=4 size=4 name=\"p\"\n";
  std::string out = build("const/value v1=4 dtype=5 size=4\naddr/sym sym=$b\nload/sym sym=$p\n"
                          "call/call callee=$mc args=3\neval/plain\n",
                          "level=2");
  ASSERT_EQ(stmts.size(), 1u) << out;
  EXPECT_EQ(aliases(stmts[0]->operands[0]),
            (std::vector<std::pair<std::string, uint32_t>>{{"__memcpy", 0x03}}));
}

// Symbol addresses name every place a built-in reaches: its own cell says
// so, for selection's in-line moves.
TEST_F(BuiltinCalls, SymbolAddressArgumentsNameAllTheCallReaches) {
  std::string out = build("const/value v1=4 dtype=5 size=4\naddr/sym sym=$b\naddr/sym sym=$a\n"
                          "call/call callee=$mc args=3\neval/plain\n",
                          "level=2");
  ASSERT_EQ(stmts.size(), 1u) << out;
  // The target a has both bits, 0x03, and the source b only the read bit, 0x01. The extra flag on
  // the callee's cell tells this complete list from the one a pointer argument leaves.
  EXPECT_EQ(aliases(stmts[0]->operands[0]),
            (std::vector<std::pair<std::string, uint32_t>>{
                {"__memcpy", 0x03 | ALIAS_NAMES_ALL}, {"b", 0x01}, {"a", 0x03}}));
}

// In source language 7 a concatenation writes its first argument and only
// reads the others.
TEST_F(BuiltinCalls, ConcatenationsOfLanguage7WriteTheirTarget) {
  // Code 9 selects source language 7, as the language table above shows. It must be set before the
  // build, which writes it into the options line.
  lang = "9";
  std::string out = build("load/sym sym=$a\nstore/sym sym=$c\nload/sym sym=$b\nstore/sym sym=$d\n"
                          "const/value v1=4 dtype=5 size=4\naddr/sym sym=$b\n"
                          "const/value v1=4 dtype=5 size=4\naddr/sym sym=$a\n"
                          "call/call callee=$cat args=4\neval/plain\n",
                          "level=2");
  EXPECT_EQ(backend_options.source_language, 7);
  ASSERT_EQ(stmts.size(), 3u) << out;
  IlNode *cat = stmts[2]->operands[0];
  // The address of a is pushed last and so is the first argument, the target. b is the third
  // argument and must count as read without being written.
  EXPECT_TRUE(writes(cat, stmts[0]->operands[0]));
  EXPECT_FALSE(writes(cat, stmts[1]->operands[0]));
  EXPECT_TRUE(reads(cat, stmts[1]->operands[0]));
}

} // namespace
