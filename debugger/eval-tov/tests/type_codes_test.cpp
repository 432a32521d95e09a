// Type codes as type nodes: the kinds' table, names, the name cache and the
// layouts of structures and unions against ctypes.
#include "tov_evaluator_object.hpp"
#include "tov_name_environment.hpp"
#include "tov_node_builder.hpp"
#include "tov_test_support.hpp"
#include "tov_type_mapper.hpp"
#include "tov_types.hpp"
#include "tovtc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Owns one parsed type code and frees it at the end of the scope. Copying is ruled out because two
// owners would free the same code twice.
struct Parsed {
  explicit Parsed(const char *text) : tc(tcParse(text, &error)) {}
  ~Parsed() { tcFree(tc, nullptr); }
  Parsed(const Parsed &) = delete;
  Parsed &operator=(const Parsed &) = delete;
  // Must stay above tc. Members are initialised in the order of declaration, so error is set to
  // null first and tcParse can then write its message; the other way round, the null would wipe
  // the message out.
  const char *error = nullptr;
  TypeCode tc;
};

class Type_Codes : public ::testing::Test {
protected:
  // Picks the mapper by language: 2 gives the one that builds structures, any other value the one
  // that builds classes. The scope's language is set first, so the mapper never sees the old one.
  // A test calls this before map, as mapper_ is null until then.
  void make(uint8_t language) {
    scope_.language = language;
    mapper_ = language == 2 ? make_structure_mapper(owner_, &scope_, nullptr)
                            : make_class_mapper(owner_, &scope_, nullptr);
  }
  // Parses the text, maps it and returns the type. The type code is freed on return, so whatever
  // the tests read from the nodes afterwards must not depend on it.
  DbgTypeId map(const char *text, uint32_t *end = nullptr, const std::string &scope = "M") {
    Parsed parsed(text);
    EXPECT_NE(parsed.tc, nullptr) << text << ": " << (parsed.error ? parsed.error : "");
    DbgTypeId out;
    // Mapping starts at offset 4 rather than 0, and the answer is the offset just past the type. A
    // "long" gives 8, so a size is always the answer minus 4.
    uint32_t past = mapper_->mapTypeCode(parsed.tc, scope, 4, nullptr, out);
    if (end != nullptr)
      *end = past;
    return out;
  }
  template <class Node> Node *node(const DbgTypeId &type, uint32_t kind) {
    return tov::node_as<Node>(type, kind);
  }
  // The members of a STRUCTURE: names with offsets and their types.
  std::vector<std::pair<std::string, uint32_t>> members(const Structure_Type &structure) {
    std::vector<std::pair<std::string, uint32_t>> found;
    auto *names = tov::node_as<List_Type>(structure.member_name_list, type_list);
    for (auto *e = names == nullptr ? nullptr : static_cast<Value_List_Element *>(names->first);
         e != nullptr; e = e->next)
      found.emplace_back(e->name, e->value.value);
    return found;
  }
  std::vector<DbgTypeId> member_types(const DbgTypeId &list_type) {
    std::vector<DbgTypeId> found;
    auto *list = tov::node_as<List_Type>(list_type, type_list);
    for (auto *e = list == nullptr ? nullptr : static_cast<Type_List_Element *>(list->first);
         e != nullptr; e = e->next)
      found.push_back(e->type);
    return found;
  }

  // Each member's offset, then the members of a structure member, in order.
  void walk(const DbgTypeId &type, std::vector<uint32_t> &found) {
    auto *structure = tov::node_as<Structure_Type>(type, type_structure);
    if (structure == nullptr)
      return;
    auto names = members(*structure);
    auto types = member_types(structure->member_type_list);
    EXPECT_EQ(structure->member_count, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      found.push_back(names[i].second);
      // Names and types are two separate lists matched by position. If the type list were shorter,
      // this stops the walk from reading past its end.
      if (i < types.size())
        walk(types[i], found);
    }
  }

  TovEvaluatorObject owner_{nullptr};
  tovtest::Fake_Scope scope_;
  // Last, so that the mapper is destroyed before the owner and the scope it works with.
  std::unique_ptr<TovTypeMapper> mapper_;
};

TEST_F(Type_Codes, KindsGiveTheirNodesAndPrimitives) {
  make(2);
  // A kind of 0 marks a row whose answer is a bare index without a table. In the other rows the
  // index depends on what was built before, so the node's kind is compared instead.
  struct Case {
    const char *text;
    uint32_t primitive; // when the answer has no table
    uint32_t kind;      // else the node's kind
    uint32_t size;
  } cases[] = {
      {"null", 122, 0, 0},
      {"void", 151, 0, 0},
      {"short", 129, 0, 2},
      {"long", 130, 0, 4},
      {"ushort", 133, 0, 2},
      {"ulong", 134, 0, 4},
      {"float", 136, 0, 4},
      {"double", 137, 0, 8},
      {"boolean", 128, 0, 1},
      {"char", 128, 0, 1},
      {"octet", 132, 0, 1},
      {"typecode", 134, 0, 4},
      {"principal", 0, 0, 4},
      {"self<M>", 0, 0, 0},
      {"any", 0, type_structure, 8},
      {"objref Other", 0, type_pointer, 4},
      {"struct S { long a; }", 0, type_structure, 4},
      {"union U (long) { 1: long a; 2: double b; }", 0, type_structure, 16},
      {"enum E { a, b, c }", 0, type_enumeration, 4},
      {"string", 0, type_pointer, 4},
      {"sequence<long>", 0, type_structure, 12},
      {"array<long, 4>", 0, type_array, 16},
      {"pointer<long>", 0, type_pointer, 4},
      {"foreign<Blob, 12>", 0, type_array, 12},
  };
  for (const Case &c : cases) {
    uint32_t end = 0;
    DbgTypeId out = map(c.text, &end);
    // The start is not rounded up to the type's alignment. The union has a long at 0 and its
    // largest arm, a double, at 8, so 16 bytes in all, and the answer is 4 + 16 = 20 although 4 is
    // no multiple of 8.
    EXPECT_EQ(end, 4 + c.size) << c.text;
    if (c.kind == 0) {
      EXPECT_EQ(out.table, nullptr) << c.text;
      // "principal" and "self<M>" both answer index 0, yet the first still takes up 4 bytes and
      // the second none.
      EXPECT_EQ(out.index, c.primitive) << c.text;
      continue;
    }
    void *made = tov::node_of(out);
    ASSERT_NE(made, nullptr) << c.text;
    EXPECT_EQ(tov::kind_of(made), c.kind) << c.text;
  }
  // An unknown kind is an unsigned long.
  TypeCode unknown = tcNew(99);
  DbgTypeId out;
  mapper_->mapTypeCode(unknown, "M", 0, nullptr, out);
  EXPECT_EQ(out.table, nullptr);
  EXPECT_EQ(out.index, 134u);
  tcFree(unknown, nullptr);

  auto *pointer = node<Pointer_Type>(map("pointer<long>"), type_pointer);
  EXPECT_EQ(pointer->target_type.index, 130u);
  auto *string = node<Pointer_Type>(map("string"), type_pointer);
  // A string is a pointer to the same primitive, 128, that "char" gives.
  EXPECT_EQ(string->target_type.index, 128u);
  auto *array = node<Array_Type>(map("array<double, 3>"), type_array);
  // Three doubles of 8 bytes each.
  EXPECT_EQ(array->byte_size, 24u);
  EXPECT_EQ(array->element_type.index, 137u);
  auto *foreign = node<Array_Type>(map("foreign<Blob, 12>"), type_array);
  EXPECT_STREQ(foreign->name, "Blob");
  // A foreign type is opaque: its 12 bytes become an array of 12 characters that carries the
  // foreign name.
  EXPECT_EQ(foreign->element_type.index, 128u);
  // The name "Other" was never entered in the cache, so there is no class to point at and the null
  // class takes its place.
  auto *objref = node<Pointer_Type>(map("objref ::Other"), type_pointer);
  EXPECT_TRUE(tov::same_ref(objref->target_type, mapper_->null_class()))
      << "an interface not cached points at the null class";

  auto *any = node<Structure_Type>(map("any"), type_structure);
  ASSERT_NE(any, nullptr);
  EXPECT_STREQ(any->name, "Any");
  // An "any" is laid out as a kind of 4 bytes followed by a pointer, which makes up the 8 bytes in
  // the table above.
  auto any_members = members(*any);
  ASSERT_EQ(any_members.size(), 2u);
  EXPECT_EQ(any_members[0], std::make_pair(std::string("_type"), 0u));
  EXPECT_EQ(any_members[1], std::make_pair(std::string("_value"), 4u));
  // Types come in the order of the member names, so item 0 belongs to "_type" and item 1 to
  // "_value".
  auto *kinds = node<Enumeration_Type>(member_types(any->member_type_list)[0], type_enumeration);
  ASSERT_NE(kinds, nullptr);
  EXPECT_STREQ(kinds->name, "_type");
  EXPECT_EQ(kinds->low.value, 1u);
  EXPECT_EQ(kinds->high.value, 103u);
  auto *value = node<Pointer_Type>(member_types(any->member_type_list)[1], type_pointer);
  EXPECT_EQ(value->target_type.index, 128u);
}

TEST_F(Type_Codes, EnumeratorsCountFromOne) {
  make(3);
  auto *made = node<Enumeration_Type>(map("enum Colour { red, green, blue }"), type_enumeration);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->name, "Colour");
  // Values follow the position in the text, starting at 1 and not at 0 as in C, so three names run
  // from 1 to 3. The bounds and the list must agree, because both are stored in the node.
  EXPECT_EQ(made->low.value, 1u);
  EXPECT_EQ(made->high.value, 3u);
  EXPECT_EQ(made->element_type.index, 134u);
  auto *list = tov::node_as<List_Type>(made->enumerator_list, type_list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->form, 2u);
  std::vector<std::pair<std::string, uint32_t>> values;
  for (auto *e = static_cast<Value_List_Element *>(list->first); e != nullptr; e = e->next)
    values.emplace_back(e->name, e->value.value);
  EXPECT_EQ(values,
            (std::vector<std::pair<std::string, uint32_t>>{{"red", 1}, {"green", 2}, {"blue", 3}}));
}

TEST_F(Type_Codes, SequenceNames) {
  make(2);
  struct Case {
    const char *text;
    const char *name;
  } cases[] = {{"sequence<long>", "Long_Sequence"},
               {"sequence<sequence<long>>", "Long_Sequence_Sequence"},
               {"sequence<struct P { short x; }>", "P_Sequence"}};
  // The name is the element's name with "_Sequence" added, worked out from the inside:
  // sequence<long> is Long_Sequence, so a sequence of it is Long_Sequence_Sequence. A structure
  // lends its own name.
  for (const Case &c : cases) {
    auto *made = node<Structure_Type>(map(c.text), type_structure);
    ASSERT_NE(made, nullptr) << c.text;
    EXPECT_STREQ(made->name, c.name);
    auto found = members(*made);
    ASSERT_EQ(found.size(), 3u) << c.text;
    EXPECT_EQ(found[0].first, "_maximum");
    // The three members take 4 bytes each, at 0, 4 and 8, whatever the element type is, since the
    // elements lie behind _buffer.
    EXPECT_EQ(found[1], std::make_pair(std::string("_length"), 4u));
    EXPECT_EQ(found[2], std::make_pair(std::string("_buffer"), 8u));
    EXPECT_EQ(made->member_count, 3u) << "the count is the members listed";
  }
}

TEST_F(Type_Codes, SameStructTwiceIsBuiltOnce) {
  make(2);
  DbgTypeId first = map("struct Point { long x; long y; }");
  // The first mapping may use any number of indices. Only the second one is measured, and it must
  // come from the name cache.
  uint32_t next = mapper_->table().next_index();
  DbgTypeId second = map("struct Point { long x; long y; }");
  EXPECT_TRUE(tov::same_ref(first, second));
  EXPECT_EQ(mapper_->table().next_index(), next) << "no node was built";
}

TEST_F(Type_Codes, ClassMapperBuildsClassDefsListedInTheOuterBuilder) {
  make(3);
  Parsed parsed("struct Point { long x; double y; }");
  TovNodeBuilder outer(mapper_->table());
  DbgTypeId out;
  // With language 3 the answer is a nested type that wraps the class, and it is also added to the
  // outer builder. The scope "Shape" is not known yet, so the link to it has to wait.
  mapper_->mapTypeCode(parsed.tc, "Shape", 0, &outer, out);
  auto *classdef = node<Nested_Type>(out, type_nested_type);
  ASSERT_NE(classdef, nullptr);
  auto *made = node<Class_Type>(classdef->member_type, type_class_type);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->name, "Point");
  // The long takes bytes 0 to 3, then 4 bytes of padding bring the double to 8, and it ends at 16.
  EXPECT_EQ(made->byte_size, 16u);
  EXPECT_EQ(made->item_count, 2u);
  std::vector<uint32_t> offsets;
  // Here each member is a node with its own offset, unlike the structure mapper's two parallel
  // lists of names and types.
  for (const DbgTypeId &member : member_types(made->item_list)) {
    auto *data = node<Data_Member_Type>(member, type_data_member);
    ASSERT_NE(data, nullptr);
    offsets.push_back(data->offset.value);
  }
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 8}));
  EXPECT_EQ(outer.member_count(), 1u) << "the nested type is a member of the outer class";
  // Its containing class waits for "Shape".
  EXPECT_TRUE(tov::is_null(classdef->enclosing_type));
  mapper_->names().enter_back("Shape", mapper_->null_class());
  // Entering the name is followed by an explicit resolve. The waiting node is then changed in
  // place, so the classdef pointer taken earlier shows the new link.
  mapper_->names().resolve_pending();
  EXPECT_TRUE(tov::same_ref(classdef->enclosing_type, mapper_->null_class()));
}

TEST_F(Type_Codes, PointerToSelfIsPatchedWhenTheTypeArrives) {
  make(2);
  // The pointer is mapped while Link itself is still being built, so its target cannot be known
  // yet. Once the structure exists the target is filled in, without the test calling
  // resolve_pending, and nothing is left waiting.
  DbgTypeId list = map("struct Link { long value; pointer<self<Link>> next; }", nullptr, "");
  auto *made = node<Structure_Type>(list, type_structure);
  ASSERT_NE(made, nullptr);
  auto *next = node<Pointer_Type>(member_types(made->member_type_list)[1], type_pointer);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(tov::same_ref(next->target_type, list));
  EXPECT_EQ(mapper_->names().pending_count(), 0u);
}

TEST(Names, QualifiedLookupDropsInnerScopesNeverTheWhole) {
  TovNameEnvironment names;
  DbgTypeId a_c = tov::primitive(1);
  names.enter_back("A::C", a_c);
  names.enter_back("C", tov::primitive(2));
  ASSERT_TRUE(names.lookup("A::B::C").has_value());
  // "A::B::C" itself is not there, so the scope next to the last part is dropped and "A::C" is
  // found. Index 1 tells it apart from the plain "C", which has index 2.
  EXPECT_EQ(names.lookup("A::B::C")->index, 1u);
  EXPECT_EQ(names.lookup("A::X::Y::C").value_or(DbgTypeId()).index, 1u) << "A::X::C, then A::C";
  // A plain "C" was entered above, so this fails only because the lookup stops before it gives up
  // the last scope.
  EXPECT_FALSE(names.lookup("B::C").has_value()) << "the last part alone is never tried";
  EXPECT_FALSE(names.lookup("A::B::D").has_value());
}

// The layouts the structure mapper gives seeded nested structs and unions
// are those ctypes gives the same members on this host.
TEST_F(Type_Codes, StructAndUnionOffsetsAsCtypesLaysThemOut) {
  make(2);
  std::string script =
      std::string(std::getenv("ORX_SOURCE_DIR")) + "/debugger/eval-tov/tests/ctypes_layout.py";
  std::string command = "/usr/bin/python3 " + script + " 20261219 2000";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string line;
  int cases = 0;
  char buffer[65536];
  // Each line holds a type's text, a tab and the expected numbers: first the whole size, then the
  // offsets in the order in which walk visits them.
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    line = buffer;
    // The final line may come without a newline, so one is removed only if it is there.
    if (!line.empty() && line.back() == '\n')
      line.pop_back();
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::string text = line.substr(0, tab);
    std::vector<uint32_t> expected;
    std::istringstream numbers(line.substr(tab + 1));
    for (uint32_t n; numbers >> n;)
      expected.push_back(n);
    uint32_t end = 0;
    DbgTypeId out = map(text.c_str(), &end, "");
    // The start offset of 4 is taken off again to get the size, which goes first to match the
    // script's order.
    std::vector<uint32_t> found{end - 4};
    walk(out, found);
    ASSERT_EQ(found, expected) << text;
    ++cases;
  }
  // The exit status and the count belong together: a script that fails or stops early would
  // otherwise pass on the cases it did print.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(cases, 2000);
}

} // namespace
