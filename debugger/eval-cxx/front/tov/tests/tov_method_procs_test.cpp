// Procedure types with the object model's passing rules, and the Environment argument of a call.
#include "../src/tov_method_procs.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

using testing::golden;
using testing::GoldenLines;
class TovMethodProcsTest : public testing::TovFixture {
protected:
  // block() takes one reference per scope, given back here. A scope is closed before the release,
  // since the release may end its life.
  ~TovMethodProcsTest() override {
    for (FeBlockScope *b : blocks) {
      b->close();
      feRelease(b);
    }
  }
  static FeFunctionType *function(FeType *pointer) {
    return static_cast<FeFunctionType *>(static_cast<FeDerivedType *>(pointer)->base);
  }
  static std::string text(FeType *t) { return t->declText(); }
  // The unique_ptr gives up ownership at once; from then on the retained reference in `blocks`
  // keeps the scope alive until the destructor.
  FeBlockScope *block(FeScope *enclosing) {
    auto *b = std::make_unique<FeBlockScope>(enclosing).release();
    feRetain(b);
    blocks.push_back(b);
    return b;
  }
  std::vector<FeBlockScope *> blocks;
};

TEST_F(TovMethodProcsTest, ProcedureTypesAreMadeOncePerTypeAndEnvironment) {
  FeType *i = feBuiltinType('i');
  // 9 is not a result expected here, so reading 0 afterwards shows that the flag was written.
  uint8_t by = 9;
  FeType *withEnv = tovMethodProcType(state(), i, true, &by);
  EXPECT_EQ(by, 0);
  // Pointer equality shows that the type is cached: same value type and same Environment choice,
  // same object. The flag's address may be null when the caller has no use for it.
  EXPECT_EQ(tovMethodProcType(state(), i, true, nullptr), withEnv);
  FeType *without = tovMethodProcType(state(), i, false, nullptr);
  EXPECT_NE(without, withEnv);
  EXPECT_NE(tovGetterProcType(state(), i, true, nullptr), withEnv);
  GoldenLines lines;
  lines.add("with environment", text(withEnv));
  lines.add("without", text(without));
  lines.add("getter", text(tovGetterProcType(state(), i, true, nullptr)));
  EXPECT_EQ(lines.text(), golden("method_procs_procedure_types.txt"));
}

TEST_F(TovMethodProcsTest, ValuesArePassedByTheObjectModelsRules) {
  FeClassType *t = makeClass("T");
  FeClassType plain(id("P"), 76);
  FeType *l = feBuiltinType('l');
  FeArrayType *inner = FeType::arrayOf(l);
  // Together with the outer bound this is long[2][3]. Both procedure types reduce it to a pointer
  // to the innermost element, const long* for the setter, and the getter drops the const.
  inner->bound = 3;
  FeArrayType *outer = FeType::arrayOf(inner);
  outer->bound = 2;
  FeType *constArray = FeType::qualifiedVariant(true, false, outer);
  struct Case {
    FeType *type;
    const char *setter;
    const char *getter;
    uint8_t byAddress;
  } const cases[] = {
      {constArray, "void(*)(void*,const long*)", "long*(*)(void*)", 0},
      {t, "void(*)(void*,T*)", "T*(*)(void*)", 1},
      {FeType::referenceTo(t), "void(*)(void*,T*)", "T*(*)(void*)", 1},
      {&plain, "void(*)(void*,P)", "P&(*)(void*)", 0},
      {FeType::qualifiedVariant(false, true, l), "void(*)(void*,long)", "long(*)(void*)", 0},
  };
  // The class T travels as T* with by-address 1, and a reference to T is treated the same. P,
  // built without makeClass, is passed by value and returned by reference with 0; volatile on long
  // is dropped.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setter);
    uint8_t by = 9, getterBy = 9;
    EXPECT_EQ(text(tovMethodProcType(state(), c.type, false, &by)), c.setter);
    EXPECT_EQ(by, c.byAddress);
    EXPECT_EQ(text(tovGetterProcType(state(), c.type, false, &getterBy)), c.getter);
    EXPECT_EQ(getterBy, c.byAddress);
  }
}

TEST_F(TovMethodProcsTest, TheEnvironmentOfAnEnclosingFunctionIsNotUsed) {
  FeBinding *global =
      feDeclareVariable(id("__TOVEnv"), tovEnvironmentType(state()), nullptr, true, false);
  ASSERT_NE(global, nullptr);
  FeBlockScope *function = block(nullptr);
  FeBinding *local =
      feDeclareVariable(id("__TOVEnv"), tovEnvironmentType(state()), function, false, false);
  ASSERT_NE(local, nullptr);
  ASSERT_EQ(local->decl->storageClass(), kFeAuto);
  FeClassType *localClass = makeClass("L");
  // L is made local to the function by hand, giving the scope chain member, L, function. The
  // search from member must skip the function's own __TOVEnv, because a member function of a local
  // class can't use the enclosing function's automatic variables, and so it reaches the global
  // one.
  localClass->enclosing = function;
  feRetain(function);
  FeBlockScope *member = block(localClass);

  FeExpr *out = nullptr;
  FeExpr *e = tovBuildMethodCall(state(), out, member, FeSrcPos{3, 0, 1, 2});
  ASSERT_EQ(e, out);
  // Checked first because the next line casts to FeNameExpr without a test of its own.
  ASSERT_EQ(e->kindCode(), 42);
  EXPECT_EQ(static_cast<FeNameExpr *>(e)->resolvedDecl(), global->decl);
  feRelease(out);
  // In the function itself its own variable serves.
  e = tovBuildMethodCall(state(), out, block(function), FeSrcPos{4, 0, 1, 2});
  EXPECT_EQ(static_cast<FeNameExpr *>(e)->resolvedDecl(), local->decl);
  feRelease(out);
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(TovMethodProcsTest, AnEnvironmentOfAnotherTypeIsReported) {
  FeBinding *b = feDeclareVariable(id("__TOVEnv"), feBuiltinType('i'), nullptr, true, false);
  b->decl->position = FeSrcPos{7, 0, 1, 2};
  FeExpr *out = nullptr;
  tovBuildMethodCall(state(), out, nullptr, FeSrcPos{9, 0, 1, 2});
  // Even after the type error an expression comes back, and the caller must release it.
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3588, 3377}));
  EXPECT_EQ(diagnostics.insert(0, 0), "__TOVEnv");
  EXPECT_EQ(diagnostics.insert(0, 1), "int");
  feRelease(out);
}

} // namespace
} // namespace orx::fe
