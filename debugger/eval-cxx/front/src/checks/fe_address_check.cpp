// The checks of the prefix * and & operators (the pointee or pointer type, and the rewrites
// `*&x` to x, `&*p` to p, `*a` of an array to a[0], `*f` of a function to f and `&(a, b)` to
// (a, &b)) and of the comma, which stands for its right operand.
#include "fe/fe_check.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_member_pointer.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr uint32_t kReadAsPointer = 0x01000000;
constexpr uint32_t kIndirectMarks = 0x4e0;
constexpr uint8_t kDeclRefKind = 42;
// On a declaration reference: a helper or operator the front end named, or a qualified name.
constexpr uint32_t kNoOperatorAddress = 0x04000000;

// The node in HOLDER becomes NODE (built over this node's operands) and is checked.
bool replaceAndCheck(FeExpr *&holder, FeExpr *node, uint32_t mode) {
  feStoreExpr(holder, node);
  return holder->check(mode & ~0x810u, holder);
}

// The operand stands for the node.
bool replaceByOperand(FeExpr *&holder, FeExpr *operand) {
  FeExprRef keep(operand);
  feStoreExpr(holder, operand);
  return true;
}

void inherit(FeExpr &node, const FeExpr &operand) {
  node.flags |= operand.flags & kFeExprSideEffects;
  if (!(operand.flags & kFeExprInherit))
    node.flags &= ~kFeExprInherit;
}

} // namespace

bool FeIndirectExpr::needsTemporary() {
  FeExpr *pointer = operand;
  while (pointer && pointer->kindCode() == FeCommaExpr::kKind)
    pointer = *pointer->rightHolder();
  if (pointer && pointer->kindCode() == FeAddressOfExpr::kKind) {
    FeExpr *object = *pointer->operandHolder();
    if (object && object->needsTemporary())
      return true;
  }
  return baseOperand() != nullptr;
}

bool FeIndirectExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!operand)
    return false;
  const bool ok = operand->check((mode & kFeModeContextMask) | kFeModeFetched, operand);
  if (!operand || !operand->type)
    return false;
  if (operand->type->kindWord & kFeKindInherited) {
    if (feTryUnaryOperatorFunction(holder, operand))
      return ok && holder && holder->type;
    if (!operand || !operand->type)
      return false;
  }
  inherit(*this, *operand);
  operand->clearPendingCheck();
  FeType *t = feUnqualified(operand->type);
  if (t->isReference()) {
    t = FeType::pointerTo(static_cast<FeDerivedType *>(t)->base, operand->typeSpelling);
    operand->type = t;
    flags |= kReadAsPointer;
  }
  flags |= kIndirectMarks;
  if (t->isArray()) {
    FeExpr *zero = makeIntConstExpr(scope, position, 0, 0, feBuiltinType('i'));
    FeExprRef self(this);
    FeExpr *element = makeSubscriptExpr(scope, position, operand, zero);
    element->flags = (element->flags & ~kFeExprGenerated) | (flags & kFeExprGenerated);
    return replaceAndCheck(holder, element, mode) && ok;
  }
  if (!t->isPointer()) {
    if (t->isFunction())
      return replaceByOperand(holder, operand) && ok;
    feReportAtNode(*this, 3087, operatorText(), operand->type->declText());
    return false;
  }
  type = static_cast<FeDerivedType *>(t)->base;
  if (operand->kindCode() == 31) {
    FeExpr *inner = static_cast<FeAddressOfExpr *>(operand)->operand;
    if (inner && inner->type && feConversionRank(inner->type, type) == 18)
      return replaceByOperand(holder, inner) && ok;
  }
  typeSpelling = static_cast<FeDerivedType *>(t)->baseTypedef;
  feMarkElementModifiable(*this, type);
  return ok;
}

void feMarkElementModifiable(FeExpr &node, FeType *element) {
  if (element->isQualified()) {
    if (element->kindWord & kFeKindConst)
      node.flags &= ~kFeExprModifiable;
    element = element->unqualified();
  }
  if (element->isArray() || element->isFunction())
    node.flags &= ~kFeExprModifiable;
}

bool FeAddressOfExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!operand)
    return false;
  uint32_t operandMode = (mode & ~0x810u) | 0x1100;
  if (!(mode & kFeCheckOperandOfAddress))
    operandMode |= 0x20;
  const bool ok = operand->check(operandMode, operand);
  if (!operand || !operand->type)
    return false;
  // The front end's references to its helpers are never offered to an operator&.
  if ((operand->type->kindWord & kFeKindInherited) &&
      !(operand->kindCode() == kDeclRefKind && (operand->flags & kNoOperatorAddress))) {
    if (feTryUnaryOperatorFunction(holder, operand))
      return ok && holder && holder->type;
    if (!operand || !operand->type)
      return false;
  }
  // &(a, b) is (a, &b); the front end's own `&(t = v, t)` forms stay as they were built.
  if (operand->kindCode() == 0 && !(flags & kFeExprGenerated)) {
    auto *comma = static_cast<FeCommaExpr *>(operand);
    const uint32_t generated = flags & kFeExprGenerated;
    FeExprRef self(this);
    // Both new nodes take this node's made-by-the-front-end mark (the factories set it).
    FeExpr *address = makeAddressOfExpr(scope, position, comma->right);
    address->flags = (address->flags & ~kFeExprGenerated) | generated;
    FeExpr *joined = makeCommaExpr(scope, position, comma->left, address);
    joined->flags = (joined->flags & ~kFeExprGenerated) | generated;
    return replaceAndCheck(holder, joined, mode) && ok;
  }
  inherit(*this, *operand);
  operand->clearPendingCheck();
  if (feNamesNonStaticMember(operand))
    return feCheckMemberConstant(*this, holder) && ok;
  FeType *t = operand->type;
  if (!(operand->flags & kFeExprLvalue)) {
    // The front end takes the address of the temporaries it builds.
    if (flags & kFeExprGenerated) {
      type = FeType::pointerTo(t, operand->typeSpelling);
      return ok;
    }
    feReportAtNode(*this, 3058, operatorSpelling());
    return false;
  }
  // A bit field has no address of its own.
  if (operand->forwardQuery() != 0) {
    feReportAtNode(*this, 3087, operatorSpelling(), feMessageText(3031));
    return false;
  }
  type = FeType::pointerTo(t, operand->typeSpelling);
  if (feUnqualified(t)->isFunction())
    return ok;
  // &*p is p.
  if (operand->kindCode() == 30) {
    auto *indirect = static_cast<FeIndirectExpr *>(operand);
    FeExpr *inner = indirect->operand;
    if (inner && inner->type && feConversionRank(inner->type, type) == 18) {
      if (indirect->flags & kReadAsPointer)
        inner->flags &= ~(kFeExprModifiable | kFeExprLvalue | kFeExprLvalueCompanion);
      return replaceByOperand(holder, inner) && ok;
    }
  }
  return ok;
}

bool FeCommaExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!left || !right)
    return false;
  bool ok = left->check(mode & kFeModeContextMask, left);
  ok = right->check(mode, right) && ok;
  if (!left || !right)
    return false;
  if ((left->flags | right->flags) & kFeExprSideEffects)
    flags |= kFeExprSideEffects;
  if (!(left->flags & right->flags & kFeExprInherit))
    flags &= ~kFeExprInherit;
  constexpr uint32_t kConstantMarks = kFeExprConstant | kFeExprNotConstantExpr | kFeExprZero;
  if (feCompatLevel() || (flags & kFeExprGenerated))
    flags |= right->flags & kConstantMarks;
  else
    flags |= kFeExprNotConstantExpr;
  if (!left->type || !right->type)
    return false;
  if ((left->type->kindWord | right->type->kindWord) & kFeKindInherited) {
    if (feResolveAssignOperator(holder, left, right))
      return ok && holder && holder->type;
    if (!left->type || !right->type)
      return false;
  }
  left->clearPendingCheck();
  right->clearPendingCheck();
  type = right->type;
  typeSpelling = right->typeSpelling;
  flags |= right->flags & kIndirectMarks;
  // A comma ending in an object under construction builds that object.
  if (!(block && block->baseOperand))
    if (FeExpr *base = right->baseOperand())
      feStoreExpr(operandBlock().baseOperand, base);
  return ok;
}

int64_t FeCommaExpr::integerValue() const { return right ? right->integerValue() : 0; }
long double FeCommaExpr::floatingValue() const { return right ? right->floatingValue() : 0.0L; }

} // namespace orx::fe
