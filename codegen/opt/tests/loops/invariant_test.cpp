// Loop-invariant code motion on small loops, and the loop phases end to end.
#include "corpus_road.h"
#include "opt_fixture.h"

#include "opt/cse.h"
#include "opt/driver.h"
#include "opt/expr_rules.h"
#include "opt/loops.h"

#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace {

class Invariant : public opttest::OptFixture {
protected:
  void TearDown() override {
    loop_list_free();
    OptFixture::TearDown();
  }
  IlSymbol *label_ = nullptr;
  // entry; x = 0 | L: <body>; if (c) goto L | ret
  IlBlock *loop(std::initializer_list<IlNode *> body) {
    label_ = sym_new_label();
    block({entry(), store("x", k(0))});
    IlBlock *b = block({il_new_label_stmt(label_)});
    for (IlNode *s : body)
      il_append_stmt(&b->first, s);
    il_append_stmt(&b->first, stmt(cgtest::il_node(9, 16, 0, {load("c")}, label_)));
    block({stmt(cgtest::il_node(31, 16, 0))});
    opt_state.current_proc = first_;
    return first_;
  }
  std::string run(IlBlock *first) {
    EXPECT_TRUE(pass_loop_build(first));
    EXPECT_NE(loop_list(), nullptr);
    if (loop_list() != nullptr)
      pass_invariant(loop_list(), 0);
    loop_list_free();
    return print(first);
  }

public:
  using OptFixture::k;
  // Automatic variables of the procedure: only its own stores change them.
  IlSymbol *local(const char *name) {
    IlSymbol *&s = locals_[name];
    if (s == nullptr)
      s = sym_create(name, static_cast<uint16_t>(std::strlen(name)), 5, 4, 1);
    return s;
  }
  IlNode *load(const char *name) { return cgtest::il_node(30, 5, 4, {}, local(name)); }
  IlNode *store(const char *name, IlNode *value) {
    return stmt(cgtest::il_node(12, 5, 4, {value}, local(name)));
  }
  std::map<std::string, IlSymbol *> locals_;
  using OptFixture::op;
  using OptFixture::stmt;
  IlNode *exit_test() {
    IlSymbol *out = sym_new_label();
    return stmt(cgtest::il_node(9, 16, 0, {load("e")}, out));
  }
};

// Each row: an expression E in the loop y = E + i; i = i + 1 (after an exit
// test when asked), and whether E moves into a temporary.
TEST_F(Invariant, MovesWhatCannotChangeAndKeepsTheRest) {
  struct Row {
    const char *what;
    std::function<IlNode *(Invariant &)> expression;
    bool after_exit;
    bool moves;
  };
  const Row rows[] = {
      {"a + b", [](Invariant &t) { return t.op(13, t.load("a"), t.load("b")); }, false, true},
      {"a + i, with i stored in the loop",
       [](Invariant &t) { return t.op(13, t.load("a"), t.load("i")); }, false, false},
      {"a / b before any exit", [](Invariant &t) { return t.op(14, t.load("a"), t.load("b")); },
       false, true},
      {"a / b after an exit", [](Invariant &t) { return t.op(14, t.load("a"), t.load("b")); }, true,
       false},
      {"a / 4 after an exit", [](Invariant &t) { return t.op(14, t.load("a"), t.k(4)); }, true,
       true},
      {"a / -1 after an exit", [](Invariant &t) { return t.op(14, t.load("a"), t.k(-1)); }, true,
       false},
      {"a | 8 after an exit", [](Invariant &t) { return t.op(45, t.load("a"), t.k(8)); }, true,
       true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    first_ = nullptr;
    std::vector<IlNode *> body;
    if (row.after_exit)
      body.push_back(exit_test());
    IlNode *e = row.expression(*this);
    uint8_t opcode = e->opcode;
    body.push_back(store("y", op(13, e, load("i"))));
    body.push_back(store("i", op(13, load("i"), k(1))));
    IlBlock *first = loop({});
    IlBlock *header = first->next;
    IlNode *back = header->first->prev;
    for (IlNode *s : body)
      il_insert_before(s, back);
    std::string before = print(first);
    std::string after = run(first);
    IlNode *moved = il_last_stmt(first->first);
    if (!row.moves) {
      EXPECT_EQ(after, before);
      continue;
    }
    // The preheader (block 0) ends in a store of E; E's place reads its target.
    ASSERT_TRUE(moved->flags & 0x00002000) << after;
    EXPECT_EQ(moved->operands[0]->opcode, opcode);
    EXPECT_EQ(e->opcode, 30) << after;
    EXPECT_EQ(e->symbol, moved->symbol) << after;
  }
}

// Whole stores: a first store of an invariant value, before any exit and
// after no read of its variable, moves; the others stay.
TEST_F(Invariant, AnInvariantStoreMovesAsAWhole) {
  IlBlock *first =
      loop({store("x", op(13, load("a"), load("b"))), store("y", op(16, load("x"), load("i"))),
            store("i", op(13, load("i"), k(1)))});
  std::string after = run(first);
  IlNode *moved = il_last_stmt(first->first);
  ASSERT_TRUE(moved->flags & 0x00002000) << after;
  EXPECT_EQ(moved->symbol, local("x"));
  EXPECT_EQ(moved->operands[0]->opcode, 13);
  // The loop keeps the statements that read x and i.
  IlNode *s = first->next->first->next;
  EXPECT_EQ(s->symbol, local("y")) << after;
}

TEST_F(Invariant, StoresThatMustStayInTheLoop) {
  struct Row {
    const char *what;
    std::function<std::vector<IlNode *>(Invariant &)> body;
  };
  const Row rows[] = {
      {"a read of x before the store",
       [](Invariant &t) {
         return std::vector<IlNode *>{t.store("y", t.op(13, t.load("x"), t.load("i"))),
                                      t.store("x", t.load("b")),
                                      t.store("i", t.op(13, t.load("i"), t.k(1)))};
       }},
      {"a second store of x",
       [](Invariant &t) {
         return std::vector<IlNode *>{t.store("x", t.load("b")),
                                      t.store("x", t.op(13, t.load("x"), t.load("i"))),
                                      t.store("i", t.op(13, t.load("i"), t.k(1)))};
       }},
      {"a store after an exit",
       [](Invariant &t) {
         return std::vector<IlNode *>{t.exit_test(), t.store("x", t.load("b"))};
       }},
      {"the self-assignment x = x",
       [](Invariant &t) {
         return std::vector<IlNode *>{t.store("x", t.load("x")),
                                      t.store("i", t.op(13, t.load("i"), t.k(1)))};
       }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    first_ = nullptr;
    std::vector<IlNode *> body = row.body(*this);
    IlBlock *first = loop({});
    IlNode *back = first->next->first->prev;
    for (IlNode *s : body)
      il_insert_before(s, back);
    std::string before = print(first);
    EXPECT_EQ(run(first), before);
  }
}

TEST_F(Invariant, ACallKillsSharedVariablesButNotPrivateOnes) {
  IlSymbol *fn = cgtest::declare_procedure("g", 0);
  IlNode *call = stmt(cgtest::il_node(41, 16, 0, {}, fn));
  IlBlock *first = loop({call, store("y", op(13, load("a"), load("b")))});
  // a and b are parameters nobody takes the address of: the sum still moves.
  std::string after = run(first);
  EXPECT_TRUE(il_last_stmt(first->first)->flags & 0x00002000) << after;
  loop_list_free();
  // A static item may be changed by the callee: its sum stays in the loop.
  first_ = nullptr;
  IlSymbol *g = sym_create("g0", 2, 5, 4, 6);
  call = stmt(cgtest::il_node(41, 16, 0, {}, fn));
  first = loop({call, store("y", op(13, cgtest::il_node(30, 5, 4, {}, g), load("b")))});
  std::string before = print(first);
  EXPECT_EQ(run(first), before);
}

TEST_F(Invariant, TwoEqualExpressionsShareOneTemporary) {
  IlBlock *first = loop({store("y", op(13, op(16, load("a"), load("b")), load("i"))),
                         store("z", op(17, op(16, load("a"), load("b")), load("i"))),
                         store("i", op(13, load("i"), k(1)))});
  run(first);
  int stores = 0;
  for (IlNode *s = first->first; s != nullptr; s = s->next)
    stores += s->opcode == 12 && (s->flags & 0x00002000) ? 1 : 0;
  EXPECT_EQ(stores, 1);
  IlNode *y = first->next->first->next;
  IlNode *z = y->next;
  ASSERT_EQ(y->operands[0]->operands[0]->opcode, 30);
  ASSERT_EQ(z->operands[0]->operands[0]->opcode, 30);
  EXPECT_EQ(y->operands[0]->operands[0]->symbol, z->operands[0]->operands[0]->symbol);
}

TEST_F(Invariant, AnExpressionUsedOnlyByAMovedOneGetsNoTemporary) {
  IlBlock *first =
      loop({store("y", op(17, op(13, op(16, load("a"), load("b")), load("c")), load("i"))),
            store("i", op(13, load("i"), k(1)))});
  std::string after = run(first);
  int stores = 0;
  IlNode *moved = nullptr;
  for (IlNode *s = first->first; s != nullptr; s = s->next)
    if (s->opcode == 12 && (s->flags & 0x00002000)) {
      ++stores;
      moved = s;
    }
  ASSERT_EQ(stores, 1) << after;
  EXPECT_EQ(moved->operands[0]->opcode, 13);
  EXPECT_EQ(moved->operands[0]->operands[0]->opcode, 16);
}

// arr[2] (an indirect load of a constant address) moves out of a loop that
// writes no memory, and stays in one that stores through an address.
TEST_F(Invariant, AnArrayElementMovesOnlyWhenNothingWritesMemory) {
  IlSymbol *arr = sym_create("arr", 3, 13, 64, 6);
  auto element = [&] {
    IlNode *address = cgtest::il_node(94, 4, 4, {cgtest::il_node(29, 4, 4, {}, arr), k(8)});
    return cgtest::il_node(6, 5, 4, {address});
  };
  for (bool writes : {false, true}) {
    SCOPED_TRACE(writes ? "with a store through an address" : "without stores to memory");
    first_ = nullptr;
    std::vector<IlNode *> body{store("y", op(13, element(), load("i"))),
                               store("i", op(13, load("i"), k(1)))};
    if (writes)
      body.push_back(stmt(cgtest::il_node(26, 5, 4, {load("p"), load("i")})));
    IlBlock *first = loop({});
    IlNode *back = first->next->first->prev;
    for (IlNode *s : body)
      il_insert_before(s, back);
    std::string after = run(first);
    if (writes) { // the load stays; only its address may move
      IlNode *y = first->next->first->next;
      EXPECT_EQ(y->operands[0]->operands[0]->opcode, 6) << after;
      continue;
    }
    IlNode *moved = il_last_stmt(first->first);
    ASSERT_TRUE(moved->flags & 0x00002000) << after;
    EXPECT_EQ(moved->operands[0]->opcode, 6) << after;
  }
}

// ((i + a) + b) and ((a + i) * b) * c with i stored in the loop: the invariant
// operands come together, and their sum or product moves; i + a alone, a
// subtraction and an overflow-checked sum have nothing to gather.
TEST_F(Invariant, InvariantOperandsOfAChainComeTogetherAndMove) {
  struct Row {
    const char *what;
    std::function<IlNode *(Invariant &)> expression;
    const char *moved; // the value stored in the preheader (of a, b, c), or null
  };
  const Row rows[] = {
      {"(i + a) + b",
       [](Invariant &t) { return t.op(13, t.op(13, t.load("i"), t.load("a")), t.load("b")); },
       "add(load[#0],load[#0])"},
      {"b + (a + i)",
       [](Invariant &t) { return t.op(13, t.load("b"), t.op(13, t.load("a"), t.load("i"))); },
       "add(load[#0],load[#0])"},
      {"((a * i) * b) * c",
       [](Invariant &t) {
         return t.op(16, t.op(16, t.op(16, t.load("a"), t.load("i")), t.load("b")), t.load("c"));
       },
       "mul(mul(load[#0],load[#0]),load[#0])"},
      {"i + a", [](Invariant &t) { return t.op(13, t.load("i"), t.load("a")); }, nullptr},
      {"(i - a) - b",
       [](Invariant &t) { return t.op(17, t.op(17, t.load("i"), t.load("a")), t.load("b")); },
       nullptr},
      {"(i + a) + b, checked",
       [](Invariant &t) {
         IlNode *inner = t.op(13, t.load("i"), t.load("a"));
         inner->attach_kind = ATTACH_OVERFLOW;
         return t.op(13, inner, t.load("b"));
       },
       nullptr},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    first_ = nullptr;
    locals_.clear();
    IlBlock *first = loop({store("y", row.expression(*this)), store("i", op(13, load("i"), k(1)))});
    std::string after = run(first);
    std::string pre = cgtest::il_print_list(first->first);
    if (row.moved != nullptr)
      EXPECT_NE(pre.find(std::string("](") + row.moved + ")\n"), std::string::npos) << after;
    else
      EXPECT_EQ(pre, "entry[proc]\nstore[#0](const#0)\n") << after;
  }
}

TEST_F(Invariant, ALoopWithNothingInvariantIsLeftAlone) {
  IlBlock *first = loop({store("i", op(13, load("i"), k(1)))});
  std::string before = print(first);
  EXPECT_EQ(run(first), before);
}

// The preheader is simplified once the moved code is in it: a = 3 before the
// loop reaches the moved a * 4, which folds. Nothing is simplified when
// nothing moved.
TEST_F(Invariant, ThePreheaderIsSimplifiedAfterTheMove) {
  walk_install_integer_rules();
  cse_install();
  IlBlock *first = loop({store("y", op(13, op(16, load("a"), k(4)), load("i"))),
                         store("i", op(13, load("i"), k(1)))});
  il_append_stmt(&first->first, store("a", k(3)));
  run(first);
  std::string pre = cgtest::il_print_list(first->first);
  EXPECT_NE(pre.find("(const#12)"), std::string::npos) << pre;
  EXPECT_EQ(pre.find("mul("), std::string::npos) << pre;
  first_ = nullptr;
  first = loop({store("i", op(13, load("i"), k(1)))});
  il_append_stmt(&first->first, store("a", op(13, k(1), k(2))));
  run(first);
  EXPECT_NE(cgtest::il_print_list(first->first).find("add(const#1,const#2)"), std::string::npos);
  opt_phases = OptPhases{};
}

// End to end: the self-checking corpora and the loop corpus at levels 2 and 3
// with the loop phases installed print what their C twins print.
void install_loops() {
  walk_install_rules();
  walk_install_integer_rules();
  loops_install();
}

TEST(LoopsEndToEnd, SelfCheckingCorporaAtLevelsTwoAndThree) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_loops), "") << name << " " << level;
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("loop_heavy", level, install_loops), "") << level;
}

// Multiplications inside the loop of PROC in the object of corpus NAME at
// level 3: between the target of the backward jump and the jump.
int multiplies_in_loop(const std::string &name, const std::string &proc) {
  auto code = opttest::procedure_code(cgtest::temp_dir() + "/opt_e2e/" + name + "_3/u.o", proc);
  std::regex back(R"(\sj[a-z]+\s+([0-9a-f]+) <)");
  int found = -1;
  for (const auto &[address, text] : code) {
    std::smatch m;
    if (!std::regex_search(text, m, back) || std::stoul(m[1], nullptr, 16) >= address)
      continue;
    unsigned long target = std::stoul(m[1], nullptr, 16);
    found = 0;
    for (const auto &[a, t] : code)
      if (a >= target && a <= address && t.find("imul") != std::string::npos)
        ++found;
  }
  return found;
}

void install_rules_only() {
  opt_phases = OptPhases{}; // no loop phase left from an earlier test
  walk_install_rules();
  walk_install_integer_rules();
}

// The invariant product of inv_sum leaves its loop only with the loop phases.
TEST(LoopsEndToEnd, TheInvariantProductIsComputedBeforeTheLoop) {
  ASSERT_EQ(opttest::run_corpus("loop_heavy", 3, install_rules_only), "");
  EXPECT_GE(multiplies_in_loop("loop_heavy", "inv_sum"), 1);
  ASSERT_EQ(opttest::run_corpus("loop_heavy", 3, install_loops), "");
  EXPECT_EQ(multiplies_in_loop("loop_heavy", "inv_sum"), 0);
}

// The differential generator's programs at level 3 with the phases INSTALL sets up.
std::string run_generated(int seed, const std::function<void()> &install) {
  return opttest::run_generated("loops_gen", seed, install);
}

// A program that the other phases already compile right stays right with
// the loop phases; the seeds that fail without them are named, not judged.
TEST(LoopsEndToEnd, GeneratedProgramsAtLevelThree) {
  int judged = 0;
  for (int seed = 1; seed <= 60; ++seed) {
    std::string without = run_generated(seed, install_rules_only);
    if (!without.empty()) {
      std::printf("seed %d fails without the loop phases: %s\n", seed,
                  without.substr(0, 200).c_str());
      continue;
    }
    ++judged;
    EXPECT_EQ(run_generated(seed, install_loops), "") << "seed " << seed;
  }
  EXPECT_GE(judged, 30);
}

} // namespace
