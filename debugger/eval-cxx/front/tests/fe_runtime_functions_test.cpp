// Run-time function declarations: declared once, reused when the user declared them first, new
// overloads for other parameter lists, and the external name each linkage gives.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

// Asks for run-time functions by name, type and linkage, and checks that an equal request gets the
// declaration already there, while a different parameter list may add an overload. The fixture
// gives a test fresh identifier tables; id() interns a name with the copy request, and voidOf()
// builds a void function type with no parameter or one. Declarations and types live in shared
// front-end state, which has to be emptied between tests.
class RuntimeFunctions : public ::testing::Test {
protected:
  ~RuntimeFunctions() override {
    // A destructor's body runs before the members are destroyed, so this clearing still finds the
    // identifier tables in place.
    feTearDownFileLevel();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  static FeIdent *id(const char *text) { return identLookup(text, -1, true); }
  static FeFunctionType *voidOf(FeType *param = nullptr, uint8_t linkage = 2) {
    std::vector<FeParamEntry> params;
    if (param)
      params.push_back(FeParamEntry{param, nullptr, nullptr});
    return feFunctionOf(feBuiltinType('v'), std::move(params), linkage);
  }
  testing::ScopedIdentTables tables;
};

TEST_F(RuntimeFunctions, ARequestedFunctionIsDeclaredOnce) {
  FeDecl *first = feDeclareRuntimeFunction(id("__rt"), voidOf(feBuiltinType('i'), 0), 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->scope(), nullptr);
  EXPECT_EQ(first->storageClass(), 'G');
  // voidOf() is called again here, so the request has to match by what the type says. A second
  // declaration would show up in nextDecl().
  EXPECT_EQ(feDeclareRuntimeFunction(id("__rt"), voidOf(feBuiltinType('i'), 0), 0), first);
  EXPECT_EQ(first->nextDecl(), nullptr);
  // A C function of another parameter list is a near miss: the same declaration answers.
  EXPECT_EQ(feDeclareRuntimeFunction(id("__rc2"), voidOf(feBuiltinType('i')), 2),
            feDeclareRuntimeFunction(id("__rc2"), voidOf(feBuiltinType('d')), 2));
  // Another parameter list is another overload of the same binding.
  FeDecl *second = feDeclareRuntimeFunction(id("__rt"), voidOf(feBuiltinType('d'), 0), 0);
  EXPECT_NE(second, first);
  // Overloads are chained through nextDecl(), older first, and the identifier's binding goes on
  // naming the first one.
  EXPECT_EQ(first->nextDecl(), second);
  EXPECT_EQ(id("__rt")->findOrdinary(nullptr)->decl, first);
}

TEST_F(RuntimeFunctions, AUsersDeclarationIsReusedAsTheStub) {
  auto user = std::make_unique<FeFreeFuncDecl>(id("__PureVirtualCalled"), nullptr);
  user->type = voidOf(nullptr, 0);
  // release() ends the unique_ptr's ownership before the declaration is entered; from here the
  // test only borrows the pointer.
  FeDecl *mine = user.release();
  feEnterDecl(mine, nullptr, false, kFeBindDeclared);
  EXPECT_EQ(fePureVirtualCalledDecl(), mine);
  EXPECT_EQ(fePureVirtualCalledDecl(), mine);
  EXPECT_EQ(mine->nextDecl(), nullptr);
}

TEST_F(RuntimeFunctions, TheStubIsMadeOnDemand) {
  // Fresh tables hold no declaration of this name, so the call has to make one, and the later call
  // must return the same object.
  FeDecl *stub = fePureVirtualCalledDecl();
  ASSERT_NE(stub, nullptr);
  EXPECT_STREQ(stub->ident->text, "__PureVirtualCalled");
  EXPECT_EQ(std::string(stub->externalName()), "__PureVirtualCalled");
  EXPECT_EQ(fePureVirtualCalledDecl(), stub);
  EXPECT_TRUE(static_cast<FeFunctionType *>(stub->type)->params.empty());
}

TEST_F(RuntimeFunctions, LinkageDecidesTheExternalName) {
  FeDecl *c = feDeclareRuntimeFunction(id("__rc"), voidOf(feBuiltinType('i'), 2), 2);
  EXPECT_EQ(std::string(c->externalName()), "__rc");
  FeDecl *cxx = feDeclareRuntimeFunction(id("__rx"), voidOf(feBuiltinType('i'), 0), 0);
  const std::string formed = cxx->externalName();
  EXPECT_NE(formed, "__rx");
  // rfind() with position 0 can match only at the start, so this is a prefix test. With the
  // inequality above it, it proves that something follows the name.
  EXPECT_EQ(formed.rfind("__rx", 0), 0u) << formed; // the name, then its type's code
}

TEST_F(RuntimeFunctions, OperatorsAreDeclaredUnderTheirOperatorName) {
  std::vector<FeParamEntry> params{
      FeParamEntry{feBuiltinType('i', kFeUnsignedMod), nullptr, nullptr}};
  FeDecl *n =
      feDeclareRuntimeOperator(203, FeType::pointerTo(feBuiltinType('v'), nullptr), params, 0);
  ASSERT_NE(n, nullptr);
  // The caller passes the operator's number, not a name; the identifier is the one
  // feOperatorIdent() gives for that number.
  EXPECT_EQ(n->ident, feOperatorIdent(203));
  EXPECT_TRUE(static_cast<FeFunctionType *>(n->type)->functionFlags & kFeRuntimeOperatorFunction);
  EXPECT_EQ(
      feDeclareRuntimeOperator(203, FeType::pointerTo(feBuiltinType('v'), nullptr), params, 0), n);
}

} // namespace
} // namespace orx::fe
