// `__vastart(last)` is the address behind the last named parameter, rounded up to whole stack
// words; anything but a parameter's name is refused.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

const FeSrcPos kAt{1, 0, 3, 1};

class VaStart : public ::testing::Test {
protected:
  void TearDown() override {
    feStoreExpr(root, nullptr);
    feTearDownFileLevel();
    feBuiltinTypeCacheClear();
  }
  // A name of a new variable of TYPE, a parameter when PARAMETER.
  FeExpr *nameOf(const char *name, FeType *type, bool parameter) {
    FeBinding *b = feDeclareVariable(identLookup(name, -1, true), type, nullptr, false, false);
    if (parameter)
      b->decl->flags |= kFeDeclParameter;
    return makeDeclRefExpr(nullptr, kAt, b, nullptr, nullptr);
  }
  bool check(FeExpr *operand) {
    feStoreExpr(root, makeVaStartExpr(nullptr, kAt, operand));
    return root->check(0, root);
  }
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diags;
  FeExpr *root = nullptr;
};

TEST_F(VaStart, ParameterAddressPlusItsRoundedSize) {
  struct Case {
    char type;
    int64_t bytes;
  };
  // long double: the target's size rounded up to whole words.
  const int64_t extended = (feBuiltinType('r')->size() + 3) / 4 * 4;
  ASSERT_GE(extended, 12);
  for (const Case c :
       {Case{'c', 4}, Case{'s', 4}, Case{'i', 4}, Case{'d', 8}, Case{'r', extended}}) {
    SCOPED_TRACE(c.type);
    const std::string name = std::string("last_") + c.type;
    FeExpr *last = nameOf(name.c_str(), feBuiltinType(c.type), true);
    ASSERT_TRUE(check(last));
    EXPECT_TRUE(diags.reports.empty());
    // (char *)&last + ((sizeof last + 3) / 4) * 4
    ASSERT_EQ(root->kindCode(), 16);
    ASSERT_NE(root->type, nullptr);
    EXPECT_STREQ(root->type->declText(), "char*");
    auto *sum = static_cast<FeBinaryExpr *>(root);
    ASSERT_NE(sum->right->type, nullptr);
    EXPECT_TRUE(sum->right->flags & kFeExprConstant);
    EXPECT_EQ(sum->right->integerValue(), c.bytes);
    ASSERT_NE(sum->left->type, nullptr);
    EXPECT_STREQ(sum->left->type->declText(), "char*");
  }
}

// A `*` around the name is taken off first.
TEST_F(VaStart, IndirectionAroundTheNameIsDropped) {
  FeExpr *last = nameOf("last", feBuiltinType('i'), true);
  ASSERT_TRUE(check(makeIndirectExpr(nullptr, kAt, last)));
  EXPECT_TRUE(diags.reports.empty());
  ASSERT_EQ(root->kindCode(), 16);
  EXPECT_EQ(static_cast<FeBinaryExpr *>(root)->right->integerValue(), 4);
}

// A variable that is no parameter, or an operand that is no name: 3474, and no type.
TEST_F(VaStart, AnythingButAParameterNameIsRefused) {
  FeExpr *operands[] = {
      nameOf("local", feBuiltinType('i'), false),
      makeIntConstExpr(nullptr, kAt, 1, 0, feBuiltinType('i')),
  };
  for (FeExpr *operand : operands) {
    diags.clear();
    EXPECT_FALSE(check(operand));
    EXPECT_EQ(diags.numbers(), std::vector<int>{3474});
    EXPECT_EQ(root->kindCode(), 76);
    EXPECT_EQ(root->type, nullptr);
  }
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// `__vaarg(ap)` made with the argument's type: the pointer moves past the argument; one narrower
// than int is read as the int it was passed as, any other gives its place.
TEST_F(VaStart, VaArgMovesThePointerPastTheArgument) {
  FeType *charPointer = FeType::pointerTo(feBuiltinType('c'), nullptr);
  const int64_t extended = feBuiltinType('r')->size();
  struct Case {
    char type;
    int64_t moved, back;
  };
  for (const Case c :
       {Case{'d', 8, 8}, Case{'i', 4, 4}, Case{'r', (extended + 3) / 4 * 4, extended}}) {
    SCOPED_TRACE(c.type);
    const std::string name = std::string("ap_") + c.type;
    FeExpr *node = makeVaArgExpr(nullptr, kAt, nameOf(name.c_str(), charPointer, false));
    node->type = feBuiltinType(c.type);
    feStoreExpr(root, node);
    ASSERT_TRUE(root->check(0, root));
    EXPECT_TRUE(diags.reports.empty());
    // (ap += moved) - back, a char *
    auto *difference = dynamic_cast<FeSubtractExpr *>(root);
    ASSERT_NE(difference, nullptr);
    EXPECT_STREQ(root->type->declText(), "char*");
    EXPECT_EQ(difference->right->integerValue(), c.back);
    auto *moved = dynamic_cast<FeAddAssignExpr *>(difference->left);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->right->integerValue(), c.moved);
  }
  for (char narrow : {'c', 's'}) {
    SCOPED_TRACE(narrow);
    const std::string name = std::string("ap_") + narrow;
    FeExpr *node = makeVaArgExpr(nullptr, kAt, nameOf(name.c_str(), charPointer, false));
    node->type = feBuiltinType(narrow);
    feStoreExpr(root, node);
    ASSERT_TRUE(root->check(0, root));
    // *(int *)((ap += 4) - 4)
    ASSERT_EQ(root->kindCode(), 30);
    EXPECT_STREQ(root->type->declText(), "int");
  }
  // Without the argument's type there is nothing to read.
  feStoreExpr(root, makeVaArgExpr(nullptr, kAt, nameOf("ap_none", charPointer, false)));
  EXPECT_FALSE(root->check(0, root));
  EXPECT_EQ(diags.numbers(), std::vector<int>{3474});
  EXPECT_EQ(root->type, nullptr);
}

} // namespace
} // namespace orx::fe
