// Store, load and call rules through whole walks at level 3: repeated and
// dead stores, self assignments, stores read by calls, direct calls through
// procedure addresses and integer powers.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/lists.h"

namespace {

class StoreRules : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    backend_options.opt_level = 3;
    opt_state.level = 3;
    walk_install_integer_rules();
    walk_install_float_rules();
    walk_install_unary_rules();
    walk_install_const_operand_rules();
    walk_install_address_rules();
    walk_install_branch_rules();
    walk_install_flow_cleanup();
    walk_install_store_rules();
  }
  // A variable of the storage class (1 automatic, 5 static).
  IlSymbol *var_of(const char *name, uint8_t storage_class) {
    IlSymbol *s = sym_create(nullptr, 0, 5, 4, storage_class);
    s->name = name;
    s->name_length = static_cast<uint16_t>(std::strlen(name));
    return s;
  }
  IlNode *store_to(IlSymbol *s, IlNode *value) {
    IlNode *st = cgtest::il_node(12, 5, 4, {value}, s);
    st->use_count = st->ref_count = 1;
    return st;
  }
  IlNode *load_of(IlSymbol *s) { return cgtest::il_node(30, 5, 4, {}, s); }
  IlNode *call(const char *name, std::initializer_list<IlNode *> args = {}) {
    IlSymbol *f = cgtest::declare_procedure(name, 0);
    IlNode *c = cgtest::il_node(39, 5, 4, args, f);
    return c;
  }
  IlNode *eval(IlNode *value) { return stmt(cgtest::il_node(52, 16, 0, {value})); }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  IlBlock *walk(uint8_t flags = OPT_STAGE_TWO) {
    opt_state.pass_flags = flags;
    return pass_walk(first_);
  }
  // x = 1; x = f(), with alias lists: x's names x; the call's names f alone,
  // or else a variable w with alias sets.
  std::string stores_around_a_call(bool callee_only) {
    IlSymbol *x = var_of("x", 5);
    IlSymbol *w = var_of("w", 5);
    IlNode *first = store_to(x, k(1));
    IlNode *second = store_to(x, call("f"));
    for (IlNode *s : {first, second}) {
      s->attach_kind = ATTACH_ALIAS_LIST;
      s->attach = list_new_cell(x);
    }
    IlNode *the_call = second->operands[0];
    if (!callee_only)
      w->alias_index = 1;
    the_call->attach_kind = ATTACH_ALIAS_LIST;
    the_call->attach = list_new_cell(callee_only ? the_call->symbol : w);
    block({entry(), first, second, ret()});
    return print(walk());
  }
};

TEST_F(StoreRules, TwoStoresWithoutAReadBetweenLoseTheFirst) {
  IlSymbol *x = var_of("x", 5);
  block({entry(), store_to(x, k(1)), store_to(x, k(2)), ret()});
  EXPECT_EQ(print(walk()), "entry[proc]\nstore[x](const#2)\nret\n--\n");
}

TEST_F(StoreRules, AReadBetweenKeepsBothStores) {
  IlSymbol *x = var_of("x", 5);
  IlSymbol *y = var_of("y", 5);
  block({entry(), store_to(x, k(1)), store_to(y, load_of(x)), store_to(x, k(2)), ret()});
  EXPECT_EQ(print(walk()),
            "entry[proc]\nstore[x](const#1)\nstore[y](load[x])\nstore[x](const#2)\nret\n--\n");
}

TEST_F(StoreRules, ACallThatMayReadTheVariableKeepsTheStore) {
  IlSymbol *x = var_of("x", 5);
  block({entry(), store_to(x, k(1)), eval(call("f")), store_to(x, k(2)), ret()});
  EXPECT_EQ(print(walk()),
            "entry[proc]\nstore[x](const#1)\neval(call[f])\nstore[x](const#2)\nret\n--\n");
}

// A call whose alias list holds only the callee says nothing of what it
// reads: the store before it stays, also when the call is the next store's
// value.
TEST_F(StoreRules, ACallWithoutAliasSetsMayReadTheStoredVariable) {
  EXPECT_EQ(stores_around_a_call(true),
            "entry[proc]\nstore[x](const#1)\nstore[x](call[f])\nret\n--\n");
}

// A list whose symbols carry alias sets and leave x out lets the store go.
TEST_F(StoreRules, ACallWhoseAliasSetsLeaveTheVariableOutLetsTheStoreGo) {
  EXPECT_EQ(stores_around_a_call(false), "entry[proc]\nstore[x](call[f])\nret\n--\n");
}

TEST_F(StoreRules, AStoreWhoseValueHasAnEffectLeavesTheEvaluation) {
  IlSymbol *x = var_of("x", 5);
  block({entry(), store_to(x, call("g")), store_to(x, k(2)), ret()});
  EXPECT_EQ(print(walk()), "entry[proc]\neval(call[g])\nstore[x](const#2)\nret\n--\n");
}

TEST_F(StoreRules, AfterABranchTheSameValueStoredAgainIsTheRepeatedStore) {
  IlSymbol *x = var_of("x", 5);
  IlSymbol *l = sym_new_label();
  IlNode *v = load("v");
  IlNode *first = store_to(x, v);
  IlNode *second = store_to(x, v);
  IlNode *br = stmt(cgtest::il_node(9, 16, 0, {load("c")}, l));
  IlNode *lab = il_new_label_stmt(l);
  lab->use_count = lab->ref_count = 1;
  block({entry(), first, br, second, ret()});
  // (a store before the label's return keeps the first return where it is)
  block({lab, store_to(var_of("y", 5), k(1)), ret()});
  IlBlock *done = walk();
  l->name = "L";
  l->name_length = 1;
  std::string out = print(done);
  EXPECT_EQ(out.substr(0, out.find("--")), "entry[proc]\nstore[x](load[v])\njt[L](load[c])\nret\n");
}

TEST_F(StoreRules, ANeverReadLocalLosesItsStoresAtTheReturn) {
  IlSymbol *t = var_of("t", 1);
  IlSymbol *x = var_of("x", 5);
  IlSymbol *o = var_of("o", 1); // a local of an enclosing procedure
  block({entry(), store_to(t, k(4)), store_to(x, k(5)), store_to(o, k(6)), ret()});
  t->parent = proc_;
  o->parent = cgtest::declare_procedure("outer", 0);
  EXPECT_EQ(print(walk()), "entry[proc]\nstore[x](const#5)\nstore[o](const#6)\nret\n--\n");
}

TEST_F(StoreRules, ALocalStoreBeforeACallStaysForNestedProcedures) {
  IlSymbol *v = var_of("v", 1);
  block({entry(), store_to(v, k(0)), eval(call("mid")), ret()});
  EXPECT_EQ(print(walk()), "entry[proc]\nstore[v](const#0)\neval(call[mid])\nret\n--\n");
}

TEST_F(StoreRules, SelfAssignmentGoesAtEveryLevel) {
  opt_state.level = 1;
  IlSymbol *x = var_of("x", 5);
  block({entry(), store_to(x, load_of(x)), ret()});
  EXPECT_EQ(print(walk(OPT_FINAL_WALK)), "entry[proc]\nret\n--\n");
}

TEST_F(StoreRules, AnIndirectCallThroughAProcedureAddressIsDirect) {
  IlSymbol *f = cgtest::declare_procedure("f", 0);
  IlNode *target = cgtest::il_node(29, 4, 4, {}, f);
  IlNode *icall = cgtest::il_node(41, 5, 4, {target, load("a")});
  block({entry(), eval(icall), ret()});
  EXPECT_EQ(print(walk()), "entry[proc]\neval(call[f](load[a]))\nret\n--\n");
}

TEST_F(StoreRules, IntegerPowers) {
  block({entry(), store_to(var_of("p", 5), op(122, k(4), k(3))),
         store_to(var_of("q", 5), op(122, k(2), load("x"))),
         store_to(var_of("r", 5), op(122, k(-1), k(2))),
         store_to(var_of("s", 5), op(122, k(0), k(0))), ret()});
  EXPECT_EQ(print(walk()), "entry[proc]\nstore[p](const#81)\nstore[q](mul(load[x],load[x]))\n"
                           "store[r](const#0)\nstore[s](pow(const#0,const#0))\nret\n--\n");
}

TEST_F(StoreRules, ConstantsTakeTheHighWordOfTheirSign) {
  IlNode *c = k(-5);
  c->value2 = 0;
  block({entry(), store_to(var_of("y", 5), c), ret()});
  walk();
  EXPECT_EQ(c->value2, -1);
}

// x = (narrow)((wide)x + k) on a 1- or 2-byte x becomes a step of x in its own
// width at level 3 before the loop phases, unless the block read x before
// (since its last store); anything else stays as it is.
TEST_F(StoreRules, ANarrowReadModifyWriteStepsTheVariableInItsOwnWidth) {
  struct Row {
    const char *what;
    int32_t size;
    uint8_t type;
    uint8_t level;
    uint8_t flags;
    bool overflow;     // the addition carries an overflow check
    bool shared_wide;  // the widened load is read by another statement too
    bool other_symbol; // the load reads another variable
    bool narrowed;
    bool read_before = false;   // y = x earlier in the block
    bool store_between = false; // and x = 9 after it
  };
  const Row rows[] = {
      {"signed char", 1, 5, 3, OPT_STAGE_TWO, false, false, false, true},
      {"unsigned short, first walk", 2, 6, 3, 0, false, false, false, true},
      {"a widening read by another statement too", 1, 5, 3, OPT_STAGE_TWO, false, true, false,
       false},
      {"level 2", 1, 5, 2, OPT_STAGE_TWO, false, false, false, false},
      {"after the loop phases", 1, 5, 3, OPT_STAGE_TWO | OPT_AFTER_LOOPS, false, false, false,
       false},
      {"an overflow check", 2, 5, 3, OPT_STAGE_TWO, true, false, false, false},
      {"another variable", 1, 5, 3, OPT_STAGE_TWO, false, false, true, false},
      {"x read earlier in the block", 1, 5, 3, OPT_STAGE_TWO, false, false, false, false, true},
      {"x read before its last store", 1, 5, 3, OPT_STAGE_TWO, false, false, false, true, true,
       true},
  };
  // The add-immediate and conversion rules narrow the same shape on their own
  // in a late walk: the table looks at the store rule alone.
  walk_handler_table[5] = nullptr;
  walk_handler_table[65] = nullptr;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    first_ = nullptr;
    opt_state.level = row.level;
    backend_options.opt_level = row.level;
    IlSymbol *x = sym_create(nullptr, 0, row.type, row.size, 5);
    x->name = "x";
    x->name_length = 1;
    IlSymbol *y = sym_create(nullptr, 0, row.type, row.size, 5);
    y->name = "y";
    y->name_length = 1;
    IlNode *wide = cgtest::il_node(
        65, 5, 4, {cgtest::il_node(30, row.type, row.size, {}, row.other_symbol ? y : x)});
    IlNode *step = cgtest::il_node(5, 5, 4, {wide});
    step->value1 = 3;
    if (row.overflow) {
      step->attach_kind = ATTACH_OVERFLOW;
      step->attach = step; // any non-empty check
    }
    IlNode *narrow = cgtest::il_node(65, row.type, row.size, {step});
    IlNode *st = stmt(cgtest::il_node(12, row.type, row.size, {narrow}, x));
    std::vector<IlNode *> statements{entry()};
    if (row.read_before)
      statements.push_back(
          store("w", cgtest::il_node(65, 5, 4, {cgtest::il_node(30, row.type, row.size, {}, x)})));
    if (row.store_between)
      statements.push_back(
          stmt(cgtest::il_node(12, row.type, row.size, {k(9, row.type, row.size)}, x)));
    statements.push_back(st);
    if (row.shared_wide) {
      ++wide->use_count;
      ++wide->ref_count;
      statements.push_back(store("z", wide));
    }
    statements.push_back(ret());
    IlBlock *b = block({});
    for (IlNode *s : statements)
      il_append_stmt(&b->first, s);
    std::string after = print(walk(row.flags));
    if (row.narrowed) {
      EXPECT_NE(after.find("store[x](addi#3(load[x]))"), std::string::npos) << after;
      EXPECT_EQ(st->operands[0]->size, row.size) << after;
      EXPECT_EQ(st->operands[0]->data_type, row.type) << after;
      EXPECT_EQ(st->operands[0]->operands[0]->use_count, 1) << after;
    } else {
      EXPECT_EQ(after.find("store[x](addi#3(load[x]))"), std::string::npos) << after;
      EXPECT_NE(after.find("(cvt(addi#3(cvt(load["), std::string::npos) << after;
    }
    if (row.overflow)
      step->attach = nullptr;
  }
}

// r = L after r = L + 3, L a register load of r read before the step: the
// value put back is r - 3, and L has one use fewer. With another write of r
// between, or another register, nothing changes.
TEST_F(StoreRules, ARegisterPutBackAfterItsStepIsSteppedBack) {
  struct Row {
    const char *what;
    bool write_between;
    uint8_t other_register;
    bool stepped_back;
  };
  const Row rows[] = {
      {"put back after its step", false, 0, true},
      {"another write between", true, 0, false},
      {"another register", false, 4, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    first_ = nullptr;
    IlSymbol *r = var_of("r", 1);
    auto reg_node = [&](uint8_t code, uint8_t reg, std::initializer_list<IlNode *> ops) {
      IlNode *n = cgtest::il_node(code, 5, 4, ops, r);
      n->value1 = reg;
      return n;
    };
    IlNode *old = reg_node(130, 3, {});
    IlNode *up = cgtest::il_node(5, 5, 4, {old});
    up->value1 = 3;
    std::vector<IlNode *> statements{entry(), stmt(reg_node(131, 3, {up}))};
    if (row.write_between)
      statements.push_back(stmt(reg_node(131, 3, {k(7)})));
    IlNode *back = stmt(reg_node(131, row.other_register ? row.other_register : 3, {old}));
    statements.push_back(back);
    statements.push_back(stmt(store_to(var_of("y", 5), reg_node(130, 3, {}))));
    statements.push_back(ret());
    IlBlock *b = block({});
    for (IlNode *s : statements)
      il_append_stmt(&b->first, s);
    walk();
    EXPECT_EQ(back->operands[0]->opcode == 5, row.stepped_back);
    if (row.stepped_back) {
      EXPECT_EQ(back->operands[0]->value1, -3);
      EXPECT_EQ(back->operands[0]->operands[0]->opcode, 130);
      EXPECT_NE(back->operands[0]->operands[0], old);
      EXPECT_EQ(old->use_count, 1);
    }
  }
}

// y = x; x = x + 1 with the load of x shared (y = x++): the step waits and
// goes down to just before the next statement that may read or write x, that
// calls or leaves the block, or to the block's end; at level 2, or for a
// volatile x, it stays where it is.
TEST_F(StoreRules, AStepAfterACopyOfItsOldValueSinksToTheNextReadOfTheVariable) {
  struct Row {
    const char *what;
    uint8_t level;
    bool is_volatile;
    const char *middle; // the statements after the step: z = 3 and one of
                        // "w=y", "w=x", "call", "istore", "wstore"
    const char *expected;
  };
  const char *head = "entry[proc]\nstore[y](load[x])\n";
  const Row rows[] = {
      {"to the block's end", 3, false, "w=y",
       "store[z](const#3)\nstore[w](load[y])\nstore[x](addi#1(load[x]))\nret\n"},
      {"to a read of x", 3, false, "w=x",
       "store[z](const#3)\nstore[x](addi#1(load[x]))\nstore[w](load[x])\nret\n"},
      {"to a call", 3, false, "call",
       "store[z](const#3)\nstore[x](addi#1(load[x]))\neval(call[g])\nret\n"},
      {"to an indirect store", 3, false, "istore",
       "store[z](const#3)\nstore[x](addi#1(load[x]))\nistore(const#5,load[p])\nret\n"},
      {"to a store of x", 3, false, "wstore", "store[z](const#3)\nstore[x](const#8)\nret\n"},
      {"level 2", 2, false, "w=y",
       "store[x](addi#1(load[x]))\nstore[z](const#3)\nstore[w](load[y])\nret\n"},
      {"volatile", 3, true, "w=y",
       "store[x](addi#1(load[x]))\nstore[z](const#3)\nstore[w](load[y])\nret\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    first_ = nullptr;
    opt_state.level = row.level;
    backend_options.opt_level = row.level;
    IlSymbol *x = var_of("x", 5);
    IlSymbol *y = var_of("y", 5);
    if (row.is_volatile)
      x->storage_attributes |= 0x08000000;
    IlNode *old = load_of(x);
    IlNode *step = cgtest::il_node(5, 5, 4, {old});
    step->value1 = 1;
    std::vector<IlNode *> statements{entry(), store_to(y, old), store_to(x, step),
                                     store_to(var_of("z", 5), k(3))};
    std::string middle = row.middle;
    if (middle == "w=y" || middle == "w=x")
      statements.push_back(store_to(var_of("w", 5), load_of(middle == "w=y" ? y : x)));
    else if (middle == "call")
      statements.push_back(eval(call("g")));
    else if (middle == "istore")
      statements.push_back(stmt(cgtest::il_node(26, 5, 4, {k(5), load("p", 4)})));
    else
      statements.push_back(store_to(x, k(8)));
    statements.push_back(ret());
    IlBlock *b = block({});
    for (IlNode *st : statements)
      il_append_stmt(&b->first, st);
    EXPECT_EQ(print(walk()), std::string(head) + row.expected + "--\n");
  }
}

} // namespace
