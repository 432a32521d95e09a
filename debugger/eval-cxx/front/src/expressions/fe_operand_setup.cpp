// The operand set-up of the node classes, the completions their generates apply, and the search
// for the code-generation record of a location inside an object.
#include "fe/fe_operand_setup.h"

#include "fe/fe_decl.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr.h"
#include "fe/fe_fold.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

constexpr uint32_t kTopBit = 0x80000000u;

// The kind tests the descriptors are moved by: pointer kinds, the aggregate kind of arrays (both
// kind bits 27 and 28) and the top bit that class types carry.
bool pointerKind(const FeType *t) { return t && t->isPointer(); }
bool aggregateKind(const FeType *t) { return t && t->isArray(); }
bool topBit(const FeType *t) { return t && (t->kindWord & kTopBit); }

// The element or pointed-to type of an array or pointer type, through its qualified variants.
FeType *targetOf(FeType *t) {
  t = feCanonicalType(t);
  if (!t || !(t->kindWord & kFeKindPointer))
    return nullptr;
  return feCanonicalType(static_cast<FeDerivedType *>(t)->base);
}

FeIlObject *typeRecord(FeType *t) {
  return t ? FeType::qualifiedDesc(t, false, false, false, false) : nullptr;
}

FeOperandDesc *newFromType(FeType *t) {
  return FeOperandDesc::initFromType(t, false, false, false);
}

struct Member {
  FeDecl *decl = nullptr;
  int32_t offset = 0;
  uint32_t bits = 0;
  FeType *type = nullptr;
};

Member memberOf(const FeMemberAccessExpr &node) {
  const auto *name = dynamic_cast<const FeNameExpr *>(node.right);
  if (!name)
    return {};
  return {name->decl, static_cast<int32_t>(name->word), feMemberFieldBits(name->decl), name->type};
}

// The node's new descriptor of the member's value; null when the access has no member.
FeOperandDesc *startMember(FeMemberAccessExpr &node, Member &m) {
  m = memberOf(node);
  feTakeOperandDesc(node, newFromType(m.type ? m.type : node.type));
  FeOperandDesc *d = node.operandDesc;
  if (d)
    d->member = m.decl;
  return d;
}

bool sameType(FeType *a, FeType *b) { return a == b || (a && b && feConversionRank(a, b) == 18); }

bool matches(const FeIlObject &record, const FeOperandDesc &desc) {
  if (record.offset != desc.offset)
    return false;
  if (desc.fieldBits)
    return record.fieldBits == desc.fieldBits;
  return sameType(record.type, desc.type) && record.container == desc.containerObject &&
         record.offset2 == desc.alignedOffset;
}

} // namespace

void feTakeOperandDesc(FeExpr &node, FeOperandDesc *desc) {
  feStoreOperandDesc(node.operandDesc, desc);
}

void feAdoptOperandDesc(FeExpr &node) {
  FeExpr *first = *node.leftHolder();
  if (!first)
    first = *node.operandHolder();
  feTakeOperandDesc(node, first ? first->operandDesc : nullptr);
}

void feClearOperandLocation(FeOperandDesc &d) {
  d.fieldBits = 0;
  d.baseObject = d.containerObject = d.elementObject = d.pathObject = nullptr;
  d.offset = d.alignedOffset = 0;
}

uint32_t feMemberFieldBits(const FeDecl *member) {
  if (!member || member->bitWidth() < 0)
    return 0;
  const auto *field = dynamic_cast<const FeMemberVarDecl *>(member);
  const uint32_t unsignedField = field && field->bitUnsigned() ? 0x1000000u : 0u;
  return (static_cast<uint32_t>(member->bitWidth()) & 0xff) |
         ((static_cast<uint32_t>(member->bitOffset()) & 0xff) << 8) | unsignedField;
}

FeIlObject *feCodegenRecordFor(const FeOperandDesc &desc) {
  FeIlObject *head = desc.baseObject;
  if (!head)
    return nullptr;
  FeIlObject *last = nullptr;
  for (FeIlObject *r = head; r && r->offset <= desc.offset; r = r->next) {
    if (matches(*r, desc))
      return r;
    last = r;
  }
  // A location below the head's own displacement still goes behind the head: the head stays
  // first and the list acyclic.
  if (!last)
    last = head;
  std::unique_ptr<FeIlObject> made = FeIlObject::forPath(desc);
  made->next = last->next;
  last->next = made.release(); // the list's head owns what follows it
  return last->next;
}

void feConversionCompletion(FeExpr &node, FeExpr *operand) {
  FeOperandDesc *taken = operand ? operand->operandDesc : nullptr;
  if (!taken && pointerKind(feCanonicalType(node.type))) {
    feTakeOperandDesc(node, newFromType(node.type));
    return;
  }
  feTakeOperandDesc(node, taken);
}

void feSubscriptCompletion(FeExpr &node, FeExpr *operand) {
  if (!operand)
    return;
  FeType *t = feCanonicalType(operand->type);
  FeType *e = targetOf(t);
  if (!e)
    return;
  const FeOperandDesc *o = operand->operandDesc;
  feTakeOperandDesc(node, newFromType(e));
  FeOperandDesc *d = node.operandDesc;
  const bool throughMember = dynamic_cast<FeMemberAccessExpr *>(operand) != nullptr;
  if (pointerKind(t) || (aggregateKind(t) && !(o && o->baseObject)) || throughMember) {
    if (topBit(e)) {
      d->baseObject = typeRecord(e);
      if (aggregateKind(t) && o)
        d->offset = o->offset;
    }
    return;
  }
  if (aggregateKind(t) && o) {
    d->baseObject = o->baseObject;
    d->offset = o->offset;
    d->containerObject = d->elementObject = o->elementObject;
    d->pathObject = o->pathObject;
    d->alignedOffset = 0;
  }
}

void feMemberCompletion(FeMemberAccessExpr &node) {
  FeOperandDesc *o = node.left ? node.left->operandDesc : nullptr;
  FeType *t = feCanonicalType(node.left ? node.left->type : nullptr);
  Member m;
  FeOperandDesc *d = startMember(node, m);
  if (!d)
    return;
  FeType *u = feCanonicalType(m.type);
  const bool fieldLink = o && o->containerObject && o->containerObject->fieldBits != 0;
  if (!pointerKind(t) && (!aggregateKind(t) || fieldLink)) {
    if (aggregateKind(t)) {
      d->baseObject = o->baseObject;
      d->offset = m.offset + o->offset;
      d->containerObject = o->elementObject;
      d->elementObject = o->elementObject;
      d->pathObject = o->pathObject;
      d->alignedOffset = d->offset;
    }
    return;
  }
  d->baseObject = typeRecord(targetOf(t));
  d->offset = m.offset + (aggregateKind(t) && o ? o->offset : 0);
  d->containerObject = nullptr;
  d->alignedOffset = d->offset;
  d->fieldBits = m.bits;
  d->elementObject = aggregateKind(u) ? feCodegenRecordFor(*d) : nullptr;
  d->pathObject = nullptr;
}

void feDotCompletion(FeMemberAccessExpr &node) {
  FeOperandDesc *o = node.left ? node.left->operandDesc : nullptr;
  Member m;
  FeOperandDesc *d = startMember(node, m);
  if (!d || !o)
    return;
  FeType *u = feCanonicalType(m.type);
  d->baseObject = o->baseObject;
  d->offset = m.offset + o->offset;
  d->containerObject = o->pathObject;
  d->alignedOffset = d->offset;
  d->fieldBits = m.bits;
  if (aggregateKind(u)) {
    d->elementObject = feCodegenRecordFor(*d);
    d->pathObject = o->pathObject;
  } else if (pointerKind(u)) {
    d->elementObject = d->pathObject = nullptr;
  } else if (topBit(u)) {
    d->elementObject = d->pathObject = o->pathObject;
  }
}

// Set-ups by node class.

int64_t FeArithExpr::foldConstant(int64_t l, int64_t r) const {
  return feFoldSigned(kindCode(), l, r);
}

// The left operand's descriptor, with the right operand's constant folded into its adjustment.
void FeArithExpr::setUpOperands() {
  if (!left)
    return;
  left->setUpOperands();
  feTakeOperandDesc(*this, left->operandDesc);
  if (!operandDesc || !right)
    return;
  const int64_t folded = foldConstant(operandDesc->displacement, right->integerValue());
  operandDesc->displacement = static_cast<int32_t>(folded);
}

// A constant condition decides whose descriptor the node takes.
void FeConditionalExpr::setUpOperands() {
  if (!condition)
    return;
  FeExpr *chosen = condition->integerValue() != 0 ? middle : last;
  if (!chosen)
    return;
  chosen->setUpOperands();
  feTakeOperandDesc(*this, chosen->operandDesc);
}

void FeConvertExpr::setUpOperands() {
  if (!operand)
    return;
  operand->setUpOperands();
  feTakeOperandDesc(*this, operand->operandDesc);
}

// The derived-to-base move adds the base's offset, the reverse move subtracts it.
void FeBasePathConvertExpr::setUpOperands() {
  if (!operand)
    return;
  operand->setUpOperands();
  feTakeOperandDesc(*this, operand->operandDesc);
  if (operandDesc)
    operandDesc->displacement += static_cast<int32_t>(offset);
}

void FeReversePathConvertExpr::setUpOperands() {
  if (!operand)
    return;
  operand->setUpOperands();
  feTakeOperandDesc(*this, operand->operandDesc);
  if (operandDesc)
    operandDesc->displacement -= static_cast<int32_t>(offset);
}

// A new descriptor of the declaration, whose storage counts as address-taken from now on.
void FeNameExpr::setUpOperands() {
  if (!decl)
    return;
  feTakeOperandDesc(*this, FeOperandDesc::initFromDecl(decl));
  if (FeIlObject *o = feDeclIlObject(decl))
    o->qual |= kFeIlQualAddressTaken;
}

void FeAddressOfExpr::setUpOperands() {
  if (!operand)
    return;
  operand->setUpOperands();
  feTakeOperandDesc(*this, operand->operandDesc);
}

void FeAddressOfBaseExpr::setUpOperands() {
  FeAddressOfExpr::setUpOperands();
  if (operandDesc)
    operandDesc->displacement += static_cast<int32_t>(value);
}

void FeIndirectExpr::setUpOperands() {
  if (!operand)
    return;
  operand->setUpOperands();
  feSubscriptCompletion(*this, operand);
}

void FeSubscriptExpr::setUpOperands() {
  if (!left)
    return;
  left->setUpOperands();
  feSubscriptCompletion(*this, left);
}

void FeDotExpr::setUpOperands() {
  if (!left)
    return;
  left->setUpOperands();
  feDotCompletion(*this);
}

// The pointer's own descriptor only: the member's is completed when the access generates.
void FeArrowExpr::setUpOperands() {
  if (left)
    left->setUpOperands();
}

} // namespace orx::fe
