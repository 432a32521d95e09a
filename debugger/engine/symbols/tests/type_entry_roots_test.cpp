// The type-entry roots of a unit: one per kind-12 symbol of its scope tree,
// in pre-order, over built type records.
#include "eval/evaluation_context.hpp"
#include "eval/evaluation_support.hpp"
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "eval/type_entry_roots.hpp"
#include "eval/type_members.hpp"
#include "symbol_fakes.hpp"
#include "type_fixture.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

using Names = std::vector<std::string>;

Names root_names_of(const std::vector<Type_Entry_Node *> &nodes) {
  Names names;
  for (const Type_Entry_Node *node : nodes)
    names.push_back(node->name().str());
  return names;
}

// A scope tree: top holds A; its first child a typedef and __H, whose child
// holds B; its second child a type without record and C.
class Type_Scopes : public ::testing::Test {
protected:
  void SetUp() override {
    a = table.class_type("A", {}, "A shown");
    DbgTypeId hidden = table.class_type("__H", {});
    b = table.class_type("B", {});
    c = table.class_type("C", {});
    add(top, symbol_udt, a);
    Scope_Node *first = child(top);
    add(*first, symbol_typedef, c);
    add(*first, symbol_udt, hidden);
    add(*child(*first), symbol_udt, b);
    Scope_Node *second = child(top);
    add(*second, symbol_udt, table.missing());
    add(*second, symbol_udt, c);
  }
  void add(Scope_Node &scope, uint32_t kind, DbgTypeId type) {
    Named_Type_Record record;
    record.kind = kind;
    record.name = "entry";
    record.type = type;
    records.push_back(record);
    scope.add_symbol(std::make_unique<Symbol_Entry>(&records.back(), &scope));
  }
  // The tree owns its children.
  static Scope_Node *child(Scope_Node &parent) {
    return std::make_unique<Scope_Node>(parent, nullptr, 1, 0, 0, false).release();
  }

  Built_Type_Table table;
  std::deque<Named_Type_Record> records;
  Scope_Node top;
  DbgTypeId a, b, c;
};

TEST_F(Type_Scopes, OneRootPerTypeEntryInPreOrderWithoutInternalNames) {
  Typed_Unit unit;
  Type_Entry_Roots plain(unit, &top);
  EXPECT_EQ(root_names_of(plain.roots()), (Names{"A", "__H", "B", "C"}));
  const Type_Entry_Node &first = *plain.roots()[0];
  EXPECT_EQ(first.type_name().str(), "A shown");
  EXPECT_TRUE(same_type_words(first.identity(), a));
  EXPECT_EQ(first.owner(), &unit);
  EXPECT_EQ(first.parent(), nullptr);

  Scripted_Reader reader;
  reader.language_code = 3;
  unit.reader = &reader;
  Type_Entry_Roots hiding(unit, &top);
  EXPECT_EQ(root_names_of(hiding.roots()), (Names{"A", "B", "C"}));

  Type_Entry_Roots none(unit, nullptr);
  EXPECT_TRUE(none.roots().empty());
}

// The unit's own roots come from the scope of its top-scope context.
class Scoped_Context : public Evaluation_Context {
public:
  explicit Scoped_Context(Scope_Node *scope) : scope_(scope) {}
  Scope_Node *scope() override { return scope_; }
  uint32_t evaluate(Program_Thread *) override { return 0; }

private:
  Scope_Node *scope_;
};

class Context_Owner : public Unit_Scope_Owner, public Evaluation_Context_Source {
public:
  explicit Context_Owner(Scope_Node *top) : context(top) {}
  const IString &module_name() override { return name; }
  const Image_Section *find_section(uint32_t) override { return nullptr; }
  void normalise_name(IString &) override {}
  Evaluation_Context_Source *context_source() override { return this; }
  Evaluation_Context *unit_context(Unit_Scope &) override {
    ++asked;
    return &context;
  }
  Evaluation_Context *context_at(Unit_Scope &, const Module_Address &) override { return nullptr; }
  std::unique_ptr<Evaluation_Support> make_support(Unit_Scope &, Unit_Scope_Owner &) override {
    return nullptr;
  }
  IString name;
  Scoped_Context context;
  int asked = 0;
};

TEST_F(Type_Scopes, TheUnitKeepsItsRootsFromItsTopContext) {
  Context_Owner owner(&top);
  Unit_Scope unit(nullptr, &owner, nullptr);
  const std::vector<Type_Entry_Node *> &roots = unit.type_entry_nodes();
  EXPECT_EQ(root_names_of(roots), (Names{"A", "__H", "B", "C"}));
  EXPECT_EQ(&unit.type_entry_nodes(), &roots);
  EXPECT_EQ(owner.asked, 1);
  EXPECT_EQ(roots[0]->owner(), &unit);
  // Bases are found among them.
  DbgTypeId derived = table.class_type("D", {table.base(b)});
  Type_Entry_Node node(&unit, type_record(derived), derived);
  EXPECT_EQ(node.symbol().base_classes()[0]->type_entry_node(), roots[2]);

  Context_Owner without_scope(nullptr);
  Unit_Scope empty(nullptr, &without_scope, nullptr);
  EXPECT_TRUE(empty.type_entry_nodes().empty());
  Unit_Scope ownerless(nullptr, nullptr, nullptr);
  EXPECT_TRUE(ownerless.type_entry_nodes().empty());
}

} // namespace
