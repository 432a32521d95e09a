// dynamic_cast: the check of the node hands the question to the target type, and the types pass
// it on (to the source type, the pointees or the referents) until two classes decide: the same
// class, an upcast that is an ordinary conversion, or a run-time check of a polymorphic source.
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// The class has a virtual-function-table pointer.
constexpr uint32_t kClassPolymorphic = 0x1000000;

FeExpr *fail(FeDynamicCastExpr &node, int number, const char *a = nullptr, const char *b = nullptr,
             const char *c = nullptr) {
  feReportAtNode(node, number, a, b, c);
  node.type = nullptr;
  return &node;
}

const char *operandText(FeDynamicCastExpr &node) {
  return node.operand && node.operand->type ? node.operand->type->declText() : "";
}

bool polymorphic(const FeClassType &c) { return c.classFlags & kClassPolymorphic; }

FeExpr *classToClass(FeClassType &target, FeClassType &source, FeDynamicCastExpr &node,
                     uint32_t mode) {
  if (!source.defined)
    return fail(node, 3684, operandText(node), source.declText());
  if (!target.defined)
    return fail(node, 3683, node.target->declText(), target.declText());
  FeExpr *operand = node.operand;
  if (&target == &source) {
    FeExprRef cast(makeCastExpr(operand->scope, operand->position, node.target, operand));
    cast.node->flags &= ~kFeExprGenerated;
    cast.node->check(mode, cast.node);
    return cast.take();
  }
  const bool targetTov = feTovClassData(target) != nullptr;
  const bool sourceTov = feTovClassData(source) != nullptr;
  if (targetTov != sourceTov)
    return fail(node, 3697, operandText(node), node.target->declText(),
                (targetTov ? target : source).declText());
  bool ambiguous = false;
  if (source.findBasePath(&target, nullptr, nullptr, &ambiguous, true)) {
    if (ambiguous)
      return fail(node, 3117, source.declText(), target.declText());
    // An upcast is an ordinary conversion.
    FeExprRef result(&node);
    node.applyExplicitConversion(mode, result.node);
    return result.take();
  }
  if (!polymorphic(source))
    return fail(node, 3681, operandText(node), source.declText());
  node.type = node.target;
  node.sourceClass = &source;
  node.targetClass = &target;
  return &node;
}

} // namespace

void feReportBadCast(FeDynamicCastExpr &node, FeType *other) {
  fail(node, 3676, operandText(node), other->declText());
}

FeExpr *FeType::dynCastTo(FeType *, FeDynamicCastExpr &node, uint32_t) {
  return fail(node, 3678, node.target->declText());
}
FeExpr *FeType::dynCastFromPointer(FeType *, FeDynamicCastExpr &node, uint32_t) {
  return fail(node, 3677);
}
FeExpr *FeType::dynCastFromReference(FeType *target, FeDynamicCastExpr &node, uint32_t mode) {
  if (node.operand && (node.operand->flags & kFeExprLvalue))
    return feDerivedBase(target)->dynCastRefTarget(this, node, mode);
  return fail(node, 3685);
}
FeExpr *FeType::dynCastPointee(FeType *, FeDynamicCastExpr &node, uint32_t) {
  return fail(node, 3679, node.target->declText());
}
FeExpr *FeType::dynCastFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t) {
  feReportBadCast(node, targetClass);
  return &node;
}
FeExpr *FeType::dynCastToVoid(FeType *targetVoid, FeDynamicCastExpr &node, uint32_t) {
  feReportBadCast(node, targetVoid);
  return &node;
}
FeExpr *FeType::dynCastRefTarget(FeType *, FeDynamicCastExpr &node, uint32_t) {
  return fail(node, 3679, node.target->declText());
}
FeExpr *FeType::dynCastRefFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t) {
  feReportBadCast(node, targetClass);
  return &node;
}

FeExpr *FePointerType::dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode) {
  return source->dynCastFromPointer(this, node, mode);
}
FeExpr *FePointerType::dynCastFromPointer(FeType *target, FeDynamicCastExpr &node, uint32_t mode) {
  return feDerivedBase(target)->dynCastPointee(base, node, mode);
}
FeExpr *FeArrayType::dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode) {
  return source->dynCastFromPointer(this, node, mode);
}
FeExpr *FeArrayType::dynCastFromPointer(FeType *target, FeDynamicCastExpr &node, uint32_t mode) {
  return feDerivedBase(target)->dynCastPointee(base, node, mode);
}

FeExpr *FeReferenceType::dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode) {
  return source->dynCastFromReference(this, node, mode);
}
FeExpr *FeReferenceType::dynCastFromReference(FeType *target, FeDynamicCastExpr &node,
                                              uint32_t mode) {
  return feDerivedBase(target)->dynCastRefTarget(base, node, mode);
}

FeExpr *FeQualifiedType::dynCastTo(FeType *source, FeDynamicCastExpr &node, uint32_t mode) {
  return base->dynCastTo(source, node, mode);
}
FeExpr *FeQualifiedType::dynCastFromPointer(FeType *target, FeDynamicCastExpr &node,
                                            uint32_t mode) {
  return base->dynCastFromPointer(target, node, mode);
}
FeExpr *FeQualifiedType::dynCastPointee(FeType *sourcePointee, FeDynamicCastExpr &node,
                                        uint32_t mode) {
  if (!feQualifiersCovered(sourcePointee, this))
    return fail(node, 3682);
  return base->dynCastPointee(feOneQualification(sourcePointee), node, mode);
}
FeExpr *FeQualifiedType::dynCastRefTarget(FeType *source, FeDynamicCastExpr &node, uint32_t mode) {
  if (!feQualifiersCovered(source, this))
    return fail(node, 3682);
  return base->dynCastRefTarget(feOneQualification(source), node, mode);
}
FeExpr *FeQualifiedType::dynCastFromClass(FeType *, FeDynamicCastExpr &node, uint32_t) {
  return fail(node, 3682);
}
FeExpr *FeQualifiedType::dynCastToVoid(FeType *, FeDynamicCastExpr &node, uint32_t) {
  return fail(node, 3682);
}
FeExpr *FeQualifiedType::dynCastRefFromClass(FeType *, FeDynamicCastExpr &node, uint32_t) {
  return fail(node, 3682);
}

FeExpr *FeBuiltinType::dynCastPointee(FeType *sourcePointee, FeDynamicCastExpr &node,
                                      uint32_t mode) {
  if (isVoid())
    return sourcePointee->dynCastToVoid(this, node, mode);
  return fail(node, 3679, node.target->declText());
}

FeExpr *FeClassType::dynCastPointee(FeType *sourcePointee, FeDynamicCastExpr &node, uint32_t mode) {
  return sourcePointee->dynCastFromClass(this, node, mode);
}
FeExpr *FeClassType::dynCastRefTarget(FeType *source, FeDynamicCastExpr &node, uint32_t mode) {
  return source->dynCastRefFromClass(this, node, mode);
}
FeExpr *FeClassType::dynCastFromClass(FeType *targetClass, FeDynamicCastExpr &node, uint32_t mode) {
  return classToClass(*targetClass->asClass(), *this, node, mode);
}
FeExpr *FeClassType::dynCastToVoid(FeType *, FeDynamicCastExpr &node, uint32_t) {
  if (!defined)
    return fail(node, 3684, operandText(node), declText());
  if (!polymorphic(*this))
    return fail(node, 3681, operandText(node), declText());
  node.byte = 1; // the most-derived object
  node.type = node.target;
  node.sourceClass = this;
  return &node;
}
FeExpr *FeClassType::dynCastRefFromClass(FeType *targetClass, FeDynamicCastExpr &node,
                                         uint32_t mode) {
  FeExpr *r = classToClass(*targetClass->asClass(), *this, node, mode);
  if (r != &node || !r->type)
    return r;
  // Checked at run time on the object's address.
  FeExpr *operand = node.operand;
  feStoreExpr(node.operand, makeAddressOfExpr(operand->scope, operand->position, operand));
  node.operand->check(0, node.operand);
  if (!node.operand->type)
    node.operand->type = pointerTo(this, nullptr);
  node.type = node.target;
  if (mode & kFeModeInitialized)
    return &node;
  FeExprRef result(&node);
  feIndirectInPlace(mode, result.node);
  result.node->type = feDerivedBase(node.target);
  result.node->flags |= kFeExprLvalue;
  return result.take();
}

bool FeDynamicCastExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!operand)
    return false;
  const bool ok = operand->check(mode, operand);
  if (!operand->type || !target)
    return false;
  flags |= operand->flags & kFeExprSideEffects;
  FeExpr *result = target->dynCastTo(operand->type, *this, mode);
  const bool typed = result && result->type;
  feStoreExpr(holder, result);
  return ok && typed;
}

} // namespace orx::fe
