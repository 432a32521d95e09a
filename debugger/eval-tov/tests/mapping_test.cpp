// Class mapping and type trees over a fixture D : B : A, through the library
// as the engine loads it.
#include "fake_types.hpp"
#include "tov_test_support.hpp"
#include "tov_type_mapper.hpp"
#include "tovir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using fakes::Fake_Type_Table;

constexpr const char *mappingFamily = "class A { long a; }\n"
                                      "class B : A { short b; double c; } protected 4\n"
                                      "class D : B { long x; double y; } protected 8 version 2.1\n";

class Mapping : public ::testing::Test {
protected:
  // The library made with TOVIR naming a repository file when one is given.
  void start(const std::string &repository_text = {}) {
    if (!repository_text.empty()) {
      std::string path = folder_.path() + "/classes.ir";
      std::ofstream(path) << repository_text;
      setenv("TOVIR", path.c_str(), 1);
    }
    create_ = tovtest::library_create();
    ASSERT_NE(create_, nullptr);
    ASSERT_EQ(create_(0, &services_, &tov_), 1);
  }
  // The repository reads the files TOVIR names when it is made.
  void TearDown() override {
    unsetenv("TOVIR");
    if (tov_ != nullptr) {
      tov_->releaseTypes();
      create_(1, nullptr, &tov_);
    }
  }
  Tov_Status build(uint32_t address, DbgTypeId &type, TovTypeScope *scope = nullptr) {
    Tov_Status status;
    status.bits = 0xFFFF;
    tov_->buildTypeTree(&world_.thread.record, address, scope == nullptr ? &scope_ : scope, &type,
                        &status);
    return status;
  }
  // The members of a class node: kinds with their offsets (BASECLASS 0).
  std::vector<std::pair<uint32_t, uint32_t>> items(const Class_Type &node) {
    std::vector<std::pair<uint32_t, uint32_t>> found;
    auto *list = tov::node_as<List_Type>(node.item_list, type_list);
    for (auto *e = list == nullptr ? nullptr : static_cast<Type_List_Element *>(list->first);
         e != nullptr; e = e->next) {
      void *item = tov::node_of(e->type);
      uint32_t kind = item == nullptr ? 0xFFFF : tov::kind_of(item);
      uint32_t offset =
          kind == type_data_member ? static_cast<Data_Member_Type *>(item)->offset.value : 0;
      found.emplace_back(kind, offset);
    }
    return found;
  }

  tovtest::Scratch_Folder folder_;
  tovtest::World world_{mappingFamily};
  tovtest::Existing_Files services_;
  tovtest::Fake_Scope scope_;
  Fake_Type_Table debug_;
  Tov_Create_Entry create_ = nullptr;
  TovEvaluator *tov_ = nullptr;
};

// The debug information declares D as a TOV class: its node is adjusted to
// the object's layout once.
TEST_F(Mapping, DebugInformationClassIsAdjustedOnce) {
  start();
  DbgTypeId a = debug_.class_type("A", 4, {debug_.member("a", tov::primitive(130), 0, 2)});
  DbgTypeId b = debug_.class_type("B", 16,
                                  {debug_.base(a), debug_.member("b", tov::primitive(129), 0, 2),
                                   debug_.member("c", tov::primitive(137), 8, 0)});
  DbgTypeId d_x = debug_.member("x", tov::primitive(130), 0, 2);
  DbgTypeId d_y = debug_.member("y", tov::primitive(137), 8, 1);
  DbgTypeId d = debug_.class_type("D", 16, {debug_.base(b), d_x, d_y});
  uint32_t object = world_.fixture.new_object("D");

  DbgTypeId type = d;
  Tov_Status status = build(object, type);
  EXPECT_EQ(status.bits, 1 | 2 | 4 | 8) << "found, a debug class, mapped, not built before";
  EXPECT_EQ(status.value, world_.fixture.class_object("D"));
  EXPECT_NE(status.record, nullptr);
  EXPECT_TRUE(tov::same_ref(type, d)) << "a class of the debug information keeps its reference";
  auto *node = debug_.at<Class_Type>(d);
  EXPECT_EQ(node->byte_size, world_.fixture.instance_size("D"));
  EXPECT_EQ(node->byte_size_copy, 16u) << "the declared size is kept";
  EXPECT_EQ(node->flags & (2 | 4 | 8), 2u | 4 | 8);
  // The direct parent B as a BASECLASS, then x unchanged, y moved by 8.
  EXPECT_EQ(items(*node),
            (std::vector<std::pair<uint32_t, uint32_t>>{
                {type_base_class, 0}, {type_data_member, 0}, {type_data_member, 16}}));
  auto *d_base = tov::node_as<Base_Class_Type>(
      static_cast<Type_List_Element *>(tov::node_as<List_Type>(node->item_list, type_list)->first)
          ->type,
      type_base_class);
  ASSERT_NE(d_base, nullptr);
  EXPECT_TRUE(tov::same_ref(d_base->base_type, b));
  EXPECT_EQ(d_base->flags & 3, 2u);
  // B, mapped as D's ancestor from the same information: its own parent A.
  auto *b_node = debug_.at<Class_Type>(b);
  EXPECT_EQ(b_node->flags & 8, 8u);
  EXPECT_EQ(items(*b_node),
            (std::vector<std::pair<uint32_t, uint32_t>>{
                {type_base_class, 0}, {type_data_member, 0}, {type_data_member, 12}}));

  // Again: nothing moves a second time.
  type = d;
  status = build(object, type);
  EXPECT_EQ(status.bits & (1 | 2 | 4), 1 | 2 | 4);
  EXPECT_EQ(items(*node)[2].second, 16u);
  EXPECT_EQ(items(*b_node)[2].second, 12u);

  // The layout answers where each class's data lies in a D.
  uint32_t offset = 0xDEAD;
  EXPECT_EQ(tov_->locateInObject(&world_.thread.record, object, &scope_, b, &offset), 1);
  EXPECT_EQ(offset, world_.fixture.data_offset("D", "B"));
  EXPECT_EQ(tov_->locateInObject(&world_.thread.record, object, &scope_, d, &offset), 1);
  EXPECT_EQ(offset, world_.fixture.data_offset("D", "D"));
  EXPECT_EQ(tov_->locateWithValues(&scope_, d, &offset), 1);
  EXPECT_EQ(offset, world_.fixture.data_offset("D", "D"));
  EXPECT_EQ(tov_->locate(&scope_, d, b, &offset), 1);
  EXPECT_EQ(offset, world_.fixture.data_offset("D", "B"));
  // A class of no entry: 1 with offset 0.
  DbgTypeId other = debug_.class_type("Other", 4, {}, 4 | 8);
  EXPECT_EQ(tov_->locate(&scope_, d, other, &offset), 1);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(tov_->locateWithValues(&scope_, other, &offset), 1);
  EXPECT_EQ(offset, 0u);
  // A is no debug class: its record has no class node and answers 0 in an object.
  EXPECT_EQ(tov_->locateInObject(&world_.thread.record, 0, &scope_, d, &offset), 0);
  // Inactive: nothing.
  tov_->setActive(0);
  EXPECT_EQ(tov_->locate(&scope_, d, b, &offset), 0);
  EXPECT_EQ(tov_->locateWithValues(&scope_, d, &offset), 0);
  EXPECT_EQ(tov_->locateInObject(&world_.thread.record, object, &scope_, d, &offset), 0);
  type = d;
  EXPECT_EQ(build(object, type).bits, 0);
  tov_->setActive(1);
}

// The debug information names an ancestor of the object's class: the
// object is mapped through the ancestor's entry.
TEST_F(Mapping, StaticAncestorMapsThroughItsEntry) {
  start();
  DbgTypeId b = debug_.class_type("B", 16, {debug_.member("b", tov::primitive(129), 0, 2)});
  uint32_t object = world_.fixture.new_object("D");
  DbgTypeId type = b;
  Tov_Status status = build(object, type);
  EXPECT_EQ(status.bits & (1 | 4), 1 | 4);
  EXPECT_EQ(status.value, world_.fixture.class_object("D"));
  uint32_t offset = 0;
  EXPECT_EQ(tov_->locateInObject(&world_.thread.record, object, &scope_, b, &offset), 1);
  EXPECT_EQ(offset, world_.fixture.data_offset("D", "B"));
  // A B object maps through its own entry, with the same class node.
  uint32_t b_object = world_.fixture.new_object("B");
  type = b;
  EXPECT_EQ(build(b_object, type).bits & 4, 4);
  EXPECT_EQ(tov_->locateInObject(&world_.thread.record, b_object, &scope_, b, &offset), 1);
  EXPECT_EQ(offset, world_.fixture.data_offset("B", "B"));
}

// Without the interface repository, a class the debug information does not
// mark stays unmapped and nothing is made for it.
TEST_F(Mapping, PlainClassWithoutRepositoryIsLeftAlone) {
  start();
  DbgTypeId b = debug_.class_type("B", 16, {}, 0);
  uint32_t object = world_.fixture.new_object("D");
  DbgTypeId type = b;
  EXPECT_EQ(build(object, type).bits, 0);
  EXPECT_TRUE(tov::same_ref(type, b));
  uint32_t offset = 0;
  EXPECT_EQ(tov_->locateWithValues(&scope_, b, &offset), 0) << "no mapper, no layout";
}

class Repository_Mapping : public Mapping {
protected:
  void SetUp() override {
    world_.fixture.add_typedef("D", "Point", "struct Point { long px; long py; }");
    start(world_.fixture.repository_text());
  }
};

// From the repository: D's members from its instance data, its typedefs
// among them, and a pointer to a B that is a D retyped to a pointer to D.
TEST_F(Repository_Mapping, PointerToAncestorIsRetypedToTheDynamicClass) {
  DbgTypeId b = debug_.class_type("B", 16, {}, 0);
  DbgTypeId pointer = debug_.pointer(b);
  uint32_t object = world_.fixture.new_object("D");
  uint32_t cell = world_.fixture.image().allocate(4);
  world_.fixture.image().put32(cell, object);

  DbgTypeId type = pointer;
  Tov_Status status = build(cell, type);
  EXPECT_EQ(status.bits, 1 | 4 | 8 | 16) << "flag 32 is cleared at the pointer";
  ASSERT_FALSE(tov::same_ref(type, pointer)) << "the pointer is retyped";
  auto *retyped = tov::node_as<Pointer_Type>(type, type_pointer);
  ASSERT_NE(retyped, nullptr);
  DbgTypeId class_type;
  auto *d = static_cast<Class_Type *>(tov::follow_to_class(retyped->target_type, class_type));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->kind, uint32_t(type_class_type));
  EXPECT_STREQ(d->name, "D");
  EXPECT_EQ(d->byte_size, world_.fixture.instance_size("D"));
  EXPECT_EQ(d->flags & (2 | 4 | 8), 2u | 8) << "built here, not a debug class";
  // The typedef Point (a CLASSDEF), the direct parent B, then x and y.
  EXPECT_EQ(items(*d), (std::vector<std::pair<uint32_t, uint32_t>>{{type_nested_type, 0},
                                                                   {type_base_class, 0},
                                                                   {type_data_member, 0},
                                                                   {type_data_member, 8}}));
  EXPECT_EQ(d->item_count, 4u);

  // The same class again gives the same tree.
  DbgTypeId again = pointer;
  build(cell, again);
  EXPECT_TRUE(tov::same_ref(again, type));

  // The class is hung under the root scope's class, found by "_tovir_".
  bool rooted = false;
  for (const auto &symbol : scope_.kept)
    rooted = rooted || symbol->name().str() == "_tovir_";
  EXPECT_TRUE(rooted);
  EXPECT_NE(std::string(tovirCallLog()).find("lookup D\n"), std::string::npos);
}

// The structure mapper: one STRUCTURE with names and offsets, its ancestors
// as members named by their last part, and no BASECLASS.
TEST_F(Repository_Mapping, StructureMapperBuildsStructures) {
  tovtest::Fake_Scope c_scope(2);
  DbgTypeId b = debug_.class_type("B", 16, {}, 0);
  uint32_t object = world_.fixture.new_object("D");
  DbgTypeId type = b;
  Tov_Status status = build(object, type, &c_scope);
  EXPECT_EQ(status.bits & (1 | 4 | 16), 1 | 4 | 16);
  auto *d = tov::node_as<Structure_Type>(type, type_structure);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "D");
  EXPECT_EQ(d->flags & (2 | 4), 2u | 4);
  std::vector<std::pair<std::string, uint32_t>> names;
  auto *list = tov::node_as<List_Type>(d->member_name_list, type_list);
  for (auto *e = static_cast<Value_List_Element *>(list->first); e != nullptr; e = e->next)
    names.emplace_back(e->name, e->value.value);
  EXPECT_EQ(names, (std::vector<std::pair<std::string, uint32_t>>{{"B", 0}, {"x", 0}, {"y", 8}}));
  EXPECT_EQ(d->member_count, 3u) << "the typedef is named, not counted";
  auto *types = tov::node_as<List_Type>(d->member_type_list, type_list);
  for (auto *e = static_cast<Type_List_Element *>(types->first); e != nullptr; e = e->next) {
    void *member = tov::node_of(e->type);
    EXPECT_TRUE(member == nullptr || tov::kind_of(member) != type_base_class);
  }
}

// Arrays, references and user types lead to the class they hold.
TEST_F(Repository_Mapping, ArraysReferencesAndUserTypesFollow) {
  DbgTypeId b = debug_.class_type("B", 16, {}, 0);
  uint32_t first = world_.fixture.new_object("D");
  // An array of two B that are D: adjusted once to D's size.
  uint32_t size = world_.fixture.instance_size("D");
  uint32_t array_at = world_.fixture.image().allocate(2 * size, 8);
  world_.fixture.image().put32(array_at, 0x4A424F54);
  world_.fixture.image().put32(array_at + 4, world_.fixture.class_object("D"));
  DbgTypeId array = debug_.array(b, 32);
  DbgTypeId type = array;
  Tov_Status status = build(array_at, type);
  EXPECT_EQ(status.bits & 4, 4);
  auto *node = debug_.at<Array_Type>(array);
  EXPECT_EQ(node->flags & 8, 8u);
  EXPECT_EQ(node->reserved, 2u) << "element count: 32 / 16";
  EXPECT_EQ(node->byte_size, 2 * 16u) << "the element's tree is B's own size";
  type = array;
  build(array_at, type);
  EXPECT_EQ(node->reserved, 2u) << "adjusted once";

  // A reference to a D through a user type: the reference, whose type the
  // user type was, now names D's tree; the user type keeps B.
  uint32_t cell = world_.fixture.image().allocate(4);
  world_.fixture.image().put32(cell, first);
  DbgTypeId user = debug_.user(b, "B_alias");
  DbgTypeId reference = debug_.reference(user);
  type = reference;
  status = build(cell, type);
  EXPECT_EQ(status.bits & (4 | 16), 4 | 16);
  EXPECT_TRUE(tov::same_ref(debug_.at<User_Type>(user)->target_type, b));
  auto *referenced = debug_.at<Single_Ref_Type>(reference);
  EXPECT_FALSE(tov::same_ref(referenced->target_type, user));
  DbgTypeId class_type;
  auto *d = static_cast<Class_Type *>(tov::follow_to_class(referenced->target_type, class_type));
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "D");
}

} // namespace

namespace {

// releaseTypes with DEBUGTOV set: the file is emptied, then every mapper's
// table is listed in it.
TEST_F(Repository_Mapping, ReleaseTypesListsTheMappedTrees) {
  std::ofstream("tov_zemb_types.out") << "left from before\n";
  setenv("DEBUGTOV", "1", 1);
  DbgTypeId b = debug_.class_type("B", 16, {}, 0);
  uint32_t object = world_.fixture.new_object("D");
  DbgTypeId type = b;
  ASSERT_EQ(build(object, type).bits & 4, 4);
  tov_->releaseTypes();
  unsetenv("DEBUGTOV");
  std::ifstream file("tov_zemb_types.out");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string golden_path = std::string(std::getenv("ORX_SOURCE_DIR")) +
                            "/debugger/eval-tov/tests/golden/mapped_dump.txt";
  std::ifstream golden_file(golden_path);
  std::string golden((std::istreambuf_iterator<char>(golden_file)),
                     std::istreambuf_iterator<char>());
  ASSERT_FALSE(golden.empty()) << golden_path;
  EXPECT_EQ(text, golden);
  // Released: nothing is listed again and the file stays.
  setenv("DEBUGTOV", "1", 1);
  tov_->releaseTypes();
  unsetenv("DEBUGTOV");
  std::ifstream again("tov_zemb_types.out");
  std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, golden) << "no mapper: the file is not touched";
}

TEST_F(Repository_Mapping, ReleaseTypesWithoutDebugTovWritesNothing) {
  DbgTypeId b = debug_.class_type("B", 16, {}, 0);
  uint32_t object = world_.fixture.new_object("D");
  DbgTypeId type = b;
  build(object, type);
  tov_->releaseTypes();
  EXPECT_FALSE(std::ifstream("tov_zemb_types.out").good());
}

} // namespace
