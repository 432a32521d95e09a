// Control-record calls and the fixed run-time methods.
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_control_calls.h"
#include "../src/tov_method_record.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::golden;
using testing::GoldenLines;
using testing::takeText;

class TovControlCallsTest : public testing::TovFixture {
protected:
  // The base constructor has already connected the stacks to the state, so this setting is in
  // force before a test names its first class.
  TovControlCallsTest() { stacks.push("TOVNoMangling", 1, true); }
  // This body runs before the base destructor, so the operands are let go while the class records
  // and file-level tables still exist.
  ~TovControlCallsTest() override {
    for (FeExpr *e : held)
      feRelease(e);
  }
  // makeClass attaches the class record first; setting the external name dereferences it.
  FeClassType *named(const char *name) {
    FeClassType *c = makeClass(name);
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return c;
  }
  // The operand has an identifier but no declaration, and exprText prints just that identifier.
  // The count taken here belongs to the fixture, so callers must not release the result, and it
  // outlives a printed tree as well as a builder that returns null.
  FeExpr *object(const char *name) {
    FeExpr *e = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, id(name), nullptr);
    feRetain(e);
    held.push_back(e);
    return e;
  }
  // Enters a void() member at offset 0 in the class scope, then attaches a method record and names
  // it. The record comes before the name because tovSetMethodName works on what
  // tovAttachMethodRecord returns.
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
  // Holds one count per entry, given back by the destructor.
  std::vector<FeExpr *> held;
};

TEST_F(TovControlCallsTest, ADefaultConstructorWithoutAControlRecordPassesMinusOne) {
  GoldenLines lines;
  // Pushed before the class and its methods exist, so they are created as well as called under
  // this setting.
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *a = named("A");
  method(a, "tovDefaultInit");
  method(a, "tovDestruct");
  TovClassRecord &r = *a->tovClassInfo;
  // The two constructor calls differ in the control record alone: null first, then `ctl`. A
  // builder that gave up would print <null> here, because exprText accepts a null tree.
  lines.add("tovCallDefaultCtor", takeText(tovCallDefaultCtor(state(), r, nullptr, object("o"))));
  lines.add("tovCallDefaultCtor",
            takeText(tovCallDefaultCtor(state(), r, object("ctl"), object("o"))));
  lines.add("tovCallDefaultDtor", takeText(tovCallDefaultDtor(state(), r, nullptr, object("o"))));
  EXPECT_EQ(
      lines.text(),
      golden("control_calls_a_default_constructor_without_a_control_record_passes_minus_one.txt"));
}

TEST_F(TovControlCallsTest, OrdinaryClassesCallThroughTheControlRecord) {
  GoldenLines lines;
  TovClassRecord &r = *named("A")->tovClassInfo;
  lines.add("tovCallDefaultCtor",
            takeText(tovCallDefaultCtor(state(), r, object("ctl"), object("o"))));
  lines.add("tovCallDefaultDtor",
            takeText(tovCallDefaultDtor(state(), r, object("ctl"), object("o"))));
  // Without the TOVAbiStyle3 setting and without a constructor method in the class, a missing
  // control record gives null instead of a call. Callers therefore have to check the result.
  EXPECT_EQ(tovCallDefaultCtor(state(), r, nullptr, object("o")), nullptr);
  lines.add("tovStepControl", takeText(tovStepControl(state(), 1, object("ctl"))));
  lines.add("tovStartControl",
            takeText(tovStartControl(state(), 0, object("ctl"), object("s"), object("n"))));
  lines.add("tovCopyControl", takeText(tovCopyControl(state(), 2, r, nullptr, object("t"))));
  EXPECT_EQ(lines.text(),
            golden("control_calls_ordinary_classes_call_through_the_control_record.txt"));
}

TEST_F(TovControlCallsTest, FixedMethodsGoThroughTheRootClassesTokens) {
  GoldenLines lines;
  // Class A has no methods and no root class is declared here, so the calls below cannot depend on
  // a test having entered either.
  TovClassRecord &r = *named("A")->tovClassInfo;
  lines.add("tovGetClassCall", takeText(tovGetClassCall(state(), object("o"))));
  lines.add("tovResetObjCall", takeText(tovResetObjCall(state(), object("o"))));
  lines.add("tovCastObjCall", takeText(tovCastObjCall(state(), r, object("o"))));
  // Under deferred creation the class is marked and no guard is added.
  lines.add("tovNewObjectCall", takeText(tovNewObjectCall(state(), r, object("o"))));
  EXPECT_EQ(lines.text(),
            golden("control_calls_fixed_methods_go_through_the_root_classes_tokens.txt"));
}

TEST_F(TovControlCallsTest, CopyConstructorsPickTheConstFormByTheCalledMethod) {
  GoldenLines lines;
  FeClassType *a = named("A");
  // Both methods have the same void() type, so their types cannot tell the builder which form is
  // wanted.
  FeFunctionDecl *plain = method(a, "tovDefaultCopyInit");
  FeFunctionDecl *constant = method(a, "tovDefaultConstCopyInit");
  TovClassRecord &r = *a->tovClassInfo;
  lines.add("tovCallCopyCtor", takeText(tovCallCopyCtor(state(), r, object("ctl"), object("o"),
                                                        object("s"), constant)));
  lines.add("tovCallCopyCtor",
            takeText(tovCallCopyCtor(state(), r, object("ctl"), object("o"), object("s"), plain)));
  // A null control record yields no call here even though a copy constructor is passed in; the
  // next test shows the setting that changes this.
  EXPECT_EQ(tovCallCopyCtor(state(), r, nullptr, object("o"), object("s"), plain), nullptr);
  EXPECT_EQ(lines.text(),
            golden("control_calls_copy_constructors_pick_the_const_form_by_the_called_method.txt"));
}

TEST_F(TovControlCallsTest, CopyConstructorsOfTheThirdAbiStyleUseTheClassVariants) {
  GoldenLines lines;
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *a = named("A");
  FeFunctionDecl *plain = method(a, "tovDefaultCopyInit");
  FeFunctionDecl *constant = method(a, "tovDefaultConstCopyInit");
  TovClassRecord &r = *a->tovClassInfo;
  // The entries are filled by hand: 0 holds the plain form and 2 the const form.
  r.copyInitVariants[0].member = plain;
  r.copyInitVariants[2].member = constant;
  lines.add("tovCallCopyCtor",
            takeText(tovCallCopyCtor(state(), r, nullptr, object("o"), object("s"), constant)));
  lines.add("tovCallCopyCtor",
            takeText(tovCallCopyCtor(state(), r, object("ctl"), object("o"), object("s"), plain)));
  // With entry 0 emptied, the plain copy without a control record gives null although `plain` is
  // still passed. The method argument alone is therefore not enough on this path; the class
  // variant has to be there too.
  r.copyInitVariants[0].member = nullptr;
  EXPECT_EQ(tovCallCopyCtor(state(), r, nullptr, object("o"), object("s"), plain), nullptr);
  EXPECT_EQ(
      lines.text(),
      golden("control_calls_copy_constructors_of_the_third_abi_style_use_the_class_variants.txt"));
}

TEST_F(TovControlCallsTest, AssignmentsThroughTheControlRecordPassTheEnvironmentOnlyInRowZero) {
  GoldenLines lines;
  FeClassType *a = named("A");
  // Makes the well-known declarations, the environment variable among them, before a call that
  // passes an environment is built.
  tovInitialiseDeclarations(state());
  method(a, "f");
  TovClassRecord &r = *a->tovClassInfo;
  lines.add(
      "tovCallAssignControl",
      takeText(tovCallAssignControl(state(), r, object("p"), object("c"), object("s"), 0, true)));
  lines.add(
      "tovCallAssignControl",
      takeText(tovCallAssignControl(state(), r, object("p"), object("c"), object("s"), 1, false)));
  lines.add(
      "tovCallAssignControl",
      takeText(tovCallAssignControl(state(), r, object("p"), object("c"), object("s"), 1, true)));
  // Switches the class to calls without an environment, so the last line shows row 0 again under
  // the other call style.
  tovSetCallStyle(state(), r, true);
  lines.add(
      "tovCallAssignControl",
      takeText(tovCallAssignControl(state(), r, object("p"), object("c"), object("s"), 0, false)));
  EXPECT_EQ(lines.text(), golden("control_calls_assignments_through_the_control_record_pass_the_"
                                 "environment_only_in_row_zero.txt"));
}

TEST_F(TovControlCallsTest, EmbeddedObjectsAreSetUpFromTheMethodTable) {
  GoldenLines lines;
  TovClassRecord &r = *named("A")->tovClassInfo;
  lines.add("tovSetupEmbedded", takeText(tovSetupEmbedded(state(), r, object("o"))));
  EXPECT_EQ(lines.text(),
            golden("control_calls_embedded_objects_are_set_up_from_the_method_table.txt"));
}

TEST_F(TovControlCallsTest, TheCallStyleIsSetOnce) {
  FeClassType *a = named("A");
  FeFunctionDecl *f = method(a, "f");
  TovClassRecord &r = *a->tovClassInfo;
  // Establishes that the bit is set to begin with, so the later check for zero proves a change.
  ASSERT_EQ(f->tovCallFlags & 0x04, 0x04);
  // The style also reaches methods attached earlier: bit 0x04 of `f` is cleared, not just the mark
  // on the class.
  tovSetCallStyle(state(), r, true);
  EXPECT_TRUE(r.noEnvironment());
  EXPECT_EQ(f->tovCallFlags & 0x04, 0);
  // Repeating the same style is accepted silently; asking for the opposite one afterwards reports
  // 3567 and changes nothing.
  tovSetCallStyle(state(), r, true);
  EXPECT_TRUE(diagnostics.reports.empty());
  tovSetCallStyle(state(), r, false);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3567});
  EXPECT_TRUE(r.noEnvironment()); // the first stays
}

TEST_F(TovControlCallsTest, TheGuardStepsAControlRecordWhoseMaskEntryHasBitTwo) {
  GoldenLines lines;
  lines.add("tovControlGuard",
            takeText(tovControlGuard(state(), 0, object("ctl"), object("then"))));
  // Without a final expression the steps end with the cleared record.
  const std::string bare = takeText(tovControlGuard(state(), 1, object("ctl"), nullptr));
  // This text is checked by fragments instead of a golden file. In the second one the record is
  // overwritten as an int with -1, the comma expression closes, and the other arm of the
  // conditional is (void)0.
  EXPECT_NE(bare.find("(__tovdt*)"), std::string::npos) << bare;
  EXPECT_NE(bare.find("(*(int*)&ctl = -1)) : (void)0)"), std::string::npos) << bare;
  EXPECT_EQ(
      lines.text(),
      golden("control_calls_the_guard_steps_a_control_record_whose_mask_entry_has_bit_two.txt"));
}

TEST_F(TovControlCallsTest, TheSkipRunsItsPartsOnlyWithoutAControlRecord) {
  GoldenLines lines;
  // The three calls pass all the parts, then `a` alone, then none, which covers null in each
  // optional place.
  lines.add("tovControlSkip",
            takeText(tovControlSkip(state(), object("p"), object("a"), object("b"), object("op"))));
  lines.add("tovControlSkip",
            takeText(tovControlSkip(state(), object("p"), object("a"), nullptr, nullptr)));
  lines.add("tovControlSkip",
            takeText(tovControlSkip(state(), object("p"), nullptr, nullptr, nullptr)));
  EXPECT_EQ(lines.text(),
            golden("control_calls_the_skip_runs_its_parts_only_without_a_control_record.txt"));
}

} // namespace
} // namespace orx::fe
