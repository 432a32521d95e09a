// The repository binding and the scope classes, judged by the stand-ins'
// call logs; and the class records of a mapper.
#include "fake_types.hpp"
#include "tov.h"
#include "tov_evaluator_object.hpp"
#include "tov_node_builder.hpp"
#include "tov_test_support.hpp"
#include "tov_type_mapper.hpp"
#include "tov_type_symbol.hpp"
#include "tovdbg.h"
#include "tovir.h"
#include "tovtc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// An empty log proves that no call was made only if it was emptied first, so this runs before the
// mapper is made and covers its construction as well.
void clear_logs() {
  tovClearCallLog();
  tovirClearCallLog();
  tcClearCallLog();
}

// Without a repository path list the binding is tried once and is not
// available: the libraries are never called.
TEST(Repository, NoPathListMakesNoCall) {
  // A path list inherited from the environment would change the outcome, so it is removed before
  // anything can look at it.
  unsetenv("TOVIR");
  clear_logs();
  tovtest::World world("class A { long a; } class D : A { long x; }");
  TovEvaluatorObject owner(nullptr);
  tovtest::Fake_Scope scope(3);
  auto mapper = make_class_mapper(owner, &scope, nullptr);
  owner.set_current_thread(&world.thread);
  uint32_t object = world.fixture.new_object("D");
  fakes::Fake_Type_Table debug;
  DbgTypeId plain = debug.class_type("D", 8, {}, 0);
  // The record starts as null and has to be null afterwards: a result of 0 means that nothing was
  // mapped and nothing was handed out.
  TovClassRecord *record = nullptr;
  EXPECT_EQ(mapper->mapObjectClass(object, world.fixture.class_object("D"),
                                   TovTypeMapper::mode_repository, plain, &record),
            0);
  EXPECT_EQ(record, nullptr);
  EXPECT_STREQ(tovCallLog(), "");
  EXPECT_STREQ(tovirCallLog(), "");
  EXPECT_STREQ(tcCallLog(), "");
}

class Scopes : public ::testing::Test {
protected:
  void SetUp() override {
    unsetenv("TOVIR");
    mapper_ = make_class_mapper(owner_, &scope_, nullptr);
  }
  // Follows a type to its class and returns that node, or null when there is none. The kind is
  // compared as well, because the cast alone does not show that the node really is a class.
  Class_Type *class_of(const DbgTypeId &type) {
    DbgTypeId class_type;
    auto *node = static_cast<Class_Type *>(tov::follow_to_class(type, class_type));
    return node != nullptr && node->kind == type_class_type ? node : nullptr;
  }
  // Members are destroyed in reverse order, so the mapper goes first, while the owner and the
  // scope it was made with are still alive. Keep mapper_ last.
  TovEvaluatorObject owner_{nullptr};
  tovtest::Fake_Scope scope_;
  std::unique_ptr<TovTypeMapper> mapper_;
};

TEST_F(Scopes, ClassesOfTheScopeAreMadeOnce) {
  // The mapper registered its Null_Class in the root: one "_tovir_" symbol.
  ASSERT_EQ(scope_.kept.size(), 1u);
  // The reference is to the symbol itself and not to its place in the vector, so it stays valid
  // even if kept grows.
  const Symbol_Entry_Base &symbol = *scope_.kept[0];
  EXPECT_EQ(symbol.name().str(), "_tovir_");
  EXPECT_EQ(symbol.second_name().str(), "_tovir_");
  EXPECT_EQ(symbol.owner(), scope_.identity());
  auto *record = static_cast<const Named_Type_Record *>(symbol.record());
  EXPECT_EQ(record->kind, uint32_t(symbol_udt));
  EXPECT_STREQ(record->name, "_tovir_");
  Class_Type *root = class_of(record->type);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->name, "_tovir_");
  // The one item is the Null_Class that the mapper registered. The later count of 2 builds on it.
  EXPECT_EQ(root->item_count, 1u);

  TovNodeBuilder nodes(mapper_->table());
  DbgTypeId c = nodes.class_def(nodes.class_node("C", 0, 0, DbgTypeId(), 10));
  std::string scope = "A::B";
  // Each part of "A::B" gets a class of its own, A under the root and B under A, and C becomes a
  // member of B. The answer is the nested type of the innermost scope, B, so the test climbs
  // outwards from it through enclosing_type.
  DbgTypeId b_tree = mapper_->registerInScope(&scope, "C", c);
  Class_Type *b = class_of(b_tree);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "B");
  EXPECT_EQ(b->item_count, 1u);
  auto *b_def = tov::node_as<Nested_Type>(b_tree, type_nested_type);
  ASSERT_NE(b_def, nullptr);
  Class_Type *a = class_of(b_def->enclosing_type);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "A");
  auto *a_def = tov::node_as<Nested_Type>(b_def->enclosing_type, type_nested_type);
  ASSERT_NE(a_def, nullptr);
  EXPECT_EQ(class_of(a_def->enclosing_type), root) << "A hangs under the root";
  // Only direct members count: the root now holds the Null_Class and A, while B is counted in A
  // and C in B.
  EXPECT_EQ(root->item_count, 2u);
  EXPECT_EQ(scope_.kept.size(), 1u) << "one root symbol";

  // A second class under A::B only adds a member.
  uint32_t next = mapper_->table().next_index();
  DbgTypeId d = nodes.class_def(nodes.class_node("D", 0, 0, DbgTypeId(), 10));
  // The index is read again here because building D has just used some up. What follows must
  // measure registerInScope alone, which finds A and B already made and so needs no new node.
  next = mapper_->table().next_index();
  DbgTypeId again = mapper_->registerInScope(&scope, "D", d);
  EXPECT_EQ(class_of(again), b);
  EXPECT_EQ(b->item_count, 2u);
  EXPECT_EQ(root->item_count, 2u);
  EXPECT_EQ(mapper_->table().next_index(), next) << "no node was built";
  // item_list and item_count are kept separately, so the list is walked to show that adding a
  // member changed both.
  auto *members = tov::node_as<List_Type>(b->item_list, type_list);
  ASSERT_NE(members, nullptr);
  uint32_t listed = 0;
  for (auto *e = static_cast<Type_List_Element *>(members->first); e != nullptr; e = e->next)
    ++listed;
  EXPECT_EQ(listed, b->item_count) << "the count is the members listed";
  EXPECT_TRUE(tov::same_ref(static_cast<Type_List_Element *>(members->first)->type, d))
      << "the new member goes first";
}

// Each test maps an object of the fixture's image by its class object, with d_ as the debugger's
// own type for the class. The thread is set before any mapping because the image is reached
// through it.
class Records : public ::testing::Test {
protected:
  void SetUp() override {
    unsetenv("TOVIR");
    owner_.set_current_thread(&world_.thread);
    mapper_ = make_class_mapper(owner_, &scope_, nullptr);
    // This debug type describes D with only its own member x and without a base. The ancestor A
    // that the tests expect therefore comes from the class object in the image.
    d_ = debug_.class_type("D", 8, {debug_.member("x", tov::primitive(130), 0, 2)});
  }
  tovtest::World world_{"class A { long a; } class D : A { long x; }"};
  TovEvaluatorObject owner_{nullptr};
  tovtest::Fake_Scope scope_;
  fakes::Fake_Type_Table debug_;
  DbgTypeId d_;
  // Declared last so that it is destroyed before the owner, the scope and the debug types that it
  // has been given.
  std::unique_ptr<TovTypeMapper> mapper_;
};

TEST_F(Records, SameClassTwiceGivesTheSameRecord) {
  uint32_t object = world_.fixture.new_object("D");
  uint32_t class_object = world_.fixture.class_object("D");
  TovClassRecord *first = nullptr;
  TovClassRecord *second = nullptr;
  ASSERT_EQ(
      mapper_->mapObjectClass(object, class_object, TovTypeMapper::mode_debug_class, d_, &first),
      1);
  ASSERT_EQ(
      mapper_->mapObjectClass(object, class_object, TovTypeMapper::mode_debug_class, d_, &second),
      1);
  // The same pointer, not merely an equal record: the second call finds what the first one made.
  // The count of records below would show a duplicate.
  EXPECT_EQ(first, second);
  ASSERT_NE(first->layout, nullptr);
  // The layout has one entry for each class in the chain, here D and A, and own_index picks the
  // entry of the class itself.
  EXPECT_EQ(first->layout->entries.size(), 2u);
  EXPECT_EQ(first->layout->instance_size, world_.fixture.instance_size("D"));
  EXPECT_EQ(first->layout->major, 1u);
  EXPECT_EQ(first->name, "D");
  size_t records = mapper_->records().size();
  EXPECT_EQ(records, 2u) << "D and its ancestor A";
}

TEST_F(Records, EmptyOffsetsListMapsNothing) {
  uint32_t class_object = world_.fixture.class_object("D");
  // The word at offset 12 of the class object is the address of its offsets list, and the list
  // keeps its length at offset 4. Only the length is changed, so the list is still there but has
  // no entries.
  uint32_t offsets = world_.fixture.image().word(class_object + 12);
  world_.fixture.image().put32(offsets + 4, 0); // length 0
  uint32_t object = world_.fixture.new_object("D");
  TovClassRecord *record = nullptr;
  EXPECT_EQ(
      mapper_->mapObjectClass(object, class_object, TovTypeMapper::mode_debug_class, d_, &record),
      0);
  EXPECT_EQ(record, nullptr);
  // A failed mapping must leave no half-made record behind, since a later call for the same class
  // could find it.
  EXPECT_TRUE(mapper_->records().empty());
}

// Names read from the debuggee stop at 256 bytes even without their end.
TEST_F(Records, NameWithoutTerminatorIsCutAt256Bytes) {
  uint32_t class_object = world_.fixture.class_object("D");
  uint32_t name = world_.fixture.image().allocate(400, 1);
  std::string long_name(400, 'N');
  // All 400 bytes are letters, so nothing inside the block ends the name and only the limit can
  // stop the read. The word at offset 4 of the class object is then pointed at it.
  world_.fixture.image().put_bytes(name, long_name.data(), 400);
  world_.fixture.image().put32(class_object + 4, name);
  uint32_t object = world_.fixture.new_object("D");
  // The debug class bears the name as it will be after the cut, 256 letters, not the 400 that are
  // in the image.
  DbgTypeId named = debug_.class_type(std::string(256, 'N'), 8, {});
  TovClassRecord *record = nullptr;
  ASSERT_EQ(mapper_->mapObjectClass(object, class_object, TovTypeMapper::mode_debug_class, named,
                                    &record),
            1);
  EXPECT_EQ(record->name, std::string(256, 'N'));
  EXPECT_EQ(record->layout->entries[record->layout->own_index].name.size(), 256u);
}

} // namespace
