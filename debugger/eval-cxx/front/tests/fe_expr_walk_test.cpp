// The questions that expression nodes pass down to their operands, with operands that count what
// they are asked.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>

namespace orx::fe {
namespace {

// A leaf that gives preset answers and counts the calls, so a test can see which operands a parent
// asked, how often and with what argument.
class Probe : public FeThisExpr {
public:
  Probe(bool answer, FeDecl *decl = nullptr)
      : FeThisExpr(nullptr, FeSrcPos{}), answer(answer), decl(decl) {}
  bool operandFlagTest(uint8_t f) override {
    ++asked;
    lastF = f;
    return answer;
  }
  FeDecl *markedDecl() override {
    ++asked;
    return decl;
  }
  // Ignores both arguments, which is why some tests below can pass null for the target and the
  // owner.
  bool sideEffectUser(FeExpr *, FeExpr **) override {
    ++asked;
    return answer;
  }
  // Counted apart from the questions, so marking does not disturb asked.
  void markAddressTaken() override { ++marked; }
  bool answer;
  int marked = 0;
  FeDecl *decl;
  // Shared by the three questions above: a test that puts two different questions to one tree sees
  // their sum.
  int asked = 0;
  // -1 cannot come from a uint8_t, so "not asked" stays distinct from "asked with 0".
  int lastF = -1;
};

Probe *probe(bool answer, FeDecl *decl = nullptr) {
  return std::make_unique<Probe>(answer, decl).release();
}

// The stores give the new parent one count on each operand; the parent itself comes back
// uncounted. An operand that no one else holds dies with the parent.
template <class T> FeExpr *binary(FeExpr *l, FeExpr *r) {
  auto n = std::make_unique<T>(nullptr, FeSrcPos{});
  feStoreExpr(n->left, l);
  feStoreExpr(n->right, r);
  return n.release();
}
// The operand may be null, which gives a node without one.
template <class T> FeExpr *unary(FeExpr *o) {
  auto n = std::make_unique<T>(nullptr, FeSrcPos{});
  feStoreExpr(n->operand, o);
  return n.release();
}

class ExprWalk : public ::testing::Test {
protected:
  // A fixture derived from this one that has its own TearDown must call this one, or the leak
  // check is lost.
  void TearDown() override { EXPECT_EQ(feLiveExprCount(), live_); }
  long live_ = feLiveExprCount();
};

TEST_F(ExprWalk, OperandFlagTestAsksTheOperandsThatCarryTheValue) {
  struct Case {
    const char *what;
    // A plain function pointer, which lambdas without captures convert to. The tree is built
    // inside the loop, from probes made fresh for that row.
    FeExpr *(*build)(Probe *a, Probe *b);
    uint8_t f;
    bool answer; // the tree's answer with A false and B true
    int askedA, askedB;
    int fA, fB; // the byte each was asked with (-1 when not asked)
  } cases[] = {
      {"a + b", [](Probe *a, Probe *b) { return binary<FeAddExpr>(a, b); }, 5, true, 1, 1, 5, 5},
      {"a = b", [](Probe *a, Probe *b) { return binary<FeAssignExpr>(a, b); }, 5, true, 1, 1, 5, 5},
      {"b - a", [](Probe *a, Probe *b) { return binary<FeSubtractExpr>(b, a); }, 5, true, 0, 1, -1,
       5},
      {"a * b", [](Probe *a, Probe *b) { return binary<FeMultiplyExpr>(a, b); }, 5, false, 0, 0, -1,
       -1},
      {"a , b", [](Probe *a, Probe *b) { return binary<FeCommaExpr>(a, b); }, 5, true, 0, 1, -1, 5},
      {"b.a", [](Probe *a, Probe *b) { return binary<FeDotExpr>(b, a); }, 5, true, 0, 1, -1, 5},
      {"b[a]", [](Probe *a, Probe *b) { return binary<FeSubscriptExpr>(b, a); }, 5, true, 0, 1, -1,
       1},
      {"&b", [](Probe *, Probe *b) { return unary<FeAddressOfExpr>(b); }, 5, true, 0, 1, -1, 1},
      {"*b, f 0", [](Probe *, Probe *b) { return unary<FeIndirectExpr>(b); }, 0, false, 0, 0, -1,
       -1},
      {"*b", [](Probe *, Probe *b) { return unary<FeIndirectExpr>(b); }, 5, true, 0, 1, -1, 0},
      {"(&b)->a",
       [](Probe *a, Probe *b) { return binary<FeArrowExpr>(unary<FeAddressOfExpr>(b), a); }, 5,
       true, 0, 1, -1, 5},
      {"a ? a : b",
       [](Probe *a, Probe *b) {
         auto c = std::make_unique<FeConditionalExpr>(nullptr, FeSrcPos{});
         // A third probe that answers true. If the condition were asked first and its answer
         // taken, a and b would show no calls; the row expects one call for each.
         feStoreExpr(c->condition, probe(true));
         feStoreExpr(c->middle, a);
         feStoreExpr(c->last, b);
         // Without the cast the lambda would return a pointer to the concrete class and would not
         // convert to the type of build.
         return static_cast<FeExpr *>(c.release());
       },
       5, true, 1, 1, 5, 5},
      {"-b", [](Probe *, Probe *b) { return unary<FeNegateExpr>(b); }, 5, true, 0, 1, -1, 5},
      {"(T)b", [](Probe *, Probe *b) { return unary<FeCastExpr>(b); }, 5, false, 0, 0, -1, -1},
      {"sizeof b", [](Probe *, Probe *b) { return unary<FeSizeofExpr>(b); }, 5, false, 0, 0, -1,
       -1},
      {"b->*a", [](Probe *a, Probe *b) { return binary<FeArrowMemberPtrExpr>(b, a); }, 5, true, 0,
       1, -1, 5},
      {"b.*a", [](Probe *a, Probe *b) { return binary<FeDotMemberPtrExpr>(b, a); }, 5, true, 0, 1,
       -1, 5},
      {"temporary of b", [](Probe *, Probe *b) { return unary<FeTypedLeafExpr>(b); }, 5, true, 0, 1,
       -1, 1},
      {"temporary of b, f 0", [](Probe *, Probe *b) { return unary<FeTypedLeafExpr>(b); }, 0, false,
       0, 0, -1, -1},
      {"temporary without operand",
       [](Probe *, Probe *) { return unary<FeTypedLeafExpr>(nullptr); }, 5, true, 0, 0, -1, -1},
      {"b(a), own byte clear",
       [](Probe *a, Probe *b) {
         auto c = std::make_unique<FeCallExpr>(nullptr, FeSrcPos{});
         feStoreExpr(c->operand, b);
         c->args.append(a);
         return static_cast<FeExpr *>(c.release());
       },
       5, false, 0, 0, -1, -1},
      {"b(a), own byte set",
       [](Probe *a, Probe *b) {
         auto c = std::make_unique<FeCallExpr>(nullptr, FeSrcPos{});
         feStoreExpr(c->operand, b);
         c->args.append(a);
         // Sets the lowest bit of the third byte, bits 16 to 23. The call answers from this byte
         // alone: true even for f 0, with neither the callee nor the argument asked.
         c->flagWord = 0x00010000;
         return static_cast<FeExpr *>(c.release());
       },
       0, true, 0, 0, -1, -1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // A says no and B says yes, so the counts show where a node stops. For "a + b" A is asked, its
    // false sends the question on to B, and the tree answers true. For "b - a" just B is asked.
    Probe *a = probe(false), *b = probe(true);
    // Some trees leave out a or b, and without these references that probe would never be
    // released. They also keep both probes readable whatever the tree does with its operands.
    FeExprRef holdA(a), holdB(b);
    FeExprRef tree(k.build(a, b));
    EXPECT_EQ(tree.node->operandFlagTest(k.f), k.answer);
    EXPECT_EQ(a->asked, k.askedA);
    EXPECT_EQ(b->asked, k.askedB);
    // The byte is not always passed on as it came. With f 5 the sum asks with 5, the subscript and
    // the address-of with 1, and the indirection with 0.
    EXPECT_EQ(a->lastF, k.fA);
    EXPECT_EQ(b->lastF, k.fB);
  }
}

TEST_F(ExprWalk, MarkedDeclTakesTheLeftFirst) {
  FeDecl p(nullptr, nullptr), q(nullptr, nullptr);
  Probe *a = probe(false, &p), *b = probe(false, &q);
  FeExprRef holdB(b);
  FeExprRef sum(binary<FeAddExpr>(a, b));
  EXPECT_EQ(sum.node->markedDecl(), &p);
  // The left operand had an answer, so the right one is not asked.
  EXPECT_EQ(b->asked, 0);
  Probe *none = probe(false);
  // The left probe has no declaration, so the question moves to the right operand and passes
  // through the indirection to reach q.
  FeExprRef other(binary<FeAddExpr>(none, unary<FeIndirectExpr>(probe(false, &q))));
  EXPECT_EQ(other.node->markedDecl(), &q);
  // The unary operators pass the question on; a cast answers null without asking.
  FeExprRef neg(unary<FeNegateExpr>(probe(false, &q)));
  EXPECT_EQ(neg.node->markedDecl(), &q);
  Probe *cast = probe(false, &q);
  // The probe does carry a declaration, so a null answer with no call recorded shows that the cast
  // stops the question.
  FeExprRef holdCast(cast);
  FeExprRef castTree(unary<FeCastExpr>(cast));
  EXPECT_EQ(castTree.node->markedDecl(), nullptr);
  EXPECT_EQ(cast->asked, 0);
}

TEST_F(ExprWalk, ACallStopsAtTheFirstArgumentThatUsesASideEffect) {
  auto call = std::make_unique<FeCallExpr>(nullptr, FeSrcPos{});
  Probe *callee = probe(false), *first = probe(false), *second = probe(true), *third = probe(true);
  // Keeps the four probes alive on their own counts, apart from those of the call's fields.
  FeExprRef hold[] = {FeExprRef(callee), FeExprRef(first), FeExprRef(second), FeExprRef(third)};
  feStoreExpr(call->operand, callee);
  call->args.append(first);
  call->args.append(second);
  call->args.append(third);
  FeExprRef tree(call.release());
  // The callee and the first argument answer false, the second answers true and ends the search,
  // so the third is never reached.
  EXPECT_TRUE(tree.node->sideEffectUser(nullptr, nullptr));
  EXPECT_EQ(callee->asked, 1);
  EXPECT_EQ(first->asked, 1);
  EXPECT_EQ(second->asked, 1);
  EXPECT_EQ(third->asked, 0);
}

TEST_F(ExprWalk, ACallAsksItsObjectAfterItsCallee) {
  // Run with both answers to show that the object's answer decides the result when callee and
  // argument say no.
  for (bool objectAnswer : {false, true}) {
    auto call = std::make_unique<FeCallExpr>(nullptr, FeSrcPos{});
    Probe *callee = probe(false), *object = probe(objectAnswer), *arg = probe(false);
    FeExprRef hold[] = {FeExprRef(callee), FeExprRef(object), FeExprRef(arg)};
    feStoreExpr(call->operand, callee);
    feStoreExpr(call->object, object);
    call->args.append(arg);
    FeExprRef tree(call.release());
    EXPECT_EQ(tree.node->sideEffectUser(nullptr, nullptr), objectAnswer);
    EXPECT_EQ(object->asked, 1);
    // Holds in both rounds: an object that answers true does not keep the argument from being
    // asked.
    EXPECT_EQ(arg->asked, 1);
    // The marked declaration comes from the callee alone.
    EXPECT_EQ(tree.node->markedDecl(), nullptr);
    // Still 1 after markedDecl, which would have raised the same counter had it reached the
    // object.
    EXPECT_EQ(object->asked, 1);
  }
}

TEST_F(ExprWalk, AnOwnSideEffectOnTheTargetNamesItsOwner) {
  FeExprRef target(probe(false));
  FeExprRef elsewhere(probe(false));
  // The two rows differ just in what the side effect works on. On the target, the walk answers
  // false and reports the owner; on another node, it answers true and leaves the owner alone.
  struct Case {
    bool onTarget;
    bool answer;
  } cases[] = {{true, false}, {false, true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.onTarget);
    FeExprRef node(unary<FeNegateExpr>(probe(false)));
    FeExpr *effect = unary<FeNegateExpr>(probe(false));
    // The base operand of the effect is what the walk compares with the target, by address.
    feStoreExpr(effect->operandBlock().baseOperand, k.onTarget ? target.node : elsewhere.node);
    feStoreExpr(node.node->operandBlock().sideEffect, effect);
    // Starts as null so that the second row can tell that nothing was written to it.
    FeExpr *owner = nullptr;
    EXPECT_EQ(node.node->sideEffectUser(target.node, &owner), k.answer);
    // The owner is the node whose operand block holds the effect, not the effect itself.
    EXPECT_EQ(owner, k.onTarget ? node.node : nullptr);
  }
}

TEST_F(ExprWalk, AddressTakenTemporaryMarksItsOperandFirst) {
  Probe *b = probe(true);
  FeExprRef holdB(b);
  FeExprRef temp(unary<FeTypedLeafExpr>(b));
  // Without the address-taken flag the temporary asks its operand but does not mark it.
  EXPECT_TRUE(temp.node->operandFlagTest(3));
  EXPECT_EQ(b->marked, 0);
  temp.node->flags |= kFeNameAddressTaken;
  EXPECT_TRUE(temp.node->operandFlagTest(3));
  EXPECT_EQ(b->marked, 1);
  // The operand is asked with 1 although the temporary was asked with 3.
  EXPECT_EQ(b->lastF, 1);
}

TEST_F(ExprWalk, TypeOperandListAnswersTheMarkedDeclWithoutItsOperand) {
  FeDecl p(nullptr, nullptr);
  // Three of the four carry the same declaration, so the returned pointer cannot show who
  // answered. The counts do: the operand is skipped, none is asked and has nothing, found answers,
  // and after is not reached.
  Probe *operand = probe(false, &p), *none = probe(false), *found = probe(false, &p);
  Probe *after = probe(false, &p);
  FeExprRef hold[] = {FeExprRef(operand), FeExprRef(none), FeExprRef(found), FeExprRef(after)};
  auto t = std::make_unique<FeFunctionalCastExpr>(nullptr, FeSrcPos{});
  feStoreExpr(t->operand, operand);
  t->args.append(none);
  t->args.append(found);
  t->args.append(after);
  FeExprRef tree(t.release());
  EXPECT_EQ(tree.node->markedDecl(), &p);
  EXPECT_EQ(operand->asked, 0);
  EXPECT_EQ(none->asked, 1);
  EXPECT_EQ(found->asked, 1);
  EXPECT_EQ(after->asked, 0);
}

class NameRules : public ExprWalk {
protected:
  // Clears the cached built-in types while the tables member still exists, since members are
  // destroyed after TearDown, and then runs the leak check of the base fixture.
  void TearDown() override {
    feBuiltinTypeCacheClear();
    ExprWalk::TearDown();
  }
  FeNameExpr *name(FeDecl *decl, uint32_t flags) {
    auto n = std::make_unique<FeNameExpr>(nullptr, FeSrcPos{});
    n->decl = decl;
    // Adds to the flags that the constructor set instead of replacing them.
    n->flags |= flags;
    return n.release();
  }
  testing::ScopedIdentTables tables;
};

TEST_F(NameRules, MarkedDeclIsACompilerMadeDeclaration) {
  FeDecl made(nullptr, nullptr), written(nullptr, nullptr);
  // This flag is the one difference between the two declarations, and so decides which name
  // answers.
  made.flags |= kFeDeclImplicit;
  FeExprRef p(name(&made, 0)), q(name(&written, 0)), none(name(nullptr, 0));
  EXPECT_EQ(p.node->markedDecl(), &made);
  EXPECT_EQ(q.node->markedDecl(), nullptr);
  EXPECT_EQ(none.node->markedDecl(), nullptr);
  // The left name has a declaration but an unmarked one, which counts as no answer, so the sum
  // goes on to its right operand.
  FeExprRef sum(binary<FeAddExpr>(q.node, p.node));
  EXPECT_EQ(sum.node->markedDecl(), &made);
  // A name not resolved yet answers the declaration it finds.
  FeIdent *ident = identLookup("found", -1, true);
  FeBinding *b = feDeclareVariable(ident, feBuiltinType('i'), nullptr, false, true);
  b->decl->flags |= kFeDeclImplicit;
  FeExprRef unresolved(name(nullptr, 0));
  // The name has an identifier but no declaration, so the answer has to come from a lookup.
  static_cast<FeNameExpr *>(unresolved.node)->ident = ident;
  EXPECT_EQ(unresolved.node->markedDecl(), b->decl);
  // Asking must not resolve the name as a side effect: the declaration found is returned but not
  // stored in the node.
  EXPECT_EQ(static_cast<FeNameExpr *>(unresolved.node)->decl, nullptr);
  feTearDownFileLevel();
}

TEST_F(NameRules, OperandTestNeedsBothMarksAndLooksAtTheType) {
  FeDecl plain(nullptr, nullptr), untyped(nullptr, nullptr), excluded(nullptr, nullptr);
  plain.type = FeType::qualifiedVariant(true, false, feBuiltinType('i'));
  FeType excludedType;
  // The kind sits on the type below the const variant made next, so the test has to look through
  // the qualifier to find it.
  excludedType.kindWord = kFeKindNoNameOperandTest;
  excluded.type = FeType::qualifiedVariant(true, false, &excludedType);
  constexpr uint32_t both = kFeNameAddressTested | kFeNameAddressTaken;
  // A zero f or a missing mark gives false. With both marks and f 1 the answer is true, also
  // without a declaration or type, unless the type is of the excluded kind.
  struct Row {
    const char *what;
    FeDecl *decl;
    uint32_t flags;
    uint8_t f;
    bool answer;
  } rows[] = {
      {"f 0", &plain, both, 0, false},
      {"not tested", &plain, kFeNameAddressTaken, 1, false},
      {"not taken", &plain, kFeNameAddressTested, 1, false},
      {"no declaration", nullptr, both, 1, true},
      {"no type", &untyped, both, 1, true},
      {"plain type", &plain, both, 1, true},
      {"excluded type under const", &excluded, both, 1, false},
  };
  for (const Row &r : rows) {
    FeExprRef n(name(r.decl, r.flags));
    EXPECT_EQ(n.node->operandFlagTest(r.f), r.answer) << r.what;
  }
  // Only a name with a declaration takes the address-taken mark.
  FeExprRef marked(name(&plain, 0)), bare(name(nullptr, 0));
  // Called on both names, but it takes effect on the one that has a declaration; the other keeps
  // its flags.
  marked.node->markAddressTaken();
  bare.node->markAddressTaken();
  EXPECT_TRUE(marked.node->flags & kFeNameAddressTaken);
  EXPECT_FALSE(bare.node->flags & kFeNameAddressTaken);
}

} // namespace
} // namespace orx::fe
