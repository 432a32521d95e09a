// The object-model type identities a typeid generates: the class identity of a class's objects,
// and the identity of the object a pointer designates, both asked of the run time.
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_target.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

// "__TovClassTypeid" of CLS's class data, for NODE.
void classIdentityOf(FeExpr &node, FeClassType *cls) {
  FeDecl *data = cls ? feTovClassDataDecl(*cls) : nullptr;
  if (!data)
    return;
  FeExprList arguments;
  FeExpr *ref = makeDeclRefExpr(node.scope, node.position, nullptr, data->ident, data);
  ref->type = data->type;
  arguments.append(ref);
  feGenerateRuntimeCall(node, "__TovClassTypeid", arguments);
}

// "__TovObjectTypeid" of the pointer OPERAND, for NODE.
void objectIdentityOf(FeExpr &node, FeExpr *operand) {
  if (!operand)
    return;
  FeExprList arguments;
  arguments.append(operand);
  feGenerateRuntimeCall(node, "__TovObjectTypeid", arguments);
}

} // namespace

void feGenerateRuntimeCall(FeExpr &node, const char *name, FeExprList &arguments) {
  // Found again on each request (the declaration made first is the one found), so that a torn-down
  // file level leaves no stale declaration behind.
  FeType *voidPointer = FeType::pointerTo(feBuiltinType('v'), nullptr);
  const uint8_t linkage = feCurrentTarget().runtimeHelperMode();
  FeDecl *cache = feDeclareRuntimeFunction(
      identLookup(name, -1, true),
      feFunctionOf(voidPointer, {FeParamEntry{voidPointer, nullptr, nullptr}}, linkage), linkage);
  if (!cache) {
    arguments.clear();
    return;
  }
  FeExpr *callee = makeDeclRefExpr(node.scope, node.position, nullptr, cache->ident, cache);
  callee->type = cache->type;
  FeExpr *call = makeCallExpr(node.scope, node.position, callee, &arguments);
  if (cache->type && cache->type->isFunction())
    call->type = static_cast<FeFunctionType *>(cache->type)->result;
  FeExpr **operand = node.operandHolder();
  feStoreExpr(*operand, call);
  (*operand)->generate(1);
}

void FeExpr::generateClassIdentity() { classIdentityOf(*this, feClassOrReferredClass(type)); }

void FeIndirectExpr::generateClassIdentity() { objectIdentityOf(*this, operand); }

void FeSubscriptExpr::generateClassIdentity() {
  if (left && left->type)
    left->type->unqualified()->generateTypeIdentity(*this, left);
}

void FePointerType::generateTypeIdentity(FeExpr &node, FeExpr *operand) {
  objectIdentityOf(node, operand);
}

void FeArrayType::generateTypeIdentity(FeExpr &node, FeExpr *) {
  FeType *element = arrayElement();
  classIdentityOf(node, element ? feClassOrReferredClass(element->unqualified()) : nullptr);
}

} // namespace orx::fe
