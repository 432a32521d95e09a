// The checks that give member pointers their values and uses: `&X::m` of a non-static member
// becomes the member's constant, `x.*pm` and `p->*pm` the member pm designates in the object.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_member_pointer.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// Gives types, values and rewritten trees to expressions that form or use member pointers. Both
// operator checks run through one shared routine, which checks the operands, brings the member
// pointer to the object's class and replaces the node in the holder with the access built by the
// member pointer type. A pointer to a member function takes another path: the node stays in place
// with a function type, and feCallMemberPointerCallee later takes it apart as the callee of a
// call. feCheckMemberConstant works the other way round, from a named member to its constant.
constexpr uint32_t kFunctionMayBeNamed = 0x4000;

// TYPE with the qualifiers of OBJECT added.
FeType *withObjectQualifiers(FeType *type, FeType *object) {
  const uint32_t q = object->kindWord & (kFeKindConst | kFeKindVolatile | kFeKindUnaligned);
  if (!q || feUnqualified(type)->isFunction())
    return type;
  // For a const member in a volatile object k holds both qualifiers and a new variant is built;
  // for a const member in a const object k equals the member's own word and the type is reused.
  const uint32_t k = type->kindWord | q;
  if (k == type->kindWord)
    return type;
  return FeType::qualifiedVariant(k & kFeKindConst, k & kFeKindVolatile, feUnqualified(type),
                                  nullptr, k & kFeKindUnaligned);
}

bool checkMemberUse(FeBinaryExpr &node, uint32_t mode, FeExpr *&holder, bool arrow) {
  if (node.flags & kFeExprChecked)
    return true;
  // Set before the operands are checked, so a later call returns at once instead of checking and
  // rewriting a second time.
  node.flags |= kFeExprChecked;
  if (!node.left || !node.right)
    return false;
  const uint32_t low = (mode & 0x3) | kFeModeFetched;
  bool ok = node.left->check((mode & 0x1BA000) | low, node.left);
  // The check stands before `&& ok`, so the right operand is checked even when the left one
  // failed.
  ok = node.right->check((mode & 0x1AA000) | low, node.right) && ok;
  // Each check takes its operand slot by reference and may replace the node, so slots and types
  // are tested again here.
  if (!node.left || !node.right || !node.left->type || !node.right->type)
    return false;
  node.right->clearPendingCheck();
  FeType *objectType = node.left->type;
  if (arrow && ((node.left->type->kindWord | node.right->type->kindWord) & kFeKindInherited)) {
    if (feResolveAssignOperator(holder, node.left, node.right))
      return ok && holder && holder->type;
    if (!node.left || !node.right || !node.left->type || !node.right->type)
      return false;
    // The operator lookup also gets the operands by reference, so the object type is read anew
    // after it declines.
    objectType = node.left->type;
  }
  if (arrow) {
    node.left->clearPendingCheck();
    FeType *t = feUnqualified(objectType);
    if (!t->isPointer()) {
      feReportAtNode(node, 3056, node.operatorSpelling());
      return false;
    }
    // From here on `->*` works with the pointed-to type, just as `.*` works with the type of its
    // left operand.
    objectType = static_cast<FeDerivedType *>(t)->base;
  }
  FeClassType *cls = feUnqualified(objectType)->asClass();
  if (!cls) {
    feReportAtNode(node, 3060, objectType->declText(nullptr, node.scope), node.operatorSpelling(),
                   "a class, structure or union");
    return false;
  }
  FeType *r = feUnqualifiedReferent(node.right->type);
  if (!r->isMemberPointer()) {
    feReportAtNode(node, 3074, node.operatorSpelling(), node.right->type->declText());
    return false;
  }
  auto *pm = static_cast<FeMemberPointerType *>(r);
  const bool function = feUnqualified(pm->base)->isFunction();
  // A member function may be designated only where the caller's mode allows it, as for the callee
  // of a call; `x.*pf` elsewhere is reported.
  if (function && !(mode & kFunctionMayBeNamed)) {
    feReportAtNode(node, 3247);
    return false;
  }
  // The member pointer of a base class reaches the member in a derived object too.
  if (pm->cls != cls) {
    bool ambiguous = false;
    // With `int B::*` applied to an object of class D, D must have exactly one usable path to B.
    // Otherwise the report shows `int B::*` beside the `int D::*` that was needed.
    if (!cls->findBasePath(pm->cls, &node.position, nullptr, &ambiguous, true) || ambiguous) {
      FeType *target = FeType::memberPointerTo(pm->base, pm->baseTypedef, cls, nullptr);
      feReportAtNode(node, 3055, node.right->type->declText(), target->declText());
      return false;
    }
    pm->convertClass(node.right, cls, pm->cls, true);
    // The conversion rewrites node.right, so pm must be taken from the new type; the old one still
    // names the base class.
    pm = static_cast<FeMemberPointerType *>(feUnqualified(node.right->type));
  }
  FeType *member = pm->base;
  if (function) {
    // Only a call uses it; the call builds the call through the member pointer.
    node.type = member;
    return ok;
  }
  FeExpr *address = node.left;
  if (!arrow) {
    // accessMember works from an address, which `->*` already has and `.*` must form from its
    // object.
    address = makeAddressOfExpr(node.scope, node.position, node.left, kFeExprGenerated);
    address->check(kFeModeFetched, address);
  }
  FeExprRef keepAddress(address);
  FeExprRef self(&node);
  // `p->*pm` is always an lvalue, while `f().*pm` is one only if the call itself is.
  const bool lvalue = arrow || (node.left->flags & kFeExprLvalue);
  const bool modifiable =
      lvalue && !(objectType->kindWord & kFeKindConst) && !(member->kindWord & kFeKindConst);
  // Collected from the operands now, because the rewritten access in the holder must still carry
  // them.
  const uint32_t sideEffects = (node.left->flags | node.right->flags) & kFeExprSideEffects;
  FeExpr *result = nullptr;
  pm->accessMember(result, address, node.right, node.scope, node.position, mode);
  if (!result)
    return false;
  FeExprRef keepResult(result);
  feStoreExpr(holder, result);
  feStoreExpr(result, nullptr); // the local slot's count
  holder->flags |= sideEffects;
  // A comma in front (an operand evaluated once) designates what its right operand does.
  if (lvalue)
    holder->flags |= kFeExprLvalue | kFeExprLvalueCompanion;
  else
    holder->flags &= ~(kFeExprLvalue | kFeExprLvalueCompanion);
  if (!modifiable)
    holder->flags &= ~kFeExprModifiable;
  else
    holder->flags |= kFeExprModifiable;
  // A reference member keeps its own type and is followed to what it refers to, so the object's
  // qualifiers are not added.
  if (member->isReference()) {
    holder->type = member;
    return feIndirectInPlace(mode, holder) && ok;
  }
  // With `const S s` and an `int S::*`, `s.*pm` gets type `const int`.
  holder->type = withObjectQualifiers(member, objectType);
  return ok;
}

} // namespace

bool FeDotMemberPtrExpr::check(uint32_t mode, FeExpr *&holder) {
  return checkMemberUse(*this, mode, holder, false);
}

bool FeArrowMemberPtrExpr::check(uint32_t mode, FeExpr *&holder) {
  return checkMemberUse(*this, mode, holder, true);
}

// The operand must already be a name with a declaration in a scope, since it is cast and followed
// without a test. False means that the member's type or its class is absent.
bool feCheckMemberConstant(FeAddressOfExpr &node, FeExpr *&holder) {
  auto *name = static_cast<FeNameExpr *>(node.operand);
  // The member pointer is one of the class that declares the member (`&D::a` of a base's member
  // is an `int S::*`).
  FeClassType *cls = name->decl->scope()->classType();
  FeType *member = name->decl->type;
  if (!member || !cls)
    return false;
  FeMemberPointerType *type = FeType::memberPointerTo(member, nullptr, cls, nullptr);
  if (!type->laidOut())
    type->layOut();
  // Overwriting the holder may drop a count on this node, so one is held until the function
  // returns.
  FeExprRef self(&node);
  FeExpr *operand = node.operand;
  FeExprRef keepOperand(operand);
  FeExpr *result = nullptr;
  type->makeConstant(operand, result, node.scope, node.position);
  if (!result) {
    // No constant was built, so the node stays in the holder and only receives its type; this
    // still counts as success.
    node.type = type; // a value the object model's support gives
    return true;
  }
  FeExprRef keep(result);
  feStoreExpr(holder, result);
  feStoreExpr(result, nullptr); // the local slot's count
  return true;
}

bool feCallMemberPointerCallee(FeExpr &callee, FeExprList *arguments, FeExpr *&result) {
  const uint8_t kind = callee.kindCode();
  if (kind != FeDotMemberPtrExpr::kKind && kind != FeArrowMemberPtrExpr::kKind)
    return false;
  auto &node = static_cast<FeBinaryExpr &>(callee);
  // The function type left by checkMemberUse marks a callee that belongs here; a false return
  // leaves the result untouched.
  if (!node.type || !feUnqualified(node.type)->isFunction() || !node.left || !node.right)
    return false;
  FeExprRef keep(&callee);
  FeExpr *object = node.left;
  if (kind == FeDotMemberPtrExpr::kKind) {
    object = makeAddressOfExpr(node.scope, node.position, node.left, kFeExprGenerated);
    object->check(kFeModeFetched, object);
  }
  FeExprRef keepObject(object);
  FeExpr *memberPtr = node.right;
  FeExprRef keepMember(memberPtr);
  FeType *op = object->type ? feUnqualified(object->type) : nullptr;
  FeClassType *cls = op && op->isPointer()
                         ? feUnqualified(static_cast<FeDerivedType *>(op)->base)->asClass()
                         : nullptr;
  // Only a defined class without virtual functions rules out a virtual call; an unknown or
  // undefined class must be assumed to have some.
  const bool mayBeVirtual = !cls || cls->hasVirtualFunctions || !cls->defined;
  feCallThroughMemberFnPtr(keepObject.node, keepMember.node, arguments, result, mayBeVirtual);
  return result != nullptr;
}

} // namespace orx::fe
