// The checks of the nodes the conversions insert: a temporary, a scalar conversion, and the
// conversions of a class pointer or reference to a base class (and back), which work out the
// base's offset once and leave the tree when they change nothing.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_member_pointer.h"
#include "fe/fe_message_text.h"
#include "fe/fe_operand_setup.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr uint32_t kFromOperand = 0x400;
constexpr uint32_t kBoundToReference = 0x200000;

bool once(FeExpr &node) {
  if (node.flags & kFeExprChecked)
    return false;
  node.flags |= kFeExprChecked;
  return true;
}

// The operand is checked with MODE and its side effects and inherited mark carried over.
bool checkOperand(FeOperandExpr &node, uint32_t mode) {
  if (!node.operand)
    return false;
  const bool ok = node.operand->check(mode, node.operand);
  if (!node.operand || !node.operand->type)
    return false;
  node.flags |= node.operand->flags & kFeExprSideEffects;
  if (!(node.operand->flags & kFeExprInherit))
    node.flags &= ~kFeExprInherit;
  return ok;
}

// The class a pointer or reference type designates, and its qualifiers.
FeClassType *designatedClass(FeType *t, uint32_t *qualifiers = nullptr) {
  t = feUnqualified(t);
  if (!t || !(t->isPointer() || t->isReference()))
    return nullptr;
  FeType *target = static_cast<FeDerivedType *>(t)->base;
  if (qualifiers)
    *qualifiers = target->kindWord & (kFeKindConst | kFeKindVolatile | kFeKindUnaligned);
  return feUnqualified(target)->asClass();
}

// The node's type: a pointer (or reference) to TARGET with the source's qualifiers, itself
// qualified as the operand's type is.
void retype(FeOperandExpr &node, FeClassType *target, uint32_t q) {
  FeType *to = target;
  if (q)
    to = FeType::qualifiedVariant(q & kFeKindConst, q & kFeKindVolatile, target, nullptr,
                                  q & kFeKindUnaligned);
  FeType *t = feUnqualified(node.type)->isReference()
                  ? static_cast<FeType *>(FeType::referenceTo(to))
                  : FeType::pointerTo(to, nullptr);
  const FeType *from = node.operand->type;
  if (from->isQualified())
    t = FeType::qualifiedVariant(from->kindWord & kFeKindConst, from->kindWord & kFeKindVolatile, t,
                                 nullptr, from->kindWord & kFeKindUnaligned);
  node.type = t;
}

// The conversion changes nothing: the operand, retyped, stands for it.
void drop(FeOperandExpr &node, FeExpr *&holder) {
  FeExpr *operand = node.operand;
  FeExprRef keep(operand);
  operand->type = node.type;
  feStoreExpr(holder, operand);
}

// The value of an address can never be null.
bool neverNull(const FeExpr &operand) {
  return operand.kindCode() == FeAddressOfExpr::kKind || feUnqualified(operand.type)->isArray();
}

} // namespace

bool FeTypedLeafExpr::check(uint32_t mode, FeExpr *&holder) {
  if (!once(*this))
    return true;
  flags |= kFeExprModifiable | kFeExprLvalueCompanion;
  if (mode & kFeModeBoundToReference)
    flags |= kBoundToReference;
  bool ok = true;
  if (operand) {
    ok = operand->check(mode, operand);
    if (!operand || !operand->type)
      return ok;
    flags |= kFromOperand;
    type = operand->type;
  }
  if (!type)
    return ok;
  if (type->isQualified() && (type->kindWord & kFeKindConst))
    flags &= ~kFeExprModifiable;
  if (feUnqualified(type)->isReference() && !(mode & kFeModeInitialized))
    return feIndirectInPlace(mode, holder) && ok;
  return ok;
}

bool FeConvertExpr::check(uint32_t mode, FeExpr *&) {
  if (!once(*this))
    return true;
  const bool ok = checkOperand(*this, mode);
  if (!operand || !operand->type || !type)
    return false;
  const uint32_t arithmetic = kFeKindIntegralMask | 0x7000;
  if ((feUnqualified(type)->kindWord & arithmetic) &&
      (feUnqualified(operand->type)->kindWord & kFeKindArithmeticOrEnumMask) &&
      (operand->flags & kFeExprConstant) && !(operand->flags & kFeExprNotConstantExpr) &&
      !(operand->flags & kFeExprSideEffects)) {
    flags |= kFeExprConstant;
    if (integerValue() == 0 && floatingValue() == 0)
      flags |= kFeExprZero;
  }
  return ok;
}

namespace {

// The first steps both class conversions share: the operand checked, the node retyped to the
// target class with the source's qualifiers, both classes complete. STEP is false when the check
// ends (OK its answer).
struct ClassConversion {
  bool step = false;
  bool ok = true;
  FeClassType *source = nullptr;
  FeClassType *target = nullptr;
};

ClassConversion beginClassConversion(FeOperandExpr &node, uint32_t mode) {
  ClassConversion c;
  c.ok = checkOperand(node, mode);
  if (!node.operand || !node.operand->type || !node.type) {
    c.ok = false;
    return c;
  }
  uint32_t q = 0;
  c.source = designatedClass(node.operand->type, &q);
  c.target = designatedClass(node.type);
  if (!c.source || !c.target)
    return c;
  retype(node, c.target, q);
  if (!node.checkComplete(c.source) || !node.checkComplete(c.target)) {
    node.type = nullptr;
    c.ok = false;
    return c;
  }
  c.step = true;
  return c;
}

// The conversion stays (marked never null over an address) or, when KEEP is false, leaves its
// operand in its place.
bool finishClassConversion(FeOperandExpr &node, FeExpr *&holder, bool keep, bool ok) {
  if (!keep)
    drop(node, holder);
  else if (neverNull(*node.operand))
    node.setOperandFlag(true);
  return ok;
}

} // namespace

bool FeBasePathConvertExpr::check(uint32_t mode, FeExpr *&holder) {
  if (!once(*this))
    return true;
  const ClassConversion c = beginClassConversion(*this, mode);
  if (!c.step)
    return c.ok;
  uint32_t virtualOffset = 0;
  bool throughVirtual = false;
  offset = 0;
  pointerDisplacement = 0;
  throughTable = false;
  FeClassType::TablePath table;
  if (!feTovClassData(*c.source) &&
      c.source->baseOffset(c.target, offset, virtualOffset, throughVirtual) && throughVirtual &&
      c.source->virtualTablePath(c.target, table)) {
    throughTable = true;
    tableHolder = table.holder;
    tableDistance = table.distance;
    offset = table.inside;
  } else if (throughVirtual) {
    // The virtual base is found through its pointer; the offset is the one inside it.
    const FeClassType *vbase = nullptr;
    c.source->findBasePath(c.target, nullptr, nullptr, nullptr, true, &vbase);
    pointerDisplacement = feVirtualBasePointerOf(*c.source, vbase ? *vbase : *c.target);
  }
  return finishClassConversion(*this, holder, offset != 0 || throughVirtual || throughTable, c.ok);
}

bool FeReversePathConvertExpr::check(uint32_t mode, FeExpr *&holder) {
  if (!once(*this))
    return true;
  const ClassConversion c = beginClassConversion(*this, mode);
  if (!c.step)
    return c.ok;
  uint32_t virtualOffset = 0;
  bool throughVirtual = false;
  offset = 0;
  if (!feTovClassData(*c.target))
    c.target->baseOffset(c.source, offset, virtualOffset, throughVirtual);
  return finishClassConversion(*this, holder, offset != 0, c.ok);
}

bool feToCondition(FeExpr *&slot) {
  if (!slot || !slot->type)
    return slot != nullptr;
  FeType *t = feUnqualifiedReferent(slot->type);
  constexpr uint32_t kScalar = 0x68027F00; // arithmetic, enumeration, pointer
  if (t->kindWord & kScalar)
    return true;
  if (t->isClass()) {
    // A class converts through a conversion function to a scalar or a member pointer.
    constexpr uint32_t kToScalar =
        kFeConvWantArithmetic | kFeConvWantPointer | kFeConvWantMemberPointer;
    int message = 3055;
    bool ambiguous = false;
    if (t->implicitRankFrom(kToScalar, slot, nullptr, nullptr, true, nullptr, &message,
                            &ambiguous) &&
        slot && slot->type && !feUnqualified(slot->type)->isClass())
      return feToCondition(slot);
    if (!slot || !slot->type)
      return false;
  }
  if (t->isMemberPointer()) {
    FeExpr *e = slot;
    FeExprRef keep(e);
    FeExpr *zero = makeIntConstExpr(e->scope, e->position, 0, 0, feBuiltinType('i'));
    FeExpr *test = makeBinary<FeNotEqualExpr>(e->scope, e->position, e, zero);
    test->flags &= ~kFeExprGenerated;
    feStoreExpr(slot, test);
    return slot->check(kFeModeFetched, slot) && slot && slot->type;
  }
  feReportAtNode(*slot, 3055, slot->type->declText(), feMessageText(3035));
  slot->type = nullptr;
  return false;
}

namespace {

constexpr uint32_t kNeverNull = 0x01000000;
constexpr uint8_t kNullTestRecord = 103;

// The operand's pointer moved by DELTA bytes. A pointer that may be null is moved only when it is
// not: a null pointer converts to a null pointer; the null test is announced by its record.
void generateMoved(FeOperandExpr &node, uint32_t mode, int64_t delta) {
  if (!node.operand)
    return;
  if (mode == 0) {
    node.operand->generate(0);
    return;
  }
  FeEvalSteps *s = feEvalSteps();
  if (s && !(node.flags & kNeverNull))
    s->genOperatorRecord(kNullTestRecord);
  node.operand->generate(1);
  if (!s || delta == 0)
    return;
  if (!(node.flags & kNeverNull)) {
    s->genDupValue();
    if (s->valueOnStackIsZero())
      return;
  }
  const auto bits = static_cast<uint64_t>(delta);
  s->genLoadIntegralConstant(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32),
                             feBuiltinType('i'), 4);
  s->genPointerAdd();
}

} // namespace

namespace {

// The pointer on the stack moved by DELTA bytes.
void moveBy(FeEvalSteps &s, int64_t delta) {
  if (delta == 0)
    return;
  const auto bits = static_cast<uint64_t>(delta);
  s.genLoadIntegralConstant(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32),
                            feBuiltinType('i'), 4);
  s.genPointerAdd();
}

} // namespace

void FeBasePathConvertExpr::generate(uint32_t mode) {
  if (throughTable && mode != 0 && operand) {
    // The subobject's table pointer, and the base's offset the table keeps before where it points.
    operand->generate(1);
    if (FeEvalSteps *s = feEvalSteps()) {
      moveBy(*s, tableHolder);
      s->genDupValue();
      s->genLoadIndirect(0, feBuiltinType('i'));
      moveBy(*s, -int64_t(tableDistance));
      s->genLoadIndirect(0, feBuiltinType('i'));
      s->genPointerAdd();
      moveBy(*s, offset);
    }
  } else if (pointerDisplacement || word || throughTable) {
    // A virtual base found through its pointer at run time: not generated here.
    if (mode == 0 && operand)
      operand->generate(0);
  } else {
    generateMoved(*this, mode, offset);
  }
  feTakeOperandDesc(*this, operand ? operand->operandDesc : nullptr);
}

void FeReversePathConvertExpr::generate(uint32_t mode) {
  generateMoved(*this, mode, -int64_t(offset));
  feTakeOperandDesc(*this, operand ? operand->operandDesc : nullptr);
}

} // namespace orx::fe
