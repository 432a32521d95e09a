// The prefix arithmetic operators +, -, ~ and !: their shared check, their operand rules and the
// constant propagation; the folds are in fe_fold.cpp.
#include "fe/fe_check.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_fold.h"
#include "fe/fe_front_state.h"
#include "fe/fe_type.h"
#include "fe_operator_typing.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// Runs the four prefix operators through one check, with the operator's kind code choosing the
// operand rule and the fold. The shared check types the operand, tries an operator function for
// classes, decays arrays and functions, and then lets checkOperand settle the result type. Only
// after that are the constant and zero marks set, because the zero test calls the value methods,
// which convert their result through that type.
enum : uint8_t { kPlus = 25, kNegate = 26, kNot = 27, kComplement = 28 };

// Arrays and functions are used through pointers to their first element, respectively to
// themselves.
void decay(FeExpr *&operand) {
  FeType *t = feUnqualified(operand->type);
  FeType *to = nullptr;
  if (t->isArray())
    to = FeType::pointerTo(t->arrayElement(), nullptr);
  else if (t->isFunction())
    to = FeType::pointerTo(t, nullptr);
  if (!to)
    return;
  FeExpr *conv = makeConvertExpr(operand->scope, operand->position, to, operand, 0);
  // The conversion is marked checked because its type is already settled here, and it takes over
  // the operand's side effects so that the caller still sees them on the new operand.
  conv->flags |= kFeExprChecked | (operand->flags & kFeExprSideEffects);
  feStoreExpr(operand, conv);
}

} // namespace

bool FeUnaryArithExpr::checkUnary(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!operand)
    return false;
  const uint32_t operandMode = ((mode & ~0x10u) | kFeModeFetched) & ~0xf00u;
  const bool ok = operand->check(operandMode, operand);
  if (!operand || !operand->type)
    return false;
  if (operand->type->kindWord & kFeKindInherited) {
    if (feTryUnaryOperatorFunction(holder, operand))
      return ok && holder && holder->type;
    if (!operand || !operand->type)
      return false;
  }
  decay(operand);
  if (operand->flags & kFeExprSideEffects)
    flags |= kFeExprSideEffects;
  flags &= ~kFeExprLvalue;
  // This type is provisional: checkOperand overwrites it, for example with the truth type for `!`,
  // or clears it on rejection.
  type = fePromotedType(feUnqualified(operand->type), position);
  if (!checkOperand(mode & ~0x810u))
    return false;

  const uint8_t kind = kindCode();
  FeType *ot = feUnqualified(operand->type);
  if ((operand->flags & kFeExprConstant) &&
      ((ot->kindWord & kFeKindArithmeticOrEnumMask) || feAllowNonIntegralConstants()))
    flags |= kFeExprConstant;
  if (!(mode & kFeModeNotEvaluated) && (flags & kFeExprConstant)) {
    // The mark follows the folded result, not the operand: `!5` gets it and `-5` does not. In a
    // mode that is not evaluated nothing is folded here.
    if (feIsIntegralType(type) ? integerValue() == 0
                               : feIsFloatingType(type) && floatingValue() == 0.0L)
      flags |= kFeExprZero;
  }
  // A floating operand may still be folded, but the result is marked: `!1.5` has a known value and
  // yet does not count as a constant expression.
  if ((flags & (kFeExprConstant | kFeExprZero)) && (operand->flags & kFeExprConstant) &&
      ((operand->flags & kFeExprNotConstantExpr) || feIsFloatingType(operand->type)))
    flags |= kFeExprNotConstantExpr;
  // Unary plus on a pointer leaves no node behind; holder receives the operand itself. Arrays and
  // functions come here too, since decay has turned them into pointers.
  if (kind == kPlus && feUnqualified(operand->type)->isPointer()) {
    FeExprRef keep(operand);
    feStoreExpr(holder, operand);
  }
  return ok;
}

// On success type is set and the operand has any conversion it needs; on rejection message 3087 is
// reported and type is null.
bool FeUnaryArithExpr::checkOperand(uint32_t) {
  const uint8_t kind = kindCode();
  FeType *t = feUnqualified(operand->type);
  const uint32_t k = t->kindWord;
  auto reject = [&] {
    feReportAtNode(*this, 3087, operatorText(), operand->type->declText());
    type = nullptr;
    return false;
  };
  // The operand is converted only when promotion changes its type: for `-c` with a char, both the
  // operand and the result become int.
  auto promote = [&] {
    FeType *p = fePromotedType(t, position);
    type = p;
    if (p != t && !feConvertOperand(p, operand))
      return reject();
    return true;
  };
  // Anything else is offered the conversion to int.
  auto toInt = [&] {
    // Only a class is tried here, through its conversion to int; other types are rejected.
    FeType *i = feBuiltinType('i');
    if (t->isClass() && feConvertOperand(i, operand)) {
      type = i;
      return true;
    }
    return reject();
  };
  switch (kind) {
  case kPlus:
    if (t->isPointer()) {
      type = operand->type;
      return true;
    }
    [[fallthrough]];
  case kNegate:
    return k & kFeKindArithmeticOrEnumMask ? promote() : toInt();
  case kComplement:
    if (k & kFeKindIntegralMask)
      return promote();
    return feIsFloatingType(t) ? reject() : toInt();
  case kNot:
    // Message 3131 does not fail the check; the operator is still typed below.
    if ((operand->flags & kFeExprConstant) &&
        (feFrontState().functionStates & (kFeFunctionInSelection | kFeFunctionInIteration)))
      feReportAtNode(*this, 3131);
    // The operand keeps its own type here, as `!` only tests it against zero.
    if (t->isPointer() || t->isMemberPointer() || (k & kFeKindArithmeticOrEnumMask)) {
      type = feTruthType();
      return true;
    }
    return toInt();
  default:
    return reject();
  }
}

int64_t FeUnaryArithExpr::integerValue() const {
  if (!operand)
    return 0;
  const uint8_t kind = kindCode();
  int64_t v;
  // The fold comes before the truncation: `!0.5` is 0, but truncating 0.5 first would give `!0`,
  // which is 1.
  if (feIsFloatingType(operand->type))
    v = feTruncateFloating(feFoldUnaryFloating(kind, operand->floatingValue()), 64);
  else
    v = feFoldUnaryInteger(kind, operand->integerValue());
  return type ? type->convertIntegerValue(v) : v;
}

long double FeUnaryArithExpr::floatingValue() const {
  if (!operand)
    return 0.0L;
  const uint8_t kind = kindCode();
  long double v;
  // Complement has no floating form, so it is folded as an integer and the result is widened
  // afterwards.
  if (kind == kComplement)
    v = static_cast<long double>(feFoldUnaryInteger(kind, feOperandInteger(operand)));
  else
    v = feFoldUnaryFloating(kind, feOperandFloating(operand));
  return type ? type->convertFloatingValue(v) : v;
}

bool FeUnaryPlusExpr::check(uint32_t mode, FeExpr *&holder) { return checkUnary(mode, holder); }
bool FeNegateExpr::check(uint32_t mode, FeExpr *&holder) { return checkUnary(mode, holder); }
bool FeNotExpr::check(uint32_t mode, FeExpr *&holder) { return checkUnary(mode, holder); }
bool FeComplementExpr::check(uint32_t mode, FeExpr *&holder) { return checkUnary(mode, holder); }

} // namespace orx::fe
