// Member-wise class assignment over classes made by hand: empty classes, bases with their own
// assignment, member arrays of classes, raw runs and the options that steer them.
#include "fakes/fe_defined_types.h"
#include "fakes/fe_expr_shape.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_memberwise_assign.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_vec_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::shape;

// Builds class types by hand, runs feMemberwiseAssign on two integer constants that stand for
// addresses, and compares the tree it returns with the text that shape makes of it. A test sets
// flags, bases, members and rawCopyRuns first, because the tree follows the state of the classes
// at the moment assign is called. The tree is kept in result, so a second assign in one test
// replaces the first. TearDown resets the options and caches that outlive a single test.
class MemberwiseAssign : public ::testing::Test {
protected:
  // The tree goes first, while the classes that its pointer types refer to still exist; the
  // builtin type cache goes last, since members were given types from it.
  void TearDown() override {
    feStoreExpr(result, nullptr);
    feMemberwiseAssignment() = false;
    feMemberwiseElementRuns() = false;
    classes_.clear();
    feVecHelpersForget();
    feBuiltinTypeCacheClear();
  }
  FeClassType *cls(const char *name) { return testing::definedClass(classes_, name); }
  // A data member NAME of TYPE in C, on C's member list.
  FeDecl *member(FeClassType *c, const char *name, FeType *type) {
    // The class destroys its member bindings and their declarations.
    auto *d = std::make_unique<FeMemberVarDecl>(identLookup(name, -1, true), nullptr).release();
    d->type = type;
    auto *b = std::make_unique<FeMemberBinding>().release();
    b->decl = d;
    c->members.append(b);
    return d;
  }
  // The address leaves: 100 the destination, 200 the source.
  FeExpr *address(FeClassType *c, uint32_t v) {
    // The constant has the type pointer to C, so the object prints as `*(100)` and its member n as
    // `.(*(100),n)`.
    return makeIntConstExpr(nullptr, FeSrcPos{1, 0, 1, 1}, v, 0, FeType::pointerTo(c, nullptr));
  }
  FeExpr *assign(FeClassType *c) {
    feStoreExpr(result, feMemberwiseAssign(*c, address(c, 100), address(c, 200), true, true));
    return result;
  }
  // The calls of the tree whose callee is named NAME.
  static int callsOf(FeExpr *e, const std::string &name) {
    if (!e)
      return 0;
    int n = 0;
    // Code 37 is what allows the casts to FeCallExpr below.
    if (e->kindCode() == 37) {
      FeExpr *callee = static_cast<FeCallExpr *>(e)->operand;
      auto *nm = dynamic_cast<FeNameExpr *>(callee);
      if (nm && nm->decl && nm->decl->ident && name == nm->decl->ident->text)
        ++n;
      // Arguments are walked too, so a call nested in another call's arguments is counted as well.
      for (FeExprLink *a = static_cast<FeCallExpr *>(e)->args.first; a; a = a->next)
        n += callsOf(a->node, name);
    }
    // The holders are dereferenced unchecked and so must not be null; an empty one holds a null
    // expression, for which the recursion returns 0.
    for (FeExpr **h : {e->operandHolder(), e->leftHolder(), e->rightHolder()})
      n += callsOf(*h, name);
    return n;
  }

  // Members are destroyed in reverse order, so the identifier tables outlive classes_.
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diags;
  FeExpr *result = nullptr;

private:
  std::vector<std::unique_ptr<FeClassType>> classes_;
};

TEST_F(MemberwiseAssign, EmptyClassGivesTheCommaOfSourceAndDestination) {
  FeClassType *e = cls("E");
  e->nothingToCopy = true;
  // Nothing is stored, but the comma's right operand still makes the destination the value of the
  // assignment.
  EXPECT_EQ(shape(assign(e)), ",(*(200),*(100))");
  // The test sets no nothingToCopy here; this class gives the same tree without it.
  FeClassType *proto = cls("__prototype");
  EXPECT_EQ(shape(assign(proto)), ",(*(200),*(100))");
}

TEST_F(MemberwiseAssign, UserAssignmentOfABaseIsCalledAndTheRestBlockCopied) {
  FeClassType *b = cls("B");
  b->classFlags |= FeClassType::kAssignNonTrivial;
  FeClassType *d = cls("D");
  d->bases.push_back(FeBaseEntry{b, 0, 0});
  FeDecl *n = member(d, "n", feBuiltinType('i'));
  d->rawCopyRuns.push_back(n);
  // Innermost first: `__as` is called on the address converted to B, then n is stored, then the
  // destination is the value.
  EXPECT_EQ(shape(assign(d)),
            ",(,(call(.(*(conv(100)),__as),*(conv(200))),store(.(*(100),n),.(*(200),n))),"
            "*(100))");
  // A trivially assigned base is one block store; an implicit non-trivial one is assigned member
  // by member, without its virtual bases.
  b->classFlags &= ~FeClassType::kAssignNonTrivial;
  // rfind with position 0 asks whether the text starts with this store.
  EXPECT_EQ(shape(assign(d)).rfind(",(,(store(*(conv(100)),*(conv(200))),", 0), 0u)
      << shape(result);
  b->classFlags |= FeClassType::kAssignNonTrivial | FeClassType::kAssignImplicit;
  FeDecl *k = member(b, "k", feBuiltinType('i'));
  b->rawCopyRuns.push_back(k);
  EXPECT_NE(shape(assign(d)).find(",(store(.(*(100),k),.(*(200),k)),*(100))"), std::string::npos)
      << shape(result);
}

TEST_F(MemberwiseAssign, VirtualBasesMarkedReferencedAreLeftAlone) {
  FeClassType *vb = cls("VB");
  FeClassType *d = cls("D");
  // The last field, 0 for the plain bases above, is 1 for a virtual base.
  d->bases.push_back(FeBaseEntry{vb, 0, 1});
  FeDecl *n = member(d, "n", feBuiltinType('i'));
  d->rawCopyRuns.push_back(n);
  EXPECT_EQ(shape(assign(d)),
            ",(,(store(*(conv(100)),*(conv(200))),store(.(*(100),n),.(*(200),n))),*(100))");
  d->markBasesReferenced(false);
  EXPECT_EQ(shape(assign(d)), ",(store(.(*(100),n),.(*(200),n)),*(100))");
}

TEST_F(MemberwiseAssign, ArrayOfClassesMakesOneVectorAssignment) {
  FeClassType *elem = cls("T");
  elem->classFlags |= FeClassType::kAssignNonTrivial | FeClassType::kAssignImplicit;
  FeClassType *holder = cls("H");
  FeArrayType *three = FeType::arrayOf(elem);
  three->bound = 3;
  member(holder, "a", three);
  FeDecl *i = member(holder, "i", feBuiltinType('i'));
  holder->rawCopyRuns.push_back(i);
  assign(holder);
  // One call serves all three elements.
  EXPECT_EQ(callsOf(result, "__vec__assign"), 1) << shape(result);
}

TEST_F(MemberwiseAssign, WholeObjectRunIsOneStore) {
  FeClassType *w = cls("W");
  member(w, "i", feBuiltinType('i'));
  w->wholeObjectRawRun = true;
  EXPECT_EQ(shape(assign(w)), ",(store(*(100),*(200)),*(100))");
}

TEST_F(MemberwiseAssign, ElementwiseStoresOnlyWithTheOption) {
  FeArrayType *two = FeType::arrayOf(feBuiltinType('i'));
  two->bound = 2;
  FeExpr *to = makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, two);
  FeExpr *from = makeIntConstExpr(nullptr, FeSrcPos{}, 2, 0, two);
  EXPECT_EQ(feArrayElementwiseStore(to, from, two), nullptr);
  feMemberwiseAssignment() = true;
  to = makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, two);
  from = makeIntConstExpr(nullptr, FeSrcPos{}, 2, 0, two);
  feStoreExpr(result, feArrayElementwiseStore(to, from, two));
  // A bound of 2 gives two stores, for indexes 0 and 1, joined by a comma.
  EXPECT_EQ(shape(result), ",(store([](1,0),[](2,0)),store([](1,1),[](2,1)))");
  FeArrayType *none = FeType::arrayOf(feBuiltinType('i'));
  none->bound = 0;
  to = makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, none);
  from = makeIntConstExpr(nullptr, FeSrcPos{}, 2, 0, none);
  // With no elements there is nothing to store, so the answer is null even with the option on.
  EXPECT_EQ(feArrayElementwiseStore(to, from, none), nullptr);
}

} // namespace
} // namespace orx::fe
