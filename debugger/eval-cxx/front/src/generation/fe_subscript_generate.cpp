// The generation of the subscript, indirection and address-of nodes on the evaluator's value
// stack: the element's address from base and scaled index, then the load unless the element is
// used through its address.
#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// The element type of an array or pointer type, in canonical form.
FeType *elementOf(FeType *t) {
  t = feUnqualified(t);
  if (!t || !(t->kindWord & kFeKindPointer))
    return nullptr;
  return static_cast<FeDerivedType *>(t)->base;
}

bool usedByAddress(FeType *e) {
  FeType *u = feUnqualified(e);
  return u && (u->isArray() || u->isFunction());
}

bool isVolatile(FeType *t) { return t && (t->kindWord & kFeKindVolatile); }

constexpr uint8_t kVolatileRead = 52;

void load(FeType *e) {
  if (FeEvalSteps *s = feEvalSteps())
    s->genLoadIndirect(0, e);
}

// A volatile object read for effect is read, and the read is recorded.
void readVolatile(FeExpr &node) {
  node.generate(1);
  if (FeEvalSteps *s = feEvalSteps())
    s->genOperatorRecord(kVolatileRead);
}

// The storage of the variable whose address is taken is marked, whether or not the address is
// used: the variable may change behind the debuggee's copy of it.
void markStorageAddressTaken(FeExpr &operand) {
  FeEvalSteps *s = feEvalSteps();
  if (!s)
    return;
  if (!operand.operandDesc)
    if (auto *name = dynamic_cast<FeNameExpr *>(&operand); name && name->decl && name->decl->type)
      feReplaceOperandDesc(operand, FeOperandDesc::initFromDecl(name->decl));
  if (!operand.operandDesc || !operand.operandDesc->baseObject)
    return;
  if (FeIlObject *o = s->feIlObjectOf(*operand.operandDesc))
    o->qual |= kFeIlQualAddressTaken;
}

} // namespace

// The index for its value, as an int when its size differs, then base + index * E's size.
void feGenIndex(FeSubscriptExpr &node, FeType *element) {
  FeEvalSteps *s = feEvalSteps();
  if (!node.right || !s || !element)
    return;
  node.right->generate(1);
  FeType *intType = feBuiltinType('i');
  if (node.right->type && node.right->type->size() != intType->size())
    s->genConvert(intType);
  s->GenIndex(element->size());
}

void FeSubscriptExpr::generate(uint32_t mode) {
  FeType *e = left ? elementOf(left->type) : nullptr;
  if (!left || !right || !e)
    return;
  switch (mode) {
  case 0:
    if (isVolatile(type) || isVolatile(e)) {
      readVolatile(*this);
      return;
    }
    left->generate(0);
    right->generate(0);
    setUpOperands();
    break;
  case 1:
  case 5:
    left->generate(usedByAddress(e) ? 1 : 2);
    feGenIndex(*this, e);
    setUpOperands();
    if (!usedByAddress(e))
      load(e);
    break;
  case 2:
  case 3:
    left->generate(mode);
    feGenIndex(*this, e);
    setUpOperands();
    break;
  case 4:
    left->generate(4);
    feGenIndex(*this, e);
    setUpOperands();
    if (feUnqualified(e)->isPointer())
      load(e);
    break;
  case 6:
    left->generate(0);
    setUpOperands();
    break;
  case 7:
    left->generate(2);
    feGenIndex(*this, e);
    setUpOperands();
    break;
  default:
    break;
  }
  genBothOperands(*this);
}

void FeIndirectExpr::generate(uint32_t mode) {
  FeType *e = operand ? elementOf(operand->type) : nullptr;
  if (!operand || !e)
    return;
  const uint32_t operandMode = feUnqualified(operand->type)->isArray() ? 2 : 1;
  switch (mode) {
  case 0:
    if (isVolatile(type) || isVolatile(e)) {
      readVolatile(*this);
      return;
    }
    operand->generate(0);
    setUpOperands();
    break;
  case 1:
  case 2:
  case 5:
    operand->generate(operandMode);
    setUpOperands();
    if (!usedByAddress(e))
      load(e);
    // A volatile object cast to void is read for its effect: the read is recorded.
    if (mode != 5 && type && feUnqualified(type)->isVoid() && isVolatile(e))
      if (FeEvalSteps *s = feEvalSteps())
        s->genOperatorRecord(kVolatileRead);
    break;
  case 3:
    operand->generate(1);
    setUpOperands();
    break;
  case 4:
    operand->generate(operandMode);
    setUpOperands();
    if (feUnqualified(e)->isPointer())
      load(e);
    break;
  case 7:
    operand->generate(operandMode);
    setUpOperands();
    break;
  default:
    break;
  }
  genBothOperands(*this);
}

void FeAddressOfExpr::generate(uint32_t mode) {
  if (!operand)
    return;
  if (mode <= 5) {
    operand->generate(mode == 0 ? 0 : 3);
    setUpOperands();
  }
  markStorageAddressTaken(*operand);
  genBothOperands(*this);
}

} // namespace orx::fe
