// Storage of object-model objects declared as variables.
#include "../src/tov_class_record.h"
#include "../src/tov_data_access.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_object_storage.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

using testing::exprText;
using testing::golden;
using testing::GoldenLines;

// Builds the stack or heap allocation for object variables and compares the entry expression of
// the function that holds them. Each test declares variables in one block scope, calls a builder
// with the class record and the variable, and reads the result back from the scope, not from the
// variable. The fixture keeps that scope alive by a counted reference for the whole test.
class TovObjectStorageTest : public testing::TovFixture {
protected:
  TovObjectStorageTest() {
    cls = makeClass("T");
    // The unique_ptr gives up the scope at once because its life is ruled by the reference count;
    // the retain here is paired with the release in the destructor.
    function = std::make_unique<FeBlockScope>(nullptr).release();
    feRetain(function);
  }
  ~TovObjectStorageTest() override {
    // The scope is closed while the reference is still held, since the release may be the last
    // one.
    function->close();
    feRelease(function);
  }
  // The bound is set after the type is made; -1 stands for an unknown bound.
  FeType *array(FeType *element, int32_t bound) {
    FeArrayType *a = FeType::arrayOf(element);
    a->bound = bound;
    return a;
  }
  std::string entry() { return exprText(tovFunctionEntryExpression(state(), function)); }

  FeClassType *cls;
  FeBlockScope *function;
};

TEST_F(TovObjectStorageTest, OneObjectComesFromTheStackWithoutAPrefix) {
  GoldenLines lines;
  // A size other than zero is needed, or a prefix wrongly added for a single object would not show
  // in the text.
  state().host.arrayPrefixSize = 8;
  FeVarDecl v(id("t"), function);
  v.type = cls;
  feBuildAllocaCall(*cls->tovClassInfo, &v, false);
  EXPECT_EQ(v.type, cls); // the declared type is back
  lines.add("entry", entry());
  EXPECT_EQ(lines.text(),
            golden("object_storage_one_object_comes_from_the_stack_without_a_prefix.txt"));
}

TEST_F(TovObjectStorageTest, TwoOrMoreObjectsReserveTheArrayPrefix) {
  GoldenLines lines;
  state().host.arrayPrefixSize = 8;
  FeVarDecl v(id("ts"), function);
  // Two arrays of three objects make 6 objects, so the element count has to be taken through both
  // array levels.
  v.type = array(array(cls, 3), 2);
  feBuildAllocaCall(*cls->tovClassInfo, &v, false);
  lines.add("entry", entry());
  // An unknown bound does not count: one known element, no prefix.
  FeVarDecl u(id("us"), function);
  u.type = array(cls, -1);
  feBuildAllocaCall(*cls->tovClassInfo, &u, true);
  lines.add("entry", entry());
  EXPECT_EQ(lines.text(),
            golden("object_storage_two_or_more_objects_reserve_the_array_prefix.txt"));
}

TEST_F(TovObjectStorageTest, AnObjectCanComeFromTheHeap) {
  GoldenLines lines;
  FeVarDecl v(id("t"), function);
  v.type = cls;
  tovBuildNewForVariable(*cls->tovClassInfo, &v);
  // As with the stack, the variable must keep its declared class type after the builder has run.
  EXPECT_EQ(v.type, cls);
  lines.add("entry", entry());
  EXPECT_EQ(lines.text(), golden("object_storage_an_object_can_come_from_the_heap.txt"));
}

} // namespace
} // namespace orx::fe
