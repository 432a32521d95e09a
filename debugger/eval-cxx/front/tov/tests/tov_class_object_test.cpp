// The class object: its creation function, the creation guard and the start-up lists.
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_class_names.h"
#include "tov/tov_class_object.h"
#include "tov/tov_class_record.h"
#include "tov/tov_method_record.h"
#include "tov/tov_state.h"
#include "tov/tov_support_lists.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

using testing::takeText;

class TovClassObjectTest : public testing::TovFixture {
protected:
  TovClassRecord &named(const char *name) {
    FeClassType *c = makeClass(name);
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return *c->tovClassInfo;
  }
};

TEST_F(TovClassObjectTest, TheCreationFunctionIsDeclaredOnce) {
  TovClassRecord &a = named("A");
  FeDecl *f = tovNewClassFunction(state(), a);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ident, id("ANewClass"));
  EXPECT_STREQ(f->declText("ANewClass"), "TOVClass*ANewClass(int,int)");
  EXPECT_EQ(tovNewClassFunction(state(), a), f);
  EXPECT_FALSE(f->imported);
  EXPECT_TRUE(tovNewClassFunction(state(), named("TOVClass"))->imported);
  EXPECT_EQ(tovClassClassRecord(state()),
            id("TOVClass")->findTag(nullptr)->decl->type->asClass()->tovClassInfo);
}

TEST_F(TovClassObjectTest, DeferredCreationMarksTheClassAndYieldsNoGuard) {
  TovClassRecord &a = named("A");
  EXPECT_EQ(tovEnsureClassObject(state(), a, nullptr, false), nullptr);
  EXPECT_TRUE(a.flags & TovClassRecord::kInUse);
  EXPECT_EQ(tovEnsureClassObject(state(), a, nullptr, false), nullptr);
  ASSERT_EQ(state().usedClasses.size(), 1u);
  EXPECT_EQ(takeText(tovClassObjectExpr(state(), a, nullptr, true)),
            "(TOVClass*)(AClassData.__classObject)");
  // Asked for always, the guard is there.
  EXPECT_EQ(takeText(tovEnsureClassObject(state(), a, nullptr, true)),
            "(((TOVClass*)(AClassData.__classObject) != 0) ? (void)0 : "
            "(void)ANewClass(0, 0))");
}

TEST_F(TovClassObjectTest, WithoutDeferredCreationEveryRequestIsGuarded) {
  state().host.deferredCreation = false;
  TovClassRecord &a = named("A");
  a.majorVersion = 2;
  a.minorVersion = 5;
  const std::string guard = "(((TOVClass*)(AClassData.__classObject) != 0) ? (void)0 : "
                            "(void)ANewClass(2, 5))";
  EXPECT_EQ(takeText(tovEnsureClassObject(state(), a, nullptr, false)), guard);
  EXPECT_EQ(takeText(tovClassObjectExpr(state(), a, nullptr, true)),
            "(TOVClass*)(" + guard + ", (AClassData.__classObject))");
  EXPECT_FALSE(a.flags & TovClassRecord::kInUse);
  tovNoteClassInUse(state(), a);
  EXPECT_EQ(tovEnsureClassObject(state(), a, nullptr, false), nullptr);
}

TEST_F(TovClassObjectTest, AnAbiStyle3ClassObjectComesFromTheClassInformation) {
  stacks.push("TOVAbiStyle3", 1, true);
  TovClassRecord &a = named("A");
  EXPECT_EQ(takeText(tovClassObjectExpr(state(), a, nullptr, false)),
            "(TOVClass*)(__tovC_A_ClassInfo.__classObject)");
  EXPECT_EQ(a.classDataVar, nullptr);
}

TEST_F(TovClassObjectTest, ClassesInUseAreCreatedAtStartUpOnceEach) {
  EXPECT_EQ(tovClassCreationCalls(state()), nullptr);
  TovClassRecord &a = named("A");
  TovClassRecord &b = named("B");
  tovNoteClassInUse(state(), a);
  EXPECT_EQ(takeText(tovClassCreationCalls(state())), "(TOVClass*)(AClassData.__classObject)");
  tovNoteClassInUse(state(), b);
  tovNoteClassInUse(state(), a);
  ASSERT_EQ(state().usedClasses.size(), 2u);
  EXPECT_EQ(takeText(tovClassCreationCalls(state())),
            "((TOVClass*)(AClassData.__classObject), (TOVClass*)(BClassData.__classObject))");
}

TEST_F(TovClassObjectTest, StartUpExpressionsKeepTheirOrder) {
  EXPECT_EQ(tovStartupExpressions(state()), nullptr);
  for (uint32_t v : {1u, 2u, 3u})
    tovAddStartupExpression(state(),
                            makeIntConstExpr(nullptr, FeSrcPos{}, v, 0, feBuiltinType('i')));
  EXPECT_EQ(takeText(tovStartupExpressions(state())), "((1, 2), 3)");
}

TEST_F(TovClassObjectTest, ACopiedMethodTakesTheSourcesName) {
  FeClassType *a = makeClass("A");
  FeFunctionDecl f(id("f"), a), g(id("g"), a);
  TovMethodRecord &from = tovAttachMethodRecord(state(), f, *a->tovClassInfo);
  TovMethodRecord &to = tovAttachMethodRecord(state(), g, *a->tovClassInfo);
  tovCopyMethodName(state(), to, from); // unnamed: nothing
  EXPECT_FALSE(to.hasName);
  tovSetMethodName(state(), from, "shared", true, true);
  TovMethodRecord &other = tovAttachMethodRecord(state(), g, *makeClass("B")->tovClassInfo);
  tovCopyMethodName(state(), other, from);
  EXPECT_EQ(other.externalName, "shared");
}

} // namespace
} // namespace orx::fe
