// What a typeid node becomes, asked of its operand's static type and of its operand.
#include "fe/fe_expr.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"

namespace orx::fe {
namespace {

// Settles whether a typeid can name its descriptor from the static type or must be marked for a
// lookup through the object. A type without virtual functions gets its descriptor at once. A class
// with them passes the question to the operand's expression, and a subscript passes it on to the
// type of its left side. Answers are left in the node's descriptor or mode, and the same node is
// returned.
FeExpr *withDescriptorOf(FeType *type, FeTypeidExpr &node) {
  node.descriptor = feExtendedTypeInfoDecl(type);
  return &node;
}

} // namespace

FeExpr *FeType::typeidHook(FeTypeidExpr &node) { return withDescriptorOf(this, node); }

FeExpr *FeType::typeidElementHook(FeType *, FeTypeidExpr &node) { return &node; }

FeExpr *FePointerType::typeidElementHook(FeType *, FeTypeidExpr &node) {
  node.mode |= FeTypeidExpr::kThroughPointer;
  return &node;
}

FeExpr *FeArrayType::typeidElementHook(FeType *type, FeTypeidExpr &node) {
  return withDescriptorOf(type, node);
}

FeExpr *FeClassType::typeidHook(FeTypeidExpr &node) {
  if (!hasVirtualFunctions)
    return withDescriptorOf(this, node);
  if (feTovClassData(*this)) {
    node.mode |= FeTypeidExpr::kObjectModel;
    return &node;
  }
  // The dynamic type is known only from the object.
  if (node.operand)
    return node.operand->typeidOperandHook(this, node);
  return withDescriptorOf(this, node);
}

FeExpr *FeExpr::typeidOperandHook(FeType *type, FeTypeidExpr &node) {
  if (dynamic_cast<FeIndirectExpr *>(this)) {
    node.mode |= FeTypeidExpr::kThroughPointer;
    return &node;
  }
  // Elements of an array have exactly the declared class, so `a[1]` gets the static descriptor,
  // while `p[1]` through a pointer may reach a derived object and is marked instead.
  if (auto *s = dynamic_cast<FeSubscriptExpr *>(this))
    return s->left && s->left->type ? s->left->type->typeidElementHook(type, node) : &node;
  return withDescriptorOf(type, node);
}

} // namespace orx::fe
