// Conversions to classes through their converting constructors: the rank, the constructor chosen,
// the messages and the trees that applying leaves.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Builds classes with hand-made constructors and conversion functions and asks the target type for
// its implicitRank. With the fourth argument false the call ranks and leaves the expression alone;
// with true it also applies the conversion and puts the new tree in the holder. A result of 0
// means that there is no conversion.
class ConstructorConversions : public ::testing::Test {
protected:
  void SetUp() override {
    feResetMessageCounts();
    // Cleared at both ends of a test: a result kept for one test's classes must not be found by
    // the next, whose classes may lie at the same addresses.
    feConversionCacheClear();
  }
  void TearDown() override {
    // A base must exist before make can list it for a derived class, so going backwards destroys
    // no base while a class derived from it is left.
    while (!classes.empty())
      classes.pop_back(); // derived classes first
    feConversionCacheClear();
    feResetMessageCounts();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    EXPECT_EQ(feLiveExprCount(), liveAtStart);
  }
  FeClassType *make(const char *name, std::vector<FeBaseEntry> bases = {}) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
    classes.back()->bases = std::move(bases);
    classes.back()->defined = true;
    classes.back()->classFlags |= 0x1;
    return classes.back().get();
  }
  // A constructor of CLS taking PARAMETER; IMPLICIT: made by the front end (a copy constructor
  // nobody wrote).
  FeFunctionDecl *constructor(FeClassType *cls, FeType *parameter, bool implicit = false) {
    // The constructor's type returns a pointer to the class. This is why the trees below have an
    // indirection above the call: the call gives the address of the temporary and the indirection
    // its value.
    FeFunctionType *fn = feNewFunctionType(FeType::pointerTo(cls, nullptr));
    fn->params.push_back(FeParamEntry{parameter});
    auto decl = std::make_unique<FeFunctionDecl>(identLookup("__ct", -1, true), cls);
    decl->type = fn;
    // The same constructor ranks differently with this flag: a conversion function competes with a
    // written one but wins over an implicit one.
    if (implicit)
      decl->flags |= kFeDeclImplicit;
    FeFunctionDecl *d = decl.release();
    // Enters the declaration in the class's chain of constructors. It is released just before, so
    // nothing here owns it any more, and the returned pointer serves for comparisons.
    feEnterDecl(d, cls->constructors, cls, false, kFeBindDeclared);
    return d;
  }
  // Declares a member function whose name is "__op" followed by the encoded result type, so that
  // functions converting to different types get different names.
  void conversionFunction(FeClassType *cls, FeType *result) {
    FeFunctionType *fn = feNewFunctionType(result);
    const std::string name = std::string("__op") + result->encodedName();
    feDeclareVariable(identLookup(name.c_str(), -1, true), fn, cls, false, false);
  }
  // An lvalue by default, like a named object. Tests that want a plain value pass 0.
  static FeExpr *value(FeType *type, uint32_t marks = kFeExprLvalue) {
    FeExpr *e = makeTypedLeafExpr(nullptr, FeSrcPos{1, 0, 3, 4}, type);
    e->flags = (e->flags & ~kFeExprGenerated) | marks | kFeExprChecked;
    return e;
  }
  // The parameter type of an ordinary copy constructor: a reference to the const variant of the
  // class.
  FeType *constRef(FeClassType *cls) {
    return FeType::referenceTo(FeType::qualifiedVariant(true, false, cls));
  }

  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::vector<std::unique_ptr<FeClassType>> classes;
  long liveAtStart = feLiveExprCount();
};

// The first constructor creates the set and raises the flag on the class. The second is linked
// behind the first, so the chain keeps the order of declaration.
TEST_F(ConstructorConversions, DeclaringAConstructorGivesTheClassItsSet) {
  FeClassType *num = make("Num");
  EXPECT_EQ(num->constructors, nullptr);
  EXPECT_FALSE(num->classFlags & FeClassType::kHasConstructors);
  FeFunctionDecl *first = constructor(num, feBuiltinType('i'));
  FeFunctionDecl *second = constructor(num, feBuiltinType('d'));
  ASSERT_NE(num->constructors, nullptr);
  EXPECT_TRUE(num->classFlags & FeClassType::kHasConstructors);
  EXPECT_EQ(num->constructors->decl, first);
  EXPECT_EQ(first->nextDecl(), second);
}

// Ranks first, then applies, and walks the resulting tree from the indirection down to the
// constructor's name and the temporary.
TEST_F(ConstructorConversions, AConvertingConstructorRanksSixAndBuildsTheConstruction) {
  FeType *i = feBuiltinType('i');
  FeClassType *num = make("Num");
  FeFunctionDecl *fromInt = constructor(num, i);
  FeExprRef h(value(i, 0));
  // Remembered to show two things: ranking leaves this very node in the holder, and applying makes
  // it the one argument of the constructor call.
  FeExpr *source = h.node;
  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, false), 6);
  EXPECT_EQ(h.node, source); // ranking leaves the expression
  EXPECT_EQ(h.node->type, i);
  // Constructors are not considered under the flag that asks for one user conversion only.
  EXPECT_EQ(num->implicitRank(kFeConvNoConstructors, h.node, nullptr, false), 0);

  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true), 6);
  EXPECT_TRUE(diagnostics.reports.empty());
  // *(&temporary.constructor(source))
  ASSERT_EQ(h.node->kindCode(), 30);
  EXPECT_EQ(h.node->type, num);
  // The casts are tested at run time and asserted, so a tree of another shape ends the test
  // instead of being misread below.
  auto *call = dynamic_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand);
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->constructorCall);
  ASSERT_EQ(call->args.size(), 1u);
  EXPECT_EQ(call->args.first->node, source);
  // The callee is a member access, with the temporary of the class on the left and the chosen
  // constructor's name on the right.
  auto *dot = dynamic_cast<FeDotExpr *>(call->operand);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(static_cast<FeNameExpr *>(dot->right)->decl, fromInt);
  EXPECT_EQ(dot->left->type, num);
}

// Overloads are compared by how well the argument reaches their parameter. A clear winner gives
// rank 6; a tie gives 0, as if no constructor existed.
TEST_F(ConstructorConversions, TheBestConstructorIsChosenAndATieIsNone) {
  FeClassType *num = make("Num");
  FeFunctionDecl *fromInt = constructor(num, feBuiltinType('i'));
  constructor(num, feBuiltinType('l'));
  {
    // short to int is a promotion, to long a conversion: the int constructor.
    FeExprRef h(value(feBuiltinType('s'), 0));
    EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true), 6);
    auto *call = static_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand);
    EXPECT_EQ(static_cast<FeNameExpr *>(static_cast<FeDotExpr *>(call->operand)->right)->decl,
              fromInt);
  }
  {
    // double converts to both alike.
    FeExprRef h(value(feBuiltinType('d'), 0));
    // Receives the number of the message that fits a failed conversion. A tie leaves 3208, the
    // same number as when no constructor takes the operand.
    int message = 0;
    EXPECT_EQ(num->implicitRank(0, h.node, nullptr, false, &message), 0);
    EXPECT_EQ(message, 3208);
  }
}

// The reason depends on the source: 3208 for a pointer that no constructor takes, 3228 for an
// object of an unrelated class.
TEST_F(ConstructorConversions, NoConstructorLeavesTheReason) {
  FeClassType *num = make("Num");
  constructor(num, feBuiltinType('i'));
  FeClassType *other = make("Other");
  struct Case {
    FeType *source;
    int message;
  } cases[] = {
      {FeType::pointerTo(feBuiltinType('c'), nullptr), 3208}, // no constructor takes it
      {other, 3228},                                          // another class with no way to Num
  };
  for (const Case &c : cases) {
    FeExprRef h(value(c.source));
    int message = 0;
    // Applying is asked for here, yet a failed conversion must leave the operand with its own type
    // and report nothing itself.
    EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true, &message), 0);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(h.node->type, c.source);
  }
  EXPECT_TRUE(diagnostics.reports.empty()); // the caller reports what the slot says
}

// A written constructor from const Src& and a conversion function to Num are equally good, and
// neither is preferred.
TEST_F(ConstructorConversions, AConstructorAndAConversionFunctionBothApply) {
  FeClassType *num = make("Num");
  FeClassType *src = make("Src");
  conversionFunction(src, num);
  constructor(num, constRef(src));
  FeExprRef h(value(src));
  // Ranking still answers 6, because a conversion exists. The ambiguity comes out when it is
  // applied: the result is 0, message 3112 names source and target, and the expression loses its
  // type.
  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, false), 6);
  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true), 0);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3112});
  EXPECT_EQ(diagnostics.insert(0, 0), "Src");
  EXPECT_EQ(diagnostics.insert(0, 1), "Num");
  EXPECT_EQ(h.node->type, nullptr);
}

TEST_F(ConstructorConversions, AFrontEndMadeConstructorGivesWayToTheConversionFunction) {
  FeClassType *num = make("Num");
  FeClassType *src = make("Src");
  conversionFunction(src, num);
  constructor(num, constRef(src), true);
  FeExprRef h(value(src));
  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true), 6);
  EXPECT_TRUE(diagnostics.reports.empty());
  // The call of the conversion function.
  ASSERT_EQ(h.node->kindCode(), 37);
  EXPECT_FALSE(static_cast<FeCallExpr *>(h.node)->constructorCall);
  EXPECT_EQ(h.node->type, num);
}

// Copying an object to its own class, first with no constructor to do it and then with one.
TEST_F(ConstructorConversions, CopiesThatNeedAConstructor) {
  FeClassType *copied = make("Copied");
  copied->classFlags |= 0x100000; // a copy constructor that is not trivial
  {
    // Without constructors the copy cannot be made.
    FeExprRef h(value(copied));
    int message = 0;
    // The flag demands a constructor and the class has none, so the copy fails with 3227 in the
    // slot.
    EXPECT_EQ(copied->implicitRank(0, h.node, nullptr, false, &message), 0);
    EXPECT_EQ(message, 3227);
  }
  constructor(copied, constRef(copied));
  FeExprRef h(value(copied));
  // The same class was ranked 0 a moment ago, and that failure must not stick once the constructor
  // is declared. Copying within one class ranks 18, above the 6 of a converting constructor.
  EXPECT_EQ(copied->implicitRank(0, h.node, nullptr, true), 18);
  ASSERT_EQ(h.node->kindCode(), 30);
  EXPECT_TRUE(
      static_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand)->constructorCall);
  EXPECT_EQ(h.node->type, copied);
}

// The rank is 10 for both bases, whoever made the copy constructor. The difference lies in the
// tree: a storage copy for the implicit one, a constructor call for the written one.
TEST_F(ConstructorConversions, DerivedToABaseWithACopyConstructor) {
  FeClassType *base = make("Base");
  FeClassType *derived = make("Derived", {{base, 4, 0}});
  {
    constructor(base, constRef(base), true);
    // A front-end-made copy constructor of a plainly copyable class copies the storage: the
    // derived object's address converted to the base, dereferenced.
    FeExprRef h(value(derived));
    EXPECT_EQ(base->implicitRank(0, h.node, nullptr, false), 10);
    EXPECT_EQ(base->implicitRank(0, h.node, nullptr, true), 10);
    ASSERT_EQ(h.node->kindCode(), 30);
    // What is dereferenced is the derived object's address after its conversion to a pointer to
    // the base; no constructor call appears.
    FeExpr *address = static_cast<FeIndirectExpr *>(h.node)->operand;
    EXPECT_EQ(address->type, FeType::pointerTo(base, nullptr));
    EXPECT_NE(dynamic_cast<FeBasePathConvertExpr *>(address), nullptr);
    EXPECT_EQ(h.node->type, base);
  }
  FeClassType *userBase = make("UserBase");
  FeClassType *userDerived = make("UserDerived", {{userBase, 0, 0}});
  // Entered without the implicit flag, so it counts as written by the user and has to be called.
  constructor(userBase, constRef(userBase));
  FeExprRef h(value(userDerived));
  EXPECT_EQ(userBase->implicitRank(0, h.node, nullptr, true), 10);
  ASSERT_EQ(h.node->kindCode(), 30);
  EXPECT_TRUE(
      static_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand)->constructorCall);
  EXPECT_TRUE(diagnostics.reports.empty());
}

// The number that the search leaves in the message slot becomes the cast's own report, with the
// target as first insert and the source as second.
TEST_F(ConstructorConversions, ACastReportsWhatTheConstructorSearchLeft) {
  FeClassType *num = make("Num");
  constructor(num, feBuiltinType('i'));
  FeExprRef h(makeCastExpr(nullptr, FeSrcPos{1, 0, 1, 2}, num,
                           value(FeType::pointerTo(feBuiltinType('c'), nullptr))));
  EXPECT_FALSE(h.node->check(0, h.node));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3208});
  EXPECT_EQ(diagnostics.insert(0, 0), "Num");
  EXPECT_EQ(diagnostics.insert(0, 1), "char*");
}

// Checks the tree built for an empty argument list and for two arguments, then a class that has no
// constructor at all.
TEST_F(ConstructorConversions, FunctionalCastsOfClassesConstructATemporary) {
  FeType *i = feBuiltinType('i');
  FeClassType *pair = make("Pair");
  constructor(pair, i);
  const size_t counts[] = {0, 2};
  for (size_t count : counts) {
    SCOPED_TRACE(count);
    auto *n = std::make_unique<FeFunctionalCastExpr>(nullptr, FeSrcPos{1, 0, 1, 1}).release();
    n->target = pair;
    for (size_t k = 0; k < count; ++k)
      n->args.append(value(i, 0));
    FeExprRef h(n);
    EXPECT_TRUE(h.node->check(0, h.node));
    // *(&temporary.constructor(args)), an rvalue of the class.
    ASSERT_EQ(h.node->kindCode(), 30);
    EXPECT_EQ(h.node->type, pair);
    // The temporary is a value: it may be neither assigned to nor bound as an lvalue.
    EXPECT_FALSE(h.node->flags & (kFeExprLvalue | kFeExprModifiable));
    auto *call = dynamic_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand);
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->constructorCall);
    EXPECT_EQ(call->args.size(), count);
    auto *dot = static_cast<FeDotExpr *>(call->operand);
    EXPECT_EQ(static_cast<FeNameExpr *>(dot->right)->decl, pair->constructors->decl);
    ASSERT_NE(h.node->block, nullptr);
    // The result's block refers to the very node on which the constructor is called, so both mean
    // the same temporary.
    EXPECT_EQ(h.node->block->baseOperand, dot->left); // the temporary
  }
  EXPECT_TRUE(diagnostics.reports.empty());
  // A class without constructors takes no list of arguments.
  FeClassType *plain = make("Plain");
  auto *n = std::make_unique<FeFunctionalCastExpr>(nullptr, FeSrcPos{1, 0, 1, 1}).release();
  n->target = plain;
  // Two arguments without a constructor to take them give 3080, the message that int(1, 2) gets
  // too.
  n->args.append(value(i, 0));
  n->args.append(value(i, 0));
  FeExprRef h(n);
  EXPECT_FALSE(h.node->check(0, h.node));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3080});
}

// An int is bound to a const reference to Num. The reference type is asked for the rank, and it is
// still 6, since the work is done by Num's constructor.
TEST_F(ConstructorConversions, AConstReferenceBindsToAConstructedTemporary) {
  FeType *i = feBuiltinType('i');
  FeClassType *num = make("Num");
  constructor(num, i);
  FeType *ref = constRef(num);
  FeExprRef h(value(i, 0));
  EXPECT_EQ(ref->implicitRank(kFeConvReferenceInit, h.node, nullptr, false), 6);
  EXPECT_EQ(ref->implicitRank(kFeConvReferenceInit, h.node, nullptr, true), 6);
  EXPECT_EQ(h.node->type, ref);
  EXPECT_TRUE(diagnostics.reports.empty());
  // The constructor call is inside what the reference binds to.
  bool constructed = false;
  // Searches the tree with a work list, because the test fixes that a constructor call is in it
  // but not how deep it lies. Calls are tested before other operand nodes, and the walk does not
  // go below a call.
  std::vector<FeExpr *> work{h.node};
  while (!work.empty() && !constructed) {
    FeExpr *e = work.back();
    work.pop_back();
    if (auto *call = dynamic_cast<FeCallExpr *>(e))
      constructed = call->constructorCall;
    else if (auto *o = dynamic_cast<FeOperandExpr *>(e); o && o->operand)
      work.push_back(o->operand);
    else if (auto *b = dynamic_cast<FeBinaryExpr *>(e)) {
      if (b->left)
        work.push_back(b->left);
      if (b->right)
        work.push_back(b->right);
    }
  }
  EXPECT_TRUE(constructed);
}

TEST_F(ConstructorConversions, ADerivedObjectConvertsToABaseWithoutACopyConstructor) {
  // The base declares a constructor from int only: the copy constructor nobody declared copies
  // the base part.
  FeClassType *base = make("Base");
  constructor(base, feBuiltinType('i'));
  FeClassType *derived = make("Derived", {{base, 4, 0}});
  FeExprRef h(value(derived));
  // The rank is 10, as for a base with a copy constructor, and not 6: the constructor from int
  // plays no part.
  EXPECT_EQ(base->implicitRank(0, h.node, nullptr, false), 10);
  EXPECT_EQ(base->implicitRank(0, h.node, nullptr, true), 10);
  ASSERT_EQ(h.node->kindCode(), 30);
  // The converted address is dereferenced directly, which copies the base part without a call.
  EXPECT_NE(dynamic_cast<FeBasePathConvertExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand),
            nullptr);
  EXPECT_EQ(h.node->type, base);
  EXPECT_TRUE(diagnostics.reports.empty());
}

} // namespace
} // namespace orx::fe
