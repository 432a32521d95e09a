// Type members and relations over built type records: member views, all
// bases, inherited data members and methods, bases and derived types.
#include "eval/type_members.hpp"
#include "eval/type_relations.hpp"
#include "symbol_fakes.hpp"
#include "type_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small class graphs in a Built_Type_Table, roots some of them as nodes in a Typed_Unit,
// and compares the member views, base walks and relations with expected name lists. The rooting
// matters as much as the records: a base resolves to a node only when its type was rooted in the
// same unit, and unit.nodes keeps the rooting order that several tests index into. The name
// helpers flatten lists to strings, with "(none)" marking a null entry so that its position stays
// visible.
template <class List> std::vector<std::string> names(const List &list) {
  std::vector<std::string> out;
  for (const auto &item : list)
    out.push_back(item == nullptr ? "(none)" : item->name.str());
  return out;
}

// The nodes need their own helper because name() is a call here, while the member views that
// names() reads have name as a field.
std::vector<std::string> node_names(const std::vector<Type_Entry_Node *> &nodes) {
  std::vector<std::string> out;
  for (const Type_Entry_Node *node : nodes)
    out.push_back(node == nullptr ? "(none)" : node->name().str());
  return out;
}

using Names = std::vector<std::string>;

TEST(Type_Members, DataMemberFlagsHideOrMark) {
  // Record bits 0x08, 0x01 and 0x10 become view bits 1, 2 and 4, so 0x19 gives 1 + 2 + 4 = 7. Any
  // of 0x02, 0x04 and 0x20 drops the member, and 0x21 shows that dropping wins over a marking bit.
  struct Case {
    uint32_t record_flags;
    bool kept;
    uint8_t view_flags;
  } cases[] = {
      {0x00, true, 0},  {0x08, true, 1},  {0x01, true, 2},  {0x10, true, 4},  {0x19, true, 7},
      {0x02, false, 0}, {0x04, false, 0}, {0x20, false, 0}, {0x21, false, 0},
  };
  for (const Case &c : cases) {
    Built_Type_Table table;
    DbgTypeId klass = table.class_type("K", {table.data("m", DbgTypeId(), 1, c.record_flags)});
    Typed_Unit unit;
    Type_Members &members = unit.root(klass)->symbol();
    // The count is asserted, not just expected, because the checks below index element 0.
    ASSERT_EQ(members.data_members().size(), c.kept ? 1u : 0u) << c.record_flags;
    if (!c.kept)
      continue;
    EXPECT_EQ(members.data_members()[0]->flags, c.view_flags) << c.record_flags;
    EXPECT_EQ(members.data_members()[0]->access, 1);
    EXPECT_EQ(members.data_members()[0]->name.str(), "m");
  }
}

TEST(Type_Members, MembersAreSortedByKind) {
  Built_Type_Table table;
  DbgTypeId base = table.class_type("B", {});
  DbgTypeId inner = table.class_type("inner_raw", {}, "Inner");
  // A kind-7 record standing between a class and its base: K's second base refers to this record,
  // not to B directly.
  Nested_Type alias_record;
  alias_record.member_type = base;
  alias_record.qualified_name = "Outer::B";
  DbgTypeId through_alias = table.add(alias_record);
  // One member of each sort in a single list, plus a Bare_Type that must land in no view. The two
  // nested records differ in their first argument: the one with 1 and a class behind it becomes a
  // nested class, the one with 0 a nested type.
  DbgTypeId klass =
      table.class_type("K", {table.base(base, true, 1), table.base(through_alias), table.data("d"),
                             table.nested(1, inner, "ignored", "ignored too"),
                             table.nested(0, DbgTypeId(), "T", "T second"),
                             table.method("f", 2, 1, 0x1F), table.add(Bare_Type())});
  Typed_Unit unit;
  // B is rooted before K, which makes K nodes[1] and lets both base views find B's node.
  Type_Entry_Node *base_node = unit.root(base);
  Type_Members &members = unit.root(klass)->symbol();
  EXPECT_EQ(members.node(), unit.nodes[1]);

  ASSERT_EQ(members.base_classes().size(), 2u);
  const Base_Class_Member &direct = *members.base_classes()[0];
  EXPECT_EQ(direct.name.str(), "B");
  EXPECT_EQ(direct.second_name.str(), "B");
  EXPECT_EQ(direct.access, 1);
  EXPECT_EQ(direct.is_virtual, 1u);
  EXPECT_EQ(members.base_classes()[0]->type_entry_node(), base_node);
  // Through a kind-7 record: its text names the base and its target is the type.
  const Base_Class_Member &aliased = *members.base_classes()[1];
  EXPECT_EQ(aliased.name.str(), "Outer::B");
  EXPECT_EQ(aliased.second_name.str(), "B");
  EXPECT_EQ(aliased.is_virtual, 0u);
  EXPECT_TRUE(same_type_words(aliased.type_reference, base));
  EXPECT_EQ(members.base_classes()[1]->type_entry_node(), base_node);

  EXPECT_EQ(names(members.data_members()), Names{"d"});
  ASSERT_EQ(members.nested_classes().size(), 1u);
  // Both names come from the class record that the member refers to, so the "ignored" texts of the
  // nested record must not show up.
  EXPECT_EQ(members.nested_classes()[0]->name.str(), "Inner");
  EXPECT_EQ(members.nested_classes()[0]->second_name.str(), "inner_raw");
  // Inner was never rooted in this unit, so its view has no node to give.
  EXPECT_EQ(members.nested_classes()[0]->type_entry_node(), nullptr);
  ASSERT_EQ(members.nested_types().size(), 1u);
  EXPECT_EQ(members.nested_types()[0]->name.str(), "T");
  EXPECT_EQ(members.nested_types()[0]->second_name.str(), "T second");
  ASSERT_EQ(members.methods().size(), 1u);
  const Method_Member &method = *members.methods()[0];
  EXPECT_EQ(method.name.str(), "f");
  EXPECT_EQ(method.method_kind, 2);
  EXPECT_EQ(method.access, 1);
  // All five low record bits are set and all five view bits come out. The equal numbers hide that
  // the bits change places on the way; the next test takes them one by one.
  EXPECT_EQ(method.flags, 0x1F);
}

// Each record bit is tried alone because the view orders them differently: 0x04 becomes 1, 0x02
// stays 2, 0x01 becomes 4, 0x10 becomes 8 and 0x08 becomes 16. Bit 0x20, which drops a data
// member, leaves a method in place with no flag set.
TEST(Type_Members, MethodFlagBits) {
  struct Case {
    uint32_t record_flags;
    uint8_t view_flags;
  } cases[] = {{0x04, 1}, {0x02, 2}, {0x01, 4}, {0x10, 8}, {0x08, 16}, {0x20, 0}};
  for (const Case &c : cases) {
    Built_Type_Table table;
    DbgTypeId klass = table.class_type("K", {table.method("f", 0, 2, c.record_flags)});
    Typed_Unit unit;
    Type_Members &members = unit.root(klass)->symbol();
    ASSERT_EQ(members.methods().size(), 1u);
    EXPECT_EQ(members.methods()[0]->flags, c.view_flags) << c.record_flags;
  }
}

// An access of 3 or 9 and a method kind of 7 lie outside 0 to 2. The member itself is kept, and
// the view shows 0 for the value in question.
TEST(Type_Members, WordsAboveTwoKeepTheDefaults) {
  Built_Type_Table table;
  DbgTypeId klass =
      table.class_type("K", {table.data("d", DbgTypeId(), 3), table.method("f", 7, 9)});
  Typed_Unit unit;
  Type_Members &members = unit.root(klass)->symbol();
  EXPECT_EQ(members.data_members()[0]->access, 0);
  EXPECT_EQ(members.methods()[0]->access, 0);
  EXPECT_EQ(members.methods()[0]->method_kind, 0);
}

// The same class is viewed through two units. With a reader of language code 3 the "__made" method
// is left out; without a reader there is no language to go by and both methods stay.
TEST(Type_Members, InternalMethodNamesNeedAReader) {
  Built_Type_Table table;
  DbgTypeId klass = table.class_type("K", {table.method("__made", 2), table.method("f", 2)});
  Scripted_Reader reader;
  reader.language_code = 3;
  Typed_Unit unit;
  unit.reader = &reader;
  EXPECT_EQ(names(unit.root(klass)->symbol().methods()), Names{"f"});
  Typed_Unit plain;
  EXPECT_EQ(names(plain.root(klass)->symbol().methods()), (Names{"__made", "f"}));
}

// Z derives from X and Y, both from W.
struct Diamond {
  // The optional names add one data member or method to Z itself, so a test can check that Z's own
  // name hides an inherited one.
  explicit Diamond(bool virtual_w, const char *own_data = nullptr,
                   const char *own_method = nullptr) {
    w = table.class_type("W", {table.data("w"), table.method("mw", 2)});
    // X carries one member for each rule of inheritance: m and m2 are repeated in Y, hidden_in_z
    // and own_m can be taken by Z, m0 and m1 have kinds other than 2, and closed and closed_m have
    // access 0.
    x = table.class_type("X", {table.base(w, virtual_w), table.data("m"), table.data("x"),
                               table.data("hidden_in_z"), table.data("closed", DbgTypeId(), 0),
                               table.method("m0", 0), table.method("m1", 1), table.method("m2", 2),
                               table.method("closed_m", 2, 0), table.method("own_m", 2)});
    y = table.class_type("Y", {table.base(w, virtual_w), table.data("m"), table.data("y"),
                               table.method("m2", 2), table.method("ym", 2)});
    std::vector<DbgTypeId> z_members{table.base(x), table.base(y)};
    if (own_data != nullptr)
      z_members.push_back(table.data(own_data));
    if (own_method != nullptr)
      z_members.push_back(table.method(own_method, 2));
    z = table.class_type("Z", z_members);
    // The rooting order fixes unit.nodes as W, X, Y, Z at 0 to 3. All the bases need a node, or
    // the walks from Z would leave them out.
    unit.root(w);
    unit.root(x);
    unit.root(y);
    z_node = unit.root(z);
  }
  Built_Type_Table table;
  Typed_Unit unit;
  DbgTypeId w, x, y, z;
  Type_Entry_Node *z_node;
};

// The walk goes down before it goes sideways: X, then X's base W, then Y. A non-virtual W comes
// again under Y, while a virtual one is listed only the first time.
TEST(Type_Members, AllBasesListNonVirtualRepeatsAndVirtualOnce) {
  Diamond plain(false);
  EXPECT_EQ(node_names(all_bases(*plain.z_node)), (Names{"X", "W", "Y", "W"}));
  Diamond shared(true);
  EXPECT_EQ(node_names(all_bases(*shared.z_node)), (Names{"X", "W", "Y"}));
}

// Names are gathered in the order of the base walk and the first one wins. X gives m, x and
// hidden_in_z, W gives w, and Y adds only y because its m is taken; the second visit to W adds
// nothing.
TEST(Type_Members, InheritedDataMembers) {
  Diamond d(false);
  Diamond with_own(false, "hidden_in_z");
  // m comes from X only; closed has access 0; hidden_in_z is Z's own.
  EXPECT_EQ(names(with_own.z_node->symbol().inherited_data_members()), (Names{"m", "x", "w", "y"}));
  EXPECT_EQ(names(d.z_node->symbol().inherited_data_members()),
            (Names{"m", "x", "hidden_in_z", "w", "y"}));
  // The second call returns the same list object, so a reference to it stays good across calls.
  const auto &first = d.z_node->symbol().inherited_data_members();
  EXPECT_EQ(&d.z_node->symbol().inherited_data_members(), &first);
  // m is X's view.
  Type_Members &x_members = d.unit.nodes[1]->symbol();
  // The inherited list holds plain pointers to views that X's own Type_Members owns; nothing is
  // copied for Z.
  EXPECT_EQ(first[0], x_members.data_members()[0].get());
}

// m0 and m1 fall out by kind and closed_m by access. Y's m2 repeats X's, so only ym is new from Y,
// and own_m disappears once Z has a method of that name.
TEST(Type_Members, InheritedMethodsAreKindTwoOnly) {
  Diamond d(false);
  Diamond with_own(false, nullptr, "own_m");
  EXPECT_EQ(names(d.z_node->symbol().inherited_methods()), (Names{"m2", "own_m", "mw", "ym"}));
  EXPECT_EQ(names(with_own.z_node->symbol().inherited_methods()), (Names{"m2", "mw", "ym"}));
  Type_Members &x_members = d.unit.nodes[1]->symbol();
  // X's own list still holds every kind, m0, m1, m2 and so on, which is why m2 is at index 2 there
  // and at 0 in Z's inherited list.
  EXPECT_EQ(d.z_node->symbol().inherited_methods()[0], x_members.methods()[2].get());
}

TEST(Type_Members, BaseWithoutNodeContributesNothing) {
  Built_Type_Table table;
  DbgTypeId lost = table.class_type("Lost", {table.data("lost_m")});
  DbgTypeId found = table.class_type("Found", {table.data("found_m")});
  DbgTypeId klass = table.class_type("K", {table.base(lost), table.base(found)});
  Typed_Unit unit;
  unit.root(found);
  Type_Entry_Node *node = unit.root(klass);
  // The two views treat an unresolved base differently: all_bases leaves it out, while bases()
  // keeps a null entry in its place, so the latter must be checked for null by its users.
  EXPECT_EQ(node_names(all_bases(*node)), Names{"Found"});
  EXPECT_EQ(names(node->symbol().inherited_data_members()), Names{"found_m"});
  EXPECT_EQ(node_names(node->type_object().bases()), (Names{"(none)", "Found"}));
  // Searched again: once the base has a node, it is found.
  Type_Entry_Node *lost_node = unit.root(lost);
  EXPECT_EQ(node->symbol().base_classes()[0]->type_entry_node(), lost_node);
}

// derived() goes one step only: Z reaches W through X and Y but is not listed for W. The relations
// object is kept by the node, so asking again gives the same address.
TEST(Type_Relations, BasesAndDirectlyDerivedTypes) {
  Diamond d(false);
  Type_Entry_Node *w = d.unit.nodes[0];
  Type_Entry_Node *x = d.unit.nodes[1];
  Type_Relations &of_w = w->type_object();
  EXPECT_EQ(of_w.node(), w);
  EXPECT_TRUE(of_w.bases().empty());
  EXPECT_EQ(node_names(of_w.derived()), (Names{"X", "Y"}));
  EXPECT_EQ(node_names(x->type_object().bases()), Names{"W"});
  EXPECT_EQ(node_names(x->type_object().derived()), Names{"Z"});
  EXPECT_EQ(node_names(d.z_node->type_object().bases()), (Names{"X", "Y"}));
  EXPECT_TRUE(d.z_node->type_object().derived().empty());
  EXPECT_EQ(&w->type_object(), &of_w);
}

// Damaged records: a type that is its own base, directly or through another.
TEST(Type_Members, BaseCyclesEndTheWalk) {
  Built_Type_Table table;
  // The base record has to exist before A, and B can only be made after A, so it starts with an
  // empty target and is pointed at B further down.
  DbgTypeId a_base = table.base(DbgTypeId());
  DbgTypeId a = table.class_type("A", {a_base, table.data("a", DbgTypeId(), 1)});
  DbgTypeId b = table.class_type("B", {table.base(a), table.data("b", DbgTypeId(), 1)});
  auto *record =
      const_cast<Base_Class_Type *>(static_cast<const Base_Class_Type *>(type_record(a_base)));
  // The record is changed in place through the const view the table hands out. This closes the
  // ring A, B, A, and it is done before any node reads the members.
  record->base_type = b;
  Typed_Unit unit;
  Type_Entry_Node *a_node = unit.root(a);
  unit.root(b);
  // Starting from A, the walk lists B, meets A again and stops, so the starting type does not show
  // up among its own bases and its own data member is not inherited.
  EXPECT_EQ(node_names(all_bases(*a_node)), Names{"B"});
  EXPECT_EQ(names(a_node->symbol().inherited_data_members()), Names{"b"});
  EXPECT_EQ(node_names(a_node->type_object().derived()), Names{"B"});
}

// Each level names the one below twice: the bases double at every level,
// and the walk stops at its bound.
TEST(Type_Members, RepeatedBasesAreBounded) {
  Built_Type_Table table;
  Typed_Unit unit;
  DbgTypeId below = table.class_type("L0", {table.data("l0")});
  // L0 is nodes[0], so level n is at nodes[n] and the last node is L30.
  unit.root(below);
  std::vector<std::string> level_names;
  for (int level = 1; level <= 30; ++level)
    level_names.push_back("L" + std::to_string(level));
  for (const std::string &name : level_names) {
    below = table.class_type(name.c_str(), {table.base(below), table.base(below)});
    unit.root(below);
  }
  Type_Entry_Node *top = unit.nodes.back();
  std::vector<Type_Entry_Node *> bases = all_bases(*top);
  // Without a bound L30 would list 2 + 4 + ... + 2^30 bases, over two thousand million entries.
  // The list is cut at 4096.
  EXPECT_EQ(bases.size(), 4096u);
  EXPECT_EQ(bases[0]->name().str(), "L29");
  // Going down first, the walk passes L29 to L0 in its first 30 entries, so l0 is found well
  // before the bound. The many further paths to L0 do not repeat the name.
  EXPECT_EQ(names(top->symbol().inherited_data_members()), Names{"l0"});
  // Eleven levels stay below the bound: 2 + 4 + ... + 2048 bases.
  EXPECT_EQ(all_bases(*unit.nodes[11]).size(), 4094u);
}

} // namespace
