// Induction variables over small loops: ranges and folded comparisons,
// running sums for products of the counter, removal of the counter, widened
// 1- and 2-byte counters, invariant bounds; and the phase end to end.
#include "corpus_road.h"
#include "opt_fixture.h"

#include "opt/cse.h"
#include "opt/driver.h"
#include "opt/induction.h"
#include "opt/loops.h"

#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum : uint8_t { EQ = 18, GE = 19, GT = 20, LE = 21, LT = 22, NE = 23 };

class Induction : public opttest::OptFixture {
protected:
  void TearDown() override {
    loop_list_free();
    OptFixture::TearDown();
  }

public:
  using OptFixture::k;
  using OptFixture::op;
  using OptFixture::stmt;
  IlSymbol *local(const char *name, uint8_t type = 5, int32_t size = 4) {
    IlSymbol *&s = locals_[name];
    if (s == nullptr) {
      s = sym_create(name, static_cast<uint16_t>(std::strlen(name)), type, size, 1);
      // Named in the printed trees (the names are literals).
      s->name = name;
      s->name_length = static_cast<uint16_t>(std::strlen(name));
    }
    return s;
  }
  IlNode *load(const char *name) { return cgtest::il_node(30, 5, 4, {}, local(name)); }
  IlNode *store(const char *name, IlNode *value) {
    return stmt(cgtest::il_node(12, 5, 4, {value}, local(name)));
  }
  IlNode *step(const char *name, int32_t by) {
    IlNode *add = cgtest::il_node(5, 5, 4, {load(name)});
    add->value1 = by;
    return add;
  }
  // The closing test reads "counter R bound" (operand 2 against operand 1).
  IlNode *relation(uint8_t r, IlNode *counter, IlNode *bound) { return op(r, bound, counter); }
  IlNode *jump_true(IlNode *condition, IlSymbol *label) {
    return stmt(cgtest::il_node(9, 16, 0, {condition}, label));
  }
  IlNode *jump_false(IlNode *condition, IlSymbol *label) {
    return stmt(cgtest::il_node(8, 16, 0, {condition}, label));
  }

  IlSymbol *head_ = nullptr;
  IlSymbol *exit_label_ = nullptr;
  // entry; i = start | L: <body> | r = i; ret. The body comes from `make`,
  // which is given the loop's label.
  IlBlock *loop(int32_t start, const std::function<std::vector<IlNode *>(IlSymbol *)> &make) {
    first_ = nullptr;
    head_ = sym_new_label();
    exit_label_ = sym_new_label();
    block({entry(), store("i", k(start))});
    IlBlock *body = block({il_new_label_stmt(head_)});
    for (IlNode *s : make(head_))
      il_append_stmt(&body->first, s);
    block(
        {il_new_label_stmt(exit_label_), store("r", load("i")), stmt(cgtest::il_node(31, 16, 0))});
    opt_state.current_proc = first_;
    return first_;
  }
  // The stepped value, stored and read again by the closing test.
  std::vector<IlNode *> step_and_test(int32_t by, uint8_t r, int32_t bound, bool when_true = true) {
    IlNode *stepped = step("i", by);
    IlNode *s = store("i", stepped);
    IlNode *test = relation(r, stepped, k(bound));
    return {s, when_true ? jump_true(test, head_) : jump_false(test, head_)};
  }
  std::string run(IlBlock *first) {
    EXPECT_TRUE(pass_loop_build(first));
    EXPECT_NE(loop_list(), nullptr);
    if (loop_list() != nullptr) {
      pass_invariant(loop_list(), 0);
      pass_induction(loop_list());
    }
    loop_list_free();
    return print(first);
  }
  std::map<std::string, IlSymbol *> locals_;

  // Variables of 1 and 2 bytes: "c" and "m" signed char, "u" unsigned char,
  // "h" short.
  static uint8_t type_of(const std::string &name) { return name == "u" ? 6 : 5; }
  static int32_t size_of(const std::string &name) {
    return name == "h" ? 2 : name == "c" || name == "m" || name == "u" ? 1 : 4;
  }
  IlNode *nload(const char *name) {
    return cgtest::il_node(30, type_of(name), size_of(name), {},
                           local(name, type_of(name), size_of(name)));
  }
  IlNode *nconst(const char *name, int32_t value) { return k(value, type_of(name), size_of(name)); }
  IlNode *nstore(const char *name, IlNode *value) {
    return stmt(cgtest::il_node(12, type_of(name), size_of(name), {value},
                                local(name, type_of(name), size_of(name))));
  }
  IlNode *nstep(const char *name, int32_t by) {
    IlNode *add = cgtest::il_node(5, type_of(name), size_of(name), {nload(name)});
    add->value1 = by;
    return add;
  }
  // To 4 bytes.
  IlNode *widen(IlNode *n, uint8_t type = 5) { return cgtest::il_node(65, type, 4, {n}); }

  // entry; <before> | L: <body> | r = i; ret
  IlBlock *procedure(const std::vector<IlNode *> &before,
                     const std::function<std::vector<IlNode *>(IlSymbol *)> &make) {
    first_ = nullptr;
    head_ = sym_new_label();
    exit_label_ = sym_new_label();
    IlBlock *pre = block({entry()});
    for (IlNode *s : before)
      il_append_stmt(&pre->first, s);
    IlBlock *body = block({il_new_label_stmt(head_)});
    for (IlNode *s : make(head_))
      il_append_stmt(&body->first, s);
    block(
        {il_new_label_stmt(exit_label_), store("r", load("i")), stmt(cgtest::il_node(31, 16, 0))});
    opt_state.current_proc = first_;
    return first_;
  }
};

std::vector<IlNode *> operator+(std::vector<IlNode *> a, const std::vector<IlNode *> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Item 9's table: a counter read only through a product and its closing test
// goes; the test compares the running sum with bound x factor, and after the
// loop the counter holds its exit value.
TEST_F(Induction, ARemovedCounterGetsItsExitValueAfterTheLoop) {
  struct Row {
    int32_t start, by;
    uint8_t relation;
    int32_t bound;
    bool when_true;
    int64_t exit;
  };
  const Row rows[] = {
      {0, 1, LT, 10, true, 10},
      {0, 3, LT, 10, true, 12},
      {10, -3, GE, 3, true, 1},
      // Jumps back when i >= 10 is false: the same loop as i < 10.
      {0, 1, GE, 10, false, 10},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.start) + " by " + std::to_string(row.by));
    locals_.clear();
    IlBlock *first = loop(row.start, [&](IlSymbol *) {
      return std::vector<IlNode *>{store("y", op(16, load("i"), k(4)))} +
             step_and_test(row.by, row.relation, row.bound, row.when_true);
    });
    std::string after = run(first);
    EXPECT_NE(after.find("store[i](const#" + std::to_string(row.exit) + ")"), std::string::npos)
        << after;
    // The step of i is gone; the test reads the sum against bound * 4.
    EXPECT_EQ(after.find("addi#" + std::to_string(row.by) + "(load[i])"), std::string::npos)
        << after;
    EXPECT_NE(after.find("const#" + std::to_string(row.bound * 4) + ",load[#"), std::string::npos)
        << after;
  }
}

// Once the counter goes, so does its start: the preheader reads the
// constant instead. A conditional jump after the start may leave before the
// loop, where the start is still wanted: the store stays.
TEST_F(Induction, TheRemovedCountersStartGoesWithIt) {
  for (bool jump_before_loop : {false, true}) {
    SCOPED_TRACE(jump_before_loop ? "a jump after the start" : "straight into the loop");
    locals_.clear();
    IlBlock *first = procedure({store("i", k(0))}, [&](IlSymbol *) {
      return std::vector<IlNode *>{store("y", op(16, load("i"), k(4)))} + step_and_test(1, LT, 10);
    });
    if (jump_before_loop)
      il_append_stmt(&first->first, jump_true(load("c"), exit_label_));
    std::string after = run(first);
    std::string pre = cgtest::il_print_list(first->first);
    std::string exit = cgtest::il_print_list(first->next->next->first);
    EXPECT_NE(exit.find("store[i](const#10)"), std::string::npos) << after;
    EXPECT_EQ(pre.find("store[i](const#0)") != std::string::npos, jump_before_loop) << after;
    EXPECT_EQ(pre.find("load[i]") != std::string::npos, jump_before_loop) << after;
  }
}

// The products become reads of a sum set before the loop and stepped right
// after the counter, whatever side of the step they are read on.
TEST_F(Induction, ProductsOfTheCounterBecomeRunningSums) {
  IlBlock *first = loop(0, [&](IlSymbol *) {
    std::vector<IlNode *> steps = step_and_test(1, LT, 10);
    // z reads i << 2 after the step; w keeps i in the loop.
    return std::vector<IlNode *>{store("y", op(16, load("i"), k(12))),
                                 store("w", op(13, load("i"), load("w"))), steps[0],
                                 store("z", op(48, k(2), load("i"))), steps[1]};
  });
  std::string after = run(first);
  IlBlock *pre = first;
  std::string pre_text = cgtest::il_print_list(pre->first);
  EXPECT_NE(pre_text.find("(mul(load[i],const#12))"), std::string::npos) << after;
  EXPECT_NE(pre_text.find("(shl(const#2,load[i]))"), std::string::npos) << after;
  std::string body = cgtest::il_print_list(first->next->first);
  EXPECT_EQ(body.find("mul("), std::string::npos) << after;
  EXPECT_EQ(body.find("shl("), std::string::npos) << after;
  // i stays, and each sum steps right after it.
  EXPECT_NE(body.find("store[i](addi#1(load[i]))\nstore[#0](addi#12(load[#0]))\n"
                      "store[#0](addi#4(load[#0]))\nstore[z](load[#0])"),
            std::string::npos)
      << after;
}

// After the step, elimination of common subexpressions hands later reads
// the stepped value itself: its products become sums too, started from the
// counter's value before the loop; a product computed before the step, whose
// value the step then reuses, stays.
TEST_F(Induction, ProductsOfTheSteppedValue) {
  for (bool before_step : {false, true}) {
    SCOPED_TRACE(before_step ? "product before the step" : "product after the step");
    locals_.clear();
    IlBlock *first = loop(0, [&](IlSymbol *) {
      std::vector<IlNode *> steps = step_and_test(1, LT, 10);
      IlNode *stepped = steps[0]->operands[0];
      IlNode *product = op(16, stepped, k(5));
      IlNode *use = store("y", product);
      IlNode *keep = store("w", op(13, load("i"), load("w")));
      if (before_step)
        return std::vector<IlNode *>{use, keep, steps[0], steps[1]};
      return std::vector<IlNode *>{keep, steps[0], use, steps[1]};
    });
    std::string after = run(first);
    std::string pre = cgtest::il_print_list(first->first);
    std::string body = cgtest::il_print_list(first->next->first);
    if (before_step) {
      EXPECT_NE(body.find("store[y](mul(addi#1(load[i]),const#5))"), std::string::npos) << after;
      continue;
    }
    EXPECT_NE(pre.find("store[#0](mul(load[i],const#5))"), std::string::npos) << after;
    EXPECT_NE(body.find("store[i](addi#1(load[i]))\nstore[#0](addi#5(load[#0]))\n"
                        "store[y](load[#0])"),
              std::string::npos)
        << after;
  }
}

// Code after the closing test in the tail block runs only once the loop has
// ended: the exit value is stored right after the test.
TEST_F(Induction, TheExitValueFollowsTheClosingTestInTheTailBlock) {
  IlBlock *first = loop(0, [&](IlSymbol *) {
    return std::vector<IlNode *>{store("y", op(16, load("i"), k(4)))} + step_and_test(2, LT, 9) +
           std::vector<IlNode *>{store("v", load("i"))};
  });
  std::string after = run(first);
  std::string body = cgtest::il_print_list(first->next->first);
  EXPECT_NE(body.find("(gt(const#36,load[#0]))\nstore[i](const#10)\nstore[v](load[i])"),
            std::string::npos)
      << after;
}

// Two counters stepped together in one block: j = 5.. goes, its reads become
// i + 5, or i + 4 between i's step and its own (i + 6 between its step and
// i's), and j gets i + 5 after the loop.
TEST_F(Induction, ACounterSteppingWithAnotherIsMerged) {
  struct Row {
    const char *what;
    bool i_first;
    int read_at; // 0 before both steps, 1 between them, 2 after both
    const char *read;
  };
  const Row rows[] = {
      {"before both", true, 0, "store[y](addi#5(load[i]))"},
      {"between, i stepped", true, 1, "store[y](addi#4(load[i]))"},
      {"after both", true, 2, "store[y](addi#5(load[i]))"},
      {"between, j stepped", false, 1, "store[y](addi#6(load[i]))"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    locals_.clear();
    IlBlock *first = loop(0, [&](IlSymbol *) {
      std::vector<IlNode *> steps = step_and_test(1, LT, 10);
      IlNode *j_step = store("j", step("j", 1));
      std::vector<IlNode *> order = row.i_first ? std::vector<IlNode *>{steps[0], j_step}
                                                : std::vector<IlNode *>{j_step, steps[0]};
      order.insert(order.begin() + row.read_at, store("y", load("j")));
      order.push_back(steps[1]);
      return order;
    });
    il_append_stmt(&first->first, store("j", k(5)));
    std::string after = run(first);
    std::string body = cgtest::il_print_list(first->next->first);
    std::string exit = cgtest::il_print_list(first->next->next->first);
    EXPECT_NE(body.find(row.read), std::string::npos) << after;
    EXPECT_EQ(body.find("store[j]"), std::string::npos) << after;
    EXPECT_NE(exit.find("store[j](addi#5(load[i]))"), std::string::npos) << after;
  }
}

// Addresses stepping together merge as integers do; the one left keeps its
// data type.
TEST_F(Induction, AddressesSteppingTogetherAreMerged) {
  auto aload = [&](const char *name) { return cgtest::il_node(30, 4, 4, {}, local(name, 4)); };
  auto astore = [&](const char *name, IlNode *value) {
    return stmt(cgtest::il_node(12, 4, 4, {value}, local(name, 4)));
  };
  auto astep = [&](const char *name) {
    IlNode *add = cgtest::il_node(5, 4, 4, {aload(name)});
    add->value1 = 4;
    return astore(name, add);
  };
  IlBlock *first = loop(0, [&](IlSymbol *) {
    std::vector<IlNode *> steps = step_and_test(1, LT, 10);
    return std::vector<IlNode *>{stmt(cgtest::il_node(26, 5, 4, {load("i"), aload("q")})),
                                 astep("p"), astep("q"), steps[0], steps[1]};
  });
  il_append_stmt(&first->first, astore("p", k(4096, 4)));
  il_append_stmt(&first->first, astore("q", k(4104, 4)));
  std::string after = run(first);
  std::string body = cgtest::il_print_list(first->next->first);
  std::string exit = cgtest::il_print_list(first->next->next->first);
  EXPECT_EQ(body.find("store[q]"), std::string::npos) << after;
  EXPECT_NE(body.find("addi#8(load[p])"), std::string::npos) << after;
  EXPECT_NE(exit.find("store[q](addi#8(load[p]))"), std::string::npos) << after;
}

// With code after the closing test in the tail block, j's value after the
// loop is stored right after the test.
TEST_F(Induction, AMergedCounterIsSetRightAfterTheClosingTest) {
  IlBlock *first = loop(0, [&](IlSymbol *) {
    std::vector<IlNode *> steps = step_and_test(2, LT, 10);
    return std::vector<IlNode *>{store("y", load("j")), steps[0], store("j", step("j", 2)),
                                 steps[1], store("v", load("w"))};
  });
  il_append_stmt(&first->first, store("j", k(-3)));
  std::string after = run(first);
  std::string body = cgtest::il_print_list(first->next->first);
  EXPECT_NE(body.find("store[y](addi#-3(load[i]))"), std::string::npos) << after;
  EXPECT_NE(body.find("(gt(const#10,addi#2(load[i])))\nstore[j](addi#-3(load[i]))\n"
                      "store[v](load[w])"),
            std::string::npos)
      << after;
}

// Stepped values that common subexpressions share with the code after the
// closing test in the tail block: a merged counter's reads the kept
// counter's stepped value, a removed counter's reads the counter after its
// exit store.
TEST_F(Induction, SteppedValuesReadPastTheClosingTestKeepTheirValue) {
  IlBlock *first = loop(0, [&](IlSymbol *) {
    std::vector<IlNode *> steps = step_and_test(2, LT, 10);
    IlNode *j_stepped = step("j", 2);
    return std::vector<IlNode *>{store("y", load("j")), steps[0], store("j", j_stepped), steps[1],
                                 store("v", j_stepped)};
  });
  il_append_stmt(&first->first, store("j", k(-3)));
  std::string after = run(first);
  std::string body = cgtest::il_print_list(first->next->first);
  EXPECT_EQ(body.find("store[j](addi#2(load[j]))"), std::string::npos) << after;
  EXPECT_NE(body.find("store[j](addi#-3(load[i]))\nstore[v](addi#-3(addi#2(load[i])))"),
            std::string::npos)
      << after;

  locals_.clear();
  first = loop(0, [&](IlSymbol *) {
    std::vector<IlNode *> steps = step_and_test(1, LT, 10);
    return std::vector<IlNode *>{store("y", op(16, load("i"), k(4))), steps[0], steps[1],
                                 store("v", steps[0]->operands[0])};
  });
  after = run(first);
  body = cgtest::il_print_list(first->next->first);
  EXPECT_EQ(body.find("addi#1(load[i])"), std::string::npos) << after;
  EXPECT_NE(body.find("store[i](const#10)\nstore[v](load[i])"), std::string::npos) << after;
}

// Counters that do not step together, or that a way out of the loop between
// their steps keeps apart, both stay; a way out before both steps does not.
TEST_F(Induction, CountersThatAreNotMerged) {
  struct Row {
    const char *what;
    int32_t j_step;
    int jump_at; // -1 none, 0 before the steps, 1 between them
    bool j_start_known;
    bool merged;
  };
  const Row rows[] = {
      {"another step", 2, -1, true, false},
      {"a way out between the steps", 1, 1, true, false},
      {"a way out before the steps", 1, 0, true, true},
      {"j starts from an unknown value", 1, -1, false, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    locals_.clear();
    IlBlock *first = loop(0, [&](IlSymbol *) {
      std::vector<IlNode *> steps = step_and_test(1, LT, 10);
      std::vector<IlNode *> body{store("y", load("j"))};
      if (row.jump_at == 0)
        body.push_back(jump_true(load("e"), exit_label_));
      body.push_back(steps[0]);
      if (row.jump_at == 1)
        body.push_back(jump_true(load("e"), exit_label_));
      body.push_back(store("j", step("j", row.j_step)));
      body.push_back(steps[1]);
      return body;
    });
    il_append_stmt(&first->first, store("j", row.j_start_known ? k(5) : load("n")));
    std::string after = run(first);
    std::string body = cgtest::il_print_list(first->next->first);
    EXPECT_EQ(body.find("store[y](load[j])") == std::string::npos, row.merged) << after;
    EXPECT_EQ(body.find("store[j](addi#") == std::string::npos, row.merged) << after;
  }
}

// An invariant factor: the sum steps by step * factor.
TEST_F(Induction, AnInvariantFactorStepsTheSumByItsProduct) {
  IlBlock *first = loop(0, [&](IlSymbol *) {
    return std::vector<IlNode *>{store("y", op(16, load("i"), load("n")))} +
           step_and_test(2, LT, 10);
  });
  std::string after = run(first);
  std::string body = cgtest::il_print_list(first->next->first);
  EXPECT_NE(body.find("(add(mul(const#2,load[n]),load[#"), std::string::npos) << after;
  EXPECT_EQ(body.find("mul(load[i]"), std::string::npos) << after;
}

// Comparisons of the counter that its range decides fold, read before the
// step (0..9) or after it (1..10).
TEST_F(Induction, ComparisonsTheRangeDecidesFold) {
  struct Row {
    const char *what;
    uint8_t relation;
    int32_t comparand;
    bool after_step;
    const char *result; // the folded value, or null when it stays
  };
  const Row rows[] = {
      {"i < 20", LT, 20, false, "const#1"},
      {"i < 10", LT, 10, false, "const#1"},
      {"i < 10 after the step", LT, 10, true, nullptr},
      {"i <= 10 after the step", LE, 10, true, "const#1"},
      {"i > 9", GT, 9, false, "const#0"},
      {"i == 10", EQ, 10, false, "const#0"},
      {"i == 10 after the step", EQ, 10, true, nullptr},
      {"i != -1", NE, -1, false, "const#1"},
      {"i >= 5", GE, 5, false, nullptr},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    locals_.clear();
    IlBlock *first = loop(0, [&](IlSymbol *) {
      IlNode *use = store("y", relation(row.relation, load("i"), k(row.comparand)));
      std::vector<IlNode *> steps = step_and_test(1, LT, 10);
      if (row.after_step)
        return std::vector<IlNode *>{steps[0], use, steps[1]};
      return std::vector<IlNode *>{use, steps[0], steps[1]};
    });
    std::string after = run(first);
    std::string body = cgtest::il_print_list(first->next->first);
    if (row.result == nullptr)
      EXPECT_EQ(body.find("store[y](const"), std::string::npos) << after;
    else
      EXPECT_NE(body.find(std::string("store[y](") + row.result + ")"), std::string::npos) << after;
  }
}

// Loops whose counter has no range, or whose test cannot be rewritten
// exactly, keep counter and test.
TEST_F(Induction, CountersThatMustStay) {
  struct Row {
    const char *what;
    int32_t start;
    std::function<std::vector<IlNode *>(Induction &, IlSymbol *)> body;
    bool sums; // the product still becomes a running sum
  };
  const Row rows[] = {
      {"i * 4 overflows at the bound", 0,
       [](Induction &t, IlSymbol *) {
         return std::vector<IlNode *>{t.store("y", t.op(16, t.load("i"), t.k(4)))} +
                t.step_and_test(1, LT, 1000000000);
       },
       true},
      {"i read outside a product", 0,
       [](Induction &t, IlSymbol *) {
         return std::vector<IlNode *>{t.store("y", t.op(16, t.load("i"), t.k(4))),
                                      t.store("w", t.op(13, t.load("i"), t.load("w")))} +
                t.step_and_test(1, LT, 10);
       },
       true},
      {"i read in another type", 0,
       [](Induction &t, IlSymbol *) {
         IlNode *other = cgtest::il_node(30, 4, 4, {}, t.local("i"));
         return std::vector<IlNode *>{t.store("y", t.op(16, t.load("i"), t.k(4))),
                                      t.store("w", t.op(97, other, nullptr, 4))} +
                t.step_and_test(1, LT, 10);
       },
       true},
      {"one read of i shared by the product and another use", 0,
       [](Induction &t, IlSymbol *) {
         IlNode *i = t.load("i");
         IlNode *product = t.op(16, i, t.k(4));
         IlNode *other = t.op(97, i);
         return std::vector<IlNode *>{t.store("y", product), t.store("w", other)} +
                t.step_and_test(1, LT, 10);
       },
       true},
      {"a second way out of the loop", 0,
       [](Induction &t, IlSymbol *) {
         return std::vector<IlNode *>{t.store("y", t.op(16, t.load("i"), t.k(4))),
                                      t.jump_true(t.load("e"), sym_new_label())} +
                t.step_and_test(1, LT, 10);
       },
       true},
      {"i stored twice", 0,
       [](Induction &t, IlSymbol *) {
         return std::vector<IlNode *>{t.store("y", t.op(16, t.load("i"), t.k(4))),
                                      t.store("i", t.op(16, t.load("i"), t.k(1)))} +
                t.step_and_test(1, LT, 10);
       },
       false},
      {"two jumps back to the header", 0,
       [](Induction &t, IlSymbol *head) {
         return std::vector<IlNode *>{t.store("y", t.op(16, t.load("i"), t.k(4))),
                                      t.jump_true(t.load("e"), head)} +
                t.step_and_test(1, LT, 10);
       },
       true},
      {"a signed counter that would wrap", 2147483640,
       [](Induction &t, IlSymbol *) {
         return std::vector<IlNode *>{t.store("y", t.op(16, t.load("i"), t.k(4)))} +
                t.step_and_test(3, NE, 2147483647);
       },
       true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    locals_.clear();
    IlBlock *first = loop(row.start, [&](IlSymbol *head) { return row.body(*this, head); });
    std::string after = run(first);
    std::string body = cgtest::il_print_list(first->next->first);
    std::string exit = cgtest::il_print_list(first->next->next->first);
    EXPECT_NE(body.find("store[i](addi#"), std::string::npos) << after;
    EXPECT_EQ(exit.find("store[i](const#"), std::string::npos) << after;
    EXPECT_EQ(body.find("mul(load[i],const#4)") == std::string::npos, row.sums) << after;
  }
}

// 1- and 2-byte counters get a 4-byte copy stepped with them, read by their
// widenings, when every read allows it and the closing test keeps the
// counter inside its type.
TEST_F(Induction, NarrowCountersAreWidened) {
  using Make = std::function<IlNode *(Induction &, IlNode *)>;
  using Reads = std::function<std::vector<IlNode *>(Induction &, const char *, IlNode *)>;
  const Reads widened_read = [](Induction &t, const char *c, IlNode *) {
    return std::vector<IlNode *>{t.store("y", t.widen(t.nload(c), Induction::type_of(c)))};
  };
  struct Row {
    const char *what;
    const char *counter;
    int32_t start, by;
    Make test; // the closing relation over the stepped counter
    Reads reads;
    bool widened;
  };
  const Row rows[] = {
      {"signed char up to a constant, compared in 4 bytes", "c", 0, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.k(50)); }, widened_read,
       true},
      {"short down to a constant", "h", 300, -7,
       [](Induction &t, IlNode *v) { return t.relation(GT, t.widen(v), t.k(-200)); }, widened_read,
       true},
      {"1-byte test against a 1-byte variable", "c", -3, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, v, t.nload("m")); }, widened_read, true},
      {"up to a widened 1-byte variable from 126", "c", 126, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.widen(t.nload("m"))); },
       widened_read, true},
      {"a short read only by comparisons", "h", 0, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, v, t.nconst("h", 1000)); },
       [](Induction &t, const char *c, IlNode *) {
         return std::vector<IlNode *>{t.store("y", t.relation(GT, t.nload(c), t.nconst(c, 5)))};
       },
       true},
      {"unsigned char wrapping from 250 to 4", "u", 250, 1,
       [](Induction &t, IlNode *v) { return t.relation(NE, v, t.nconst("u", 4)); }, widened_read,
       false},
      {"exit value 200 outside signed char", "c", 120, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.k(200)); }, widened_read,
       false},
      {"a 4-byte bound of unknown range", "c", 0, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.load("n")); },
       widened_read, false},
      {"a bound that allows the type's edge (<=)", "c", 0, 1,
       [](Induction &t, IlNode *v) { return t.relation(LE, t.widen(v), t.widen(t.nload("m"))); },
       widened_read, false},
      {"a step of 2 against a 1-byte bound", "c", 0, 2,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.widen(t.nload("m"))); },
       widened_read, false},
      {"the first step leaves the type", "c", 127, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.widen(t.nload("m"))); },
       widened_read, false},
      {"read in 1-byte arithmetic", "c", 0, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.k(50)); },
       [](Induction &t, const char *c, IlNode *) {
         IlNode *sum = t.op(13, t.nload(c), t.nconst(c, 3), 5, 1);
         return std::vector<IlNode *>{t.store("y", t.widen(sum))};
       },
       false},
      {"a 1-byte counter read only by comparisons", "c", 0, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, v, t.nconst("c", 50)); },
       [](Induction &t, const char *c, IlNode *) {
         return std::vector<IlNode *>{t.store("y", t.relation(GT, t.nload(c), t.nconst(c, 5)))};
       },
       false},
      {"the stepped value widened before the step", "c", 0, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.k(50)); },
       [](Induction &t, const char *, IlNode *v) {
         return std::vector<IlNode *>{t.store("y", t.widen(v))};
       },
       false},
      {"stored twice", "c", 0, 1,
       [](Induction &t, IlNode *v) { return t.relation(LT, t.widen(v), t.k(50)); },
       [](Induction &t, const char *c, IlNode *) {
         return std::vector<IlNode *>{t.store("y", t.widen(t.nload(c))),
                                      t.nstore(c, t.nconst(c, 1))};
       },
       false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    locals_.clear();
    const char *c = row.counter;
    IlBlock *first =
        procedure({store("i", k(0)), nstore(c, nconst(c, row.start))}, [&](IlSymbol *) {
          IlNode *stepped = nstep(c, row.by);
          std::vector<IlNode *> body = row.reads(*this, c, stepped);
          body.push_back(nstore(c, stepped));
          body.push_back(jump_true(row.test(*this, stepped), head_));
          return body;
        });
    std::string after = run(first);
    std::string pre = cgtest::il_print_list(first->first);
    std::string body = cgtest::il_print_list(first->next->first);
    std::string by = std::to_string(row.by);
    std::string steps = std::string("store[") + c + "](addi#" + by + "(load[" + c + "]))\n" +
                        "store[#0](addi#" + by + "(load[#0]))";
    if (row.widened) {
      EXPECT_NE(pre.find("store[#0](const#" + std::to_string(row.start) + ")"), std::string::npos)
          << after;
      EXPECT_NE(body.find(steps), std::string::npos) << after;
      EXPECT_EQ(body.find(std::string("cvt(load[") + c + "])"), std::string::npos) << after;
    } else {
      EXPECT_EQ(pre.find("store[#0]"), std::string::npos) << after;
      EXPECT_EQ(body.find("store[#0]"), std::string::npos) << after;
    }
  }
}

// The closing test of a widened counter reads the 4-byte copy, which is then
// a counter of its own: its product becomes a running sum and, against a
// constant bound, the copy goes.
TEST_F(Induction, AWidenedCounterTakesOverTheClosingTest) {
  IlBlock *first = procedure({store("i", k(0)), nstore("c", nconst("c", 0))}, [&](IlSymbol *) {
    IlNode *stepped = nstep("c", 1);
    return std::vector<IlNode *>{store("y", op(16, widen(nload("c")), k(3))), nstore("c", stepped),
                                 jump_true(relation(LT, widen(stepped), k(50)), head_)};
  });
  std::string after = run(first);
  std::string body = cgtest::il_print_list(first->next->first);
  std::string exit = cgtest::il_print_list(first->next->next->first);
  EXPECT_NE(body.find("store[c](addi#1(load[c]))\nstore[#0](addi#3(load[#0]))\n"
                      "jt[#0](gt(const#150,load[#0]))"),
            std::string::npos)
      << after;
  EXPECT_NE(exit.find("store[#0](const#50)"), std::string::npos) << after;
}

// A widened counter stepping with a 4-byte counter: its comparisons read the
// copy, the copy and the 4-byte counter merge, and the narrow counter is set
// from them after the loop.
TEST_F(Induction, AWidenedCounterSteppingWithAnotherGoes) {
  IlBlock *first = procedure({store("i", k(3)), nstore("h", nconst("h", 10))}, [&](IlSymbol *) {
    IlNode *stepped = nstep("h", 1);
    return std::vector<IlNode *>{store("y", op(13, widen(nload("h")), load("i"))),
                                 nstore("h", stepped), store("i", step("i", 1)),
                                 jump_true(relation(LT, stepped, nconst("h", 300)), head_)};
  });
  std::string after = run(first);
  std::string body = cgtest::il_print_list(first->next->first);
  std::string exit = cgtest::il_print_list(first->next->next->first);
  EXPECT_EQ(body.find("store[h]"), std::string::npos) << after;
  EXPECT_EQ(body.find("load[h]"), std::string::npos) << after;
  EXPECT_NE(exit.find("store[h](cvt("), std::string::npos) << after;
}

// Comparisons of the counter with the invariant bound of its closing test,
// read before the step: every trip after the first starts with a value that
// passed the test, and the test guarding the loop's entry must decide the
// first.
TEST_F(Induction, ComparisonsWithTheBoundFold) {
  using Stmts = std::function<std::vector<IlNode *>(Induction &)>;
  const Stmts none = [](Induction &) { return std::vector<IlNode *>{}; };
  // Enters the loop when n > 0.
  const Stmts n_positive = [](Induction &t) {
    return std::vector<IlNode *>{t.jump_false(t.relation(GT, t.load("n"), t.k(0)), t.exit_label_)};
  };
  struct Row {
    const char *what;
    int32_t start, by;
    uint8_t closing; // stepped R n
    Stmts guard;
    uint8_t use;
    bool after_step;
    const char *comparand;
    bool folded;
  };
  const Row rows[] = {
      {"n > 0, i < n", 0, 1, LT, n_positive, LT, false, "n", true},
      {"n > 0, i <= n", 0, 1, LT, n_positive, LE, false, "n", true},
      {"guarded by i < n itself", 0, 1, LT,
       [](Induction &t) {
         return std::vector<IlNode *>{
             t.jump_false(t.relation(LT, t.load("i"), t.load("n")), t.exit_label_)};
       },
       LT, false, "n", true},
      {"jumping past the loop when n <= 0", 0, 1, LT,
       [](Induction &t) {
         return std::vector<IlNode *>{
             t.jump_true(t.relation(LE, t.load("n"), t.k(0)), t.exit_label_)};
       },
       LT, false, "n", true},
      {"n >= 1", 0, 1, LT,
       [](Induction &t) {
         return std::vector<IlNode *>{
             t.jump_false(t.relation(GE, t.load("n"), t.k(1)), t.exit_label_)};
       },
       LT, false, "n", true},
      {"counting down, n < 100, i > n", 100, -1, GT,
       [](Induction &t) {
         return std::vector<IlNode *>{
             t.jump_false(t.relation(LT, t.load("n"), t.k(100)), t.exit_label_)};
       },
       GT, false, "n", true},
      {"n >= 0 decides i <= n", 0, 1, LT,
       [](Induction &t) {
         return std::vector<IlNode *>{
             t.jump_false(t.relation(GE, t.load("n"), t.k(0)), t.exit_label_)};
       },
       LE, false, "n", true},
      {"n >= 0 does not decide i < n", 0, 1, LT,
       [](Induction &t) {
         return std::vector<IlNode *>{
             t.jump_false(t.relation(GE, t.load("n"), t.k(0)), t.exit_label_)};
       },
       LT, false, "n", false},
      {"no guard: the first trip runs whatever n is", 0, 1, LT, none, LT, false, "n", false},
      {"read after the step", 0, 1, LT, n_positive, LT, true, "n", false},
      {"n stored between the guard and the loop", 0, 1, LT,
       [](Induction &t) {
         return std::vector<IlNode *>{
             t.jump_false(t.relation(GT, t.load("n"), t.k(0)), t.exit_label_),
             t.store("n", t.load("a"))};
       },
       LT, false, "n", false},
      {"an inclusive closing test does not decide i < n", 0, 1, LE, n_positive, LT, false, "n",
       false},
      {"a negative start", -5, 1, LT,
       [](Induction &t) {
         return std::vector<IlNode *>{
             t.jump_false(t.relation(GT, t.load("n"), t.k(-5)), t.exit_label_)};
       },
       LT, false, "n", false},
      {"another comparand", 0, 1, LT, n_positive, LT, false, "other", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    locals_.clear();
    std::vector<IlNode *> before{store("i", k(row.start))};
    for (IlNode *s : row.guard(*this))
      before.push_back(s);
    IlBlock *first = procedure(before, [&](IlSymbol *) {
      IlNode *stepped = step("i", row.by);
      IlNode *use = store("y", relation(row.use, load("i"), load(row.comparand)));
      IlNode *s = store("i", stepped);
      IlNode *test = jump_true(relation(row.closing, stepped, load("n")), head_);
      if (row.after_step)
        return std::vector<IlNode *>{s, use, test};
      return std::vector<IlNode *>{use, s, test};
    });
    std::string after = run(first);
    std::string body = cgtest::il_print_list(first->next->first);
    EXPECT_EQ(body.find("store[y](const#1)") != std::string::npos, row.folded) << after;
  }
}

// A counter read only by a product and its closing test against an
// invariant bound goes when the bound's range keeps every value of the sum
// and bound x factor within 32 bits: the test compares the sum with bound x
// factor, computed before the loop, and after the loop the counter is sum /
// factor.
TEST_F(Induction, CountersWithInvariantBoundsAreRemoved) {
  using Make = std::function<IlNode *(Induction &)>;
  struct Row {
    const char *what;
    int32_t start, by;
    uint8_t relation;
    Make bound;
    int32_t factor;
    bool removed;
  };
  const Row rows[] = {
      {"a widened 1-byte bound", 0, 1, LT, [](Induction &t) { return t.widen(t.nload("m")); }, 4,
       true},
      {"a masked bound", 0, 1, LT, [](Induction &t) { return t.op(44, t.k(31), t.load("n")); }, 4,
       true},
      {"counting down to a 1-byte bound", 100, -2, GT,
       [](Induction &t) { return t.widen(t.nload("m")); }, 12, true},
      {"a 2-byte bound with a negative factor", 0, 3, LE,
       [](Induction &t) { return t.widen(t.nload("h")); }, -8, true},
      {"a 4-byte bound of unknown range", 0, 1, LT, [](Induction &t) { return t.load("n"); }, 4,
       false},
      {"bound x factor may overflow", 0, 1, LT, [](Induction &t) { return t.widen(t.nload("h")); },
       100000, false},
      {"the sum overflows at the start", 2147483000, 1, LT,
       [](Induction &t) { return t.widen(t.nload("m")); }, 4, false},
      {"a not-equal test", 0, 1, NE, [](Induction &t) { return t.widen(t.nload("m")); }, 4, false},
      {"counting up with a greater-than test", 0, 1, GT,
       [](Induction &t) { return t.widen(t.nload("m")); }, 4, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    locals_.clear();
    IlBlock *first = procedure({store("i", k(row.start))}, [&](IlSymbol *) {
      IlNode *stepped = step("i", row.by);
      return std::vector<IlNode *>{
          store("y", op(16, load("i"), k(row.factor))), store("i", stepped),
          jump_true(relation(row.relation, stepped, row.bound(*this)), head_)};
    });
    std::string after = run(first);
    std::string pre = cgtest::il_print_list(first->first);
    std::string body = cgtest::il_print_list(first->next->first);
    std::string exit = cgtest::il_print_list(first->next->next->first);
    std::string factor = std::to_string(row.factor);
    if (row.removed) {
      EXPECT_EQ(body.find("store[i](addi#"), std::string::npos) << after;
      EXPECT_NE(exit.find("store[i](div(const#" + factor + ",load[#0]))"), std::string::npos)
          << after;
      EXPECT_NE(pre.find(",const#" + factor + "))"), std::string::npos) << after;
      // The test reads the sum against the scaled bound, both temporaries.
      EXPECT_NE(body.find("(load[#0],load[#0]))"), std::string::npos) << after;
    } else {
      EXPECT_NE(body.find("store[i](addi#"), std::string::npos) << after;
      EXPECT_EQ(exit.find("store[i]("), std::string::npos) << after;
    }
    // The product becomes a running sum either way.
    EXPECT_EQ(body.find("mul(load[i]"), std::string::npos) << after;
  }
}

// After the phase, CSE and the Walk see again what it changed: the
// preheader (a running sum started from the counter's constant), the blocks
// of the loop (a comparison the range decided) and the code after the loop
// (the removed counter's exit value). Without CSE only the Walk runs.
TEST_F(Induction, WhatThePhaseChangedIsSimplifiedAgain) {
  walk_install_integer_rules();
  for (bool with_cse : {true, false}) {
    SCOPED_TRACE(with_cse ? "with CSE" : "Walk only");
    opt_phases = OptPhases{};
    if (with_cse)
      cse_install();
    locals_.clear();
    IlBlock *first = loop(0, [&](IlSymbol *) {
      return std::vector<IlNode *>{store("y", op(16, load("i"), k(12))),
                                   store("v", op(13, load("w"), relation(LT, load("i"), k(20))))} +
             step_and_test(1, LT, 10);
    });
    std::string after = run(first);
    std::string pre = cgtest::il_print_list(first->first);
    std::string body = cgtest::il_print_list(first->next->first);
    // i < 20 became 1, and w + 1 an add-immediate.
    EXPECT_NE(body.find("store[v](addi#1(load[w]))"), std::string::npos) << after;
    if (with_cse) {
      // i = 0 reaches the sum's start: 0 * 12 folds.
      EXPECT_NE(pre.find("store[#0](const#0)"), std::string::npos) << after;
      EXPECT_EQ(pre.find("mul("), std::string::npos) << after;
    } else {
      EXPECT_NE(pre.find("store[#0](mul(const#12,load[i]))"), std::string::npos) << after;
    }
    // A counter read only by its product goes: r reads the exit value stored
    // before it.
    locals_.clear();
    first = loop(0, [&](IlSymbol *) {
      return std::vector<IlNode *>{store("y", op(16, load("i"), k(4)))} + step_and_test(1, LT, 10);
    });
    after = run(first);
    std::string exit = cgtest::il_print_list(first->next->next->first);
    EXPECT_NE(exit.find(with_cse ? "store[r](const#10)" : "store[r](load[i])"), std::string::npos)
        << after;
  }
  opt_phases = OptPhases{};
}

TEST_F(Induction, InstallPutsThePhaseIntoTheTable) {
  opt_phases = OptPhases{};
  induction_install();
  EXPECT_EQ(opt_phases.induction, pass_induction);
  opt_phases = OptPhases{};
}

void install_with_induction() {
  optimizer_install_phases();
  induction_install();
}

// The self-checking corpora, the loop corpora and a corpus of counters read
// after their loops and in address arithmetic print what their C twins print.
TEST(InductionEndToEnd, CorporaPrintTheSameWithThePhase) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_with_induction), "")
          << name << " " << level;
  for (const char *name : {"loop_heavy", "induction"})
    for (int level : {1, 2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_with_induction), "")
          << name << " " << level;
}

// 1- and 2-byte counters near their types' edges and wrapping, and counters
// against invariant limits, guarded, unguarded and zero-trip.
TEST(InductionEndToEnd, NarrowCountersAndInvariantLimitsPrintTheSame) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("induction_narrow", level, install_with_induction), "") << level;
}

// Lines of PROC's loop in the level-3 object of corpus NAME: from the target
// of its backward jump to the jump.
std::vector<std::string> loop_code(const std::string &name, const std::string &proc) {
  auto code = opttest::procedure_code(cgtest::temp_dir() + "/opt_e2e/" + name + "_3/u.o", proc);
  std::regex back(R"(\sj[a-z]+\s+([0-9a-f]+) <)");
  for (const auto &[address, text] : code) {
    std::smatch m;
    if (!std::regex_search(text, m, back) || std::stoul(m[1], nullptr, 16) >= address)
      continue;
    unsigned long target = std::stoul(m[1], nullptr, 16);
    std::vector<std::string> lines;
    for (const auto &[a, t] : code)
      if (a >= target && a <= address)
        lines.push_back(t);
    return lines;
  }
  return {};
}

int count_in(const std::vector<std::string> &lines, const std::string &what) {
  int n = 0;
  for (const std::string &line : lines)
    n += line.find(what) != std::string::npos;
  return n;
}

void install_without_induction() {
  optimizer_install_phases();
  opt_phases.induction = nullptr;
}

// PROC of CORPUS at level 3: its loop has WHAT without the phase and none
// with it.
void expect_the_phase_removes(const char *corpus, const char *proc, const char *what) {
  ASSERT_EQ(opttest::run_corpus(corpus, 3, install_without_induction), "");
  std::vector<std::string> loop = loop_code(corpus, proc);
  ASSERT_FALSE(loop.empty());
  EXPECT_GE(count_in(loop, what), 1);
  ASSERT_EQ(opttest::run_corpus(corpus, 3, install_with_induction), "");
  loop = loop_code(corpus, proc);
  ASSERT_FALSE(loop.empty());
  EXPECT_EQ(count_in(loop, what), 0);
}

// The product i * 4000 of idx_big is a multiplication in the loop without
// the phase and a running sum with it.
TEST(InductionEndToEnd, TheProductLeavesTheLoop) {
  expect_the_phase_removes("induction", "idx_big", "imul");
}

// nc_up's 1-byte counter indexes an array and is multiplied: without the
// phase the loop sign-extends it, with it the loop reads 4-byte copies only.
TEST(InductionEndToEnd, AWidenedCounterNeedsNoSignExtensionInTheLoop) {
  expect_the_phase_removes("induction_narrow", "nc_up", "movsx");
}

// Generated programs FROM to TO at level 3 with the phase on.
void generated_range(int from, int to) {
  for (int seed = from; seed <= to; ++seed)
    EXPECT_EQ(opttest::run_generated("induction_gen", seed, install_with_induction), "")
        << "seed " << seed;
}

// 1- and 2-byte counters stepping with 4-byte counters print what their C
// twins print at every level; at level 3 sh_pair's loop compares its 2-byte
// counter in 4 bytes (one counter is left for both) instead of in 16 bits.
TEST(InductionEndToEnd, ANarrowCounterSteppingWithAnotherGoes) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("induction_pairs", level, install_with_induction), "") << level;
  std::regex narrow_compare(R"(\scmp\s+(ax|bx|cx|dx|si|di|bp),)");
  std::vector<std::string> loop = loop_code("induction_pairs", "sh_pair");
  ASSERT_FALSE(loop.empty());
  int compares = 0;
  for (const std::string &line : loop)
    compares += std::regex_search(line, narrow_compare);
  EXPECT_EQ(compares, 0);
  EXPECT_EQ(count_in(loop, "cmp "), 1);
}

// ptr_pair's two addresses step together: with one left its loop is small
// enough to be unrolled completely, so its level-3 code jumps back nowhere.
TEST(InductionEndToEnd, TwoAddressesSteppingTogetherLeaveOne) {
  ASSERT_EQ(opttest::run_corpus("induction_pairs", 3, install_with_induction), "");
  EXPECT_FALSE(
      opttest::procedure_code(cgtest::temp_dir() + "/opt_e2e/induction_pairs_3/u.o", "ptr_pair")
          .empty());
  EXPECT_TRUE(loop_code("induction_pairs", "ptr_pair").empty());
}

TEST(InductionEndToEnd, GeneratedProgramsAtLevelThree) { generated_range(1, 60); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom61) { generated_range(61, 120); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom121) { generated_range(121, 180); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom181) { generated_range(181, 240); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom241) { generated_range(241, 300); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom301) { generated_range(301, 350); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom351) { generated_range(351, 400); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom401) { generated_range(401, 450); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom451) { generated_range(451, 500); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom501) { generated_range(501, 550); }
TEST(InductionEndToEnd, GeneratedProgramsAtLevelThreeFrom551) { generated_range(551, 600); }

} // namespace
