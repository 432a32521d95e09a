// The checks of the nodes that convert explicitly: `(T) e`, `T(args)` and `dynamic_cast<T>(e)`,
// and the step that converts a cast's operand and puts it in the cast's place.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_message_text.h"
#include "fe/fe_type.h"

#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// Numbers handed to feWarningOn. Number 11 is also kSameSizeSwitch in conv_arith.cpp, so the
// alignment warnings and the same-size narrowing warnings go on and off together.
constexpr int kConstCastSwitch = 4;
constexpr int kAlignmentSwitch = 11;
// The mode bits that FeFunctionalCastExpr::check passes down to its arguments; all other bits of
// the cast's own mode are dropped.
constexpr uint32_t kArgumentModeBits = 0x001BA083;

// The mark is set before the work starts, so a repeated or nested check of the same node stops at
// once. That second check returns true whatever came of the first.
bool checkOnce(FeExpr &node) {
  if (node.flags & kFeExprChecked)
    return false;
  node.flags |= kFeExprChecked;
  return true;
}

// Null for a type that is neither pointer nor reference. constType does not accept null, so
// callers test the kind first.
FeType *pointeeOrReferent(FeType *t) {
  return (t->kindWord & kFeKindPointer) || t->isReference() ? static_cast<FeDerivedType *>(t)->base
                                                            : nullptr;
}

bool constType(const FeType *t) { return t->isQualified() && (t->kindWord & kFeKindConst); }

} // namespace

// Compares the first level of indirection only. Casting `const char *` to `char *` gives true; the
// opposite direction adds const and gives false.
bool feCastDropsConst(FeType *target, FeExpr *operand) {
  if (!target || !operand || !operand->type)
    return false;
  FeType *source = operand->type;
  const bool bothPointers =
      (target->kindWord & kFeKindPointer) && (source->kindWord & kFeKindPointer);
  const bool bothReferences = target->isReference() && source->isReference();
  if (bothPointers || bothReferences)
    return !constType(pointeeOrReferent(target)) && constType(pointeeOrReferent(source));
  // An object cast to a reference is itself the referent, so its own type is examined: a const int
  // cast to `int &` gives true.
  if (target->isReference())
    return !constType(pointeeOrReferent(target)) && constType(source);
  return false;
}

// A cast to a reference yields an lvalue, modifiable unless the referent is const; a cast to any
// other type yields a plain value. The reference type itself is put on the result only in
// kFeModeInitialized.
FeExpr *feSetCastResultFlags(FeExpr *result, uint32_t mode, FeType *target) {
  if (target && target->isReference()) {
    result->flags |= kFeExprLvalue;
    if (constType(pointeeOrReferent(target)))
      result->flags &= ~kFeExprModifiable;
    else
      result->flags |= kFeExprModifiable;
    if (mode & kFeModeInitialized)
      result->type = target;
  } else {
    result->flags &= ~(kFeExprLvalue | kFeExprModifiable);
  }
  return result;
}

// All checks that look at the operand as written come before implicitRank, because that call
// converts the operand in place. On success the converted operand replaces this cast in HOLDER; on
// failure the cast node stays.
bool FeCastBaseExpr::applyExplicitConversion(uint32_t mode, FeExpr *&holder) {
  FeType *t = target;
  FeType *t1 = feOneQualification(t);
  if (!operand->checkComplete(t1, nullptr)) {
    operand->type = nullptr;
    return false;
  }
  if (FeClassType *cls = feClassOf(t1); cls && cls->abstractMark) {
    feReportAtNode(*operand, 3175, t->declText());
    cls->reportAbstract();
    cls->abstractMark = false; // listed once
    operand->type = nullptr;
    return false;
  }
  const bool generated = flags & kFeExprGenerated;
  // True only if T1 is a pointer, which is what makes the casts of T1 to FeDerivedType below
  // valid.
  const bool alignmentWarned = feWarningOn(kAlignmentSwitch) && (t1->kindWord & kFeKindPointer);
  const auto *number = dynamic_cast<const FeIntConstExpr *>(operand);
  if (alignmentWarned && number && (operand->flags & kFeExprConstant) &&
      (feOneQualification(operand->type)->kindWord & kFeKindIntegralMask)) {
    // An address written as a number that objects of the type cannot have.
    const uint32_t align = static_cast<FeDerivedType *>(t1)->base->alignment();
    // With an alignment of 4, the address 0x1002 (4098) leaves a remainder of 2 and is reported.
    // An alignment of 0 is skipped, which also avoids dividing by zero.
    if (align && static_cast<uint64_t>(number->value) % align)
      feReportAtNode(*operand, 3133, feMessageText(3040));
  }
  // Saved now because after the conversion the operand carries the target's type, and the
  // alignment comparison below needs the original one.
  FeType *sourcePointee = nullptr;
  if (FeType *s1 = operand->type ? feOneQualification(operand->type) : nullptr;
      s1 && (s1->kindWord & kFeKindPointer) && !s1->isFunction())
    sourcePointee = static_cast<FeDerivedType *>(s1)->base;
  // This too must run before the conversion, while the operand still has its source type.
  if (!generated && feWarningOn(kConstCastSwitch) && feCastDropsConst(t1, operand))
    feReportAtNode(*this, 3528);
  // An operand marked zero without being constant loses the zero mark, so the conversion does not
  // take it for a constant zero.
  if ((operand->flags & kFeExprZero) && !(operand->flags & kFeExprConstant) &&
      !(operand->flags & kFeExprGenerated)) {
    operand->flags &= ~kFeExprZero;
    operand->flags |= kFeExprNotConstantExpr;
  }
  // The default message; implicitRank can put a more exact one in its place through the pointer.
  int message = 3055;
  uint32_t convFlags = kFeConvExplicit;
  if (mode & kFeModeInitialized)
    convFlags |= kFeConvCalleeCast;
  if (!generated)
    convFlags |= kFeConvFromSource;
  const int rank = t->implicitRank(convFlags, operand, typeRecord, true, &message);
  bool ok = true;
  FeExpr *result = this;
  if (!rank) {
    // An operand without a type has already been dealt with, for example by the ambiguity report
    // in FeClassType::findConversionFunction, so it gets no second message.
    if (operand->type)
      feReportAtNode(*operand, message, feTypeTextVia(t, typeRecord), operand->type->declText());
    ok = false;
  } else if (operand->type) {
    feSetCastResultFlags(operand, mode, t1);
    result = operand;
    // A pointer to objects aligned less strictly than the target's.
    if (alignmentWarned && !generated && sourcePointee) {
      // The pointer now converted may address less strictly aligned objects: an alignment of 1
      // before and 4 after is reported. An unknown alignment of 0 is not.
      const uint32_t wanted = static_cast<FeDerivedType *>(t1)->base->alignment();
      const uint32_t had = sourcePointee->alignment();
      if (had && had < wanted)
        feReportAtNode(*operand, 3133, feMessageText(3040));
    }
  } else {
    ok = false;
  }
  if (result == this)
    return ok;
  // The cast's spelling and option mark must be copied before feStoreExpr puts the operand in the
  // cast's place; after that only local variables are used.
  result->typeSpelling = typeRecord;
  result->flags |= kFeExprExplicitResult | (flags & kFeExprExplicitOption);
  feStoreExpr(holder, result);
  return holder->check(mode, holder) && ok;
}

// Checks the operand and then converts it. The operand's own check may replace it, so its type and
// flags are read only afterwards.
bool FeCastExpr::checkOperand(uint32_t mode, FeExpr *&holder) {
  if (!operand)
    return false;
  bool ok = operand->check(mode & ~kFeModeCondition, operand);
  if (!operand->type || !target)
    return false;
  // `(T &)object` of a class object that is an lvalue is `*(T *)&object`: the object itself seen
  // as a T (a base class's part of it, found as the pointer conversion finds it).
  if (FeType *t = feUnqualified(target); t->isReference() && (operand->flags & kFeExprLvalue) &&
                                         feUnqualified(operand->type)->isClass()) {
    FeType *referent = static_cast<FeDerivedType *>(t)->base;
    if (referent && feUnqualified(referent)->isClass()) {
      // Holds this node while HOLDER is given another expression, since the function is still
      // running on it.
      FeExprRef self(this);
      FeExpr *address = makeAddressOfExpr(scope, position, operand);
      FeExpr *pointer =
          makeCastExpr(scope, position, FeType::pointerTo(referent, nullptr), address);
      // The inner cast to a pointer is still unchecked here; checking the dereference is what
      // carries out the pointer conversion.
      feStoreExpr(holder, makeIndirectExpr(scope, position, pointer));
      return holder->check(mode, holder) && ok;
    }
  }
  // These marks go onto the cast before the conversion, since applyExplicitConversion reads the
  // cast's flags. The inherit mark survives only if the operand has it too.
  flags |= operand->flags & (kFeExprSideEffects | kFeExprAccessor | kFeExprCopiedMark);
  if (!(operand->flags & kFeExprInherit))
    flags &= ~kFeExprInherit;
  ok = applyExplicitConversion(mode, holder) && ok;
  return ok;
}

bool FeCastExpr::check(uint32_t mode, FeExpr *&holder) {
  if (!checkOnce(*this))
    return true;
  return checkOperand(mode, holder);
}

// The number of arguments decides the form: one is an ordinary cast, any other number calls a
// constructor if the class has any, and none for other types makes a value-initialised temporary.
// Several arguments without constructors are an error.
bool FeFunctionalCastExpr::check(uint32_t mode, FeExpr *&holder) {
  if (!checkOnce(*this))
    return true;
  bool ok = true;
  unsigned count = 0;
  for (FeExprLink *l = args.first; l; l = l->next) {
    if (!l->node)
      continue;
    ++count;
    // The check stands before `&& ok` so that later arguments are still checked after a failure.
    // An argument left without a type ends the whole check at once.
    ok = l->node->check((mode & kArgumentModeBits) | kFeModeFetched, l->node) && ok;
    if (!l->node->type)
      return false;
    // One argument with side effects is enough to mark the cast, while the inherit mark needs
    // every argument to have it.
    flags |= l->node->flags & kFeExprSideEffects;
    if (!(l->node->flags & kFeExprInherit))
      flags &= ~kFeExprInherit;
  }
  if (!ok || !target)
    return false;
  if (!checkComplete(feOneQualification(target), nullptr)) {
    type = nullptr;
    return false;
  }
  // `T(arg)` means the same as `(T) arg`, also for a class: FeClassType::implicitRank then looks
  // for a constructor.
  if (count == 1) {
    feStoreExpr(operand, args.first->node);
    return applyExplicitConversion(mode, holder);
  }
  FeType *t1 = feOneQualification(target);
  if (FeClassType *cls = feClassOf(t1);
      cls && cls->constructors && (cls->classFlags & FeClassType::kHasConstructors)) {
    // *(&temporary.constructor(args)): the call's check chooses among the constructors.
    FeDecl *set = cls->constructors->decl;
    FeExpr *temp = makeTypedLeafExpr(scope, position, t1);
    FeExpr *constructor = makeDeclRefExpr(scope, position, cls->constructors, set->ident, set);
    constructor->type = set->type;
    FeExpr *dot = makeDotExpr(scope, position, temp, constructor);
    dot->type = set->type;
    FeExpr *call = makeCallExpr(scope, position, dot, &args);
    static_cast<FeCallExpr *>(call)->constructorCall = true;
    // The constructor call is typed as a pointer to the object, so the dereference built below
    // yields the object itself.
    call->type = FeType::pointerTo(t1, nullptr);
    feCheckBuiltCall(*call);
    FeExpr *object = makeIndirectExpr(scope, position, call);
    object->type = t1;
    feStoreExpr(object->operandBlock().baseOperand, temp);
    feStoreExpr(holder, object);
    const bool built = holder->check(kFeModeFetched, holder);
    // Cleared after the check, which could set them for a dereference; the new object is a
    // temporary and must not pass for a modifiable lvalue.
    holder->flags &= ~(kFeExprModifiable | kFeExprLvalue);
    return built;
  }
  if (count == 0) {
    // A value-initialised temporary of the type.
    FeExpr *temp = makeTypedLeafExpr(scope, position, target);
    FeExpr *inner = makeTypedLeafExpr(scope, position, target);
    temp->setPrimaryOperand(inner);
    temp->typeSpelling = typeRecord;
    feStoreExpr(holder, temp);
    return holder->check(kFeModeFetched, holder);
  }
  feReportAtNode(*this, 3080, target->declText());
  return false;
}

} // namespace orx::fe
