// Common-subexpression elimination inside a block: operand order of
// commutative and other operators, stores and calls that end a value's life,
// stored values reaching later loads, operations on one node twice, and the
// height limit of reused trees.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/cse.h"
#include "opt/driver.h"
#include "opt/lists.h"
#include "symbols/symbol.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds small blocks of nodes by hand, puts cse_block over them and judges the result mainly by
// node identity: a value was reused when two statements hold the same operand pointer. The
// builders return fresh nodes on each call, so two trees written alike are distinct until the pass
// joins them. Table tests clear first_ before each row to start a new block list. Tests that set a
// procedure, level or pass flag in opt_state put a neutral value back at the end, because that
// state is global and outlives the fixture object.
class Cse : public opttest::OptFixture {
protected:
  // A variable of the storage class (1 automatic: a register candidate, 5 static).
  IlSymbol *var(const char *name, uint8_t storage_class = 5, uint8_t type = 5) {
    // Each call makes a new symbol even for a name used before, so a test that reads one variable
    // twice must keep the pointer and pass it to both loads.
    IlSymbol *s = sym_create(nullptr, 0, type, 4, storage_class);
    s->number = ++last_number_; // its W-code number, as alias sets name it
    s->name = name;
    s->name_length = static_cast<uint16_t>(std::strlen(name));
    return s;
  }
  IlNode *ld(IlSymbol *s) { return cgtest::il_node(30, s->data_type, 4, {}, s); }
  // The store takes type and size from the value, not from the symbol, so a value of another type
  // than s gives a store of that other type.
  IlNode *st(IlSymbol *s, IlNode *value) {
    return stmt(cgtest::il_node(12, value->data_type, value->size, {value}, s));
  }
  // The type is that of the result and defaults to 5 for relations too; the operands keep their
  // own types.
  IlNode *bin(uint8_t opcode, IlNode *a, IlNode *b, uint8_t type = 5) {
    return cgtest::il_node(opcode, type, 4, {a, b});
  }
  // The procedure symbol sits on the operand node 39 under the call statement 52, so callers reach
  // it, and hang alias lists, through operands[0].
  IlNode *call(const char *name) {
    IlSymbol *f = cgtest::declare_procedure(name, 0);
    return stmt(cgtest::il_node(52, 16, 0, {cgtest::il_node(39, 5, 4, {}, f)}));
  }
  // Gives a node an alias list: symbols read (flag 0x01) or written (0x02).
  static void aliases(IlNode *node, std::initializer_list<IlSymbol *> symbols, uint32_t flag) {
    // Starting from an empty list means a second call for the same node replaces its list rather
    // than extending it.
    ListCell *list = nullptr;
    for (IlSymbol *s : symbols) {
      ListCell *c = list_new_cell(s);
      c->flags = flag;
      list_append(&list, c);
    }
    node->attach_kind = ATTACH_ALIAS_LIST;
    node->attach = list;
  }
  // Raised before use, so the first variable of a test gets 1001 and no two variables from var
  // share a number.
  uint32_t last_number_ = 1000;
  void run(IlBlock *b) {
    // The pass runs under a number one above the current one; a test that sets opt_pass_number to
    // N therefore exercises N + 1.
    ++opt_pass_number;
    cse_block(b);
  }
  // The value stored by the n-th statement of the block.
  static IlNode *value_of(IlBlock *b, int n) {
    // n counts from 0 and must be below the number of statements, since the walk does not look for
    // the end of the list. For a store, direct or indirect, operand 0 is the stored value; for a
    // call it is the procedure node.
    IlNode *s = b->first;
    while (n-- > 0)
      s = s->next;
    return s->operands[0];
  }
};

// Both statements use the same opcode on x and y; exchanged turns the operands of the second
// around, and shared says whether its whole tree must become the first one's node.
struct OperandOrderRow {
  uint8_t opcode;
  bool exchanged; // second statement has the operands the other way round
  bool shared;
};

TEST_F(Cse, ExchangedOperandsShareOnlyCommutativeOperators) {
  const OperandOrderRow rows[] = {
      {13, true, true},  // y + x reuses x + y
      {16, true, true},  // y * x reuses x * y
      {44, true, true},  // and
      {17, true, false}, // y - x is not x - y
      {14, true, false}, // division
      {20, true, false}, // less than
      {17, false, true}, // x - y twice
      {48, false, true}, // shift twice
  };
  for (const OperandOrderRow &row : rows) {
    first_ = nullptr;
    IlSymbol *x = var("x");
    IlSymbol *y = var("y");
    IlNode *second = row.exchanged ? bin(row.opcode, ld(y), ld(x)) : bin(row.opcode, ld(x), ld(y));
    IlBlock *b = block({st(var("a"), bin(row.opcode, ld(x), ld(y))), st(var("b"), second)});
    run(b);
    EXPECT_EQ(value_of(b, 1) == value_of(b, 0), row.shared) << int(row.opcode);
    if (row.shared) {
      // The two uses are the two stores, which now have one node as their common operand.
      EXPECT_EQ(value_of(b, 0)->use_count, 2) << int(row.opcode);
    } else {
      // The loads are still shared: the second tree reads the first's x and y.
      EXPECT_NE(value_of(b, 1), value_of(b, 0)) << int(row.opcode);
      // With y - x against x - y, x is operand 1 of the second tree and operand 0 of the first,
      // and both slots must hold one load node. The load of y is not compared here.
      EXPECT_EQ(value_of(b, 1)->operands[row.exchanged ? 1 : 0], value_of(b, 0)->operands[0])
          << int(row.opcode);
    }
  }
}

// A long procedure takes the pass counter past 16 bits.
TEST_F(Cse, ValuesAreSharedAtEveryPassNumber) {
  // run adds one first, so the pass works under 2, 32768, 65536 and 100001. The middle two are
  // where a signed and an unsigned 16-bit copy of the number would wrap, 65536 becoming 0, and
  // sharing would then depend on comparing a cut number with a full one.
  for (int32_t pass : {1, 32767, 65535, 100000}) {
    first_ = nullptr;
    opt_pass_number = pass;
    IlSymbol *x = var("x");
    IlSymbol *y = var("y");
    IlBlock *b = block({st(var("a"), bin(13, ld(x), ld(y))), st(var("b"), bin(13, ld(x), ld(y)))});
    run(b);
    EXPECT_EQ(value_of(b, 1), value_of(b, 0)) << pass;
    // The counter must also keep its full value: a pass that reset or cut it would fail here even
    // with the sum shared.
    EXPECT_GT(opt_pass_number, pass);
  }
}

// What stands for x in the third statement is left open, because the stored constant may reach it;
// the test asks only that the sum is a new node and that y, still operand 1, is the old load.
TEST_F(Cse, AStoreToAnOperandEndsTheValue) {
  IlSymbol *x = var("x");
  IlSymbol *y = var("y");
  IlBlock *b = block(
      {st(var("a"), bin(13, ld(x), ld(y))), st(x, k(1)), st(var("b"), bin(13, ld(x), ld(y)))});
  run(b);
  EXPECT_NE(value_of(b, 2), value_of(b, 0));
  // y was not stored: its load is reused.
  EXPECT_EQ(value_of(b, 2)->operands[1], value_of(b, 0)->operands[1]);
}

// With NO_LIST neither the loads nor the call carry alias lists. The other three attach them, and
// differ in whether the call's holder symbol points to an alias set and in which variable that set
// names.
enum CallList { NO_LIST, SETS_NAME_X, SETS_NAME_W, LIST_WITHOUT_SETS };

// y is an automatic variable of the current procedure in every row, so the rows differ in x, in
// the callee's level and in what the call's list says.
struct CallRow {
  const char *what;
  CallList list;   // what the call's alias list says it writes
  uint8_t x_class; // storage class of x
  bool x_uplevel;  // x belongs to an enclosing procedure
  // Level 2 stands for a procedure nested in the current one. Such a callee can reach the
  // automatic variables of its parent, so the register candidate x loses its value there although
  // it keeps it across a call of level 1.
  uint8_t callee_level;
  bool reused; // x + y after the call reuses the sum before it
};

TEST_F(Cse, ACallThatMayWriteAVariableEndsItsValues) {
  const CallRow rows[] = {
      {"static x, call without alias list", NO_LIST, 5, false, 1, false},
      {"static x, call's sets name x", SETS_NAME_X, 5, false, 1, false},
      {"static x, call's sets name only w", SETS_NAME_W, 5, false, 1, true},
      {"static x, call's list without alias sets", LIST_WITHOUT_SETS, 5, false, 1, false},
      {"automatic x, call without alias list", NO_LIST, 1, false, 1, true},
      {"automatic x of an enclosing procedure", NO_LIST, 1, true, 1, false},
      {"automatic x, call of a nested procedure", NO_LIST, 1, false, 2, false},
  };
  for (const CallRow &row : rows) {
    first_ = nullptr;
    IlSymbol *proc = cgtest::declare_procedure("proc", 0);
    opt_state.proc_symbol = proc;
    IlSymbol *x = var("x", row.x_class);
    // An x whose parent is not opt_state.proc_symbol counts as up-level: it lives in another
    // procedure's frame, where the callee may reach it, so its automatic class no longer protects
    // the value.
    x->parent = row.x_uplevel ? cgtest::declare_procedure("outer", 0) : proc;
    IlSymbol *y = var("y", 1);
    y->parent = proc;
    IlSymbol *w = var("w", 5);
    // The callee's effects: a holder whose alias sets list what it writes.
    IlSymbol *effects = var("effects", 5);
    // A set number per row, 7 for the first and 13 for the last, keeps the names entered by one
    // row out of the sets the later rows consult.
    uint32_t set = 7 + static_cast<uint32_t>(&row - rows);
    uint32_t written = row.list == SETS_NAME_X ? x->number : w->number;
    // The set is filled even for LIST_WITHOUT_SETS, where it names only w. Since the holder is
    // then not marked as described by sets, that knowledge must not be used, and x has to be taken
    // as written.
    alias_set_add(set, 1, &written);
    alias_membership_add(set, 1, &set);
    if (row.list != LIST_WITHOUT_SETS) {
      effects->flags |= SYM_ALIAS_BY_SETS;
      effects->alias_index = set;
    }
    // Both loads of x are made ahead of the block because their alias lists must be attached
    // before the pass sees them.
    IlNode *x1 = ld(x);
    IlNode *x2 = ld(x);
    IlNode *c = call("f");
    c->operands[0]->symbol->level = row.callee_level;
    if (row.list != NO_LIST) {
      aliases(x1, {x}, ALIAS_READ);
      aliases(x2, {x}, ALIAS_READ);
      // The list names the holder, not x. The pass has to go from the holder's alias_index to the
      // set and look for x's number there.
      aliases(c->operands[0], {effects}, ALIAS_WRITTEN);
    }
    IlBlock *b = block({st(var("a"), bin(13, x1, ld(y))), c, st(var("b"), bin(13, x2, ld(y)))});
    run(b);
    EXPECT_EQ(value_of(b, 2) == value_of(b, 0), row.reused) << row.what;
  }
  opt_state.proc_symbol = nullptr;
}

// Nothing changes p, q or x between the statements, so the load of x gives way to the very node
// that was stored. The printed text shows the product twice because printing does not reveal
// sharing; the identity and the use count do.
TEST_F(Cse, AStoredValueReachesALaterLoad) {
  IlSymbol *x = var("x", 1);
  IlNode *e = bin(16, ld(var("p", 1)), ld(var("q", 1)));
  IlBlock *b = block({st(x, e), st(var("z"), ld(x))});
  run(b);
  EXPECT_EQ(value_of(b, 1), e);
  EXPECT_EQ(e->use_count, 2);
  EXPECT_EQ(cgtest::il_print_list(b->first),
            "store[x](mul(load[p],load[q]))\nstore[z](mul(load[p],load[q]))\n");
}

TEST_F(Cse, ACallBetweenStoreAndLoadKeepsOnlyARegisterCandidateValue) {
  // Class 5 is static and may be written by f, so the load must stay; class 1 is a register
  // candidate of the procedure, which f cannot reach.
  for (uint8_t storage_class : {5, 1}) {
    first_ = nullptr;
    IlSymbol *x = var("x", storage_class);
    IlNode *e = bin(13, ld(var("p", 1)), ld(var("q", 1)));
    IlBlock *b = block({st(x, e), call("f"), st(var("z"), ld(x))});
    run(b);
    if (storage_class == 1) {
      EXPECT_EQ(value_of(b, 2), e);
    } else {
      EXPECT_EQ(cgtest::il_print(value_of(b, 2)), "load[x]");
      // One use shows that the stored sum gained no second parent when the forwarding was refused.
      EXPECT_EQ(e->use_count, 1);
    }
  }
}

// The later store wins: z takes the load of r, the value of the second statement, and not p + 3
// from the first.
TEST_F(Cse, AnotherStoreToTheVariableStopsTheForwarding) {
  IlSymbol *x = var("x", 1);
  IlNode *e = bin(13, ld(var("p", 1)), k(3));
  IlBlock *b = block({st(x, e), st(x, ld(var("r", 1))), st(var("z"), ld(x))});
  run(b);
  EXPECT_NE(value_of(b, 2), e);
  EXPECT_EQ(value_of(b, 2), value_of(b, 1));
}

// The same operation folds or stays depending on type and language: i / i becomes 1 under language
// 4 and stays a division under language 8.
struct SameOperandRow {
  uint8_t opcode;
  uint8_t type; // 5 integer, 11 floating
  uint8_t language;
  const char *result; // printed value of the statement
};

// Floating operands must not fold, since for a NaN i - i is not 0 and i == i is false. The two
// loads are separate nodes when built, so the pass must first find that they read the same value.
TEST_F(Cse, AnOperationOnOneNodeTwiceFolds) {
  const SameOperandRow rows[] = {
      {17, 5, 4, "store[r](const#0)"}, // i - i
      {18, 5, 4, "store[r](const#1)"}, // i == i
      {23, 5, 4, "store[r](const#0)"}, // i != i
      {46, 5, 4, "store[r](const#0)"}, // i xor i
      {14, 5, 4, "store[r](const#1)"}, // i / i
      {14, 5, 8, "store[r](div(load[i],load[i]))"},
      {17, 11, 4, "store[r](sub(load[i],load[i]))"},
      {18, 11, 4, "store[r](eq(load[i],load[i]))"},
  };
  for (const SameOperandRow &row : rows) {
    first_ = nullptr;
    backend_options.source_language = row.language;
    IlSymbol *i = var("i", 1, row.type);
    // A comparison yields an integer even for floating operands, so row {18, 11} stores type 5
    // while {17, 11} stores type 11.
    uint8_t result_type = row.opcode == 18 ? 5 : row.type;
    IlBlock *b = block({st(var("r", 1, result_type), bin(row.opcode, ld(i), ld(i), result_type))});
    run(b);
    EXPECT_EQ(cgtest::il_print(b->first), row.result) << int(row.opcode) << " " << int(row.type);
  }
}

struct PairRow {
  const char *what;
  uint8_t first_opcode;
  bool exchanged; // the second operation divides y by x
  bool store_between;
  bool linked;
};

// A division and a remainder are different operations and cannot become one node. They are tied
// into a ring of two through next instead, which lets one divide serve both, whichever comes
// first.
TEST_F(Cse, ADivisionAndARemainderOfTheSameOperandsAreLinked) {
  const PairRow rows[] = {
      {"x / y, then x rem y", 14, false, false, true},
      {"x rem y, then x / y", 15, false, false, true},
      {"x / y, then y rem x", 14, true, false, false},
      {"x / y, x stored, x rem y", 14, false, true, false},
  };
  for (const PairRow &row : rows) {
    first_ = nullptr;
    IlSymbol *x = var("x", 1);
    IlSymbol *y = var("y", 1);
    // 14 and 15 are the division and the remainder; the second statement takes whichever the first
    // did not.
    uint8_t second_opcode = row.first_opcode == 14 ? 15 : 14;
    IlNode *first = bin(row.first_opcode, ld(x), ld(y));
    IlNode *second =
        row.exchanged ? bin(second_opcode, ld(y), ld(x)) : bin(second_opcode, ld(x), ld(y));
    IlBlock *b = row.store_between
                     ? block({st(var("q", 1), first), st(x, k(1)), st(var("r", 1), second)})
                     : block({st(var("q", 1), first), st(var("r", 1), second)});
    run(b);
    EXPECT_EQ(first->next == second && second->next == first, row.linked) << row.what;
    if (!row.linked) {
      // An expression that has no partner must keep a null next, so a half-made link would be
      // caught too.
      EXPECT_EQ(first->next, nullptr) << row.what;
      EXPECT_EQ(second->next, nullptr) << row.what;
    }
  }
}

TEST_F(Cse, IndirectLoadsLastUntilAStoreThroughAPointer) {
  IlSymbol *p = var("p", 1);
  IlSymbol *q = var("q", 1);
  auto iload = [&] { return cgtest::il_node(6, 5, 4, {ld(p)}); };
  // An indirect store has the value as operand 0 and the address as operand 1. q may hold the same
  // address as p, so the value loaded through p cannot outlive it.
  IlNode *istore = stmt(cgtest::il_node(26, 5, 4, {k(1), ld(q)}));
  IlBlock *b =
      block({st(var("a", 1), iload()), st(var("b", 1), iload()), istore, st(var("c", 1), iload())});
  run(b);
  EXPECT_EQ(value_of(b, 1), value_of(b, 0));
  EXPECT_NE(value_of(b, 3), value_of(b, 0));
}

// With no store between, the reload through p is replaced by the stored sum itself. Once q has
// been stored through, p and q may point to one place, so memory must be read again although p did
// not change.
TEST_F(Cse, AValueStoredThroughAPointerReachesALoadThroughItUntilAnotherPointerStores) {
  for (bool other_store : {false, true}) {
    first_ = nullptr;
    IlSymbol *p = var("p", 1);
    IlSymbol *q = var("q", 1);
    IlNode *value = cgtest::il_node(13, 5, 4, {ld(var("v", 1)), k(1)});
    IlNode *through_p = stmt(cgtest::il_node(26, 5, 4, {value, ld(p)}));
    IlNode *through_q = stmt(cgtest::il_node(26, 5, 4, {k(2), ld(q)}));
    IlNode *reload = st(var("t", 1), cgtest::il_node(6, 5, 4, {ld(p)}));
    IlBlock *b = other_store ? block({through_p, through_q, reload}) : block({through_p, reload});
    run(b);
    if (other_store) {
      EXPECT_EQ(cgtest::il_print(reload), "store[t](iload(load[p]))");
    } else {
      EXPECT_EQ(reload->operands[0], value);
    }
  }
}

// Both sums are computed before and after a division that may trap. Inside the guarded region a
// handler may look at seen, so seen + 1 is computed again, while plain + 1 is still reused;
// without the region both are.
TEST_F(Cse, ATrapInAGuardedRegionEndsOnlyTheValuesHandlersMaySee) {
  for (bool guarded : {false, true}) {
    first_ = nullptr;
    IlSymbol *seen = var("seen", 1);
    // This bit is the only difference between seen and plain, and it marks the variable as one
    // that handlers may see.
    seen->storage_attributes |= 0x00000040;
    IlSymbol *plain = var("plain", 1);
    IlNode *open = stmt(cgtest::il_node(62, 16, 0));
    open->value1 = 21;
    IlNode *divide = st(var("q", 1), bin(14, ld(var("p", 1)), ld(var("r", 1))));
    std::vector<IlNode *> statements = {
        st(var("a", 1), bin(13, ld(seen), k(1))), st(var("c", 1), bin(13, ld(plain), k(1))), divide,
        st(var("b", 1), bin(13, ld(seen), k(1))), st(var("d", 1), bin(13, ld(plain), k(1)))};
    // The block starts empty and is filled by appending, since the opening statement is present in
    // only one of the two cases.
    IlBlock *b = block({});
    if (guarded)
      il_append_stmt(&b->first, open);
    for (IlNode *s : statements)
      il_append_stmt(&b->first, s);
    opt_state.current_proc = b;
    run(b);
    EXPECT_EQ(statements[3]->operands[0] == statements[0]->operands[0], !guarded);
    EXPECT_EQ(statements[4]->operands[0], statements[1]->operands[0]) << guarded;
  }
  opt_state.current_proc = nullptr;
}

// Nothing here writes x, and the branch does not end the block: with 4-byte operands x + 1 is
// still reused after it. With 8-byte operands the tables are emptied, so even this unrelated sum
// is computed anew.
TEST_F(Cse, ABranchComparingEightByteIntegersEmptiesTheTables) {
  for (int32_t size : {4, 8}) {
    first_ = nullptr;
    IlSymbol *x = var("x", 1);
    IlNode *wide_u = cgtest::il_node(30, 5, size, {}, var("u", 1));
    IlNode *wide_v = cgtest::il_node(30, 5, size, {}, var("v", 1));
    IlNode *branch =
        stmt(cgtest::il_node(9, 16, 0, {cgtest::il_node(20, 6, 1, {wide_u, wide_v})}, sym("L")));
    IlBlock *b = block(
        {st(var("a", 1), bin(13, ld(x), k(1))), branch, st(var("b", 1), bin(13, ld(x), k(1)))});
    run(b);
    EXPECT_EQ(value_of(b, 2) == value_of(b, 0), size == 4) << size;
  }
}

// At level 3 the accesses through addr[v] turn into a plain load and store of v, and a further
// sweep can then match them with the direct ones. At level 2 they stay indirect, but the store
// through the address must still end v's value.
TEST_F(Cse, AnAccessThroughAVariablesAddressBecomesDirectAndTakesPartInTheNextSweep) {
  for (uint8_t level : {2, 3}) {
    first_ = nullptr;
    opt_state.level = level;
    IlSymbol *v = var("v", 1);
    auto address = [&] { return cgtest::il_node(29, 4, 4, {}, v); };
    IlNode *through = cgtest::il_node(6, 5, 4, {address()});
    IlNode *store = stmt(cgtest::il_node(26, 5, 4, {k(5), address()}));
    IlBlock *b =
        block({st(var("a", 1), through), st(var("b", 1), ld(v)), store, st(var("c", 1), ld(v))});
    run(b);
    if (level == 2) {
      EXPECT_EQ(cgtest::il_print(b->first), "store[a](iload(addr[v]))");
      EXPECT_NE(value_of(b, 1), through);
      // The store through v's address ends the value of v.
      EXPECT_NE(value_of(b, 3), value_of(b, 1));
      continue;
    }
    EXPECT_EQ(cgtest::il_print_list(b->first),
              "store[a](load[v])\nstore[b](load[v])\nstore[v](const#5)\nstore[c](const#5)\n");
    // Holding the original pointer shows that the indirect load was rewritten in place, not
    // replaced by a new node.
    EXPECT_EQ(value_of(b, 1), through);        // the load of v found the former indirect load
    EXPECT_EQ(value_of(b, 3), value_of(b, 2)); // the store's value reaches the load
  }
  opt_state.level = 2;
}

TEST_F(Cse, VolatileLoadsAreNotReused) {
  IlSymbol *v = var("v");
  // The volatile bit alone prevents the sharing: each of the two reads in the source has to remain
  // a read of its own.
  v->storage_attributes |= 0x08000000;
  IlBlock *b = block({st(var("a"), ld(v)), st(var("b"), ld(v))});
  run(b);
  EXPECT_NE(value_of(b, 1), value_of(b, 0));
}

// The rows stand on both sides of the limit: height 64 is reused and 65 is not, and the inline
// prepass lowers this to 32 and 33.
struct HeightRow {
  int height;
  bool prepass;
  bool reused;
};

TEST_F(Cse, TallTreesAreNotReused) {
  const HeightRow rows[] = {
      {64, false, true}, {65, false, false}, {32, true, true}, {33, true, false}};
  for (const HeightRow &row : rows) {
    first_ = nullptr;
    opt_state.pass_flags = row.prepass ? OPT_INLINE_PREPASS : 0;
    IlSymbol *x = var("x", 1);
    // A load has height 1 and the loop adds height - 1 unary nodes, so 64 means 63 of them over
    // the load. In the row of 65 the operand under the root has height 64 and is therefore still
    // shared.
    auto chain = [&] {
      IlNode *n = ld(x);
      for (int h = 1; h < row.height; ++h)
        n = cgtest::il_node(2, 5, 4, {n});
      return n;
    };
    IlBlock *b = block({st(var("a", 1), chain()), st(var("b", 1), chain())});
    ASSERT_EQ(value_of(b, 0)->height, row.height);
    run(b);
    EXPECT_EQ(value_of(b, 1) == value_of(b, 0), row.reused) << row.height;
    // Below the limit the second tree still reads the first's subtrees.
    EXPECT_EQ(value_of(b, 1)->operands[0], value_of(b, 0)->operands[0]) << row.height;
  }
  opt_state.pass_flags = 0;
}

TEST_F(Cse, ValuesDoNotCrossBlocks) {
  IlSymbol *x = var("x", 1);
  IlSymbol *y = var("y", 1);
  IlBlock *b1 = block({st(var("a", 1), bin(13, ld(x), ld(y)))});
  IlBlock *b2 = block({st(var("b", 1), bin(13, ld(x), ld(y)))});
  // One pass number covers both blocks, so the separation cannot come from a changed number;
  // cse_block itself must start each block with nothing remembered.
  ++opt_pass_number;
  cse_block(b1);
  cse_block(b2);
  EXPECT_NE(b2->first->operands[0], b1->first->operands[0]);
}

// The phase is reached through pass_cse here, not called directly, which checks that the driver
// uses the installed pointer. opt_phases is global and is emptied before and after, so the test
// neither inherits nor leaves a phase.
TEST_F(Cse, InstallingPutsTheBlockPassIntoTheDriver) {
  opt_phases = OptPhases{};
  cse_install();
  EXPECT_EQ(opt_phases.cse_block, &cse_block);
  IlSymbol *x = var("x", 1);
  IlBlock *b =
      block({st(var("a", 1), bin(13, ld(x), k(2))), st(var("b", 1), bin(13, k(2), ld(x)))});
  ++opt_pass_number;
  pass_cse(b);
  EXPECT_EQ(value_of(b, 1), value_of(b, 0));
  opt_phases = OptPhases{};
}

} // namespace
