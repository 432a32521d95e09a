// The Walk's rules for built-in calls, evaluate statements and source-line
// statements: built-in walk rules and flags, string call chaining, values
// nobody wants, and repeated line statements.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "select/builtins.h"
#include "select/select.h"
#include "symbols/static_data.h"

#include <vector>

namespace {

// The real built-in table behind the recording services.
class BuiltinServices : public cgtest::RecordingServices {
public:
  const BuiltinDesc *builtin(uint32_t index) override { return &builtin_entry(index); }
};

class StmtRules : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    set_select_services(&services_);
    static_reset();
    backend_options.opt_level = 3;
    backend_options.unit_opt_08000000 = false;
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
  void TearDown() override {
    static_reset();
    OptFixture::TearDown();
  }
  // The built-in `name` as a callee symbol (storage class 66).
  IlSymbol *builtin(const char *name) {
    IlSymbol *f = cgtest::declare_procedure(name, 0);
    f->storage_class = 66;
    f->proc()->builtin_index = builtin_lookup(name, static_cast<int16_t>(std::strlen(name)));
    EXPECT_NE(f->proc()->builtin_index, 0u) << name;
    return f;
  }
  // A call of `callee`; operands stand last argument first.
  IlNode *call(IlSymbol *callee, std::initializer_list<IlNode *> ops, uint8_t type = 5) {
    return cgtest::il_node(39, type, 4, ops, callee);
  }
  IlNode *eval(IlNode *value) { return stmt(cgtest::il_node(52, 16, 0, {value})); }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  IlNode *line(int32_t number) {
    IlNode *l = stmt(cgtest::il_node(37, 16, 0));
    l->value1 = number;
    return l;
  }
  // The address of a new read-only string constant.
  IlNode *literal(const char *text) {
    std::vector<uint8_t> bytes(text, text + std::strlen(text) + 1);
    IlSymbol *item = sym_define_static_item(++constants_, 13, 1,
                                            static_cast<uint32_t>(bytes.size()), 1, bytes.data());
    return cgtest::il_node(29, 4, 4, {}, item);
  }
  IlBlock *walk(uint8_t flags = OPT_STAGE_TWO) {
    opt_state.pass_flags = flags;
    return pass_walk(first_);
  }

  BuiltinServices services_;
  uint32_t constants_ = 0;
};

// __strlen's own rule runs from the Walk: a constant string's length (with
// its terminator) replaces the call; a string not known stays a call.
TEST_F(StmtRules, TheWalkAppliesTheRuleOfABuiltIn) {
  struct Row {
    bool constant;
    const char *printed;
  } rows[] = {
      {true, "entry[proc]\nstore[n](const#4)\nret\n--\n"},
      {false, "entry[proc]\nstore[n](call[__strlen](load[p]))\nret\n--\n"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.constant);
    walk_reset();
    opt_state.level = 3;
    first_ = nullptr;
    IlSymbol *strlen_fn = builtin("__strlen");
    IlNode *arg = r.constant ? literal("abc") : load("p", 4);
    block({entry(), store("n", call(strlen_fn, {arg})), ret()});
    EXPECT_EQ(print(walk()), r.printed);
  }
}

// Flag 0x04 of a built-in's descriptor marks its callee symbol with the
// attribute 0x200 when the Walk meets a call of it.
TEST_F(StmtRules, TheNoEffectsFlagOfABuiltInMarksItsCallee) {
  struct Row {
    const char *name;
    bool marked;
  } rows[] = {{"__abs", true}, {"__lrotl", true}, {"__strcpy", false}, {"__memcmp", false}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    walk_reset();
    opt_state.level = 3;
    first_ = nullptr;
    IlSymbol *f = builtin(r.name);
    ASSERT_EQ((builtin_entry(f->proc()->builtin_index).flags & 0x04) != 0, r.marked);
    ASSERT_EQ(f->attributes & 0x200, 0u);
    block({entry(), store("v", call(f, {load("a"), load("b")})), ret()});
    walk();
    EXPECT_EQ(f->attributes & 0x200, r.marked ? 0x200u : 0u);
  }
}

// strcpy(d, a); strcat(d, b); strcat(d, c): each strcat takes the call before
// it, which returns d, as its destination; d is loaded once.
TEST_F(StmtRules, ChainedConcatenationsTakeThePreviousCallAsDestination) {
  IlSymbol *cpy = builtin("__strcpy");
  IlSymbol *cat = builtin("__strcat");
  IlNode *d = load("d", 4);
  IlNode *c1 = call(cpy, {load("a", 4), d}, 4);
  IlNode *c2 = call(cat, {load("b", 4), d}, 4);
  IlNode *c3 = call(cat, {load("c", 4), d}, 4);
  block({entry(), eval(c1), eval(c2), eval(c3), ret()});
  IlBlock *done = walk();
  EXPECT_EQ(c2->operands[1], c1);
  EXPECT_EQ(c3->operands[1], c2);
  EXPECT_EQ(c1->operands[1], d);
  EXPECT_EQ(d->use_count, 1);
  EXPECT_EQ(c1->use_count, 2);
  EXPECT_EQ(c2->use_count, 2);
  EXPECT_EQ(print(done), "entry[proc]\neval(call[__strcpy](load[a],load[d]))\n"
                         "eval(call[__strcat](load[b],call[__strcpy](load[a],load[d])))\n"
                         "eval(call[__strcat](load[c],call[__strcat](load[b],call[__strcpy]("
                         "load[a],load[d]))))\nret\n--\n");
}

// Not chained: another destination, another built-in before, a statement
// between the calls.
TEST_F(StmtRules, ConcatenationsThatAreNotChained) {
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    walk_reset();
    opt_state.level = 3;
    first_ = nullptr;
    IlNode *d = load("d", 4);
    IlNode *e = load("e", 4);
    IlNode *first = call(builtin(variant == 1 ? "__strchr" : "__strcpy"), {load("a", 4), d}, 4);
    IlNode *second = call(builtin("__strcat"), {load("b", 4), variant == 0 ? e : d}, 4);
    if (variant == 2)
      block({entry(), eval(first), store("x", load("y")), eval(second), ret()});
    else
      block({entry(), eval(first), eval(second), ret()});
    walk();
    EXPECT_EQ(second->operands[1], variant == 0 ? e : d);
  }
}

// An evaluation of a value without effects goes; a call, a volatile load
// and a division by a variable stay; a shared value stays where it is first
// evaluated and goes where it was evaluated before.
TEST_F(StmtRules, EvaluationsNobodyWants) {
  IlSymbol *vol = sym("vol");
  vol->attributes |= 0x08000000;
  IlNode *shared = op(16, load("s"), load("u"));
  block({entry(), eval(op(13, load("a"), k(2))), eval(call(cgtest::declare_procedure("f", 0), {})),
         eval(cgtest::il_node(30, 5, 4, {}, vol)), eval(op(14, load("q"), load("r"))), eval(shared),
         store("t", shared), eval(shared), ret()});
  EXPECT_EQ(print(walk()), "entry[proc]\neval(call[f])\neval(load[vol])\n"
                           "eval(div(load[q],load[r]))\neval(mul(load[s],load[u]))\n"
                           "store[t](mul(load[s],load[u]))\nret\n--\n");
}

// A pure built-in call evaluated for nothing goes; the keep mark of a value
// used once is dropped first.
TEST_F(StmtRules, APureBuiltInCallEvaluatedForNothingGoes) {
  IlNode *e = eval(call(builtin("__abs"), {load("a")}));
  e->flags |= NODE_KEEP;
  block({entry(), e, eval(call(builtin("__strcpy"), {load("a", 4), load("d", 4)}, 4)), ret()});
  EXPECT_EQ(print(walk()), "entry[proc]\neval(call[__strcpy](load[a],load[d]))\nret\n--\n");
}

// Of source-line statements in a row only the last stays.
TEST_F(StmtRules, RepeatedLineStatementsLeaveTheLast) {
  IlNode *l1 = line(1);
  IlNode *l2 = line(2);
  IlNode *l3 = line(3);
  IlNode *l4 = line(4);
  block({entry(), l1, l2, l3, store("x", load("y")), l4, ret()});
  IlBlock *done = walk();
  std::vector<int32_t> lines;
  for (IlNode *s = done->first; s != nullptr; s = s->next)
    if (s->opcode == 37)
      lines.push_back(s->value1);
  EXPECT_EQ(lines, (std::vector<int32_t>{3, 4}));
}

} // namespace
