// Names in expressions over hand-made declarations: a function named as a value becomes its
// address, a qualified name missing from its class names the class (incomplete or not), and an
// undeclared name is reported once in its scope.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// Checks name expressions against declarations entered by hand and looks at what root becomes.
// name puts a fresh expression in root, and check gets root twice, as the object and as the holder
// it may replace, so a test must read root again afterwards. SetUp and TearDown reset the scope
// settings, message counts, file-level names and type caches, because all of these are shared
// between tests.
class NameCheck : public ::testing::Test {
protected:
  void SetUp() override {
    feScopeSettings() = FeScopeSettings{};
    feResetMessageCounts();
  }
  void TearDown() override {
    // The expression goes before the file level and the type caches, as it refers to declarations
    // and types held there.
    feStoreExpr(root, nullptr);
    feTearDownFileLevel();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    feResetMessageCounts();
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  // A name written at file scope, optionally qualified by the class QUALIFIER.
  FeNameExpr *name(const char *text, FeClassType *qualifier = nullptr) {
    auto *n = new FeNameExpr(nullptr, FeSrcPos{1, 0, 1, 1});
    n->ident = id(text);
    if (qualifier) {
      n->flags |= kFeNameQualified;
      // The name takes a counted reference to the class, so it has to be dropped before the class
      // is destroyed.
      feStoreCounted<FeScope>(n->qualifyingScope, qualifier);
    }
    // root takes over the expression; the returned pointer is good only while root or its
    // replacement holds it.
    feStoreExpr(root, n);
    return n;
  }
  // int fn(int), declared at file scope.
  FeFunctionType *declareFn() {
    FeFunctionType *t = feNewFunctionType(feBuiltinType('i'));
    t->params.push_back(FeParamEntry{feBuiltinType('i'), nullptr, nullptr});
    auto *fn = new FeFunctionDecl(id("fn"), nullptr);
    fn->type = t;
    feEnterDecl(fn, nullptr, false, 0); // the binding owns it
    return t;
  }
  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  FeExpr *root = nullptr;
};

TEST_F(NameCheck, AFunctionNamedAsAValueIsItsAddress) {
  FeFunctionType *fnType = declareFn();
  FeNameExpr *n = name("fn");
  EXPECT_TRUE(root->check(0, root));
  auto *address = dynamic_cast<FeAddressOfExpr *>(root);
  ASSERT_NE(address, nullptr);
  // The name written in the source is kept as the operand of the new address expression.
  EXPECT_EQ(address->operand, n);
  ASSERT_NE(root->type, nullptr);
  ASSERT_TRUE(root->type->isPointer());
  EXPECT_EQ(static_cast<FeDerivedType *>(root->type)->base, fnType);
  EXPECT_TRUE(diags.numbers().empty());
}

TEST_F(NameCheck, ACalleeOrAnOperandOfAddressKeepsTheFunctionName) {
  FeFunctionType *fnType = declareFn();
  // In each of these modes check leaves root in place and gives it the function type itself, not a
  // pointer to it.
  for (uint32_t mode : {0x100u, 0x4000u, 0x10000u}) {
    FeNameExpr *n = name("fn");
    EXPECT_TRUE(root->check(mode, root)) << mode;
    EXPECT_EQ(root, n) << mode;
    EXPECT_EQ(root->type, fnType) << mode;
    EXPECT_TRUE(root->flags & kFeExprLvalue) << mode; // it designates the function
  }
}

TEST_F(NameCheck, AQualifiedNameMissingFromItsClassNamesTheClass) {
  struct Case {
    bool defined;
    int message;
  };
  // A defined class and an incomplete one fail alike but with different messages; both name the
  // member first and the class second.
  for (const Case k : {Case{true, 3079}, Case{false, 3097}}) {
    auto cls = std::make_unique<FeClassType>(id(k.defined ? "Done" : "Open"));
    if (k.defined)
      cls->markDefined();
    diags.clear();
    name("y", cls.get());
    EXPECT_FALSE(root->check(0, root));
    EXPECT_EQ(root->type, nullptr);
    ASSERT_EQ(diags.numbers(), (std::vector<int>{k.message}));
    EXPECT_EQ(diags.insert(0, 0), "y");
    EXPECT_EQ(diags.insert(0, 1), k.defined ? "Done" : "Open");
    // cls dies at the end of this round, so the name that refers to it is dropped now.
    feStoreExpr(root, nullptr);
  }
}

TEST_F(NameCheck, AnUndeclaredNameIsReportedOnceThenIsAnInt) {
  name("x");
  EXPECT_FALSE(root->check(0, root));
  name("x");
  // The first failure leaves x known as an int, so the second check succeeds and adds no message.
  EXPECT_TRUE(root->check(0, root));
  EXPECT_EQ(root->type, feBuiltinType('i'));
  EXPECT_TRUE(root->flags & kFeExprModifiable);
  ASSERT_EQ(diags.numbers(), (std::vector<int>{3013}));
  EXPECT_EQ(diags.insert(0, 0), "x");
}

} // namespace
} // namespace orx::fe
