// The values of member pointers: the fields `&X::m` and the null value store, the conversions
// between a class and its bases, the comparisons and the member a data-member pointer reaches.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_hidden_members.h"
#include "fe/fe_ident.h"
#include "fe/fe_member_pointer.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

class MemberPointerValues : public ::testing::Test {
protected:
  void SetUp() override {
    generateEnabled() = false;
    // A (single base): x at 4, f(), virtual g() in slot 2.
    a = cls("A", 8);
    x = dataMember(a, "x", 4);
    f = function(a, "f", false, 0);
    g = function(a, "g", true, 2);
    // B: virtual h() in slot 1.
    b = cls("B", 4);
    h = function(b, "h", true, 1);
    // M : A, B (B at 8).
    m = cls("M", 12);
    addBase(m, a, 0, false);
    addBase(m, b, 8, false);
    // W : virtual B (B at 16, its pointer at 4); y at 8, k().
    w = cls("W", 20);
    addBase(w, b, 16, true);
    y = dataMember(w, "y", 8);
    k = function(w, "k", false, 0);
    // W2 : W (at 0), so it has the virtual base too.
    w2 = cls("W2", 24);
    addBase(w2, w, 0, false);
  }
  void TearDown() override {
    for (FeExpr *&e : held)
      feStoreExpr(e, nullptr);
    held.clear();
    while (!classes.empty())
      classes.pop_back();
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    generateEnabled() = false; // as it starts
  }
  FeClassType *cls(const char *name, uint32_t size) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true), 68));
    FeClassType *c = classes.back().get();
    c->setSize(size);
    c->setAlignment(4);
    c->markDefined();
    c->kindWord |= kFeKindLaidOut;
    return c;
  }
  FeDecl *dataMember(FeClassType *c, const char *name, uint32_t offset) {
    FeBinding *bd =
        feDeclareVariable(identLookup(name, -1, true), feBuiltinType('i'), c, false, true);
    auto *v = static_cast<FeVarDecl *>(bd->decl);
    v->storage = 99;
    v->setMemberOffset(offset);
    return v;
  }
  FeFunctionDecl *function(FeClassType *c, const char *name, bool isVirtual, uint32_t slot) {
    auto d = std::make_unique<FeFunctionDecl>(identLookup(name, -1, true), c);
    d->type = feNewFunctionType(feBuiltinType('v'));
    d->storage = 99;
    if (isVirtual)
      d->flags |= kFeDeclVirtual;
    d->tableIndex = slot;
    FeFunctionDecl *raw = d.release();
    feEnterDecl(raw, c, false, kFeBindDeclared);
    return raw;
  }
  void addBase(FeClassType *derived, FeClassType *base, uint32_t offset, bool isVirtual) {
    derived->bases.push_back(FeBaseEntry{base, offset, isVirtual ? 1u : 0u});
    if (isVirtual) {
      feDeclareVirtualBaseMember(*base, *derived)->setMemberOffset(offset);
      feDeclareVirtualBasePointer(*base, *derived)->setMemberOffset(4);
    }
  }
  // A node held until the end of the test.
  FeExpr *&slot() {
    held.push_back(nullptr);
    return held.back();
  }
  // The value of &X::member for the member pointer of class X.
  FeExpr *constant(FeClassType *x, FeDecl *member) {
    FeMemberPointerType *t = FeType::memberPointerTo(member->type, nullptr, x, nullptr);
    FeExpr *&operand = slot();
    FeBinding *bd = member->ident->findInScope(member->scope(), &tag);
    feStoreExpr(operand, makeDeclRefExpr(nullptr, pos, bd, nullptr, member));
    FeExpr *&result = slot();
    t->makeConstant(operand, result, nullptr, pos);
    return result;
  }
  FeExpr *null(FeMemberPointerType *t) {
    FeExpr *&e = slot();
    feStoreExpr(e, makeIntConstExpr(nullptr, pos, 0, 0, feBuiltinType('i')));
    t->makeNull(e, nullptr, pos);
    return e;
  }
  static std::string fields(FeExpr *record, std::initializer_list<const char *> names) {
    std::string out;
    for (const char *n : names) {
      int64_t v = 0;
      out += std::string(out.empty() ? "" : " ") + n + "=" +
             (feStoredConstant(record, n, v) ? std::to_string(v) : "?");
    }
    return out;
  }
  static FeMemberPointerType *typeOf(FeExpr *e) {
    return static_cast<FeMemberPointerType *>(e->type->unqualified());
  }

  testing::ScopedIdentTables tables;
  std::vector<std::unique_ptr<FeClassType>> classes;
  std::deque<FeExpr *> held; // stable places for the counted slots
  FeSrcPos pos{};
  int tag = 0;
  FeClassType *a = nullptr, *b = nullptr, *m = nullptr, *w = nullptr, *w2 = nullptr;
  FeDecl *x = nullptr, *y = nullptr;
  FeFunctionDecl *f = nullptr, *g = nullptr, *h = nullptr, *k = nullptr;
};

const char *const kFn[] = {"__fdisp", "__tdisp", "__pdisp"};

TEST_F(MemberPointerValues, ConstantsFillTheFieldsOfEachRepresentation) {
  EXPECT_EQ(fields(constant(a, x), {"__mdisp", "__pdisp"}), "__mdisp=4 __pdisp=-1");
  // A class with virtual bases follows its own virtual-base pointer first.
  EXPECT_EQ(fields(constant(w, y), {"__mdisp", "__pdisp"}), "__mdisp=8 __pdisp=4");
  EXPECT_EQ(FeType::memberPointerTo(y->type, nullptr, w, nullptr)->valueForm,
            FeMemberPointerForm::DataVirtualBases);

  // Single base: no adjustment, no pointer; a virtual function is known by its slot.
  EXPECT_EQ(fields(constant(a, f), {kFn[0], kFn[1], kFn[2]}), "__fdisp=0 __tdisp=-1 __pdisp=-1");
  EXPECT_EQ(fields(constant(a, g), {kFn[0], kFn[1], kFn[2]}), "__fdisp=16 __tdisp=-1 __pdisp=-1");
  // The address: 0 for a virtual function, the function's address otherwise, both converted.
  auto *virtualAddress =
      dynamic_cast<FeFunctionalCastExpr *>(feStoredField(constant(a, g), "__faddr"));
  ASSERT_NE(virtualAddress, nullptr);
  ASSERT_NE(virtualAddress->operand, nullptr);
  EXPECT_EQ(virtualAddress->operand->kindCode(), 47);
  EXPECT_EQ(virtualAddress->operand->integerValue(), 0);
  auto *address = dynamic_cast<FeFunctionalCastExpr *>(feStoredField(constant(a, f), "__faddr"));
  ASSERT_NE(address, nullptr);
  ASSERT_NE(address->operand, nullptr);
  EXPECT_EQ(address->operand->kindCode(), 31) << "&A::f";
  EXPECT_STREQ(address->type->declText(), "void(*)()");

  // Several bases: the slot's class B lies at 8 in M.
  EXPECT_EQ(FeType::memberPointerTo(h->type, nullptr, m, nullptr)->valueForm,
            FeMemberPointerForm::FunctionMultipleBases);
  EXPECT_EQ(fields(constant(m, h), {kFn[0], kFn[1], kFn[2]}), "__fdisp=8 __tdisp=8 __pdisp=-1");
  EXPECT_EQ(fields(constant(m, f), {kFn[0], kFn[1], kFn[2]}), "__fdisp=0 __tdisp=0 __pdisp=-1");

  // Virtual bases: B is reached through W's pointer at 4.
  EXPECT_EQ(fields(constant(w, h), {kFn[0], kFn[1], kFn[2]}), "__fdisp=8 __tdisp=0 __pdisp=4");
  EXPECT_EQ(fields(constant(w, k), {kFn[0], kFn[1], kFn[2]}), "__fdisp=0 __tdisp=0 __pdisp=4");
}

TEST_F(MemberPointerValues, TheSlotOfAnOverridingFunctionIsTheOverriddenOnes) {
  // M::h overrides B::h: the table index and the adjustment are B's.
  FeFunctionDecl *mh = function(m, "h", true, 7);
  mh->overridden.push_back(h);
  EXPECT_EQ(fields(constant(m, mh), {kFn[0], kFn[1], kFn[2]}), "__fdisp=8 __tdisp=8 __pdisp=-1");
}

TEST_F(MemberPointerValues, NullValues) {
  FeExpr *data = null(FeType::memberPointerTo(x->type, nullptr, a, nullptr));
  EXPECT_EQ(fields(data, {"__mdisp", "__pdisp"}), "__mdisp=-1 __pdisp=0");
  EXPECT_STREQ(data->type->declText(), "int A::*");
  FeExpr *fn = null(FeType::memberPointerTo(f->type, nullptr, a, nullptr));
  EXPECT_EQ(fields(fn, {"__faddr", kFn[0], kFn[1], kFn[2]}),
            "__faddr=0 __fdisp=-1 __tdisp=0 __pdisp=0");
  EXPECT_TRUE(fn->flags & kFeExprZero);
}

TEST_F(MemberPointerValues, ANullWithSideEffectsKeepsThemInFront) {
  FeMemberPointerType *t = FeType::memberPointerTo(x->type, nullptr, a, nullptr);
  FeExpr *&e = slot();
  FeExpr *effect = makeTypedLeafExpr(nullptr, pos, feBuiltinType('i'));
  effect->flags |= kFeExprSideEffects;
  feStoreExpr(e, effect);
  t->makeNull(e, nullptr, pos);
  ASSERT_EQ(e->kindCode(), 0) << "a comma";
  EXPECT_EQ(static_cast<FeCommaExpr *>(e)->left, effect);
  EXPECT_EQ(fields(static_cast<FeCommaExpr *>(e)->right, {"__mdisp"}), "__mdisp=-1");
  EXPECT_TRUE(e->flags & kFeExprSideEffects);
}

// Whether the (known) comparison of the two values is 1, 0, or not known ("?").
std::string comparison(FeMemberPointerType *t, bool isEqual, FeExpr *l, FeExpr *r) {
  FeExpr *left = nullptr, *right = nullptr, *result = nullptr;
  feStoreExpr(left, l);
  feStoreExpr(right, r);
  t->compare(isEqual, left, right, result, nullptr, FeSrcPos{});
  std::string out = "-";
  if (result)
    out = (result->flags & kFeExprConstant) ? std::to_string(result->integerValue()) : "?";
  feStoreExpr(result, nullptr);
  feStoreExpr(left, nullptr);
  feStoreExpr(right, nullptr);
  return out;
}

TEST_F(MemberPointerValues, ComparisonsOfKnownValuesAreConstants) {
  FeMemberPointerType *fp = FeType::memberPointerTo(f->type, nullptr, a, nullptr);
  EXPECT_EQ(comparison(fp, true, null(fp), null(fp)), "1");
  EXPECT_EQ(comparison(fp, false, null(fp), null(fp)), "0");
  // A virtual and a non-virtual function never compare equal.
  EXPECT_EQ(comparison(fp, true, constant(a, g), constant(a, f)), "0");
  EXPECT_EQ(comparison(fp, false, constant(a, g), constant(a, f)), "1");
  // Two virtual functions are told apart by their slots.
  EXPECT_EQ(comparison(fp, true, constant(a, g), constant(a, g)), "1");
  // Non-virtual functions: the addresses decide at run time.
  EXPECT_EQ(comparison(fp, true, constant(a, f), constant(a, f)), "?");
  FeMemberPointerType *dp = FeType::memberPointerTo(x->type, nullptr, a, nullptr);
  EXPECT_EQ(comparison(dp, true, constant(a, x), null(dp)), "0");
  FeMemberPointerType *vp = FeType::memberPointerTo(y->type, nullptr, w, nullptr);
  EXPECT_EQ(comparison(vp, true, constant(w, y), constant(w, y)), "1");
}

// How often NODE occurs in the tree below ROOT.
int occurrences(FeExpr *root, FeExpr *node) {
  if (!root)
    return 0;
  if (root == node)
    return 1;
  int n = 0;
  if (auto *bin = dynamic_cast<FeBinaryExpr *>(root))
    n += occurrences(bin->left, node) + occurrences(bin->right, node);
  else if (auto *op = dynamic_cast<FeOperandExpr *>(root))
    n += occurrences(op->operand, node);
  else if (auto *c = dynamic_cast<FeConditionalExpr *>(root))
    n +=
        occurrences(c->condition, node) + occurrences(c->middle, node) + occurrences(c->last, node);
  if (auto *call = dynamic_cast<FeCallExpr *>(root))
    for (FeExprLink *l = call->args.first; l; l = l->next)
      n += occurrences(l->node, node);
  return n;
}

TEST_F(MemberPointerValues, AnOperandWithSideEffectsIsEvaluatedOnce) {
  FeMemberPointerType *t = FeType::memberPointerTo(h->type, nullptr, m, nullptr);
  FeExpr *call = makeTypedLeafExpr(nullptr, pos, t); // stands for f() returning the value
  call->flags |= kFeExprSideEffects;
  FeExprRef keepCall(call);
  FeExpr *left = nullptr, *right = nullptr, *result = nullptr;
  feStoreExpr(left, call);
  feStoreExpr(right, constant(m, h));
  t->compare(true, left, right, result, nullptr, pos);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(occurrences(result, call), 1);
  EXPECT_FALSE(result->flags & kFeExprConstant);
  feStoreExpr(result, nullptr);
  feStoreExpr(left, nullptr);

  // Converted to A, several fields of the value are read.
  FeExpr *&e = slot();
  feStoreExpr(e, call);
  t->convertClass(e, m, a, false);
  EXPECT_EQ(occurrences(e, call), 1);
  feStoreExpr(right, nullptr);
}

TEST_F(MemberPointerValues, ConversionsBetweenClasses) {
  // Several bases to a single base: the adjustment is dropped.
  FeExpr *&mi = slot();
  feStoreExpr(mi, constant(m, h));
  typeOf(mi)->convertClass(mi, m, b, false);
  EXPECT_EQ(fields(mi, {kFn[0], kFn[1], kFn[2]}), "__fdisp=8 __tdisp=-1 __pdisp=-1");
  EXPECT_STREQ(mi->type->declText(), "void(B::*)()");

  // A single-base value of A in M: the adjustment is A's offset.
  FeExpr *&si = slot();
  feStoreExpr(si, constant(b, h));
  typeOf(si)->convertClass(si, m, b, true);
  EXPECT_EQ(fields(si, {kFn[0], kFn[1], kFn[2]}), "__fdisp=8 __tdisp=8 __pdisp=-1");

  // Single base to single base leaves the value as it is.
  FeClassType *a2 = cls("A2", 8);
  addBase(a2, a, 0, false);
  FeExpr *&same = slot();
  feStoreExpr(same, constant(a, f));
  FeExpr *before = same;
  typeOf(same)->convertClass(same, a2, a, true);
  EXPECT_EQ(same, before);

  // A data member of A in M, and back.
  FeExpr *&data = slot();
  feStoreExpr(data, constant(b, dataMember(b, "z", 0)));
  typeOf(data)->convertClass(data, m, b, true);
  EXPECT_EQ(fields(data, {"__mdisp", "__pdisp"}), "__mdisp=8 __pdisp=-1");
  typeOf(data)->convertClass(data, m, b, false);
  EXPECT_EQ(fields(data, {"__mdisp", "__pdisp"}), "__mdisp=0 __pdisp=-1");

  // The null value stays null.
  FeMemberPointerType *mp = FeType::memberPointerTo(h->type, nullptr, m, nullptr);
  FeExpr *&n = slot();
  feStoreExpr(n, null(mp));
  mp->convertClass(n, m, b, false);
  EXPECT_EQ(fields(n, {kFn[0], kFn[1]}), "__fdisp=-1 __tdisp=0");
  EXPECT_STREQ(n->type->declText(), "void(B::*)()");
}

TEST_F(MemberPointerValues, VirtualBaseToVirtualBaseAsksTheRunTimeOncePerPair) {
  FeIdent *forward = feVbpcfIdent(w, w2);
  FeIdent *backward = feVbpcfIdent(w2, w);
  EXPECT_STREQ(forward->text, "__vbpcf1W2W2");
  EXPECT_STREQ(backward->text, "__vbpcf2W21W");
  EXPECT_EQ(forward->findOrdinary(nullptr), nullptr);
  auto convert = [&](FeClassType *from, bool toDerived) {
    FeExpr *&e = slot();
    feStoreExpr(e, constant(w, k));
    if (from != w)
      typeOf(e)->convertClass(e, w2, w, true);
    typeOf(e)->convertClass(e, w2, w, toDerived);
    return e;
  };
  FeExpr *first = convert(w, true);
  FeBinding *declared = forward->findOrdinary(nullptr);
  ASSERT_NE(declared, nullptr);
  ASSERT_NE(declared->decl, nullptr);
  EXPECT_STREQ(declared->decl->type->declText(), "int(int,int*)");
  EXPECT_STREQ(first->type->declText(), "void(W2::*)()");
  // The new pointer displacement is the run-time function's answer, the rest is known.
  ASSERT_EQ(first->kindCode(), 0);
  FeExpr *record = static_cast<FeCommaExpr *>(first)->right;
  EXPECT_EQ(fields(record, {kFn[0], kFn[1], kFn[2]}), "__fdisp=0 __tdisp=? __pdisp=?");
  FeExpr *ask = static_cast<FeBinaryExpr *>(static_cast<FeCommaExpr *>(first)->left)->right;
  ASSERT_EQ(ask->kindCode(), 37) << "the call";
  convert(w, true);
  EXPECT_EQ(forward->findOrdinary(nullptr), declared);
  EXPECT_EQ(declared->decl->nextDecl(), nullptr) << "declared once";
  EXPECT_EQ(backward->findOrdinary(nullptr), nullptr);
  convert(w2, false);
  EXPECT_NE(backward->findOrdinary(nullptr), nullptr);
}

TEST_F(MemberPointerValues, ObjectAdjustmentByRepresentation) {
  FeExpr *&object = slot();
  feStoreExpr(object, makeTypedLeafExpr(nullptr, pos, FeType::pointerTo(m, nullptr)));
  FeExpr *&si = slot();
  feStoreExpr(si, constant(a, f));
  EXPECT_EQ(typeOf(si)->adjustObject(object, si), object);
  FeExpr *&mi = slot();
  feStoreExpr(mi, constant(m, h));
  FeExpr *&adjusted = slot();
  feStoreExpr(adjusted, typeOf(mi)->adjustObject(object, mi));
  ASSERT_NE(adjusted, nullptr);
  EXPECT_EQ(adjusted->kindCode(), 16) << "p + m.__tdisp";
  FeExpr *&data = slot();
  feStoreExpr(data, constant(a, x));
  EXPECT_EQ(typeOf(data)->adjustObject(object, data), nullptr);
  // In a class not yet defined the virtual-base form tests the fields at run time.
  FeExpr *&vi = slot();
  feStoreExpr(vi, constant(w, k));
  FeExpr *&defined = slot();
  feStoreExpr(defined, typeOf(vi)->adjustObject(object, vi));
  EXPECT_EQ(defined->kindCode(), 16);
  w->defined = false;
  FeExpr *&open = slot();
  feStoreExpr(open, typeOf(vi)->adjustObject(object, vi));
  EXPECT_EQ(open->kindCode(), 2) << "a conditional";
  w->defined = true;
}

TEST_F(MemberPointerValues, CallsThroughAMemberFunctionPointer) {
  testing::RecordingDiagnostics diagnostics;
  FeMemberPointerType *t = FeType::memberPointerTo(f->type, nullptr, a, nullptr);
  FeType *pa = FeType::pointerTo(a, nullptr);
  auto call = [&](FeExpr *object, FeExpr *pmf, bool mayBeVirtual, int arguments) {
    FeExpr *&o = slot();
    FeExpr *&m = slot();
    FeExpr *&result = slot();
    feStoreExpr(o, object);
    feStoreExpr(m, pmf);
    FeExprList args;
    for (int n = 0; n < arguments; ++n)
      args.append(feIntConstant(nullptr, pos, n));
    feCallThroughMemberFnPtr(o, m, &args, result, mayBeVirtual);
    return result;
  };
  // Without virtual functions only the direct call: (F*)m.__faddr with the object as `this`.
  FeExpr *object = makeTypedLeafExpr(nullptr, pos, pa);
  FeExpr *direct = call(object, constant(a, f), false, 2);
  ASSERT_NE(direct, nullptr);
  ASSERT_EQ(direct->kindCode(), 37);
  auto *c = static_cast<FeCallExpr *>(direct);
  EXPECT_EQ(c->object, object) << "a single base: the pointer is not adjusted";
  EXPECT_EQ(c->args.size(), 2u);
  EXPECT_EQ(c->type, static_cast<FeFunctionType *>(f->type)->result);
  EXPECT_TRUE(diagnostics.numbers().empty());

  // A class with a table: the record's displacement decides between the two calls at run time.
  FeExpr *either = call(makeTypedLeafExpr(nullptr, pos, pa), constant(a, g), true, 1);
  ASSERT_EQ(either->kindCode(), 2);
  auto *choice = static_cast<FeConditionalExpr *>(either);
  ASSERT_EQ(choice->middle->kindCode(), 37);
  ASSERT_EQ(choice->last->kindCode(), 37);
  EXPECT_NE(static_cast<FeCallExpr *>(choice->middle)->args.first->node,
            static_cast<FeCallExpr *>(choice->last)->args.first->node)
      << "each call has its own copy of the arguments";

  // An object pointer with side effects is evaluated once.
  FeExpr *effect = makeTypedLeafExpr(nullptr, pos, pa);
  effect->flags |= kFeExprSideEffects;
  FeExprRef keepEffect(effect);
  FeExpr *once = call(effect, constant(a, g), true, 1);
  EXPECT_EQ(occurrences(once, effect), 1);

  // A const object and a member function that is not const: 3242, and the call is still built.
  FeExpr *constObject = makeTypedLeafExpr(
      nullptr, pos, FeType::pointerTo(FeType::qualifiedVariant(true, false, a), nullptr));
  EXPECT_NE(call(constObject, constant(a, f), false, 0), nullptr);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3242});
  EXPECT_EQ(diagnostics.insert(0, 0), "const");
  EXPECT_EQ(diagnostics.insert(0, 1), t->declText());
}

TEST_F(MemberPointerValues, ACallOfObjectDotStarPmf) {
  testing::RecordingDiagnostics diagnostics;
  auto dotStar = [&](FeClassType *cls, FeDecl *fn) {
    auto *n = new FeDotMemberPtrExpr(nullptr, pos);
    FeExpr *object = makeTypedLeafExpr(nullptr, pos, cls);
    object->flags |= kFeExprChecked | kFeExprLvalue;
    feStoreExpr(n->left, object);
    feStoreExpr(n->right, constant(cls, fn));
    FeExpr *&h = slot();
    feStoreExpr(h, n);
    return n;
  };
  // Named without a call: 3247.
  FeExpr *plainUse = dotStar(a, f);
  FeExpr *holder = plainUse;
  EXPECT_FALSE(plainUse->check(0, holder));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3247});

  // As a callee it names the function; the call passes the object's address.
  FeExpr *callee = dotStar(a, f);
  holder = callee;
  EXPECT_TRUE(callee->check(0x4000, holder));
  EXPECT_TRUE(callee->type && callee->type->isFunction());
  FeExpr *&result = slot();
  FeExprList args;
  ASSERT_TRUE(feCallMemberPointerCallee(*callee, &args, result));
  ASSERT_EQ(result->kindCode(), 37) << "no table: only the direct call";
  FeExpr *self = static_cast<FeCallExpr *>(result)->object;
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->kindCode(), 31);

  // A class with virtual functions may call through the table.
  a->hasVirtualFunctions = true;
  FeExpr *virtualCallee = dotStar(a, g);
  holder = virtualCallee;
  EXPECT_TRUE(virtualCallee->check(0x4000, holder));
  FeExpr *&either = slot();
  ASSERT_TRUE(feCallMemberPointerCallee(*virtualCallee, &args, either));
  EXPECT_EQ(either->kindCode(), 2);
  a->hasVirtualFunctions = false;

  // Anything else is no such callee.
  FeExpr *&other = slot();
  EXPECT_FALSE(feCallMemberPointerCallee(*constant(a, f), &args, other));
  EXPECT_EQ(other, nullptr);
}

} // namespace
} // namespace orx::fe
