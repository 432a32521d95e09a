// The constant answers of the node classes: kind, operator, two forms, texts and empty cells.
#include "fakes/fe_test_tables.h"
#include "fe/fe_expr.h"
#include "fe/fe_message_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// One expected answer set per node class. The row stores a maker instead of a node, so each test
// builds fresh nodes at a position of its own choice.
struct Row {
  const char *name;
  std::function<std::unique_ptr<FeExpr>(const FeSrcPos &)> make;
  int kind;
  int op;
  bool twoForms;
};

// The lambda captures nothing: the class comes from T, and the scope passed is null. This lets
// classes with different types share one table through the common base pointer.
template <class T> Row row(const char *name, int kind, int op, bool twoForms = false) {
  return Row{
      name,
      [](const FeSrcPos &p) -> std::unique_ptr<FeExpr> { return std::make_unique<T>(nullptr, p); },
      kind, op, twoForms};
}

// Kind codes are unique here but not contiguous (49 is followed by 52, 56 by 62), so the table
// can't be indexed by kind. Operator tokens do repeat: 166 serves binary and unary plus, 179 both
// increments. An operator of 0 means the node has no token, as for casts and constants. The
// two-forms answer belongs to the class and not to the token: multiplication and indirection share
// 163, yet only multiplication answers true.
const std::vector<Row> &classTable() {
  static const std::vector<Row> rows = {
      row<FeCommaExpr>("comma", 0, 177),
      row<FeAssignExpr>("assign", 1, 173),
      row<FeConditionalExpr>("conditional", 2, 0),
      row<FeLogicalAndExpr>("&&", 3, 186),
      row<FeLogicalOrExpr>("||", 4, 187),
      row<FeBitAndExpr>("&", 5, 170, true),
      row<FeBitOrExpr>("|", 6, 172),
      row<FeBitXorExpr>("^", 7, 171),
      row<FeNotEqualExpr>("!=", 8, 185),
      row<FeEqualExpr>("==", 9, 184),
      row<FeLessExpr>("<", 10, 175),
      row<FeLessEqualExpr>("<=", 11, 182),
      row<FeGreaterExpr>(">", 12, 176),
      row<FeGreaterEqualExpr>(">=", 13, 183),
      row<FeShiftLeftExpr>("<<", 14, 168),
      row<FeShiftRightExpr>(">>", 15, 169),
      row<FeAddExpr>("+", 16, 166, true),
      row<FeSubtractExpr>("-", 17, 167, true),
      row<FeMultiplyExpr>("*", 18, 163, true),
      row<FeDivideExpr>("/", 19, 164),
      row<FeRemainderExpr>("%", 20, 165),
      row<FeArrowMemberPtrExpr>("->*", 21, 181),
      row<FeDotMemberPtrExpr>(".*", 22, 213),
      row<FeCastExpr>("cast", 23, 0),
      row<FeFunctionalCastExpr>("functional cast", 24, 0),
      row<FeUnaryPlusExpr>("unary +", 25, 166, true),
      row<FeNegateExpr>("unary -", 26, 167, true),
      row<FeNotExpr>("!", 27, 188),
      row<FeComplementExpr>("~", 28, 174),
      row<FeThrowExpr>("throw", 29, 0),
      row<FeIndirectExpr>("indirection", 30, 163),
      row<FeAddressOfExpr>("address of", 31, 170, true),
      row<FePreIncrementExpr>("prefix ++", 32, 179, true),
      row<FePreDecrementExpr>("prefix --", 33, 180, true),
      row<FePostIncrementExpr>("postfix ++", 34, 179, true),
      row<FePostDecrementExpr>("postfix --", 35, 180, true),
      row<FeSubscriptExpr>("subscript", 36, 202),
      row<FeCallExpr>("call", 37, 201),
      row<FeSizeofTypeExpr>("sizeof type", 38, 0),
      row<FeSizeofExpr>("sizeof", 39, 0),
      row<FeNewExpr>("new", 40, 203),
      row<FeDeleteExpr>("delete", 41, 204),
      row<FeNameExpr>("name", 42, 0),
      row<FeArrowExpr>("->", 43, 178),
      row<FeDotExpr>(".", 44, 212),
      row<FeStringExpr>("string", 45, 0),
      row<FeWideStringExpr>("wide string", 46, 0),
      row<FeIntConstExpr>("int constant", 47, 0),
      row<FeFloatConstExpr>("float constant", 48, 0),
      row<FeThisExpr>("this", 49, 0),
      row<FeTypedLeafExpr>("temporary", 52, 0),
      row<FeTypedOperandExpr>("assign operand", 53, 0),
      row<FeConvertExpr>("scalar conversion", 54, 0),
      row<FeBasePathConvertExpr>("virtual base conversion", 55, 0),
      row<FeReversePathConvertExpr>("base conversion", 56, 0),
      row<FeAddAssignExpr>("+=", 62, 192),
      row<FeSubtractAssignExpr>("-=", 63, 193),
      row<FeMultiplyAssignExpr>("*=", 64, 189),
      row<FeDivideAssignExpr>("/=", 65, 190),
      row<FeRemainderAssignExpr>("%=", 66, 191),
      row<FeBitAndAssignExpr>("&=", 67, 196),
      row<FeBitOrAssignExpr>("|=", 68, 198),
      row<FeBitXorAssignExpr>("^=", 69, 197),
      row<FeShiftLeftAssignExpr>("<<=", 70, 194),
      row<FeShiftRightAssignExpr>(">>=", 71, 195),
      row<FeOffsetofExpr>("offsetof", 75, 0),
      row<FeVaStartExpr>("va_start", 76, 0),
      row<FeVaArgExpr>("va_arg", 79, 0),
      row<FeTypeidExpr>("typeid", 80, 0),
      row<FeDynamicCastExpr>("named cast", 81, 0),
      row<FeIsQvdClassExpr>("class test", 85, 0),
      row<FeColonExpr>("colon", 86, 0),
  };
  return rows;
}

// Replaces the message source for the length of a test, so operator texts don't depend on real
// message wording.
class ExprClasses : public ::testing::Test {
protected:
  void SetUp() override {
    // The fake text is the letter m followed by the number, so message 3076 reads "m3076". The old
    // source is kept because the setting is global and must be put back.
    previous_ = feSetMessageTextSource([](int n) { return "m" + std::to_string(n); });
  }
  void TearDown() override { feSetMessageTextSource(previous_); }
  testing::ScopedIdentTables tables;
  FeMessageTextSource previous_;
};

// Checks the identity answers and the state of a newly built node for each row of the table.
TEST_F(ExprClasses, EveryClassAnswersItsRow) {
  FeSrcPos p;
  p.line = 3;
  int commas = 0;
  for (const Row &r : classTable()) {
    std::unique_ptr<FeExpr> n = r.make(p);
    EXPECT_EQ(n->kindCode(), r.kind) << r.name;
    EXPECT_EQ(n->operatorToken(), r.op) << r.name;
    EXPECT_EQ(n->hasTwoForms(), r.twoForms) << r.name;
    // A new node starts with no counts, which is why a unique_ptr can own it here without a
    // matching release.
    EXPECT_EQ(n->refCount, 0) << r.name;
    EXPECT_TRUE(n->flags & 0x100000) << r.name;
    EXPECT_FALSE(n->flags & 0x1000) << r.name;
    // The comparison adds 1 for a comma and 0 otherwise, so a second class answering kind 0 would
    // make the total 2.
    commas += n->kindCode() == 0;
  }
  EXPECT_EQ(commas, 1); // kind 0 identifies comma nodes
}

// Operators that exist in several forms get a word from the message table in front of the symbol,
// the others give the bare symbol. With the fake source, postfix increment reads "m3076 ++" and
// indirection "m3071 *", while multiplication is just "*".
TEST_F(ExprClasses, OperatorTexts) {
  FeSrcPos p;
  p.line = 1;
  const std::string postfix = feMessageText(3076);
  ASSERT_FALSE(postfix.empty());
  EXPECT_EQ(FePostIncrementExpr(nullptr, p).operatorText(), postfix + " ++");
  EXPECT_EQ(FePostDecrementExpr(nullptr, p).operatorText(), postfix + " --");
  EXPECT_EQ(FePreIncrementExpr(nullptr, p).operatorText(),
            std::string(feMessageText(3075)) + " ++");
  EXPECT_EQ(FeIndirectExpr(nullptr, p).operatorText(), std::string(feMessageText(3071)) + " *");
  EXPECT_STREQ(FeAddExpr(nullptr, p).operatorText(), "+");
  EXPECT_STREQ(FeShiftLeftAssignExpr(nullptr, p).operatorText(), "<<=");
  EXPECT_STREQ(FeMultiplyExpr(nullptr, p).operatorText(), "*");
}

// A node without a constant answers 0, 0.0 and all ones; one at line 0 is generated.
TEST_F(ExprClasses, DefaultsOfNonConstants) {
  FeSrcPos none;
  FeCommaExpr comma(nullptr, none);
  EXPECT_EQ(comma.integerValue(), 0);
  EXPECT_EQ(comma.floatingValue(), 0.0L);
  EXPECT_EQ(comma.constantBits(), -1);
  EXPECT_TRUE(comma.flags & 0x1000);
  EXPECT_TRUE(comma.flags & 0x100000);
}

// A class without the field answers a new empty cell on every call; what is stored there is
// released with the node.
TEST_F(ExprClasses, MissingOperandFieldsAreFreshEmptyCells) {
  FeSrcPos p;
  p.line = 1;
  // The baseline is taken before the inner block, so the comparison after it covers both nodes and
  // whatever was stored in their spare cells.
  const long live = feLiveExprCount();
  {
    FeNegateExpr unary(nullptr, p);
    FeExpr **a = unary.leftHolder();
    FeExpr **b = unary.leftHolder();
    // Both cells must stay usable side by side: a is still read after the second call has handed
    // out b.
    EXPECT_NE(a, b);
    EXPECT_EQ(*a, nullptr);
    EXPECT_EQ(*b, nullptr);
    EXPECT_NE(unary.rightHolder(), a);
    EXPECT_EQ(unary.operandHolder(), &unary.operand);
    // This store lands in the spare cell, so neither the real operand nor the cell from a later
    // call sees it. The node keeps the stored expression alive until it is destroyed itself, which
    // the live count confirms.
    feStoreExpr(*a, std::make_unique<FeThisExpr>(nullptr, p).release());
    EXPECT_EQ(unary.operand, nullptr);
    EXPECT_EQ(*unary.leftHolder(), nullptr);
    // The mirror case: a binary node answers its real left and right fields, and the operand is
    // the one it lacks.
    FeAddExpr binary(nullptr, p);
    EXPECT_EQ(binary.leftHolder(), &binary.left);
    EXPECT_EQ(binary.rightHolder(), &binary.right);
    EXPECT_NE(binary.operandHolder(), binary.operandHolder());
  }
  EXPECT_EQ(feLiveExprCount(), live);
}

// The hooks do nothing and the queries answer 0, false or null in every class, except the
// address-of node's answer to the address-test query; no class rewrites a store by default.
TEST_F(ExprClasses, HooksAndQueriesKeepTheirDefaults) {
  FeSrcPos p;
  p.line = 1;
  for (const Row &r : classTable()) {
    std::unique_ptr<FeExpr> n = r.make(p);
    // Set on every class so that the address test below can tell a class that ignores the mark
    // from one that reports it.
    n->flags |= kFeNameAddressTested;
    const uint32_t flags = n->flags;
    FeExpr *holder = nullptr;
    // Starting from a null holder shows that the default replacement writes nothing into it.
    n->replaceIn(holder);
    n->finishHook();
    EXPECT_EQ(holder, nullptr) << r.name;
    EXPECT_EQ(n->memberPointerHook(), nullptr) << r.name;
    EXPECT_EQ(n->objectType(), nullptr) << r.name;
    EXPECT_EQ(n->forwardQuery(), 0u) << r.name;
    EXPECT_EQ(n->flags, flags) << r.name;
    EXPECT_EQ(n->addressTestMarked(), r.kind == FeAddressOfExpr::kKind) << r.name;
    EXPECT_FALSE(n->namesEntryPoint()) << r.name;
    // A borrowed pointer; the unique_ptr still owns the node, so a rewrite that replaced store
    // would be visible as a changed address.
    FeExpr *store = n.get();
    EXPECT_FALSE(n->storeRewrite(store, 0, 0, n.get())) << r.name;
    EXPECT_EQ(store, n.get()) << r.name;
    const uintptr_t zeros[] = {n->queryZero36(), n->queryZero45(), n->queryZero46(),
                               n->queryZero47(), n->queryZero49()};
    for (uintptr_t z : zeros)
      EXPECT_EQ(z, 0u) << r.name;
    // Only a throw yields no value (a conditional without branches has none that throw).
    EXPECT_EQ(n->queryZero41(), r.kind == FeThrowExpr::kKind ? 1u : 0u) << r.name;
  }
  // Without the mark even an address-of node answers false, so the answer needs both the kind and
  // the flag.
  FeAddressOfExpr unmarked(nullptr, p);
  EXPECT_FALSE(unmarked.addressTestMarked());
}

} // namespace
} // namespace orx::fe
