// The uses of member-pointer values: `==` and `!=` field by field (folded where both records are
// known), the object pointer a call through a member-function pointer passes, and the member a
// data-member pointer designates in an object.
#include "fe/fe_expr_factories.h"
#include "fe/fe_member_pointer.h"

#include <optional>

namespace orx::fe {
namespace {

constexpr uint32_t kByteDisplacement = 0x1000000;

// A comparison known when both records were built with constants, else an expression.
struct Part {
  std::optional<bool> known;
  FeExpr *expr = nullptr;
};

FeExpr *typed(FeExpr *n) {
  feTypeBuiltTree(n);
  return n;
}

// A field of a record built with a constant there is that constant.
FeExpr *fieldValue(FeExpr *record, const char *field) {
  int64_t v = 0;
  if (feStoredConstant(record, field, v))
    return feIntConstant(record->scope, record->position, v);
  return feMemberPointerField(record, field);
}

Part compareField(FeExpr *l, FeExpr *r, const char *field, bool isEqual) {
  int64_t a = 0, b = 0;
  if (feStoredConstant(l, field, a) && feStoredConstant(r, field, b))
    return {isEqual ? a == b : a != b, nullptr};
  FeExpr *lf = fieldValue(l, field), *rf = fieldValue(r, field);
  FeExpr *e = isEqual ? makeBinary<FeEqualExpr>(l->scope, l->position, lf, rf)
                      : makeBinary<FeNotEqualExpr>(l->scope, l->position, lf, rf);
  return {std::nullopt, typed(e)};
}

// A built part no longer needed (not yet held by anything) goes.
void discard(const Part &p) { FeExprRef gone(p.expr); }

// NEWER joined to OLDER by && (ISEQUAL) or ||, folding what is known.
Part join(const Part &newer, const Part &older, bool isEqual) {
  const bool absorbing = !isEqual; // false absorbs &&, true absorbs ||
  if (newer.known && *newer.known == absorbing) {
    discard(older);
    return newer;
  }
  if (older.known && *older.known == absorbing) {
    discard(newer);
    return older;
  }
  if (newer.known)
    return older;
  if (older.known)
    return newer;
  FeExpr *l = newer.expr;
  FeExpr *e = isEqual ? makeBinary<FeLogicalAndExpr>(l->scope, l->position, l, older.expr)
                      : makeBinary<FeLogicalOrExpr>(l->scope, l->position, l, older.expr);
  return {std::nullopt, typed(e)};
}

FeExpr *toExpr(const Part &p, FeScope *scope, const FeSrcPos &pos) {
  if (p.known)
    return feIntConstant(scope, pos, *p.known ? 1 : 0);
  return p.expr;
}

// The address part: a virtual function is known by its table displacement alone.
Part addressPart(FeExpr *l, FeExpr *r, bool isEqual, FeScope *scope, const FeSrcPos &pos) {
  int64_t fdisp = 0;
  if (feStoredConstant(l, "__fdisp", fdisp) && fdisp != 0)
    return Part{isEqual, nullptr};
  const Part address = compareField(l, r, "__faddr", isEqual);
  if (feStoredConstant(l, "__fdisp", fdisp))
    return address;
  FeExpr *test = typed(makeBinary<FeEqualExpr>(scope, pos, feMemberPointerField(l, "__fdisp"),
                                               feIntConstant(scope, pos, 0)));
  return {std::nullopt, typed(makeConditionalExpr(scope, pos, test, toExpr(address, scope, pos),
                                                  feIntConstant(scope, pos, isEqual)))};
}

FeExpr *plusBytes(FeExpr *address, FeExpr *amount) {
  return typed(makeAddExpr(address->scope, address->position, address, amount, kByteDisplacement));
}

} // namespace

void FeMemberPointerType::compare(bool isEqual, FeExpr *&left, FeExpr *&right, FeExpr *&result,
                                  FeScope *scope, const FeSrcPos &pos) {
  if (!left || !right)
    return;
  const bool leftBuilt = feStoredField(left, isFunctionForm() ? "__fdisp" : "__mdisp");
  const bool rightBuilt = feStoredField(right, isFunctionForm() ? "__fdisp" : "__mdisp");
  FeExpr *leftSplit = leftBuilt ? nullptr : feSplitOperand(left);
  FeExpr *rightSplit = rightBuilt ? nullptr : feSplitOperand(right);
  FeExprRef keepLeft(leftSplit), keepRight(rightSplit);
  Part whole;
  switch (valueForm) {
  case FeMemberPointerForm::Data:
    whole = compareField(left, right, "__mdisp", isEqual);
    break;
  case FeMemberPointerForm::DataVirtualBases:
    whole = join(compareField(left, right, "__mdisp", isEqual),
                 compareField(left, right, "__pdisp", isEqual), isEqual);
    break;
  case FeMemberPointerForm::FunctionSingleBase:
  case FeMemberPointerForm::FunctionMultipleBases:
  case FeMemberPointerForm::FunctionVirtualBases: {
    Part inner = addressPart(left, right, isEqual, scope, pos);
    if (valueForm == FeMemberPointerForm::FunctionVirtualBases)
      inner = join(compareField(left, right, "__pdisp", isEqual), inner, isEqual);
    if (valueForm != FeMemberPointerForm::FunctionSingleBase)
      inner = join(compareField(left, right, "__tdisp", isEqual), inner, isEqual);
    whole = join(compareField(left, right, "__fdisp", isEqual), inner, isEqual);
    break;
  }
  default:
    return; // the object model compares its tokens through its own support
  }
  FeExpr *value = toExpr(whole, scope, pos);
  if (whole.known)
    value->flags |= kFeExprConstant | (*whole.known ? 0u : uint32_t(kFeExprZero));
  FeExprRef keep(value);
  feStoreExpr(result, value);
  fePutInFront(rightSplit, result);
  fePutInFront(leftSplit, result);
}

FeExpr *FeMemberPointerType::adjustObject(FeExpr *&objectPtr, FeExpr *&memberPtr) {
  FeExpr *p = objectPtr, *m = memberPtr;
  if (!p || !m)
    return nullptr;
  FeScope *scope = p->scope;
  const FeSrcPos &pos = p->position;
  switch (valueForm) {
  case FeMemberPointerForm::FunctionSingleBase:
  case FeMemberPointerForm::TovFunction:
    return p;
  case FeMemberPointerForm::FunctionMultipleBases:
    return plusBytes(p, feMemberPointerField(m, "__tdisp"));
  case FeMemberPointerForm::FunctionVirtualBases: {
    // *(P*)(p + m.__pdisp) + m.__tdisp, with run-time tests while the class is not defined.
    FeType *pp = FeType::pointerTo(p->type, nullptr);
    auto followed = [&] {
      FeExpr *slot =
          typed(makeCastExpr(scope, pos, pp, plusBytes(p, feMemberPointerField(m, "__pdisp"))));
      return plusBytes(typed(makeIndirectExpr(scope, pos, slot)),
                       feMemberPointerField(m, "__tdisp"));
    };
    if (cls->defined)
      return followed();
    const FeSrcPos none{};
    auto isMinusOne = [&](const char *field) {
      return typed(makeBinary<FeEqualExpr>(scope, pos, feMemberPointerField(m, field),
                                           feIntConstant(scope, none, -1)));
    };
    FeExpr *inner =
        typed(makeConditionalExpr(scope, pos, isMinusOne("__pdisp"),
                                  plusBytes(p, feMemberPointerField(m, "__tdisp")), followed()));
    return typed(makeConditionalExpr(scope, pos, isMinusOne("__tdisp"), p, inner));
  }
  default:
    return nullptr;
  }
}

void FeMemberPointerType::accessMember(FeExpr *&result, FeExpr *objectAddress, FeExpr *&memberPtr,
                                       FeScope *scope, const FeSrcPos &pos, uint32_t) {
  if (!objectAddress || !memberPtr || isFunctionForm())
    return;
  FeExpr *split = feStoredField(memberPtr, "__mdisp") ? nullptr : feSplitOperand(memberPtr);
  FeExprRef keepSplit(split);
  FeExpr *m = memberPtr;
  FeType *member = base;
  FeExpr *value = nullptr;
  auto fieldOrConstant = [&](const char *field) {
    int64_t v = 0;
    if (feStoredConstant(m, field, v))
      return feIntConstant(scope, pos, v);
    return feMemberPointerField(m, field);
  };
  auto at = [&](FeExpr *address, FeType *pointee, const char *field) {
    FeExpr *sum = plusBytes(address, fieldOrConstant(field));
    sum->type = FeType::pointerTo(pointee, nullptr);
    return typed(makeIndirectExpr(scope, pos, sum));
  };
  switch (valueForm) {
  case FeMemberPointerForm::Data:
    value = at(objectAddress, member, "__mdisp");
    break;
  case FeMemberPointerForm::DataVirtualBases: {
    FeType *charPtr = FeType::pointerTo(feBuiltinType('c'), nullptr);
    int64_t pdisp = 0;
    const bool knownPdisp = feStoredConstant(m, "__pdisp", pdisp);
    FeExpr *object = objectAddress;
    FeExpr *followed = nullptr;
    if (!knownPdisp || pdisp != -1)
      object = followed = at(objectAddress, charPtr, "__pdisp");
    if (followed && !cls->defined && !knownPdisp) {
      FeExpr *test = typed(makeBinary<FeEqualExpr>(scope, pos, feMemberPointerField(m, "__pdisp"),
                                                   feIntConstant(scope, pos, -1)));
      FeExpr *direct = typed(makeCastExpr(scope, pos, charPtr, objectAddress));
      object = typed(makeConditionalExpr(scope, pos, test, direct, followed));
      object->type = charPtr;
    }
    value = at(object, member, "__mdisp");
    break;
  }
  default:
    return; // the object model's data access is its own support's
  }
  FeExprRef keep(value);
  feStoreExpr(result, value);
  fePutInFront(split, result);
}

} // namespace orx::fe
