// The readings of the built-in operators over class and enumeration operands, the argument
// conversion with its summary messages, and the call node's guard and walk.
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
#include "fe/fe_operand_conversion.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Builds small operand trees by hand and checks how class and enumeration operands are converted
// for the built-in operators, calls and declared argument types. The fixture supplies checked
// leaves, classes with conversion functions and a log of messages. A test joins leaves into an
// operator or call node, runs one step on it (convertOperands, check, a walk or
// feConvertToDeclared), then looks at the node kinds, types, flags and message numbers. An
// FeExprRef holds the root of a tree and lets it go at the end of its block, which matters because
// the teardown compares the count of live nodes with the count at the start.
constexpr uint8_t kCallKind = 37;

class OperandConversions : public ::testing::Test {
protected:
  // The message counts, the conversion cache and the compatibility level outlive a single test, so
  // they are put into a known state first. The level in force before the test is kept for
  // TearDown.
  void SetUp() override {
    feResetMessageCounts();
    feConversionCacheClear();
    savedCompat = feCompatLevel();
    feCompatLevel() = false;
  }
  // The classes are destroyed before the type caches are emptied. The last line is a leak check: a
  // node still alive after the test body, for example one that no FeExprRef took over, fails the
  // test here.
  void TearDown() override {
    feCompatLevel() = savedCompat;
    classes.clear();
    feConversionCacheClear();
    feResetMessageCounts();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    EXPECT_EQ(feLiveExprCount(), liveAtStart);
  }
  // The fixture owns the class and destroys it in TearDown, so a test may use the bare pointer
  // until it ends. The class is marked defined although it has no members yet.
  FeClassType *make(const char *name) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
    classes.back()->defined = true;
    return classes.back().get();
  }
  // The leaf has a type but stands for no real operand. It is marked checked, so the tests start
  // from operands that count as typed already. The generated mark is taken off, and MARKS can add
  // further flags.
  static FeExpr *value(FeType *type, uint32_t marks = 0) {
    FeExpr *e = makeTypedLeafExpr(nullptr, FeSrcPos{1, 0, 3, 4}, type);
    e->flags = (e->flags & ~kFeExprGenerated) | marks | kFeExprChecked;
    return e;
  }
  // An int constant 0 whose constant and zero marks are set by hand. They make it a null pointer
  // constant, which a plain int leaf from value() is not.
  static FeExpr *zero() {
    FeExpr *e = makeIntConstExpr(nullptr, FeSrcPos{1, 0, 3, 4}, 0, 0, feBuiltinType('i'));
    e->flags |= kFeExprConstant | kFeExprZero | kFeExprChecked;
    return e;
  }
  // The function is declared in the scope of the class under "__op" followed by the encoded name
  // of its result type. Functions to different types therefore get different names, and one class
  // can hold several of them.
  void conversionFunction(FeClassType *cls, FeType *result) {
    FeFunctionType *fn = feNewFunctionType(result);
    const std::string name = std::string("__op") + result->encodedName();
    feDeclareVariable(identLookup(name.c_str(), -1, true), fn, cls, false, false);
  }
  // A class with conversion functions to each of RESULTS.
  FeClassType *convertsTo(const char *name, std::vector<FeType *> results) {
    FeClassType *c = make(name);
    for (FeType *r : results)
      conversionFunction(c, r);
    return c;
  }

  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::vector<std::unique_ptr<FeClassType>> classes;
  bool savedCompat = true;
  // Initialised when the fixture is constructed, before the test body makes its first node, so
  // TearDown compares against a count without the test's own nodes.
  long liveAtStart = feLiveExprCount();
};

// The operands become children of the new node, so holding the root in an FeExprRef is enough to
// keep the whole tree and to release it.
template <class T> FeExpr *binary(FeExpr *l, FeExpr *r) {
  return makeBinary<T>(nullptr, FeSrcPos{1, 0, 3, 4}, l, r);
}

// Converting a class operand puts a call of its conversion function in the operand's place, so the
// kind of the node now found there tells whether a conversion was applied. The leaves from value()
// and zero() are of other kinds.
bool converted(const FeExpr *e) { return e->kindCode() == kCallKind; }

// The applying form: which operands were converted, and what was reported.
TEST_F(OperandConversions, ReadingsOfTheApplyingForm) {
  FeType *i = feBuiltinType('i');
  FeType *l = feBuiltinType('l');
  FeType *ip = FeType::pointerTo(i, nullptr);
  FeClassType *toInt = convertsTo("ToInt", {i});
  FeClassType *toLong = convertsTo("ToLong", {l});
  FeClassType *toIntAndPointer = convertsTo("Both", {i, ip});
  FeClassType *toPointer = convertsTo("ToPointer", {ip});
  FeClassType *none = make("None");
  // One expression with the answer of convertOperands, the side or sides expected to hold a
  // conversion call afterwards, and the messages expected in order.
  struct Case {
    const char *what;
    FeExpr *node;
    bool answer;
    bool leftConverted, rightConverted;
    std::vector<int> messages;
  };
  // An answer of true does not mean that something was converted. In c1 + c2 both classes convert
  // to int and to int*, so int + int and int* + int both fit: 3003 is reported, both operands stay
  // as they were and the answer is still true. The answer is false, and without a message, for the
  // class that has no conversion function.
  const Case cases[] = {
      {"a % b, both to int",
       binary<FeRemainderExpr>(value(toInt), value(toInt)),
       true,
       true,
       true,
       {}},
      {"p + c, c to an integral",
       binary<FeAddExpr>(value(ip), value(toLong)),
       true,
       false,
       true,
       {}},
      {"c1 + c2, two readings",
       binary<FeAddExpr>(value(toIntAndPointer), value(toIntAndPointer)),
       true,
       false,
       false,
       {3003}},
      {"c - p, c to p's type",
       binary<FeSubtractExpr>(value(toPointer), value(ip)),
       true,
       true,
       false,
       {}},
      {"c * d without conversion",
       binary<FeMultiplyExpr>(value(none), value(feBuiltinType('d'))),
       false,
       false,
       false,
       {}},
      {"c << i", binary<FeShiftLeftExpr>(value(toLong), value(i)), true, true, false, {}},
      {"p < c, c to p's type",
       binary<FeLessExpr>(value(ip), value(toPointer)),
       true,
       false,
       true,
       {}},
      {"c < 0, only the null constant",
       binary<FeLessExpr>(value(toPointer), zero()),
       true,
       true,
       false,
       {}},
      {"c && i", binary<FeLogicalAndExpr>(value(toLong), value(i)), true, true, false, {}},
  };
  for (const Case &c : cases) {
    // The log is emptied for each case, so the numbers compared below belong to this case alone.
    diagnostics.clear();
    // The reference takes over the node built in the table and releases it at the end of the pass.
    // The operands are read from the node again after the conversion because their places may hold
    // new nodes by then.
    FeExprRef h(c.node);
    auto *b = static_cast<FeBinaryExpr *>(h.node);
    EXPECT_EQ(b->convertOperands(), c.answer) << c.what;
    EXPECT_EQ(converted(b->left), c.leftConverted) << c.what;
    EXPECT_EQ(converted(b->right), c.rightConverted) << c.what;
    EXPECT_EQ(diagnostics.numbers(), c.messages) << c.what;
  }
  // The last case of the table reports nothing, so the log is still empty here without another
  // clear. A reporting case added at the end of the table would stop the test at this point.
  ASSERT_EQ(diagnostics.reports.size(), 0u);
  FeExprRef h(binary<FeAddExpr>(value(toIntAndPointer), value(toIntAndPointer)));
  h.node->convertOperands();
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3003});
  EXPECT_EQ(diagnostics.insert(0, 0), "Both");
  EXPECT_EQ(diagnostics.insert(0, 1), "Both");
}

TEST_F(OperandConversions, ANullConstantWithAClassOfBothPointerKindsIsAmbiguous) {
  FeType *i = feBuiltinType('i');
  FeClassType *owner = make("Owner");
  FeClassType *both = convertsTo(
      "Ptrs", {FeType::pointerTo(i, nullptr), FeType::memberPointerTo(i, nullptr, owner, nullptr)});
  // The constant 0 can become a null int* as well as a null pointer to an int member of Owner. The
  // class converts to both and neither reading is better, so 3003 is reported and the class
  // operand is left alone.
  FeExprRef h(binary<FeEqualExpr>(value(both), zero()));
  EXPECT_TRUE(h.node->convertOperands());
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3003});
  EXPECT_FALSE(converted(static_cast<FeBinaryExpr *>(h.node)->left));
}

// The querying form converts nothing and fills the ranks.
TEST_F(OperandConversions, RanksOfTheQueryingForm) {
  // The enumeration types are locals declared ahead of the nodes that point to them. The loop
  // below releases those nodes, so the types outlive them.
  FeEnumType e1(identLookup("E1", -1, true));
  FeEnumType e2(identLookup("E2", -1, true));
  FeType *i = feBuiltinType('i');
  FeType *ch = feBuiltinType('c');
  FeClassType *toInt = convertsTo("ToInt", {i});
  FeClassType *toChar = convertsTo("ToChar", {ch});
  struct Case {
    const char *what;
    FeExpr *node;
    bool compat;
    bool answer;
    // A partner that is already int ranks 18. An enumeration that promotes ranks 14, a class that
    // reaches int directly through its function 16, and one whose function gives a char that must
    // still promote 14. The compatible level changes the picture: e1 && i goes from 14 and 18 to 8
    // and 8.
    uint32_t left, right;
  };
  const Case cases[] = {
      {"e1 < e2", binary<FeLessExpr>(value(&e1), value(&e2)), false, true, 14, 14},
      {"e1 + i", binary<FeAddExpr>(value(&e1), value(i)), false, true, 14, 18},
      {"e1 + ch: a small partner promotes", binary<FeAddExpr>(value(&e1), value(ch)), false, true,
       14, 14},
      {"c % i: through the function", binary<FeRemainderExpr>(value(toInt), value(i)), false, true,
       16, 18},
      {"c % i: a char result promotes", binary<FeRemainderExpr>(value(toChar), value(i)), false,
       true, 14, 18},
      {"e1 && i", binary<FeLogicalAndExpr>(value(&e1), value(i)), false, true, 14, 18},
      {"e1 && i, compatible level", binary<FeLogicalAndExpr>(value(&e1), value(i)), true, true, 8,
       8},
      {"e1 < ch, compatible level", binary<FeLessExpr>(value(&e1), value(ch)), true, true, 14, 8},
  };
  for (const Case &c : cases) {
    // The level is set before convertOperands runs because the same expression ranks differently
    // under the two levels. It is set back after the loop, so the rest of the test does not depend
    // on the last case.
    feCompatLevel() = c.compat;
    FeExprRef h(c.node);
    auto *b = static_cast<FeBinaryExpr *>(h.node);
    FeRankPair ranks;
    FeConversionDetail detail;
    // Passing a rank pair selects the querying form: the ranks and the detail are filled, while
    // the operands must still be the original leaves afterwards.
    EXPECT_EQ(b->convertOperands(&ranks, &detail), c.answer) << c.what;
    EXPECT_EQ(ranks.left, c.left) << c.what;
    EXPECT_EQ(ranks.right, c.right) << c.what;
    EXPECT_FALSE(converted(b->left) || converted(b->right)) << c.what;
    // The detail names a conversion function only for a class operand; for an enumeration it stays
    // null. Reading the operand's type here works because the query has not replaced the operand.
    EXPECT_EQ(detail.left != nullptr, b->left->type->isClass()) << c.what;
  }
  feCompatLevel() = false;
  EXPECT_TRUE(diagnostics.reports.empty());
  // The compound assignments ask with the rank lowered.
  {
    // The scope object holds the rank at 3 for the length of the block, and its destructor brings
    // back the usual 18, as the expectation after the block shows.
    FeBuiltinOperandRankScope lowered(3);
    EXPECT_EQ(feBuiltinOperandRank(), 3);
  }
  EXPECT_EQ(feBuiltinOperandRank(), 18);
}

TEST_F(OperandConversions, CallsConvertAClassCallee) {
  FeType *i = feBuiltinType('i');
  FeFunctionType *fn = feNewFunctionType(i);
  FeClassType *callable = convertsTo("Callable", {FeType::pointerTo(fn, nullptr)});
  FeExprList none;
  FeExprRef call(makeCallExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(callable), &none));
  FeRankPair ranks;
  // A call has no ranks to offer: asked with a rank pair it answers false, even though its callee
  // could be converted. The next line applies the conversion to the same node and succeeds.
  EXPECT_FALSE(call.node->convertOperands(&ranks));
  EXPECT_TRUE(call.node->convertOperands());
  // The holder is the place in the call where the callee hangs. The conversion to a pointer to
  // function is stored there, so the callee is now itself a call.
  EXPECT_TRUE(converted(*call.node->operandHolder()));
  // A callee of function type needs no conversion and is accepted as it is, while the class
  // without conversion functions further down is turned away.
  FeExprRef plain(makeCallExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(fn), &none));
  EXPECT_TRUE(plain.node->convertOperands());
  FeExprRef refused(makeCallExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(make("Not")), &none));
  EXPECT_FALSE(refused.node->convertOperands());
}

// Without an operator function the check applies the built-in operator's conversions and types
// the converted operands; a class that converts to nothing is refused by the typing.
TEST_F(OperandConversions, TheOperatorCheckConvertsClassOperands) {
  FeType *i = feBuiltinType('i');
  FeClassType *toInt = convertsTo("ToInt", {i});
  FeExprRef h(binary<FeRemainderExpr>(value(toInt), value(toInt)));
  // The checked mark is taken off so that check has to do the conversion and the typing itself and
  // cannot rely on a mark the node already carries.
  h.node->flags &= ~kFeExprChecked;
  EXPECT_TRUE(h.node->check(0, h.node));
  EXPECT_EQ(h.node->type, i);
  EXPECT_TRUE(diagnostics.reports.empty());
  FeExprRef refused(binary<FeRemainderExpr>(value(make("None")), value(i)));
  refused.node->flags &= ~kFeExprChecked;
  EXPECT_FALSE(refused.node->check(0, refused.node));
  EXPECT_EQ(refused.node->type, nullptr);
  // The log was empty after the first expression, so this single 3054 comes from typing the class
  // that converts to nothing.
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3054});
}

// Subscripts and indirections of a class that converts to a pointer.
TEST_F(OperandConversions, SubscriptsAndIndirectionsConvertAClassToAPointer) {
  FeType *i = feBuiltinType('i');
  FeType *ip = FeType::pointerTo(i, nullptr);
  FeClassType *toPointer = convertsTo("ToPointer", {ip});
  FeClassType *toInt = convertsTo("ToInt", {i});
  {
    // The class converts to int*, so the subscript is typed as int, the type pointed to.
    FeExprRef h(makeSubscriptExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(toPointer), value(i)));
    h.node->flags &= ~kFeExprChecked;
    EXPECT_TRUE(h.node->check(0, h.node));
    EXPECT_EQ(h.node->type, i);
  }
  {
    // Both class: the pointer[integral] reading, ranked without converting.
    FeExprRef h(makeSubscriptExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(toPointer), value(toInt)));
    FeRankPair ranks;
    EXPECT_TRUE(h.node->convertOperands(&ranks));
    EXPECT_EQ(ranks.left, 16u);
    EXPECT_EQ(ranks.right, 16u);
    EXPECT_FALSE(converted(static_cast<FeBinaryExpr *>(h.node)->left));
  }
  {
    FeExprRef h(makeIndirectExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(toPointer)));
    h.node->flags &= ~kFeExprChecked;
    EXPECT_TRUE(h.node->check(0, h.node));
    EXPECT_EQ(h.node->type, i);
    // Here the class converts, but only to int, which cannot be dereferenced. This is the one
    // source of the 3087 expected at the end, so the steps before it must report nothing.
    FeExprRef refused(makeIndirectExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(toInt)));
    refused.node->flags &= ~kFeExprChecked;
    EXPECT_FALSE(refused.node->check(0, refused.node));
  }
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3087});
}

// A call reaching the generic check unmatched is reported each time; a matched one is quiet.
TEST_F(OperandConversions, TheGenericCheckRefusesAnUnmatchedCall) {
  FeExprList none;
  FeExprRef call(makeCallExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(feBuiltinType('i')), &none));
  // The first refusal leaves no mark on the call, so the second check of the same node reports
  // 3348 again.
  EXPECT_FALSE(call.node->check(0, call.node));
  EXPECT_FALSE(call.node->check(0, call.node));
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3348, 3348}));
  diagnostics.clear();
  // After feCheckBuiltCall the same node passes the generic check without a message. The log was
  // cleared just before, so only the accepted path is measured.
  EXPECT_TRUE(feCheckBuiltCall(*call.node));
  EXPECT_TRUE(call.node->check(0, call.node));
  EXPECT_TRUE(diagnostics.reports.empty());
}

// A member call the front end matched: its object and arguments are checked, then the member,
// the access and the call are typed from the function and marked checked; without a function, or
// with an operand that fails, nothing is marked.
TEST_F(OperandConversions, AMatchedMemberCallIsTypedFromItsFunction) {
  const FeSrcPos at{1, 0, 3, 4};
  FeType *i = feBuiltinType('i');
  FeFunctionType *fn = feFunctionOf(feBuiltinType('l'), {}, 0);
  // Builds object.member(argument), or a call without arguments when ARGUMENT is null. The member
  // leaf has no type at first, so a type found on it later must have come from the matched
  // function.
  auto build = [&](FeExpr *argument) {
    FeExprList args;
    if (argument)
      args.append(argument);
    FeExpr *member = makeTypedLeafExpr(nullptr, at, nullptr);
    return makeCallExpr(nullptr, at, makeDotExpr(nullptr, at, value(i), member), &args);
  };
  // Fetches the member access through the call each time it is needed and does not keep a pointer
  // to it.
  auto access = [](FeExprRef &call) {
    return static_cast<FeBinaryExpr *>(static_cast<FeCallExpr *>(call.node)->operand);
  };
  {
    FeExprRef call(build(value(i)));
    ASSERT_TRUE(feCheckMatchedMemberCall(*call.node, fn));
    EXPECT_EQ(access(call)->type, fn);
    EXPECT_EQ(access(call)->right->type, fn);
    EXPECT_TRUE(access(call)->flags & kFeExprChecked);
    EXPECT_TRUE(access(call)->right->flags & kFeExprChecked);
    EXPECT_EQ(call.node->type, fn->result);
    EXPECT_TRUE(call.node->flags & kFeExprSideEffects);
    // The call now carries its checked state, so the generic check accepts it and does not report
    // it as unmatched.
    EXPECT_TRUE(call.node->check(0, call.node));
    EXPECT_TRUE(diagnostics.reports.empty());
  }
  {
    FeExprRef call(build(nullptr));
    EXPECT_FALSE(feCheckMatchedMemberCall(*call.node, nullptr));
    EXPECT_FALSE(call.node->flags & kFeExprChecked);
    EXPECT_FALSE(access(call)->flags & kFeExprChecked);
  }
  {
    // Dereferencing an int fails with 3087. The mark is removed so that the argument really is
    // checked inside the call. The member's type must still be null afterwards, which shows that
    // the arguments are checked before anything is typed from the function.
    FeExpr *refused = makeIndirectExpr(nullptr, at, value(i));
    refused->flags &= ~kFeExprChecked;
    FeExprRef call(build(refused));
    EXPECT_FALSE(feCheckMatchedMemberCall(*call.node, fn));
    EXPECT_FALSE(call.node->flags & kFeExprChecked);
    EXPECT_FALSE(access(call)->flags & kFeExprChecked);
    EXPECT_EQ(access(call)->right->type, nullptr);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3087});
  }
}

// The side-effect walk visits a call once, however many parents share it.
TEST_F(OperandConversions, TheSideEffectWalkVisitsASharedCallOnce) {
  FeExprList args;
  FeExpr *argument = makeBinary<FeAssignExpr>(nullptr, FeSrcPos{1, 0, 3, 4},
                                              value(feBuiltinType('i')), value(feBuiltinType('i')));
  args.append(argument);
  FeExpr *call = makeCallExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(feBuiltinType('i')), &args);
  // The same call node is both operands of the comma, so a walk that follows both sides meets it
  // twice.
  FeExprRef both(binary<FeCommaExpr>(call, call));
  both.node->visitOperands();
  auto *argNode = static_cast<FeCallExpr *>(call)->args.first->node;
  EXPECT_TRUE(argNode->flags & kFeExprAnalysed);
  // The mark serves as a detector. It is removed by hand, and a second visit to the argument would
  // set it again.
  argNode->flags &= ~kFeExprAnalysed;
  both.node->visitOperands(); // already walked: the argument is not visited again
  EXPECT_FALSE(argNode->flags & kFeExprAnalysed);
}

// Hoisting reaches the object, every argument and the callee, each in its own place.
TEST_F(OperandConversions, HoistingVisitsTheArgumentsInTheirCells) {
  FeType *i = feBuiltinType('i');
  FeExpr *argument = value(i);
  FeExpr *effect = value(i);
  // The argument carries a side effect of its own. Hoisting has to act on the list cell itself for
  // the change to be seen, so the expectations below look at the cell: it must hold the effect
  // node, while the call stays the same node.
  feStoreExpr(argument->operandBlock().sideEffect, effect);
  FeExprList args;
  args.append(argument);
  FeExprRef call(makeCallExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(i), &args));
  FeExpr *node = call.node;
  call.node->hoistPass(call.node);
  EXPECT_EQ(call.node, node);
  EXPECT_EQ(static_cast<FeCallExpr *>(node)->args.first->node, effect);
  EXPECT_TRUE(node->flags & kFeExprHoisted);
}

class ArgumentConversions : public OperandConversions {};

TEST_F(ArgumentConversions, AFailingArgumentIsSummedUpOnItsPosition) {
  FeType *ip = FeType::pointerTo(feBuiltinType('i'), nullptr);
  // The declaration supplies the name in the message text: with it the target is shown as "int*x",
  // without it as "int*".
  FeDecl *named = feDeclareVariable(identLookup("x", -1, true), ip, nullptr, false, false)->decl;
  {
    FeExprRef arg(value(feBuiltinType('d')));
    // The argument position decides on the summary. Position 2 with a function name adds 3306
    // after the conversion error 3055, with "2" and "f" as its texts.
    EXPECT_FALSE(feConvertToDeclared(FeConversionTarget{ip, nullptr}, arg.node, 2, "f", named));
    ASSERT_EQ(diagnostics.numbers(), (std::vector<int>{3055, 3306}));
    EXPECT_EQ(diagnostics.insert(0, 0), "double");
    EXPECT_EQ(diagnostics.insert(0, 1), "int*x");
    EXPECT_EQ(diagnostics.insert(1, 0), "2");
    EXPECT_EQ(diagnostics.insert(1, 1), "f");
  }
  diagnostics.clear();
  {
    // Not an argument: no summary.
    FeExprRef arg(value(feBuiltinType('d')));
    EXPECT_FALSE(feConvertToDeclared(FeConversionTarget{ip, nullptr}, arg.node, 0, "f", nullptr));
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3055});
    EXPECT_EQ(diagnostics.insert(0, 1), "int*");
  }
  diagnostics.clear();
  {
    FeExprRef arg(value(feBuiltinType('d')));
    // Without a function name the summary is 3283, which gives the position.
    EXPECT_FALSE(feConvertToDeclared(FeConversionTarget{ip, nullptr}, arg.node, 4, nullptr, named));
    EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3055, 3283}));
    EXPECT_EQ(diagnostics.insert(1, 0), "4");
  }
}

// Three errors while an unnamed call's first argument converts: 3372 with 3 and 1 (3373 with
// the function's name).
TEST_F(ArgumentConversions, SeveralErrorsAreCounted) {
  FeType *i = feBuiltinType('i');
  FeClassType *three = convertsTo("Three", {i, feBuiltinType('l'), feBuiltinType('i', '@')});
  // The cast gives both list elements the type const char *. A bare nullptr beside "g" would leave
  // the loop's list without a single element type.
  for (const char *function : {static_cast<const char *>(nullptr), "g"}) {
    diagnostics.clear();
    FeExprRef arg(value(three));
    // None of the three functions is a better way to double than the others, so the conversion is
    // a tie. The summary says 3, not 4: the 3271 that opens the list is not counted. The second
    // round also says 3, although the counts are not reset in between, so only errors of this
    // conversion are added up.
    EXPECT_FALSE(feConvertToDeclared(FeConversionTarget{feBuiltinType('d'), nullptr}, arg.node, 1,
                                     function, nullptr));
    // The tie (3271, then an error 3111 per function), then the summary.
    const std::vector<int> want = {3271, 3111, 3111, 3111, function ? 3373 : 3372};
    ASSERT_EQ(diagnostics.numbers(), want);
    EXPECT_EQ(diagnostics.insert(4, 0), "3");
    EXPECT_EQ(diagnostics.insert(4, 1), "1");
    if (function) {
      EXPECT_EQ(diagnostics.insert(4, 2), "g");
    }
  }
}

// A class whose copy needs its copy constructor or its destructor is passed by its address; any
// other class by value.
TEST_F(ArgumentConversions, AClassWithCopyingOrDestructionIsPassedByAddress) {
  FeClassType *plain = make("Plain");
  FeClassType *destroyed = make("Destroyed");
  destroyed->classFlags |= FeClassType::kHasDestructor;
  FeClassType *copied = make("Copied");
  // The constructor takes a reference to a const Copied, which makes it a copy constructor. It is
  // declared under "__ct" in the scope of the class, where the by-value test must find it.
  FeFunctionType *copy = feNewFunctionType(nullptr);
  copy->params.push_back(FeParamEntry{
      FeType::referenceTo(FeType::qualifiedVariant(true, false, copied, nullptr), nullptr), nullptr,
      nullptr});
  feDeclareVariable(identLookup("__ct", -1, true), copy, copied, false, true);
  EXPECT_TRUE(feClassTakesByValue(*plain, 1));
  EXPECT_FALSE(feClassTakesByValue(*destroyed, 1));
  EXPECT_FALSE(feClassTakesByValue(*copied, 1));
  for (FeClassType *cls : {plain, destroyed, copied}) {
    FeExprRef arg(value(cls));
    EXPECT_TRUE(feConvertToDeclared(FeConversionTarget{cls, nullptr}, arg.node, 1, "f", nullptr));
    ASSERT_NE(arg.node, nullptr);
    // The kind of the node left in the holder shows how the class is passed: 52 for the class
    // handed over by value, 31 for the two handed over by address.
    EXPECT_EQ(arg.node->kindCode(), cls == plain ? 52 : 31) << cls->name->text;
  }
}

TEST_F(ArgumentConversions, NothingToConvertIsFine) {
  FeExprRef arg(value(feBuiltinType('i')));
  // A target without a type asks for nothing, so the argument is accepted as it stands. The same
  // argument then goes to long, and its holder must show the new type.
  EXPECT_TRUE(feConvertToDeclared(FeConversionTarget{}, arg.node, 1, "f", nullptr));
  EXPECT_TRUE(feConvertToDeclared(FeConversionTarget{feBuiltinType('l'), nullptr}, arg.node, 1, "f",
                                  nullptr));
  EXPECT_EQ(arg.node->type, feBuiltinType('l'));
  EXPECT_TRUE(diagnostics.reports.empty());
}

} // namespace
} // namespace orx::fe
