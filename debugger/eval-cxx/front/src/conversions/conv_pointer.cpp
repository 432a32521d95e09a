// Conversions of expressions to pointer, array and member-pointer types: qualification
// conversions, derived-to-base (and under casts base-to-derived) pointers, void pointers, null
// pointer constants, functions to pointers and the casts between pointers and integers.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

// The member-pointer flag of the object-model representation.
constexpr uint8_t kTovRepresentation = 0x2;

// Casts between pointers to classes that are not defined (3098).
constexpr int kIncompleteCastSwitch = 16;

bool seg16(const FeType *t) { return t->isPointer() && (t->kindWord & kFeKindSeg16); }
FeDerivedType *derivedOf(FeType *t) { return static_cast<FeDerivedType *>(t); }
bool integralValue(FeType *t) {
  t = feOneQualification(t);
  return !t->isPointer() && !t->isFunction() && (t->kindWord & kFeKindIntegralMask);
}
bool nullPointerConstant(const FeExpr *e) {
  return (e->flags & kFeExprZero) && !(e->flags & kFeExprNotConstantExpr) && integralValue(e->type);
}

void wrap(FeExpr *&expr, FeType *type, const FeDecl *typedefName, uint32_t flags, bool &replaced) {
  feStoreExpr(expr, makeConvertExpr(expr, type, typedefName, flags));
  replaced = true;
}

// The mark a node made from E takes when E has it.
uint32_t copiedMark(const FeExpr *e, bool throughVirtual) {
  return !throughVirtual ? e->flags & kFeExprCopiedMark : 0;
}

// Pointers (or arrays) S and T whose pointees are classes: derived to base, base to derived.
int classPointeeRank(FeType *target, FeClassType *sp, FeClassType *tp, uint32_t flags,
                     FeExpr *&expr, bool apply, int *message, bool &replaced) {
  const bool explicitCast = flags & kFeConvExplicit;
  FeExpr *e = expr;
  bool throughVirtual = false;
  bool ambiguous = false;
  if (sp->findBasePath(tp, apply ? &e->position : nullptr, &throughVirtual, &ambiguous, !apply)) {
    if (ambiguous && apply) {
      e->type = nullptr;
      return 0;
    }
    if (apply) {
      // The base-class access hook accepts every conversion.
      FeExpr *n = makeBasePathConvertExpr(e->scope, e->position, target, e,
                                          copiedMark(e, throughVirtual), nullptr);
      static_cast<FeBasePathConvertExpr *>(n)->word = throughVirtual ? 1 : 0;
      feStoreExpr(expr, n);
      replaced = true;
    }
    return explicitCast ? 16 : 10;
  }
  if (tp->findBasePath(sp, nullptr, &throughVirtual, &ambiguous, true)) {
    if (ambiguous && apply) {
      tp->findBasePath(sp, &e->position, &throughVirtual, &ambiguous, false);
      e->type = nullptr;
      return 0;
    }
    if (throughVirtual) {
      if (message)
        *message = 3273;
      return 0;
    }
    if (!explicitCast)
      return 0;
    if (apply) {
      feStoreExpr(
          expr, makeReversePathConvertExpr(e->scope, e->position, target, e, copiedMark(e, false)));
      replaced = true;
    }
    return 16;
  }
  if (!explicitCast)
    return 0;
  // Unrelated classes: one that is not defined yet may still turn out to be related. Reported also
  // while only ranking, since a cast ranks and applies in one call.
  if ((!sp->defined || !tp->defined) && feWarningOn(kIncompleteCastSwitch))
    feReportAtNode(*e, 3098);
  return 16;
}

// A class that follows the object model: one with object-model class data.
bool isObjectModelClass(FeType *t) {
  FeClassType *cls = t->form() == FeTypeForm::Class ? t->asClass() : nullptr;
  return cls && cls->tovClassInfo;
}

int pointerTargetRank(FeDerivedType *target, uint32_t flags, FeExpr *&expr,
                      const FeDecl *targetTypedef, bool apply, int *message,
                      FeConvCandidates *candidates) {
  if (const int r = feIdentityRank(target, flags, expr, targetTypedef, apply); r >= 0)
    return r;
  FeExpr *e = expr;
  FeType *source = e->type;
  const bool explicitCast = flags & kFeConvExplicit;
  bool replaced = false;
  int rank = 0;
  if (fePointerPairCompatible(source, target, false)) {
    FeType *sp = derivedOf(source)->base;
    FeType *tp = target->base;
    const FeDecl *spTypedef = derivedOf(source)->baseTypedef;
    const FeDecl *tpTypedef = target->baseTypedef;
    const bool covered = feQualifiersCovered(sp, tp);
    FeType *sp1 = sp;
    FeType *tp1 = tp;
    if (covered || explicitCast) {
      sp1 = feOneQualification(sp);
      tp1 = feOneQualification(tp);
    }
    if (feConversionRank(sp1, tp1) == 18 ||
        feSimilarPointers(sp, spTypedef, tp, tpTypedef, nullptr)) {
      // Casting a qualifier away is only what a cast may do.
      rank = covered ? 18 : 16;
      if (rank == 18 && seg16(target) && !seg16(source))
        rank = 17;
      if (apply && ((source->isArray() && target->isPointer()) || seg16(source) != seg16(target)))
        wrap(expr, target, targetTypedef, flags, replaced);
    } else if (sp1->form() == FeTypeForm::Class && tp1->form() == FeTypeForm::Class) {
      rank = classPointeeRank(target, sp1->asClass(), tp1->asClass(), flags, expr, apply, message,
                              replaced);
      if (rank && apply && seg16(source) != seg16(target) && expr->type)
        wrap(expr, target, targetTypedef, flags, replaced);
    }
    if (!rank && explicitCast) {
      const bool functions = sp1->isFunction() || tp1->isFunction() ||
                             ((sp1->kindWord | tp1->kindWord) & kFeKindPlaceholder);
      if (functions ? source->size() <= target->size()
                    : sp1->form() != FeTypeForm::Class || tp1->form() != FeTypeForm::Class) {
        rank = 16;
        // Between an object-model class and anything else but void: said, also while ranking.
        if (!functions && !sp1->isVoid() && !tp1->isVoid() && !(e->flags & kFeExprGenerated) &&
            isObjectModelClass(sp1) != isObjectModelClass(tp1)) {
          const std::string to = target->declText();
          const std::string from = source->declText();
          feReportAtNode(*e, 3571, to.c_str(), from.c_str());
        }
      }
    }
    if (!rank && tp1->isVoid()) {
      if (covered)
        rank = 8;
      else if (feCompatLevel() && sp->isQualified() && derivedOf(sp)->base->isVoid())
        rank = 8;
    }
  }
  if (!rank && !target->isArray() && integralValue(source)) {
    if (nullPointerConstant(e)) {
      rank = 8;
      if (apply) {
        FeExpr *zero = makeIntConstExpr(e->scope, e->position, 0, 0, e->type);
        zero->flags = (zero->flags & ~kFeExprGenerated) | (e->flags & kFeExprGenerated) |
                      kFeExprConstant | kFeExprZero;
        FeType *first = seg16(target) ? FeType::pointerTo(feBuiltinType('v'), nullptr) : target;
        FeExpr *conv = makeConvertExpr(zero, first, seg16(target) ? nullptr : targetTypedef, flags);
        conv->flags |= kFeExprNotConstantExpr | kFeExprCopiedMark | kFeExprChecked |
                       kFeExprConstant | kFeExprZero;
        if (seg16(target))
          conv = makeConvertExpr(conv, target, targetTypedef, flags);
        const bool constant = (e->flags & kFeExprConstant) && !(e->flags & kFeExprNotConstantExpr);
        feStoreExpr(expr, constant ? conv : makeCommaExpr(e->scope, e->position, e, conv));
        if (!constant)
          expr->type = target;
        replaced = true;
      }
    } else if (explicitCast && target->size() <= 4) {
      rank = 16;
      if (apply)
        wrap(expr, target, targetTypedef, flags, replaced);
    }
  }
  if (!rank && feFunctionConvertsToAddress(source, *e, true)) {
    FePointerType *pointer = FeType::pointerTo(source, e->typeSpelling);
    if (!apply) {
      FeTemporaryRetype retype(e, pointer, nullptr);
      return target->implicitRank(flags, expr, targetTypedef, false, nullptr, candidates);
    }
    FeExpr *address = makeAddressOfExpr(e->scope, e->position, e);
    feStoreExpr(expr, address);
    expr->check(kFeModeFetched, expr);
    if (!expr->type)
      expr->type = pointer;
    return target->implicitRank(flags, expr, targetTypedef, true, nullptr, candidates);
  }
  if (!rank && !replaced)
    return source->implicitRankFrom(flags, expr, target, targetTypedef, apply, candidates, message,
                                    nullptr);
  if (apply && !replaced && rank && source->isPointer() && seg16(source) != seg16(target))
    wrap(expr, target, targetTypedef, flags, replaced);
  return feFinishConversion(rank, flags, expr, target, targetTypedef, apply, replaced);
}

} // namespace

int FePointerType::implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                                bool apply, int *message, FeConvCandidates *candidates) {
  return pointerTargetRank(this, flags, expr, targetTypedef, apply, message, candidates);
}

int FeArrayType::implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                              bool apply, int *message, FeConvCandidates *candidates) {
  return pointerTargetRank(this, flags, expr, targetTypedef, apply, message, candidates);
}

int FeMemberPointerType::implicitRank(uint32_t flags, FeExpr *&expr, const FeDecl *targetTypedef,
                                      bool apply, int *message, FeConvCandidates *candidates) {
  FeExpr *e = expr;
  if (!e || !e->type)
    return 0;
  FeType *source = e->type;
  if (feConversionRank(source, this) == 18)
    return feFinishConversion(18, flags, expr, this, targetTypedef, apply, false);
  const bool explicitCast = flags & kFeConvExplicit;
  int rank = 0;
  bool replaced = false;
  if (source->isMemberPointer()) {
    auto *s = static_cast<FeMemberPointerType *>(source);
    const bool covered = feQualifiersCovered(s->base, base);
    FeType *sm = s->base;
    FeType *tm = base;
    if (covered || explicitCast) {
      sm = feOneQualification(sm);
      tm = feOneQualification(tm);
    }
    bool ambiguous = false;
    bool throughVirtual = false;
    if (feConversionRank(sm, tm) == 18 ||
        feSimilarMemberPointers(s->base, s->baseTypedef, base, baseTypedef, nullptr)) {
      if (feConversionRank(s->cls, cls) == 18) {
        rank = covered ? 18 : 16;
      } else if (cls->findBasePath(s->cls, apply ? &e->position : nullptr, &throughVirtual,
                                   &ambiguous, !apply)) {
        if (ambiguous && apply) {
          e->type = nullptr;
          return 0;
        }
        rank = explicitCast ? 16 : 10;
        if (apply) {
          s->convertClass(expr, cls, s->cls, true);
          replaced = expr != e;
        }
      } else if (explicitCast &&
                 s->cls->findBasePath(cls, nullptr, &throughVirtual, &ambiguous, true)) {
        rank = 16;
        if (apply) {
          s->convertClass(expr, s->cls, cls, false);
          replaced = expr != e;
        }
      }
    }
    if (rank && ((s->flags ^ this->flags) & kTovRepresentation)) {
      if (message)
        *message = 3549;
      rank = 0;
    }
  }
  constexpr uint32_t kMemberFunction = 0x8;
  if (!rank && source->isFunction() &&
      (static_cast<FeFunctionType *>(source)->functionFlags & kMemberFunction) &&
      feConversionRank(source, base) == 18) {
    // A member function named without `&`.
    rank = 18;
    if (apply) {
      FeExpr *address = makeAddressOfExpr(e->scope, e->position, e);
      address->flags = (address->flags & ~kFeExprGenerated) | (e->flags & kFeExprGenerated);
      address->type = this;
      feStoreExpr(expr, address);
      replaced = true;
    }
  }
  if (!rank && nullPointerConstant(e)) {
    rank = 8;
    if (apply) {
      // The null value's record.
      makeNull(expr, e->scope, e->position);
      replaced = true;
    }
  }
  if (!rank && !replaced)
    return source->implicitRankFrom(flags, expr, this, targetTypedef, apply, candidates, message,
                                    nullptr);
  return feFinishConversion(rank, flags, expr, this, targetTypedef, apply, replaced);
}

} // namespace orx::fe
