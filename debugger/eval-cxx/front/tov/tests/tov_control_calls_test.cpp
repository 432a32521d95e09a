// Control-record calls and the fixed run-time methods.
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_class_names.h"
#include "tov/tov_class_record.h"
#include "tov/tov_control_calls.h"
#include "tov/tov_declarations.h"
#include "tov/tov_method_record.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::takeText;

class TovControlCallsTest : public testing::TovFixture {
protected:
  TovControlCallsTest() { stacks.push("TOVNoMangling", 1, true); }
  ~TovControlCallsTest() override {
    for (FeExpr *e : held)
      feRelease(e);
  }
  FeClassType *named(const char *name) {
    FeClassType *c = makeClass(name);
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return c;
  }
  FeExpr *object(const char *name) {
    FeExpr *e = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, id(name), nullptr);
    feRetain(e);
    held.push_back(e);
    return e;
  }
  FeFunctionDecl *method(FeClassType *cls, const char *name) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    f->type = feFunctionOf(feBuiltinType('v'), {}, 0);
    f->setMemberOffset(0);
    FeFunctionDecl *d = f.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovSetMethodName(state(), tovAttachMethodRecord(state(), *d, *cls->tovClassInfo), name, true,
                     true);
    return d;
  }
  std::vector<FeExpr *> held;
};

TEST_F(TovControlCallsTest, ADefaultConstructorWithoutAControlRecordPassesMinusOne) {
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *a = named("A");
  method(a, "tovDefaultInit");
  method(a, "tovDestruct");
  TovClassRecord &r = *a->tovClassInfo;
  EXPECT_EQ(takeText(tovCallDefaultCtor(state(), r, nullptr, object("o"))),
            "((void(*)(void*,void*))(void(*)())__tovP_A_tovDefaultInit)((void*)o, (void*)-1)");
  EXPECT_EQ(takeText(tovCallDefaultCtor(state(), r, object("ctl"), object("o"))),
            "((void(*)(void*,void*))(void(*)())__tovP_A_tovDefaultInit)((void*)o, ctl)");
  EXPECT_EQ(takeText(tovCallDefaultDtor(state(), r, nullptr, object("o"))),
            "((void(*)(void*,int,void*))(void(*)())__tovP_A_tovDestruct)((void*)o, 0, "
            "(void*)-1)");
}

TEST_F(TovControlCallsTest, OrdinaryClassesCallThroughTheControlRecord) {
  TovClassRecord &r = *named("A")->tovClassInfo;
  EXPECT_EQ(takeText(tovCallDefaultCtor(state(), r, object("ctl"), object("o"))),
            "(((ctl->cip)->dfltCtr))((void*)o, ctl)");
  EXPECT_EQ(takeText(tovCallDefaultDtor(state(), r, object("ctl"), object("o"))),
            "(((ctl->cip)->dfltDtr))((void*)o, 0, ctl)");
  EXPECT_EQ(tovCallDefaultCtor(state(), r, nullptr, object("o")), nullptr);
  EXPECT_EQ(takeText(tovStepControl(state(), 1, object("ctl"))),
            "((ctl->cip) = (__tovdt*)((char*)(ctl->cip) + (ctl->infoSize)))");
  EXPECT_EQ(takeText(tovStartControl(state(), 0, object("ctl"), object("s"), object("n"))),
            "((((ctl->mask) = s), ((ctl->cip) = (__tovct*)((char*)(ctl->cip) + (ctl->infoSize)))), "
            "((ctl->mask) += n))");
  EXPECT_EQ(takeText(tovCopyControl(state(), 2, r, nullptr, object("t"))),
            "(*t = ((ACClassData.parentMtab)->assignCtrl))");
}

TEST_F(TovControlCallsTest, FixedMethodsGoThroughTheRootClassesTokens) {
  TovClassRecord &r = *named("A")->tovClassInfo;
  EXPECT_EQ(takeText(tovGetClassCall(state(), object("o"))),
            "((TOVClass*(*)(TOVObject*))TOVObjectClassData[6])((TOVObject*)o)");
  EXPECT_EQ(takeText(tovResetObjCall(state(), object("o"))),
            "((int(*)(TOVObject*))TOVObjectClassData[22])((TOVObject*)o)");
  EXPECT_EQ(takeText(tovCastObjCall(state(), r, object("o"))),
            "((int(*)(TOVObject*,TOVClass*))TOVObjectClassData[21])((TOVObject*)o, "
            "(TOVClass*)(AClassData.__classObject))");
  // Under deferred creation the class is marked and no guard is added.
  EXPECT_EQ(
      takeText(tovNewObjectCall(state(), r, object("o"))),
      "((TOVObject*(*)(TOVClass*))TOVClassClassData[31])((TOVClass*)(AClassData.__classObject))");
}

TEST_F(TovControlCallsTest, CopyConstructorsPickTheConstFormByTheCalledMethod) {
  FeClassType *a = named("A");
  FeFunctionDecl *plain = method(a, "tovDefaultCopyInit");
  FeFunctionDecl *constant = method(a, "tovDefaultConstCopyInit");
  TovClassRecord &r = *a->tovClassInfo;
  EXPECT_EQ(
      takeText(tovCallCopyCtor(state(), r, object("ctl"), object("o"), object("s"), constant)),
      "(((ctl->cip)->dfltConstCpyCtr))((void*)o, ctl, (void*)&s)");
  EXPECT_EQ(takeText(tovCallCopyCtor(state(), r, object("ctl"), object("o"), object("s"), plain)),
            "(((ctl->cip)->dfltCpyCtr))((void*)o, ctl, (void*)&s)");
  EXPECT_EQ(tovCallCopyCtor(state(), r, nullptr, object("o"), object("s"), plain), nullptr);
}

TEST_F(TovControlCallsTest, CopyConstructorsOfTheThirdAbiStyleUseTheClassVariants) {
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *a = named("A");
  FeFunctionDecl *plain = method(a, "tovDefaultCopyInit");
  FeFunctionDecl *constant = method(a, "tovDefaultConstCopyInit");
  TovClassRecord &r = *a->tovClassInfo;
  r.copyInitVariants[0].member = plain;
  r.copyInitVariants[2].member = constant;
  EXPECT_EQ(takeText(tovCallCopyCtor(state(), r, nullptr, object("o"), object("s"), constant)),
            "((void(*)(void*,void*,void*))(void(*)())__tovP_A_tovDefaultConstCopyInit)((void*)o, "
            "(void*)-1, (void*)&s)");
  EXPECT_EQ(takeText(tovCallCopyCtor(state(), r, object("ctl"), object("o"), object("s"), plain)),
            "((void(*)(void*,void*,void*))(void(*)())__tovP_A_tovDefaultCopyInit)((void*)o, ctl, "
            "(void*)&s)");
  r.copyInitVariants[0].member = nullptr;
  EXPECT_EQ(tovCallCopyCtor(state(), r, nullptr, object("o"), object("s"), plain), nullptr);
}

TEST_F(TovControlCallsTest, AssignmentsThroughTheControlRecordPassTheEnvironmentOnlyInRowZero) {
  FeClassType *a = named("A");
  tovInitialiseDeclarations(state());
  method(a, "f");
  TovClassRecord &r = *a->tovClassInfo;
  const std::string step = "((p->cip) = (__tovas*)((char*)(p->cip) + (p->infoSize)))";
  EXPECT_EQ(
      takeText(tovCallAssignControl(state(), r, object("p"), object("c"), object("s"), 0, true)),
      "(((char*(*)(void*,Environment*,void*))((p->cip)->userConstAssign))((void*)c, __TOVEnv, "
      "(void*)s), " +
          step + ")");
  EXPECT_EQ(
      takeText(tovCallAssignControl(state(), r, object("p"), object("c"), object("s"), 1, false)),
      "(((p->cip)->tovNCArgAssign))((void*)c, (void*)p, (void*)s)");
  EXPECT_EQ(
      takeText(tovCallAssignControl(state(), r, object("p"), object("c"), object("s"), 1, true)),
      "(((p->cip)->tovConstAssign))((void*)c, (void*)p, (void*)s)");
  tovSetCallStyle(state(), r, true);
  EXPECT_EQ(
      takeText(tovCallAssignControl(state(), r, object("p"), object("c"), object("s"), 0, false)),
      "(((char*(*)(void*,Environment*))((p->cip)->userAssign))((void*)c, (void*)s), " + step + ")");
}

TEST_F(TovControlCallsTest, EmbeddedObjectsAreSetUpFromTheMethodTable) {
  TovClassRecord &r = *named("A")->tovClassInfo;
  EXPECT_EQ(takeText(tovSetupEmbedded(state(), r, object("o"))),
            "__setup_embedded(&(TOVObject*)((char*(*)(void*))(ACClassData.instanceDataToken))("
            "(void*)o), (((ACClassData.parentMtab)->mtab)->embeddedObjs))");
}

TEST_F(TovControlCallsTest, TheCallStyleIsSetOnce) {
  FeClassType *a = named("A");
  FeFunctionDecl *f = method(a, "f");
  TovClassRecord &r = *a->tovClassInfo;
  ASSERT_EQ(f->tovCallFlags & 0x04, 0x04);
  tovSetCallStyle(state(), r, true);
  EXPECT_TRUE(r.noEnvironment());
  EXPECT_EQ(f->tovCallFlags & 0x04, 0);
  tovSetCallStyle(state(), r, true);
  EXPECT_TRUE(diagnostics.reports.empty());
  tovSetCallStyle(state(), r, false);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3567});
  EXPECT_TRUE(r.noEnvironment()); // the first stays
}

TEST_F(TovControlCallsTest, TheGuardStepsAControlRecordWhoseMaskEntryHasBitTwo) {
  EXPECT_EQ(takeText(tovControlGuard(state(), 0, object("ctl"), object("then"))),
            "(((*(ctl->mask) & 2) != 0) ? (((((ctl->cip) = (__tovct*)((char*)(ctl->cip) + "
            "(ctl->infoSize))), ((ctl->mask) += 1)), (*(int*)&ctl = -1)), then) : (void)0)");
  // Without a final expression the steps end with the cleared record.
  const std::string bare = takeText(tovControlGuard(state(), 1, object("ctl"), nullptr));
  EXPECT_NE(bare.find("(__tovdt*)"), std::string::npos) << bare;
  EXPECT_NE(bare.find("(*(int*)&ctl = -1)) : (void)0)"), std::string::npos) << bare;
}

TEST_F(TovControlCallsTest, TheSkipRunsItsPartsOnlyWithoutAControlRecord) {
  EXPECT_EQ(takeText(tovControlSkip(state(), object("p"), object("a"), object("b"), object("op"))),
            "(((int)p != -1) ? (void)0 : (b, (a, op)))");
  EXPECT_EQ(takeText(tovControlSkip(state(), object("p"), object("a"), nullptr, nullptr)),
            "(((int)p != -1) ? (void)0 : a)");
  EXPECT_EQ(takeText(tovControlSkip(state(), object("p"), nullptr, nullptr, nullptr)),
            "(((int)p != -1) ? (void)0 : (void)0)");
}

} // namespace
} // namespace orx::fe
