// Type entry nodes over built type records: identity, member nodes and their
// descendants, hidden names.
#include "eval/type_members.hpp"
#include "symbol_fakes.hpp"
#include "type_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<std::string> names_of(const std::vector<Type_Entry_Node *> &nodes) {
  std::vector<std::string> names;
  for (const Type_Entry_Node *node : nodes)
    names.push_back(node->name().str());
  return names;
}

TEST(Type_Entry_Node, EqualIdentifyingWordsCompareEqualAcrossObjects) {
  Built_Type_Table table;
  DbgTypeId a = table.class_type("A", {});
  DbgTypeId b = table.class_type("B", {});
  Typed_Unit unit;
  Type_Entry_Node first(&unit, type_record(a), a);
  Type_Entry_Node second(&unit, type_record(b), a);
  Type_Entry_Node other(&unit, type_record(a), b);
  EXPECT_TRUE(first.equals(second));
  EXPECT_FALSE(first.differs(second));
  EXPECT_FALSE(first.equals(other));
  EXPECT_TRUE(first.differs(other));
  // Same index in another table is another type.
  Built_Type_Table table_2;
  DbgTypeId elsewhere = table_2.ref(a.index);
  Type_Entry_Node third(&unit, type_record(a), elsewhere);
  EXPECT_FALSE(first.equals(third));
}

TEST(Type_Entry_Node, RootTakesTheTypeRecordsTwoNames) {
  Built_Type_Table table;
  DbgTypeId klass = table.class_type("raw", {}, "shown");
  Typed_Unit unit;
  Type_Entry_Node root(&unit, type_record(klass), klass);
  EXPECT_EQ(root.name().str(), "raw");
  EXPECT_EQ(root.type_name().str(), "shown");
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(root.owner(), &unit);
}

TEST(Type_Entry_Node, MembersAndDescendantsInOrderMadeOnce) {
  Built_Type_Table table;
  DbgTypeId inner = table.class_type("Inner", {table.data("c1"), table.data("c2")});
  DbgTypeId m_b = table.data("b", inner);
  DbgTypeId int32;
  int32.index = primitive_int32;
  DbgTypeId m_d = table.data("d", int32);
  DbgTypeId outer = table.class_type("Outer", {m_b, m_d});
  Typed_Unit unit;
  Type_Entry_Node *root = unit.root(outer);

  const std::vector<Type_Entry_Node *> &children = root->children();
  ASSERT_EQ(names_of(children), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(children[0]->parent(), root);
  EXPECT_EQ(children[0]->type_name().str(), "Inner");
  // A member's identity is its member record's words.
  EXPECT_TRUE(same_type_words(children[0]->identity(), m_b));
  EXPECT_TRUE(same_type_words(children[1]->identity(), m_d));
  EXPECT_EQ(children[1]->type_name().str(), "");
  EXPECT_TRUE(children[1]->children().empty());

  const std::vector<Type_Entry_Node *> &all = root->descendants();
  EXPECT_EQ(names_of(all), (std::vector<std::string>{"b", "d", "c1", "c2"}));
  EXPECT_EQ(&root->descendants(), &all);
  EXPECT_EQ(&root->children(), &children);
  EXPECT_TRUE(children[1]->descendants().empty());
}

TEST(Type_Entry_Node, DescendantsAreNotMadeAgainWhenMembersChange) {
  Built_Type_Table table;
  DbgTypeId empty = table.class_type("E", {});
  Typed_Unit unit;
  Type_Entry_Node *root = unit.root(empty);
  EXPECT_TRUE(root->descendants().empty());
  // The class now lists a member: the kept lists stay as made.
  auto *record = const_cast<Class_Type *>(static_cast<const Class_Type *>(type_record(empty)));
  record->item_list = table.member_list({table.data("late")});
  EXPECT_TRUE(root->descendants().empty());
  EXPECT_TRUE(root->children().empty());
  // A fresh node sees it.
  Type_Entry_Node fresh(&unit, type_record(empty), empty);
  EXPECT_EQ(names_of(fresh.children()), (std::vector<std::string>{"late"}));
}

TEST(Type_Entry_Node, InternalTypeNamesGiveNoMemberNode) {
  Built_Type_Table table;
  DbgTypeId hidden = table.class_type("__hidden", {});
  DbgTypeId shown = table.class_type("Shown", {});
  DbgTypeId klass = table.class_type(
      "K", {table.data("plain", hidden), table.data("__own", shown), table.data("x", shown)});
  Scripted_Reader reader;
  reader.language_code = 3;
  Typed_Unit unit;
  unit.reader = &reader;
  // The test looks at the member's type, not at the member's own name.
  EXPECT_EQ(names_of(unit.root(klass)->children()), (std::vector<std::string>{"__own", "x"}));
  // Without a reader nothing is hidden.
  Typed_Unit plain;
  EXPECT_EQ(names_of(plain.root(klass)->children()),
            (std::vector<std::string>{"plain", "__own", "x"}));
}

TEST(Type_Entry_Node, EntriesWithoutRecordGiveNoNode) {
  Built_Type_Table table;
  DbgTypeId klass = table.class_type("K", {table.missing(), DbgTypeId(), table.data("kept")});
  Typed_Unit unit;
  EXPECT_EQ(names_of(unit.root(klass)->children()), (std::vector<std::string>{"kept"}));
}

TEST(Type_Entry_Node, ListedInAsDerivation) {
  Built_Type_Table table;
  DbgTypeId base = table.class_type("Base", {});
  DbgTypeId other = table.class_type("Other", {});
  DbgTypeId derived = table.class_type("Derived", {table.base(base)});
  Typed_Unit unit;
  Type_Entry_Node *base_node = unit.root(base);
  Type_Entry_Node *other_node = unit.root(other);
  Type_Entry_Node *derived_node = unit.root(derived);
  EXPECT_TRUE(base_node->listed_in(*derived_node));
  EXPECT_FALSE(other_node->listed_in(*derived_node));
  EXPECT_FALSE(derived_node->listed_in(*base_node));
}

// Damaged records: a class holding itself by value still gives a finite tree.
TEST(Type_Entry_Node, TypeHoldingItselfEndsTheTree) {
  Built_Type_Table table;
  DbgTypeId self_member = table.data("self");
  DbgTypeId klass = table.class_type("Loop", {self_member, table.data("n")});
  auto *member = const_cast<Data_Member_Type *>(
      static_cast<const Data_Member_Type *>(type_record(self_member)));
  member->member_type = klass;
  Typed_Unit unit;
  Type_Entry_Node *root = unit.root(klass);
  EXPECT_EQ(names_of(root->descendants()), (std::vector<std::string>{"self", "n"}));
  EXPECT_EQ(root->children()[0]->type_name().str(), "Loop");
}

} // namespace
