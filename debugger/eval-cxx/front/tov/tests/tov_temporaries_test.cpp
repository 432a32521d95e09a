// Temporaries of object-model classes and the class data the front end asks for.
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_data_access.h"
#include "../src/tov_support_lists.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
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

// Tests how temporaries of object-model classes reach a function's entry expression or the
// start-up list, and how the front end finds a class's data. The fixture switches name mangling
// off and holds one counted function scope, shared by the helpers and the local-temporary tests. A
// test makes classes with named(), registers temporaries on that scope, then renders the result
// through entry() and compares it with a golden text. Option pushes act on classes made
// afterwards, so their order matters.
class TovTemporariesTest : public testing::TovFixture {
protected:
  TovTemporariesTest() {
    stacks.push("TOVNoMangling", 1, true);
    function = std::make_unique<FeBlockScope>(nullptr).release();
    // Takes the fixture's own count on the scope, since release() above leaves no smart pointer
    // owning it; the destructor gives this count back.
    feRetain(function);
  }
  ~TovTemporariesTest() override {
    // The scope is closed while the fixture still holds its count, because the release may end its
    // life.
    function->close();
    feRelease(function);
  }
  // The external name is set at once because generated names build on it: class A gives
  // AClassData.
  FeClassType *named(const char *name) {
    FeClassType *c = makeClass(name);
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return c;
  }
  std::string entry() { return exprText(tovFunctionEntryExpression(state(), function)); }
  FeBlockScope *function;
};

TEST_F(TovTemporariesTest, TheClassDataOfAnObjectModelClass) {
  FeClassType *a = named("A");
  FeDecl *data = feTovClassDataDecl(*a);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->ident->text, "AClassData");
  EXPECT_EQ(data, a->tovClassInfo->classDataVar);
  // A class made directly, without the fixture's makeClass; for it the query must answer null.
  auto *plain =
      static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(id("P"), 68)));
  EXPECT_EQ(feTovClassDataDecl(*plain), nullptr);
}

TEST_F(TovTemporariesTest, ThirdStyleClassesRegisterTheirTemporariesOnly) {
  FeClassType *a = named("A");
  // Pushed between the two classes on purpose: A, made before it, must keep its answer although
  // the option is on when both are asked.
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *b = named("B");
  EXPECT_FALSE(feTovRegistersOnly(*a->tovClassInfo));
  EXPECT_TRUE(feTovRegistersOnly(*b->tovClassInfo));
}

TEST_F(TovTemporariesTest, ALocalTemporaryGetsItsStorageAndThenItsCall) {
  GoldenLines lines;
  FeClassType *a = named("A");
  FeVarDecl t(id("t"), function);
  t.type = a;
  FeExpr *call = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, id("renew"), nullptr);
  // The test's own count keeps the expression alive across the registration.
  feRetain(call);
  tovRegisterLocalTemporary(*a->tovClassInfo, &t, function, call, true);
  feRelease(call);
  EXPECT_EQ(t.type, a);
  lines.add("entry", entry());

  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *b = named("B");
  FeVarDecl u(id("u"), function);
  u.type = b;
  tovRegisterLocalTemporary(*b->tovClassInfo, &u, function, nullptr, true);
  // Rendered from the same function scope as the first entry, after both registrations.
  lines.add("entry", entry());
  EXPECT_EQ(lines.text(),
            golden("temporaries_a_local_temporary_gets_its_storage_and_then_its_call.txt"));
}

TEST_F(TovTemporariesTest, TheDeclarationServiceRegistersAndRenewsATemporary) {
  FeClassType *a = named("A");
  FeBinding *b = feDeclareTemporary(a, function, FeSrcPos{});
  ASSERT_NE(b, nullptr);
  // The service makes up the temporary's name, so it is read back and put into the golden text for
  // {name}.
  const std::string name = b->decl->ident->text;
  EXPECT_EQ(entry() + "\n",
            golden("temporaries_the_declaration_service_registers_and_renews_a_temporary.txt",
                   {{"name", name}}));
}

TEST_F(TovTemporariesTest, AFileLevelTemporarysCallRunsAtStartUp) {
  FeClassType *a = named("A");
  FeVarDecl t(id("t"), nullptr);
  t.type = a;
  tovRegisterFileTemporary(*a->tovClassInfo, &t, nullptr);
  // Without a call, registering leaves the start-up list empty; the second registration of the
  // same variable, with a call, must add exactly one expression.
  EXPECT_TRUE(state().startupExpressions.empty());
  FeExpr *call = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, id("renew"), nullptr);
  feRetain(call);
  tovRegisterFileTemporary(*a->tovClassInfo, &t, call);
  feRelease(call);
  ASSERT_EQ(state().startupExpressions.size(), 1u);
  EXPECT_EQ(exprText(state().startupExpressions[0]), "renew");
}

} // namespace
} // namespace orx::fe
