// Storage of object-model objects declared as variables.
#include "fe/fe_block_scope.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_class_record.h"
#include "tov/tov_data_access.h"
#include "tov/tov_object_storage.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

using testing::exprText;

class TovObjectStorageTest : public testing::TovFixture {
protected:
  TovObjectStorageTest() {
    cls = makeClass("T");
    function = std::make_unique<FeBlockScope>(nullptr).release();
    feRetain(function);
  }
  ~TovObjectStorageTest() override {
    function->close();
    feRelease(function);
  }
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
  state().host.arrayPrefixSize = 8;
  FeVarDecl v(id("t"), function);
  v.type = cls;
  feBuildAllocaCall(*cls->tovClassInfo, &v, false);
  EXPECT_EQ(v.type, cls); // the declared type is back
  EXPECT_EQ(entry(), "(t = (T*)((char*)__alloca(sizeof(T)) + 0))");
}

TEST_F(TovObjectStorageTest, TwoOrMoreObjectsReserveTheArrayPrefix) {
  state().host.arrayPrefixSize = 8;
  FeVarDecl v(id("ts"), function);
  v.type = array(array(cls, 3), 2);
  feBuildAllocaCall(*cls->tovClassInfo, &v, false);
  EXPECT_EQ(entry(), "(ts = (T*)((char*)__alloca((sizeof(T[2][3]) + 8)) + 8))");
  // An unknown bound does not count: one known element, no prefix.
  FeVarDecl u(id("us"), function);
  u.type = array(cls, -1);
  feBuildAllocaCall(*cls->tovClassInfo, &u, true);
  EXPECT_EQ(entry(), "((ts = (T*)((char*)__alloca((sizeof(T[2][3]) + 8)) + 8)), "
                     "(us = (T*)((char*)<unnamed>(sizeof(T[])) + 0)))");
}

TEST_F(TovObjectStorageTest, AnObjectCanComeFromTheHeap) {
  FeVarDecl v(id("t"), function);
  v.type = cls;
  tovBuildNewForVariable(*cls->tovClassInfo, &v);
  EXPECT_EQ(v.type, cls);
  EXPECT_EQ(entry(), "(t = new T)");
}

} // namespace
} // namespace orx::fe
