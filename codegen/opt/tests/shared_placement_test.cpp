// Placing a shared call when the evaluate statement that computes it goes: it
// stays computed there when a later statement uses it, and an earlier
// evaluation that already computes it no longer has to be kept.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/rules.h"

#include <string>

namespace {

class SharedPlacement : public opttest::OptFixture {
protected:
  void fresh() {
    TearDown();
    first_ = nullptr;
    proc_ = nullptr;
    SetUp();
  }
  IlNode *call() {
    IlSymbol *f = cgtest::declare_procedure("f", 0);
    return cgtest::il_node(39, 5, 4, {}, f);
  }
  IlNode *eval(IlNode *value) { return stmt(cgtest::il_node(52, 5, 4, {value})); }
};

enum class OtherUse { LaterInTheBlock, InALaterBlock, KeptEarlierInTheBlock, InAnEarlierBlock };

TEST_F(SharedPlacement, ACallThatTheStatementItselfEvaluates) {
  struct Row {
    const char *name;
    OtherUse other;
    const char *block_after; // the statement's block after the placement
    bool earlier_keeps;      // the earlier evaluation still carries its keep mark
  };
  const Row rows[] = {
      {"used by a later statement", OtherUse::LaterInTheBlock,
       "eval(call[f])\neval(call[f])\nstore[y](call[f])\n", false},
      {"used in a later block", OtherUse::InALaterBlock, "eval(call[f])\neval(call[f])\n", false},
      {"kept by an earlier evaluation", OtherUse::KeptEarlierInTheBlock,
       "eval(call[f])\neval(call[f])\n", false},
      {"computed in an earlier block", OtherUse::InAnEarlierBlock, "eval(call[f])\n", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlNode *c = call();
    IlNode *going = eval(c);
    IlNode *other = row.other == OtherUse::LaterInTheBlock || row.other == OtherUse::InALaterBlock
                        ? store("y", c)
                        : eval(c);
    if (row.other == OtherUse::KeptEarlierInTheBlock)
      other->flags |= NODE_KEEP;
    IlBlock *b = nullptr;
    switch (row.other) {
    case OtherUse::LaterInTheBlock:
      b = block({going, other});
      break;
    case OtherUse::InALaterBlock:
      b = block({going});
      block({other});
      break;
    case OtherUse::KeptEarlierInTheBlock:
      b = block({other, going});
      break;
    case OtherUse::InAnEarlierBlock:
      block({other});
      b = block({going});
      break;
    }
    opt_state.current_proc = first_;
    opt_place_shared_subtrees(c, going, b);
    EXPECT_EQ(cgtest::il_print_list(b->first), row.block_after);
    EXPECT_EQ((other->flags & NODE_KEEP) != 0, row.earlier_keeps);
  }
}

} // namespace

namespace {

enum class Between { Nothing, StoreToOther, StoreToItsVariable, Call, SharedLoadWritten };

// A shared value that the going statement evaluates first and a later
// statement uses again: it waits for that user unless a statement between
// may change what it reads; then it is evaluated where the going one was
// (only the load, when the load was computed before and is shared).
TEST_F(SharedPlacement, AValueFirstEvaluatedByTheGoingStatement) {
  struct Row {
    const char *name;
    Between between;
    const char *block_after;
  };
  const Row rows[] = {
      {"nothing between", Between::Nothing,
       "eval(add(load[x],const#1))\nstore[y](add(load[x],const#1))\n"},
      {"a store elsewhere", Between::StoreToOther,
       "eval(add(load[x],const#1))\nstore[z](const#0)\nstore[y](add(load[x],const#1))\n"},
      {"a store to its variable", Between::StoreToItsVariable,
       "eval(add(load[x],const#1))\neval(add(load[x],const#1))\nstore[x](const#0)\n"
       "store[y](add(load[x],const#1))\n"},
      {"a call", Between::Call,
       "eval(add(load[x],const#1))\neval(add(load[x],const#1))\neval(call[f])\n"
       "store[y](add(load[x],const#1))\n"},
      {"a shared load written", Between::SharedLoadWritten,
       "store[w](load[x])\neval(load[x])\neval(add(load[x],const#1))\nstore[x](const#0)\n"
       "store[y](add(load[x],const#1))\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlNode *x = load("x");
    IlNode *n = op(13, x, k(1));
    IlNode *going = eval(n);
    IlNode *mid = nullptr;
    switch (row.between) {
    case Between::Nothing:
      break;
    case Between::StoreToOther:
      mid = store("z", k(0));
      break;
    case Between::StoreToItsVariable:
    case Between::SharedLoadWritten:
      mid = store("x", k(0));
      break;
    case Between::Call:
      mid = eval(call());
      break;
    }
    IlNode *user = store("y", n);
    IlBlock *b = row.between == Between::SharedLoadWritten
                     ? block({store("w", x), going, mid, user})
                 : mid == nullptr ? block({going, user})
                                  : block({going, mid, user});
    opt_state.current_proc = first_;
    opt_place_shared_subtrees(n, going, b);
    EXPECT_EQ(cgtest::il_print_list(b->first), row.block_after);
  }
}

} // namespace
