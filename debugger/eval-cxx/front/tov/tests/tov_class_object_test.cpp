// The class object: its creation function, the creation guard and the start-up lists.
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_method_record.h"
#include "../src/tov_support_lists.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_class_object.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

using testing::golden;
using testing::GoldenLines;
using testing::takeText;

// Fixture whose named() gives a class its own identifier as a fixed external name. Names built
// from it then read "ANewClass"; left to derivation, the class A would contribute "za" instead.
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
  // The declaration is made on the first request and handed back on later ones, which the pointer
  // comparison below checks. Its identifier is the external name followed by "NewClass".
  FeDecl *f = tovNewClassFunction(state(), a);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ident, id("ANewClass"));
  EXPECT_STREQ(f->declText("ANewClass"), "TOVClass*ANewClass(int,int)");
  EXPECT_EQ(tovNewClassFunction(state(), a), f);
  EXPECT_FALSE(f->imported);
  // The class named "TOVClass" is the special case: its creation function is marked as imported,
  // whereas the one for A is not. This statement also makes the class whose tag the next check
  // looks up.
  EXPECT_TRUE(tovNewClassFunction(state(), named("TOVClass"))->imported);
  EXPECT_EQ(tovClassClassRecord(state()),
            id("TOVClass")->findTag(nullptr)->decl->type->asClass()->tovClassInfo);
}

// Under deferred creation a request does not produce code at the point of use. It sets kInUse and
// lists the class, to be created at start-up, and returns null. The second request finds the mark
// and adds no second entry, so the list stays at 1.
TEST_F(TovClassObjectTest, DeferredCreationMarksTheClassAndYieldsNoGuard) {
  GoldenLines lines;
  TovClassRecord &a = named("A");
  EXPECT_EQ(tovEnsureClassObject(state(), a, nullptr, false), nullptr);
  EXPECT_TRUE(a.flags & TovClassRecord::kInUse);
  EXPECT_EQ(tovEnsureClassObject(state(), a, nullptr, false), nullptr);
  ASSERT_EQ(state().usedClasses.size(), 1u);
  lines.add("tovClassObjectExpr", takeText(tovClassObjectExpr(state(), a, nullptr, true)));
  // Asked for always, the guard is there.
  lines.add("tovEnsureClassObject", takeText(tovEnsureClassObject(state(), a, nullptr, true)));
  EXPECT_EQ(lines.text(),
            golden("class_object_deferred_creation_marks_the_class_and_yields_no_guard.txt"));
}

TEST_F(TovClassObjectTest, WithoutDeferredCreationEveryRequestIsGuarded) {
  // Must be set before the first request, since the choice between guard and deferral is made when
  // a class object is asked for.
  state().host.deferredCreation = false;
  TovClassRecord &a = named("A");
  // The versions go in before the guard is built, because the creation function takes two integers
  // and the expression is rendered to text at once.
  a.majorVersion = 2;
  a.minorVersion = 5;
  GoldenLines lines;
  lines.add("tovEnsureClassObject", takeText(tovEnsureClassObject(state(), a, nullptr, false)));
  lines.add("tovClassObjectExpr", takeText(tovClassObjectExpr(state(), a, nullptr, true)));
  EXPECT_EQ(lines.text(),
            golden("class_object_without_deferred_creation_every_request_is_guarded.txt"));
  // A guarded request leaves the class unmarked. Once the class is noted as in use it counts as
  // created at start-up, so the same request then returns null even with deferred creation off.
  EXPECT_FALSE(a.flags & TovClassRecord::kInUse);
  tovNoteClassInUse(state(), a);
  EXPECT_EQ(tovEnsureClassObject(state(), a, nullptr, false), nullptr);
}

TEST_F(TovClassObjectTest, AnAbiStyle3ClassObjectComesFromTheClassInformation) {
  GoldenLines lines;
  // The switch has to be on the stack before named() makes the class, because the record copies
  // its settings when it is made.
  stacks.push("TOVAbiStyle3", 1, true);
  TovClassRecord &a = named("A");
  lines.add("tovClassObjectExpr", takeText(tovClassObjectExpr(state(), a, nullptr, false)));
  // Still null after the expression was built, so this route does not bring the class data
  // variable into being.
  EXPECT_EQ(a.classDataVar, nullptr);
  EXPECT_EQ(lines.text(),
            golden("class_object_an_abi_style3_class_object_comes_from_the_class_information.txt"));
}

TEST_F(TovClassObjectTest, ClassesInUseAreCreatedAtStartUpOnceEach) {
  GoldenLines lines;
  // With no class in use there is no expression at all, so a caller has to expect null.
  EXPECT_EQ(tovClassCreationCalls(state()), nullptr);
  TovClassRecord &a = named("A");
  TovClassRecord &b = named("B");
  tovNoteClassInUse(state(), a);
  lines.add("tovClassCreationCalls", takeText(tovClassCreationCalls(state())));
  tovNoteClassInUse(state(), b);
  tovNoteClassInUse(state(), a);
  // A, B and A again leave two entries. Building the calls after the first note did not empty the
  // list, and the repeated note did not extend it.
  ASSERT_EQ(state().usedClasses.size(), 2u);
  lines.add("tovClassCreationCalls", takeText(tovClassCreationCalls(state())));
  EXPECT_EQ(lines.text(),
            golden("class_object_classes_in_use_are_created_at_start_up_once_each.txt"));
}

TEST_F(TovClassObjectTest, StartUpExpressionsKeepTheirOrder) {
  GoldenLines lines;
  EXPECT_EQ(tovStartupExpressions(state()), nullptr);
  // Three different constants are used so that a reversed or dropped entry would show in the
  // compared text.
  for (uint32_t v : {1u, 2u, 3u})
    tovAddStartupExpression(state(),
                            makeIntConstExpr(nullptr, FeSrcPos{}, v, 0, feBuiltinType('i')));
  lines.add("tovStartupExpressions", takeText(tovStartupExpressions(state())));
  EXPECT_EQ(lines.text(), golden("class_object_start_up_expressions_keep_their_order.txt"));
}

TEST_F(TovClassObjectTest, ACopiedMethodTakesTheSourcesName) {
  FeClassType *a = makeClass("A");
  FeFunctionDecl f(id("f"), a), g(id("g"), a);
  TovMethodRecord &from = tovAttachMethodRecord(state(), f, *a->tovClassInfo);
  TovMethodRecord &to = tovAttachMethodRecord(state(), g, *a->tovClassInfo);
  // Copying from an unnamed method is allowed and leaves the target unnamed. It has to be tried
  // before the source gets its name below.
  tovCopyMethodName(state(), to, from); // unnamed: nothing
  EXPECT_FALSE(to.hasName);
  tovSetMethodName(state(), from, "shared", true, true);
  // The second target belongs to B, so the name is carried from a method of one class to a method
  // of another.
  TovMethodRecord &other = tovAttachMethodRecord(state(), g, *makeClass("B")->tovClassInfo);
  tovCopyMethodName(state(), other, from);
  EXPECT_EQ(other.externalName, "shared");
}

} // namespace
} // namespace orx::fe
