// Type record queries over records held in a reader's type table.
#include "eval/evaluator_proxy.hpp"
#include "program/program_location.hpp"
#include "program/unit_scope.hpp"
#include "readers/record_holder.hpp"
#include "readers/type_record_queries.hpp"
#include "readers/type_records.hpp"
#include "type_fixture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Records set by the test; an index never set has no holder.
using Test_Type_Table = Built_Type_Table;

// Checks the queries that work on type references: following aliases, picking records by kind,
// fetching member lists, asking the evaluator for a type's name, and searching lists by name.
// Records are put at chosen indexes of a table, and an index never put stands for a missing
// record. For the names, the Type_Names fixture links a unit to a recording proxy whose table
// entry is type_name_entry, so each question is seen twice: with its location in the proxy and
// with its type in name_calls. Output texts start as "kept", so an untouched output can be told
// from an emptied one.
User_Type alias_to(DbgTypeId target) {
  User_Type alias;
  alias.target_type = target;
  return alias;
}

// Both words count: the same index in another table is another type.
bool same(DbgTypeId a, DbgTypeId b) { return a.table == b.table && a.index == b.index; }

// The chain runs 603, 602, 601 and ends at 600, the first record that is not an alias. The answer
// is given both as the return value and in the second argument.
TEST(Type_Record_Queries, AliasesEndAtTheFirstOtherRecord) {
  Test_Type_Table table;
  Length_Type length;
  length.kind = type_length_type;
  DbgTypeId target = table.put(600, length);
  table.put(601, alias_to(target));
  table.put(602, alias_to(table.ref(601)));
  DbgTypeId start = table.put(603, alias_to(table.ref(602)));
  // The output starts as a non-empty reference, so a query that failed to write it would be
  // noticed.
  DbgTypeId result = table.ref(1);
  EXPECT_TRUE(same(resolve_aliases(start, result), target));
  EXPECT_TRUE(same(result, target));
  // A record that is no alias is its own answer.
  EXPECT_TRUE(same(resolve_aliases(target, result), target));
}

TEST(Type_Record_Queries, EmptyEndsGiveTheEmptyReference) {
  Test_Type_Table table;
  DbgTypeId to_empty = table.put(700, alias_to(DbgTypeId{}));
  DbgTypeId to_missing = table.put(701, alias_to(table.ref(999)));
  // 702 leads to 703, then 704, and back to 702; 705 leads to itself. Neither ring has an end, so
  // the search has to notice that and give the empty reference.
  DbgTypeId cycle = table.put(702, alias_to(table.ref(703)));
  table.put(703, alias_to(table.ref(704)));
  table.put(704, alias_to(cycle));
  DbgTypeId self = table.put(705, alias_to(table.ref(705)));
  for (DbgTypeId start : {DbgTypeId{}, to_empty, table.ref(999), to_missing, cycle, self}) {
    // The preset is needed here above all: the expected answer is empty, and an empty start value
    // would pass even if nothing were written.
    DbgTypeId result = table.ref(1);
    resolve_aliases(start, result);
    EXPECT_EQ(result.table, nullptr) << start.index;
    EXPECT_EQ(result.index, 0u) << start.index;
  }
}

TEST(Type_Record_Queries, KindsAndMemberLists) {
  Test_Type_Table table;
  int element = 0;
  // Both lists point at the same element and differ only in form. Form 3 hands out its first
  // pointer and form 1 gives null, so the pointer alone does not decide.
  List_Type list3;
  list3.form = 3;
  list3.first = &element;
  List_Type list1 = list3;
  list1.form = 1;
  Class_Type klass;
  Nested_Type nested;
  DbgTypeId r3 = table.put(800, list3);
  DbgTypeId r1 = table.put(801, list1);
  DbgTypeId r6 = table.put(802, klass);
  DbgTypeId r7 = table.put(803, nested);
  EXPECT_EQ(member_list_of(r3), &element);
  EXPECT_EQ(member_list_of(r1), nullptr);
  EXPECT_EQ(member_list_of(r6), nullptr);
  EXPECT_EQ(member_list_of(DbgTypeId{}), nullptr);
  EXPECT_NE(record_if_kind_6(r6), nullptr);
  EXPECT_EQ(record_if_kind_6(r7), nullptr);
  EXPECT_NE(record_if_kind_7(r7), nullptr);
  EXPECT_EQ(record_if_kind_7(r6), nullptr);
  EXPECT_EQ(record_if_kind_7(table.ref(999)), nullptr);
  EXPECT_EQ(record_if_kind_6(DbgTypeId{}), nullptr);
  // The returned pointer is to the start of the record, whose first word is its kind.
  EXPECT_EQ(*static_cast<const uint32_t *>(record_if_kind_6(r6)), uint32_t{type_class_type});
}

// What the type-name entry was called with.
struct Name_Calls {
  std::vector<const char *> names;
  std::vector<DbgTypeId> types;
};
// The table entry is a plain function pointer and can carry no state, so the calls are kept in a
// global that SetUp empties before each test.
Name_Calls name_calls;

const char *type_name_entry(const char *name, DbgTypeId type) {
  name_calls.names.push_back(name);
  name_calls.types.push_back(type);
  return "named";
}

// Keeps the location each type-name question comes with.
class Recording_Proxy : public Evaluator_Proxy {
public:
  explicit Recording_Proxy(const DbgEvaluatorTable &table) : Evaluator_Proxy(2, table) {}
  // The location arrives as an untyped pointer that must be a Program_Location. Its parts are
  // copied out during the call, so nothing relies on the location living longer, and the question
  // then goes on to the real proxy code, which reaches the table entry.
  IString type_text(const void *location, DbgTypeId type) override {
    auto *at = static_cast<const Program_Location *>(location);
    owners.push_back(at->owner());
    sources.push_back(at->source());
    lines.push_back(at->line());
    fixed.push_back(at->fixed());
    return Evaluator_Proxy::type_text(location, type);
  }
  std::vector<Unit_Scope *> owners;
  std::vector<const Source_File_Node *> sources;
  std::vector<uint32_t> lines;
  std::vector<const Module_Address *> fixed;
};

// A unit with the given parts and evaluator.
class Named_Unit : public Unit_Scope {
public:
  Named_Unit() : Unit_Scope(nullptr, nullptr, nullptr) {}
  const std::vector<Source_File_Node *> &scope_nodes() override { return parts; }
  Evaluator_Proxy *code_object() override { return proxy; }
  std::vector<Source_File_Node *> parts;
  // The unit only borrows the proxy; the fixture owns it, and a null pointer stands for a unit
  // without an evaluator.
  Evaluator_Proxy *proxy = nullptr;
};

class Type_Names : public ::testing::Test {
protected:
  void SetUp() override {
    name_calls = Name_Calls();
    DbgEvaluatorTable table{};
    // Just this one entry is filled in; the empty braces leave the others null.
    table.DbgTypeName = type_name_entry;
    proxy = std::make_unique<Recording_Proxy>(table);
    unit.proxy = proxy.get();
  }
  std::unique_ptr<Recording_Proxy> proxy;
  Named_Unit unit;
  Test_Type_Table table;
};

// A location needs a source part, so with no parts the query returns before it reaches the proxy,
// and the text keeps its old value.
TEST_F(Type_Names, WithoutPartsNothingIsAsked) {
  IString text("kept");
  type_name_text(unit, table.ref(5), text);
  EXPECT_EQ(text.str(), "kept");
  EXPECT_TRUE(name_calls.types.empty());
  EXPECT_TRUE(proxy->owners.empty());
}

TEST_F(Type_Names, TheEvaluatorNamesTheTypeAtTheFirstPart) {
  // These are invented addresses that serve only as identities to compare. Nothing on this path
  // may read through them.
  auto *first = reinterpret_cast<Source_File_Node *>(uintptr_t{0x40});
  auto *second = reinterpret_cast<Source_File_Node *>(uintptr_t{0x80});
  unit.parts = {first, second};
  IString text("kept");
  type_name_text(unit, table.ref(5), text);
  EXPECT_EQ(text.str(), "named");
  ASSERT_EQ(name_calls.types.size(), 1u);
  EXPECT_EQ(name_calls.names[0], nullptr);
  EXPECT_TRUE(same(name_calls.types[0], table.ref(5)));
  ASSERT_EQ(proxy->owners.size(), 1u);
  EXPECT_EQ(proxy->owners[0], &unit);
  EXPECT_EQ(proxy->sources[0], first);
  EXPECT_EQ(proxy->lines[0], 0u);
  EXPECT_EQ(proxy->fixed[0], nullptr);
  // Without an evaluator the text stays.
  unit.proxy = nullptr;
  text = IString("kept");
  type_name_text(unit, table.ref(5), text);
  EXPECT_EQ(text.str(), "kept");
}

TEST_F(Type_Names, TargetTypeNamesTheReturnType) {
  unit.parts = {reinterpret_cast<Source_File_Node *>(uintptr_t{0x40})};
  uint32_t index = 900;
  // All three routine kinds share the record layout with a return type, and the question must be
  // about that type, index 42, not about the routine itself.
  for (uint32_t kind : {type_routine_type, type_function_type, type_procedure_type}) {
    Procedure_Type routine;
    routine.kind = kind;
    routine.return_type = table.ref(42);
    DbgTypeId type = table.put(index++, routine);
    IString text("kept");
    target_type_name(unit, type, text);
    EXPECT_EQ(text.str(), "named") << kind;
    ASSERT_FALSE(name_calls.types.empty());
    EXPECT_TRUE(same(name_calls.types.back(), table.ref(42)));
  }
  // The count is taken before the cases that must ask nothing: a record of another kind, the empty
  // reference and an index without a record. It has to be the same afterwards.
  size_t asked = name_calls.types.size();
  Procedure_Type flag;
  flag.kind = type_flag_type;
  for (DbgTypeId type : {table.put(index++, flag), DbgTypeId{}, table.ref(999)}) {
    IString text("kept");
    target_type_name(unit, type, text);
    EXPECT_EQ(text.str(), "kept");
  }
  EXPECT_EQ(name_calls.types.size(), asked);
}

// The list query takes pointers to any record with a name field, so a local type is enough to test
// it.
struct Named_Record {
  uint32_t kind = 0;
  IString name;
};

// Names are matched whole and with case: neither the beginning "bet" nor "BETA" finds "beta". An
// empty list answers 0.
TEST(Type_Record_Queries, ListsByName) {
  EXPECT_EQ(list_has_name({}, "a"), 0u);
  std::vector<IString> names{"alpha", "beta"};
  EXPECT_EQ(list_has_name(names, "beta"), 1u);
  EXPECT_EQ(list_has_name(names, "bet"), 0u);
  EXPECT_EQ(list_has_name(names, "BETA"), 0u);
  Named_Record one{1, "x"};
  Named_Record two{2, "y"};
  std::vector<Named_Record *> records{&one, &two};
  EXPECT_EQ(list_has_entry_name(records, IString("y")), 1u);
  EXPECT_EQ(list_has_entry_name(records, IString("z")), 0u);
  EXPECT_EQ(list_has_entry_name(std::vector<Named_Record *>{}, IString("x")), 0u);
}

} // namespace
