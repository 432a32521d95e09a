// The dynamic type information of the object behind a pointer: the type_info address that the
// first entry of the object's virtual-function table holds, or a bad-typeid exception for a null
// pointer.
#include "fe_dynamic_type_info.h"

#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// The pointer whose object is asked: the indirection's operand, or `left + right` of a subscript.
FeExpr *pointerOf(FeExpr &operand) {
  if (auto *indirect = dynamic_cast<FeIndirectExpr *>(&operand))
    return indirect->operand;
  auto *subscript = dynamic_cast<FeSubscriptExpr *>(&operand);
  if (!subscript || !subscript->left || !subscript->right)
    return nullptr;
  return makeAddExpr(operand.scope, operand.position, subscript->left, subscript->right);
}

FeExpr *memberName(FeExpr &at, const char *text) {
  return makeDeclRefExpr(at.scope, at.position, nullptr, identLookup(text, -1, true), nullptr);
}

} // namespace

bool feGenerateDynamicTypeInfo(FeTypeidExpr &node) {
  if (!node.operand)
    return false;
  if (!dynamic_cast<FeIndirectExpr *>(node.operand) &&
      !dynamic_cast<FeSubscriptExpr *>(node.operand)) {
    // Built by an earlier generation.
    node.operand->generate(1);
    return true;
  }
  FeExprRef pointer(pointerOf(*node.operand));
  if (!pointer.node || !pointer.node->check(0, pointer.node))
    return false;
  FeType *pt = feUnqualified(pointer.node->type);
  if (!pt || !pt->isPointer())
    return false;
  FeClassType *cls = feUnqualified(static_cast<FeDerivedType *>(pt)->base)->asClass();
  if (!cls || !identLookup("__vfp", -1, true)->findOrdinary(cls))
    return false;

  FeScope *scope = node.scope;
  const FeSrcPos &at = node.position;
  FeBinding *temporary = feDeclareTemporary(pt, scope, at);
  if (!temporary || !temporary->decl)
    return false;
  auto t = [&] { return makeDeclRefExpr(scope, at, temporary, nullptr, nullptr); };
  FeType *typeInfo =
      FeType::pointerTo(FeType::qualifiedVariant(true, false, feTypeInfoClass(), nullptr), nullptr);
  // The table pointer found in the pointed-to class is already that class's.
  FeExpr *table = makeArrowExpr(scope, at, t(), memberName(node, "__vfp"));
  FeExpr *entry = makeArrowExpr(scope, at, table, memberName(node, "__faddr"));
  FeExpr *known = makeCastExpr(scope, at, typeInfo, entry);
  // The call is matched here: checked as built and typed by its function.
  FeExpr *call = feThrowBadTypeidCall();
  if (!feCheckBuiltCall(*call)) {
    FeExprRef gone(call);
    return false;
  }
  if (auto *fn = dynamic_cast<FeFunctionType *>(feThrowBadTypeidDecl()->type))
    call->type = fn->result;
  FeExpr *thrown = makeCastExpr(scope, at, typeInfo, call);
  FeExpr *choice = makeConditionalExpr(scope, at, t(), known, thrown);
  FeExprRef keepChoice(choice);
  FeExprRef store(makeAssignExpr(scope, at, t(), pointer.node));
  if (!feCheckBuiltAssignment(store.node, 0))
    return false;
  feStoreExpr(node.operand, makeCommaExpr(scope, at, store.node, choice));
  if (!node.operand->check(0, node.operand) || !node.operand->type)
    return false;
  node.operand->generate(1);
  return true;
}

} // namespace orx::fe
