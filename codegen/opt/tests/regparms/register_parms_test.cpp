// Register parameters at entry and register binding lists.
#include "opt_fixture.h"

#include "opt/register_bindings.h"
#include "opt/register_parms.h"
#include "select/insn.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Linkage numbers for procedure(). The tests below expect three integer registers under kOptlink,
// one under kSystem and none under kSco.
constexpr uint8_t kOptlink = 1, kSystem = 2, kSco = 31;

// The pass records its result in the global regparm_table, so the table is blanked both before and
// after each test.
class RegisterParms : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    regparm_table = RegParmTable{};
    // Some tests call SetUp again to build a second procedure; without this, params[0] would still
    // be the first procedure's parameter.
    params.clear();
  }
  void TearDown() override {
    regparm_table = RegParmTable{};
    OptFixture::TearDown();
  }
  // Type and size are written again after the lookup, so they hold whether the symbol was created
  // or found.
  IlSymbol *param(const char *name, uint8_t type, int32_t size) {
    IlSymbol *p = sym(name, type, size);
    p->data_type = type;
    p->size = size;
    return p;
  }
  IlNode *decl(IlSymbol *p) {
    IlNode *d = stmt(cgtest::il_node(11, p->data_type, p->size, {}, p));
    return d;
  }
  // A procedure of the linkage with parameters of the given (type, size).
  IlBlock *procedure(uint8_t linkage, const std::vector<std::pair<uint8_t, int32_t>> &types,
                     uint8_t entry_opcode = 40) {
    IlNode *e = entry("p", linkage);
    // entry() builds opcode 40, the primary entry; passing 129 turns the same node into a
    // secondary entry.
    e->opcode = entry_opcode;
    opt_state.proc_symbol = proc_;
    std::vector<IlNode *> statements{e};
    for (size_t i = 0; i < types.size(); ++i) {
      std::string name = "p" + std::to_string(i + 1);
      // Names count from 1 and indices from 0: the third type becomes "p3" and params[2].
      params.push_back(param(name.c_str(), types[i].first, types[i].second));
      statements.push_back(decl(params.back()));
    }
    // A store and a return follow the declarations, so the pass has ordinary code after the place
    // where its lists go.
    statements.push_back(store("x", load("y")));
    statements.push_back(stmt(cgtest::il_node(31, 16, 0)));
    // The block is linked by hand because block() takes an initializer list, not a vector. It also
    // replaces first_ instead of appending to it.
    IlBlock *b = il_new_block();
    for (IlNode *s : statements)
      il_append_stmt(&b->first, s);
    first_ = b;
    b->prev = b;
    return b;
  }
  // The binding items of the list statement `list`: "symbol@offset:register/flag".
  static std::vector<std::string> items(const IlNode *list) {
    std::vector<std::string> out;
    // Items are chained through operand 0, and the one without operands is the last. The list must
    // not be null, since its first item is read before any check.
    for (const IlNode *i = list;; i = i->operands[0]) {
      out.push_back(std::string(sym_name_cstr(i->symbol)) + "@" + std::to_string(i->value2) + ":" +
                    std::to_string(i->value1) + "/" + std::to_string(opt_binding_flag(i)));
      if (i->operand_count == 0)
        break;
    }
    return out;
  }
  static std::vector<const IlNode *> lists(const IlBlock *b) {
    std::vector<const IlNode *> out;
    for (const IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 132)
        out.push_back(s);
    return out;
  }
  std::vector<IlSymbol *> params;
};

TEST_F(RegisterParms, OptlinkIntDoubleAndThreeIntsFillTheTable) {
  // The integers p1, p3 and p4 take eax, edx and ecx in that order. The double p2 takes a floating
  // register and uses up no integer one, so only p5 is left over.
  IlBlock *b = procedure(kOptlink, {{5, 4}, {11, 8}, {5, 4}, {5, 4}, {5, 4}});
  opt_home_register_parms(b);
  const uint8_t want_int[] = {HW_EAX, HW_EDX, HW_ECX};
  const IlSymbol *int_params[] = {params[0], params[2], params[3]};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(regparm_table.integer[k].register_code, want_int[k]) << k;
    EXPECT_EQ(regparm_table.integer[k].symbol, int_params[k]) << k;
  }
  // The codes are pinned as plain numbers because the expected strings below spell them out, as in
  // "p3@0:4/0".
  EXPECT_EQ(want_int[0], 1);
  EXPECT_EQ(want_int[1], 4);
  EXPECT_EQ(want_int[2], 3);
  EXPECT_EQ(regparm_table.integer[3].symbol, nullptr); // the fifth gets no register
  EXPECT_EQ(regparm_table.floating[0].register_code, 0x1d);
  EXPECT_EQ(regparm_table.floating[0].symbol, params[1]);
  EXPECT_EQ(regparm_table.floating[1].symbol, nullptr);
  // The low byte 0x0d has bits 0, 2 and 3 set, one less than each of the register codes 1, 3 and
  // 4; 0x100 stands for the floating register.
  EXPECT_EQ(regparm_table.mask, 0x010d);
  // The low digit counts integer registers and the high digit floating ones: 0x13 is three and
  // one.
  EXPECT_EQ(regparm_table.counts, 0x13);
  EXPECT_EQ(regparm_integer_count(), 3);
  EXPECT_EQ(regparm_floating_count(), 1);
  // One integer list of three items and one floating list, after the declarations.
  std::vector<const IlNode *> l = lists(b);
  ASSERT_EQ(l.size(), 2u) << print(b);
  EXPECT_EQ(l[0]->prev->opcode, 11);
  std::vector<std::vector<std::string>> got{items(l[0]), items(l[1])};
  std::vector<std::vector<std::string>> want{{"p1@0:1/0", "p3@0:4/0", "p4@0:3/0"}, {"p2@0:29/0"}};
  // Either list may come first, so the one with a single item, the floating one, is moved to
  // second place before comparing.
  if (got[0].size() == 1)
    std::swap(got[0], got[1]);
  EXPECT_EQ(got, want);
}

TEST_F(RegisterParms, StoresHomeParametersBelowLevelThreeAndVolatileOnesAlways) {
  struct Case {
    int level;
    bool volatile_first;
    int stores; // of register loads into parameters
  };
  // At levels 1 and 2 both parameters are stored. At level 3 neither is, unless it is volatile,
  // which leaves one store for the first parameter.
  const Case cases[] = {{2, false, 2}, {1, false, 2}, {3, false, 0}, {3, true, 1}};
  for (const Case &c : cases) {
    // Each case gets fresh state by hand, inside the SetUp and TearDown that the framework runs,
    // so both must stand being called repeatedly.
    SetUp();
    opt_state.level = static_cast<uint8_t>(c.level);
    IlBlock *b = procedure(kOptlink, {{5, 4}, {14, 4}});
    if (c.volatile_first)
      params[0]->attributes |= 0x08000000;
    opt_home_register_parms(b);
    int stores = 0;
    // Opcode 130 reads a register, so a store of such a node is what puts an arrived parameter
    // into its variable.
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 12 && s->operands[0]->opcode == 130) {
        ++stores;
        EXPECT_EQ(s->symbol, s->operands[0]->symbol);
        EXPECT_EQ(s->operands[0]->value1, s->symbol == params[0] ? HW_EAX : HW_EDX);
      }
    EXPECT_EQ(stores, c.stores) << "level " << c.level;
    // The level changes only the stores; the table and the binding list come out the same in every
    // case.
    EXPECT_EQ(regparm_table.counts, 0x02) << "level " << c.level;
    EXPECT_EQ(lists(b).size(), 1u) << "level " << c.level;
    TearDown();
  }
}

TEST_F(RegisterParms, AnEightByteIntegerIsDeclaredAsTwoHalvesLowFirst) {
  IlBlock *b = procedure(kOptlink, {{5, 8}});
  opt_home_register_parms(b);
  IlNode *low = b->first->next;
  IlNode *high = low->next;
  ASSERT_EQ(low->opcode, 11);
  ASSERT_EQ(high->opcode, 11);
  EXPECT_EQ(low->symbol, params[0]);
  EXPECT_EQ(high->symbol, params[0]);
  // Both halves name the same symbol and differ in value2, the byte offset: 0 for the low word and
  // 4 for the high one. They take two integer registers, hence the count of 2.
  EXPECT_EQ(std::make_pair(low->size, low->value2), std::make_pair(4, 0));
  EXPECT_EQ(low->data_type, 6);
  EXPECT_EQ(std::make_pair(high->size, high->value2), std::make_pair(4, 4));
  EXPECT_EQ(regparm_table.integer[0].offset, 0);
  EXPECT_EQ(regparm_table.integer[1].offset, 4);
  EXPECT_EQ(regparm_table.counts, 0x02);
}

TEST_F(RegisterParms, ALowHalfInTheLastRegisterOfASystemLinkageGetsAMarkedPair) {
  opt_state.level = 3;
  IlBlock *b = procedure(kSystem, {{5, 8}});
  opt_home_register_parms(b);
  // Only the low half gets a register. The high half has to come from memory, which is what the
  // flagged store found below does.
  EXPECT_EQ(regparm_table.counts, 0x01);
  EXPECT_EQ(regparm_table.integer[0].offset, 0);
  const IlNode *pair = nullptr;
  for (const IlNode *s = b->first; s != nullptr; s = s->next)
    if (s->opcode == 12 && (s->flags & 0x10000000))
      pair = s;
  ASSERT_NE(pair, nullptr) << print(b);
  EXPECT_EQ(pair->value2, 4);
  EXPECT_EQ(pair->size, 4);
  EXPECT_EQ(pair->data_type, 6);
  EXPECT_EQ(pair->operands[0]->opcode, 30);
  EXPECT_TRUE(pair->operands[0]->flags & 0x10000000);
  EXPECT_EQ(pair->attach_kind, ATTACH_ALIAS_LIST);
  EXPECT_EQ(pair->operands[0]->attach_kind, ATTACH_ALIAS_LIST);
  // The high word arrived in the slot at the parameter's offset; it is read
  // there before the low word's register is stored, which happens at the
  // entry even at level 3, so that no pass takes one word for the other.
  EXPECT_EQ(pair->operands[0]->value2, 0);
  const IlNode *low = pair->next;
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->opcode, 12);
  EXPECT_EQ(low->value2, 0);
  ASSERT_EQ(low->operand_count, 1);
  EXPECT_EQ(low->operands[0]->opcode, 130);
  EXPECT_EQ(low->operands[0]->value1, HW_EAX);
}

TEST_F(RegisterParms, ASecondaryEntryGetsBindingsButLeavesTheTable) {
  // Opcode 129 makes this a secondary entry. Its two parameters still get one integer and one
  // floating list, while the table keeps its blank state.
  IlBlock *b = procedure(kOptlink, {{5, 4}, {11, 8}}, 129);
  opt_home_register_parms(b);
  EXPECT_EQ(regparm_table.counts, 0);
  EXPECT_EQ(regparm_table.mask, 0);
  EXPECT_EQ(lists(b).size(), 2u);
  int stores = 0;
  // The opcode is tested first, so operand 0 is read only for stores; the result adds 0 or 1.
  for (IlNode *s = b->first; s != nullptr; s = s->next)
    stores += s->opcode == 12 && s->operands[0]->opcode == 130;
  EXPECT_EQ(stores, 2); // secondary entries always store
}

TEST_F(RegisterParms, LinkagesWithoutRegistersLeaveTheTableEmpty) {
  IlBlock *b = procedure(kSco, {{5, 4}, {11, 8}});
  std::string before = print(b);
  opt_home_register_parms(b);
  EXPECT_EQ(regparm_table.counts, 0);
  EXPECT_EQ(print(b), before);
}

TEST_F(RegisterParms, AggregatesTakeNoRegisterAndTheBudgetRunsOut) {
  // Each 4 bytes of an aggregate costs 2 of the 24: after 48 bytes no register is left.
  IlBlock *b = procedure(kOptlink, {{13, 48}, {5, 4}});
  opt_home_register_parms(b);
  EXPECT_EQ(regparm_table.counts, 0);
  SetUp();
  // 44 bytes cost 11 * 2 = 22 of the 24, which still leaves room for the integer; 48 bytes cost
  // all 24. The SetUp before this clears the table and params, so params[1] is the new integer.
  b = procedure(kOptlink, {{13, 44}, {5, 4}});
  opt_home_register_parms(b);
  EXPECT_EQ(regparm_table.counts, 1);
  EXPECT_EQ(regparm_table.integer[0].symbol, params[1]);
}

// Register binding lists.
class Bindings : public opttest::OptFixture {
protected:
  // An 8-byte variable of type 11, used where a test needs a symbol of the floating class beside
  // the integer ones.
  IlSymbol *floating_var() {
    IlSymbol *d = sym("d", 11, 8);
    d->data_type = 11;
    d->size = 8;
    return d;
  }
  IlBlock *proc() {
    IlNode *e = entry("p", 0);
    IlSymbol *a = sym("a"), *bb = sym("b");
    // The tests reach statements by counting next from the entry: line, a, b, store. Adding a
    // statement here shifts those steps.
    return block({e, stmt(cgtest::il_node(37, 0, 0)), stmt(cgtest::il_node(11, 5, 4, {}, a)),
                  stmt(cgtest::il_node(11, 5, 4, {}, bb)), store("x", load("y"))});
  }
  // Prints each item as symbol:register/flag, then h and its height. The last item has height 1
  // and each one before it has one more.
  static std::string chain(const IlNode *list) {
    std::string out;
    for (const IlNode *i = list;; i = i->operands[0]) {
      out += std::string(sym_name_cstr(i->symbol)) + ":" + std::to_string(i->value1) + "/" +
             std::to_string(opt_binding_flag(i)) + "h" + std::to_string(i->height) + " ";
      if (i->operand_count == 0)
        break;
    }
    return out;
  }
};

TEST_F(Bindings, BindingsAtTheEntryJoinOneListAfterTheDeclarations) {
  IlBlock *b = proc();
  IlNode *last_decl = b->first->next->next->next;
  // The entry is passed as the place, yet the result is the last declaration, the statement that
  // the new list follows.
  EXPECT_EQ(opt_record_register_binding(b->first, sym("a"), 0, b, 0, HW_EAX), last_decl);
  opt_record_register_binding(b->first, sym("b"), 0, b, 0, HW_EDX);
  // Binding a again to the same register changes the flag of its item from 0 to 1 and adds no
  // second item.
  opt_record_register_binding(b->first, sym("a"), 0, b, 1, HW_EAX);
  IlNode *list = last_decl->next;
  ASSERT_EQ(list->opcode, 132);
  EXPECT_EQ(chain(list), "a:1/1h2 b:4/0h1 ");
  EXPECT_EQ(list->next->opcode, 12);
  // A floating register at the same place makes a list of its own.
  opt_record_register_binding(b->first, floating_var(), 0, b, 0, HW_ST0);
  int count = 0;
  for (IlNode *s = b->first; s != nullptr; s = s->next)
    count += s->opcode == 132;
  EXPECT_EQ(count, 2);
  EXPECT_EQ(chain(list), "a:1/1h2 b:4/0h1 ");
}

TEST_F(Bindings, AListAtTheEndOfABlockBecomesItsLastStatement) {
  // With no entry or declarations in the block, the list goes straight after the given statement,
  // here the only one.
  IlBlock *b = block({store("x", load("y"))});
  opt_record_register_binding(b->first, sym("a"), 0, b, 0, HW_ECX);
  EXPECT_EQ(il_last_stmt(b->first)->opcode, 132);
  EXPECT_EQ(il_last_stmt(b->first)->next, nullptr);
  EXPECT_EQ(b->first->next, il_last_stmt(b->first));
}

TEST_F(Bindings, UnbindingRemovesItemsAndTheLastOneTakesTheStatement) {
  IlBlock *b = proc();
  IlSymbol *a = sym("a"), *bb = sym("b"), *c = sym("c");
  for (auto [s, r] : {std::pair{a, HW_EAX}, {bb, HW_EDX}, {c, HW_ECX}})
    opt_record_register_binding(b->first, s, 0, b, 0, r);
  // The list is the fifth statement, after the entry, the line and the two declarations.
  IlNode *list = b->first->next->next->next->next;
  ASSERT_EQ(list->opcode, 132);
  // True means that no item was removed, as here for a floating variable in an integer list; the
  // calls that remove an item return false.
  EXPECT_TRUE(il_unbind_register(floating_var(), 0, list, b)); // another class
  EXPECT_FALSE(il_unbind_register(bb, 0, list, b));
  // Heights follow the removal: a now heads two items, so its height is 2.
  EXPECT_EQ(chain(list), "a:1/0h2 c:3/0h1 ");
  EXPECT_FALSE(il_unbind_register(a, 0, list, b)); // the head: c takes its place
  // The list is fetched from the block again, because removing the head may leave another node as
  // the statement.
  IlNode *now = b->first->next->next->next->next;
  ASSERT_EQ(now->opcode, 132);
  EXPECT_EQ(chain(now), "c:3/0h1 ");
  EXPECT_EQ(now->next->opcode, 12);
  EXPECT_FALSE(il_unbind_register(c, 0, now, b)); // the only item: the statement goes
  for (IlNode *s = b->first; s != nullptr; s = s->next)
    EXPECT_NE(s->opcode, 132);
  // With all the bindings gone, the block prints just the statements that proc() put there.
  EXPECT_EQ(cgtest::il_print_list(b->first),
            "entry[p]\nline\nparm[a]\nparm[b]\nstore[x](load[y])\n");
}

} // namespace
