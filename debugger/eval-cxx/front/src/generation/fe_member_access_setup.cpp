// The operand set-up of the member-access nodes: the descriptor of `object.member` and
// `pointer->member`.
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

struct Member {
  FeDecl *decl = nullptr;
  int32_t offset = 0;
};

// The member the right operand refers to; a reference made through a binding carries the
// member's offset in the complete object (inherited members included).
Member memberOf(const FeMemberAccessExpr &node) {
  const auto *name = dynamic_cast<const FeNameExpr *>(node.right);
  if (!name)
    return {};
  return {name->decl, static_cast<int32_t>(name->word)};
}

FeType *valueType(const FeMemberAccessExpr &node) {
  if (node.type)
    return node.type;
  return node.right ? node.right->type : nullptr;
}

void qualifiersOf(const FeOperandDesc *desc, FeType *type, bool &c, bool &v, bool &t) {
  const uint32_t k = type ? type->kindWord : 0;
  c = (desc && desc->isConst()) || (k & kFeKindConst);
  v = (desc && desc->isVolatile()) || (k & kFeKindVolatile);
  t = (desc && desc->isThird()) || (k & kFeKindUnaligned);
}

} // namespace

void feDotSetUp(FeExpr &expr) {
  auto *node = dynamic_cast<FeMemberAccessExpr *>(&expr);
  if (!node)
    return;
  const FeOperandDesc *object = node->left ? node->left->operandDesc : nullptr;
  bool c = false, v = false, t = false;
  qualifiersOf(object, node->left ? node->left->type : nullptr, c, v, t);
  FeOperandDesc *d = FeOperandDesc::initFromType(valueType(*node), c, v, t);
  const Member m = memberOf(*node);
  if (object) {
    d->baseObject = object->baseObject;
    d->containerObject = object->containerObject;
    d->elementObject = object->elementObject;
    d->pathObject = object->pathObject;
  }
  d->member = m.decl;
  d->offset = m.offset + (object ? object->offset : 0);
  d->alignedOffset = d->offset;
  feReplaceOperandDesc(*node, d);
}

void feArrowSetUp(FeExpr &expr) {
  auto *node = dynamic_cast<FeMemberAccessExpr *>(&expr);
  if (!node)
    return;
  FeType *pointer = feCanonicalType(node->left ? node->left->type : nullptr);
  FeType *pointee =
      pointer && pointer->isPointer() ? static_cast<FePointerType *>(pointer)->base : nullptr;
  bool c = false, v = false, t = false;
  qualifiersOf(nullptr, pointee, c, v, t);
  FeOperandDesc *d = FeOperandDesc::initFromType(valueType(*node), c, v, t);
  const Member m = memberOf(*node);
  d->baseObject = pointee ? FeType::qualifiedDesc(pointee, c, v, false, t) : nullptr;
  d->member = m.decl;
  d->offset = m.offset;
  d->alignedOffset = d->offset;
  feReplaceOperandDesc(*node, d);
}

} // namespace orx::fe
