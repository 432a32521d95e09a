// The check of `c ? a : b`: the common type of the branches, a constant condition replaced by the
// branch it chooses, a throwing branch moved out into a comma, a class lvalue result taken
// through the addresses of the branches, and other class results built in a temporary.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr uint32_t kFloatingMask = 0x00007000;
constexpr uint32_t kNoMarkOfOperands = 0x00004000; // not passed on to the branches
constexpr uint32_t kBranchMode = 0x00000090;
constexpr uint32_t kNamedTargetModes = 0x00000440;
constexpr uint32_t kDiagnosed = 0x01000000;
constexpr uint32_t kTemporaryAssignment = 0x00400000; // a branch stored into the temporary
constexpr uint32_t kAssignmentSearch = 0x00008000;    // the class declares an operator=
constexpr int kAssignOperator = 173;
constexpr uint8_t kQualifierBits = kFeKindConst | kFeKindVolatile | kFeKindUnaligned;
constexpr uint32_t kTakenByBranch = kFeExprConstant | kFeExprNotConstantExpr | kFeExprModifiable |
                                    kFeExprLvalue | kFeExprLvalueCompanion;

// A type through qualified variants and references, repeatedly.
FeType *bare(FeType *t) {
  while (t && (t->isQualified() || t->isReference()))
    t = t->isQualified() ? t->unqualified() : static_cast<FeDerivedType *>(t)->base;
  return t;
}
bool arithmetic(FeType *t) {
  return t && !t->isPointer() && !t->isArray() && (t->kindWord & kFeKindArithmeticOrEnumMask);
}
bool pointerOrArray(FeType *t) { return t && (t->kindWord & kFeKindPointer); }
bool integralType(FeType *t) { return t && (bare(t)->kindWord & kFeKindIntegralMask); }
bool floatingType(FeType *t) { return t && (bare(t)->kindWord & kFloatingMask); }
bool floatingConstant(const FeExpr *e) {
  return (e->flags & kFeExprConstant) && floatingType(e->type);
}

uint32_t errorCount() {
  const FeMessageCounts &c = feMessageCounts();
  return c.total;
}

// A branch of reference type is used as the object it refers to.
void prepare(FeExpr *&branch, uint32_t mode) {
  if (branch->type && branch->type->isReference())
    feIndirectInPlace(mode, branch);
}

// Identical types are the result as they are; other pairs take the usual arithmetic type.
FeType *commonType(FeType *a, FeType *b, const FeSrcPos &position) {
  if (a == b || feConversionRank(a, b) == 18)
    return a;
  return feUsualArithmeticType(a, b, position);
}

// Pointers to one type, or one of them to void, whose pointees differ in their qualifiers: the
// pointer to that type (or void) with the qualifiers of both (neither converts to the other).
FeType *compositePointer(FeType *a, FeType *b) {
  auto pointee = [](FeType *p) {
    return p->isArray() ? p->arrayElement() : static_cast<FeDerivedType *>(p)->base;
  };
  auto qualifiers = [](FeType *t) -> uint8_t {
    return t->isQualified() ? static_cast<FeQualifiedType *>(t)->qualifiers() : 0;
  };
  FeType *pa = pointee(a);
  FeType *pb = pointee(b);
  if (!pa || !pb)
    return nullptr;
  FeType *ua = pa->unqualified();
  FeType *ub = pb->unqualified();
  FeType *base = nullptr;
  if (ua == ub || feConversionRank(ua, ub) == 18)
    base = ua;
  else if (ua->isVoid() && !ub->isFunction())
    base = ua;
  else if (ub->isVoid() && !ua->isFunction())
    base = ub;
  if (!base)
    return nullptr;
  const uint8_t q = qualifiers(pa) | qualifiers(pb);
  FeType *target = q ? FeType::qualifiedVariant(q & kFeKindConst, q & kFeKindVolatile, base,
                                                nullptr, q & kFeKindUnaligned)
                     : base;
  return FeType::pointerTo(target, nullptr);
}

// The truth of a constant condition.
bool conditionHolds(const FeExpr &c) {
  if (integralType(c.type))
    return c.integerValue() != 0;
  return c.floatingValue() != 0.0L;
}

} // namespace

// The common type of the branches, which are converted to it as needed; null when there is none.
FeType *feConditionalType(FeExpr *&second, FeExpr *&third, uint32_t mode) {
  if (!second->type || !third->type)
    return nullptr;
  const FeSrcPos position = second->position;
  FeType *s = bare(second->type);
  FeType *t = bare(third->type);
  FeType *result = nullptr;
  bool converted = true;
  if ((arithmetic(s) && arithmetic(t)) || (pointerOrArray(s) && pointerOrArray(t)) ||
      (s->isMemberPointer() && t->isMemberPointer())) {
    prepare(second, mode);
    prepare(third, mode);
    if (!second->type || !third->type)
      return nullptr;
    result = commonType(second->type, third->type, position);
    if (!result && pointerOrArray(s) && pointerOrArray(t))
      result = compositePointer(bare(second->type), bare(third->type));
  } else if ((pointerOrArray(s) && feIsZeroConstant(third)) ||
             (pointerOrArray(t) && feIsZeroConstant(second))) {
    prepare(second, mode);
    prepare(third, mode);
    FeExpr *p = pointerOrArray(s) ? second : third;
    if (!p->type)
      return nullptr;
    FeType *pt = bare(p->type);
    result = pt->isArray() ? feUsualArithmeticType(
                                 p->type, FeType::pointerTo(pt->arrayElement(), nullptr), position)
                           : p->type;
  } else if ((s->isMemberPointer() && feIsZeroConstant(third)) ||
             (t->isMemberPointer() && feIsZeroConstant(second))) {
    prepare(second, mode);
    prepare(third, mode);
    result = s->isMemberPointer() ? second->type : third->type;
  } else if (second->type->unqualified()->isReference() &&
             third->type->unqualified()->isReference()) {
    FeType *a = second->type->unqualified();
    FeType *b = third->type->unqualified();
    if (feConversionRank(a, b) == 18) {
      result = a;
    } else {
      FeType *pa = FeType::pointerTo(static_cast<FeDerivedType *>(a)->base, nullptr);
      FeType *pb = FeType::pointerTo(static_cast<FeDerivedType *>(b)->base, nullptr);
      FeType *better = feChooseCommonType(pa, pb, position);
      result = better ? FeType::referenceTo(static_cast<FeDerivedType *>(better)->base) : nullptr;
    }
  } else if (s == t || feConversionRank(s, t) == 18) {
    prepare(second, mode);
    prepare(third, mode);
    if (!second->type || !third->type)
      return nullptr;
    result = commonType(second->type, third->type, position);
    converted = false;
  }
  if (!result || !converted)
    return result;
  for (FeExpr **branch : {&second, &third}) {
    if (!*branch || !(*branch)->type || (*branch)->type == result)
      continue;
    if (!result->implicitRank(kFeConvNoOverloadPick, *branch, nullptr, true))
      return nullptr;
    // A converted value designates no object, even where the conversion only retyped it.
    if (*branch)
      (*branch)->flags &= ~(kFeExprLvalue | kFeExprLvalueCompanion | kFeExprModifiable);
  }
  return result;
}

bool FeConditionalExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!condition || !middle || !last)
    return false;
  bool ok =
      condition->check((mode & kFeModeContextMask) | kFeModeCondition | kFeModeFetched, condition);
  if (!condition || !condition->type)
    return false;
  ok = feToCondition(condition) && ok;
  if (!condition || !condition->type)
    return false;
  // Only an integral constant expression decides the branch while checking.
  const bool decided =
      (condition->flags & kFeExprConstant) && !(condition->flags & kFeExprNotConstantExpr);
  const bool chooseSecond = decided && !(condition->flags & kFeExprZero);

  const uint32_t before = errorCount();
  const uint32_t branchMode = (mode & ~kNoMarkOfOperands) | kBranchMode;
  ok = middle->check(branchMode, middle) && ok;
  if (errorCount() > before && (flags & kFeExprGenerated))
    return false;
  ok = last->check(branchMode, last) && ok;
  if (!middle || !last || !middle->type || !last->type)
    return false;

  if (mode & kNamedTargetModes) {
    for (FeExpr *branch : {middle, last}) {
      if ((branch == middle && decided && !chooseSecond) ||
          (branch == last && decided && chooseSecond))
        continue;
      if (uintptr_t d = branch->forwardQuery()) {
        feReportAtNode(*this, 3166, reinterpret_cast<FeDecl *>(d)->printName());
        return false;
      }
    }
    if ((middle->flags | last->flags) & kFeExprAccessor) {
      feReportAtNode(*this, 3550, feMessageText(3135));
      return false;
    }
  }
  if ((condition->flags | middle->flags | last->flags) & kFeExprSideEffects)
    flags |= kFeExprSideEffects;
  if (!(condition->flags & kFeExprInherit) || !((middle->flags | last->flags) & kFeExprInherit))
    flags &= ~kFeExprInherit;

  FeType *result = nullptr;
  if (flags & kDiagnosed) {
    result = feBuiltinType('v');
  } else {
    result = feConditionalType(middle, last, mode & ~kNoMarkOfOperands);
    if (!result) {
      FeExpr *thrower = middle->queryZero41() ? middle : last->queryZero41() ? last : nullptr;
      if (!thrower) {
        if (middle->type && last->type)
          feReportAtNode(*this, 3054, ":", middle->type->declText(nullptr, scope),
                         last->type->declText(nullptr, scope));
        return false;
      }
      // (c ? throw : (void)0), other: the other branch's value is the result.
      FeExpr *other = thrower == middle ? last : middle;
      FeExpr *zero = makeIntConstExpr(scope, other->position, 0, 0, feBuiltinType('v'));
      FeExpr *test = thrower == middle
                         ? makeConditionalExpr(scope, position, condition, thrower, zero)
                         : makeConditionalExpr(scope, position, condition, zero, thrower);
      FeExprRef self(this);
      feStoreExpr(holder, makeCommaExpr(scope, position, test, other));
      const bool checked = holder->check(mode, holder);
      holder->flags = (holder->flags & ~(kFeExprConstant | kFeExprZero)) | kFeExprNotConstantExpr;
      return checked && ok;
    }
    typeSpelling = result == middle->type ? middle->typeSpelling : last->typeSpelling;
  }
  type = result;

  if (middle->flags & last->flags & kFeExprLvalue)
    flags |= kFeExprLvalue;
  if (middle->flags & last->flags & kFeExprLvalueCompanion)
    flags |= kFeExprLvalueCompanion;
  if ((flags & kFeExprLvalue) && (middle->flags & last->flags & kFeExprModifiable))
    flags |= kFeExprModifiable;
  flags |= kFeExprAnalysed;

  if (condition->flags & kFeExprConstant) {
    if (middle->flags & last->flags & kFeExprConstant)
      flags |= kFeExprConstant;
    if ((flags & kFeExprConstant) && !(mode & kFeModeNotEvaluated)) {
      if (integralType(type) ? integerValue() == 0 : floatingType(type) && floatingValue() == 0.0L)
        flags |= kFeExprZero;
    }
    if ((flags & (kFeExprConstant | kFeExprZero)) &&
        (((condition->flags | middle->flags | last->flags) & kFeExprNotConstantExpr) ||
         floatingConstant(condition) || floatingConstant(middle) || floatingConstant(last)))
      flags |= kFeExprNotConstantExpr;
  }

  if (decided) {
    FeExprRef self(this);
    FeExpr *branch = chooseSecond ? middle : last;
    branch->flags = (branch->flags & ~kTakenByBranch) | (flags & kTakenByBranch);
    branch->type = type;
    feStoreExpr(holder, branch);
    if (holder->type && holder->type->isReference())
      return feIndirectInPlace(mode, holder) && ok;
    return ok;
  }

  FeClassType *cls = feClassOrReferredClass(type);
  if (!cls)
    return ok;
  if (flags & kFeExprLvalue)
    return throughAddresses(mode, holder, true) && ok;
  if (!type->unqualified()->asClass())
    return ok;
  if (shareBranchTemporaries())
    return ok;
  // A class whose copies are not plain storage copies: *(c ? &a : &b), not an lvalue.
  if (!cls->isBitwiseCopyable() && (flags & kFeExprLvalueCompanion))
    return throughAddresses(mode, holder, false) && ok;
  return intoTemporary(mode, holder) && ok;
}

bool FeConditionalExpr::throughAddresses(uint32_t mode, FeExpr *&holder, bool lvalue) {
  FeExprRef self(this);
  FeExpr *a = makeAddressOfExpr(middle->scope, middle->position, middle);
  FeExpr *b = makeAddressOfExpr(last->scope, last->position, last);
  FeExpr *choice = makeConditionalExpr(scope, position, condition, a, b);
  feStoreExpr(holder, makeIndirectExpr(scope, position, choice));
  const bool checked = holder->check(mode, holder);
  if (!lvalue && holder)
    holder->flags &= ~kFeExprLvalue;
  return checked;
}

// Branches built on temporaries of their own (neither using the other's) share one temporary of
// the result type, which becomes the node's base operand too.
bool FeConditionalExpr::shareBranchTemporaries() {
  FeExpr *second = middle->block ? middle->block->baseOperand : nullptr;
  FeExpr *third = last->block ? last->block->baseOperand : nullptr;
  if (!second || !third)
    return false;
  FeExpr *user = nullptr;
  if (middle->sideEffectUser(third, &user) || last->sideEffectUser(second, &user))
    return false;
  FeExpr *temp = makeTypedLeafExpr(scope, position, type);
  feStoreExpr(operandBlock().baseOperand, temp);
  feStoreExpr(middle->block->baseOperand, temp);
  feStoreExpr(last->block->baseOperand, temp);
  return true;
}

// (constructor call on T,) c ? (T = a) : (T = b) with T, a temporary of the result class, as the
// node's base operand.
bool FeConditionalExpr::intoTemporary(uint32_t mode, FeExpr *&holder) {
  FeType *tempType = feTemporaryClassType(type);
  FeClassType *cls = tempType->unqualified()->asClass();
  FeExprRef self(this);
  FeExpr *temp = makeTypedLeafExpr(scope, position, tempType);
  if (mode & kFeModeBoundToReference) {
    // Bound to a reference, the temporary lives as a variable of its own.
    FeBinding *b = feDeclareTemporary(tempType, scope, position);
    FeExpr *ref = makeDeclRefExpr(scope, position, b, b->decl->ident, b->decl);
    temp->setPrimaryOperand(ref);
  }
  feStoreExpr(operandBlock().baseOperand, temp);
  FeExpr *construct = nullptr;
  if (cls && cls->constructors && cls->constructors->decl &&
      (cls->classFlags & FeClassType::kHasConstructors)) {
    FeDecl *set = cls->constructors->decl;
    FeExpr *constructor = makeDeclRefExpr(scope, position, cls->constructors, set->ident, set);
    constructor->type = set->type;
    FeExpr *dot = makeDotExpr(scope, position, temp, constructor);
    dot->type = set->type;
    FeExprList none;
    construct = makeCallExpr(scope, position, dot, &none);
    static_cast<FeCallExpr *>(construct)->constructorCall = true;
    construct->type = FeType::pointerTo(tempType, nullptr);
    feCheckBuiltCall(*construct);
  }
  bool ok = true;
  for (FeExpr **branch : {&middle, &last}) {
    feStoreExpr(*branch,
                makeAssignExpr(scope, (*branch)->position, temp, *branch, kTemporaryAssignment));
    ok = (*branch)->check(mode, *branch) && ok;
  }
  feStoreExpr(holder, joinWithComma(construct, this));
  if (holder != this)
    ok = holder->check(mode, holder) && ok;
  return ok;
}

// The type of a class temporary: a qualified class keeps its qualifiers only when one of its
// assignment operators is declared with exactly them.
FeType *feTemporaryClassType(FeType *type) {
  FeType *plain = type->unqualified();
  FeClassType *cls = plain->asClass();
  const uint8_t wanted =
      type->isQualified() ? static_cast<FeQualifiedType *>(type)->qualifiers() : uint8_t{0};
  if (!cls || !wanted || !(cls->classFlags & kAssignmentSearch))
    return plain;
  FeIdent *assign = feOperatorIdent(kAssignOperator);
  for (FeBinding *b = cls->members.head; b; b = b->link) {
    FeDecl *d = b->decl;
    if (!d || d->ident != assign || !d->type || !d->type->isFunction())
      continue;
    const auto *fn = static_cast<FeFunctionType *>(d->type);
    if ((fn->qualifiers & kQualifierBits) == (wanted & kQualifierBits))
      return type;
  }
  return plain;
}

int64_t FeConditionalExpr::integerValue() const {
  if (!condition || !middle || !last)
    return 0;
  return conditionHolds(*condition) ? middle->integerValue() : last->integerValue();
}

long double FeConditionalExpr::floatingValue() const {
  if (!condition || !middle || !last)
    return 0.0L;
  return conditionHolds(*condition) ? middle->floatingValue() : last->floatingValue();
}

void FeConditionalExpr::hoistPass(FeExpr *&holder) {
  if (flags & kFeExprHoisted)
    return;
  if (condition)
    condition->hoistPass(condition);
  // A branch's side effects happen only when the branch is taken: they stay inside it.
  for (FeExpr **branch : {&middle, &last}) {
    if (!*branch)
      continue;
    (*branch)->hoistPass(*branch);
    if (*branch)
      (*branch)->check(0, *branch);
  }
  FeExpr::hoistPass(holder);
}

void FeConditionalExpr::markAddressTaken() {
  for (FeExpr *branch : {middle, last})
    if (branch)
      branch->markAddressTaken();
}

void FeConditionalExpr::rewriteOnce(uintptr_t, FeRewriteRecord *record, FeExpr *&) {
  if (record)
    record->flags |= kFeRewriteConditional;
}

uintptr_t FeConditionalExpr::queryZero41() const {
  return middle && last && middle->queryZero41() && last->queryZero41();
}

} // namespace orx::fe
