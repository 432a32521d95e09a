// The generation of a throw: the operand fills the exception record and the thrown object's copy,
// then the run time is called with the record, the thrown type's descriptor and the object; a
// rethrow only calls the run time.
#include "fe/fe_decl.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

FeExpr *refTo(FeDecl &decl, FeScope *scope, const FeSrcPos &position) {
  FeExpr *ref = makeDeclRefExpr(scope, position, nullptr, decl.ident, &decl);
  ref->type = decl.type;
  return ref;
}

FeExpr *addressOf(FeExpr *e) {
  FeExpr *address = makeAddressOfExpr(e->scope, e->position, e);
  if (e->type)
    address->type = FeType::pointerTo(e->type, nullptr);
  return address;
}

FeExpr *callOf(FeDecl &function, FeExprList &arguments, FeScope *scope, const FeSrcPos &position) {
  FeExpr *call = makeCallExpr(scope, position, refTo(function, scope, position), &arguments);
  if (function.type && function.type->isFunction())
    call->type = static_cast<FeFunctionType *>(function.type)->result;
  return call;
}

// The "__exception_block" of the node's scope; else the record the operand filled; else a new one.
FeDecl *recordVariable(FeThrowExpr &node) {
  int tag = 0;
  FeBinding *named = identLookup("__exception_block", -1, true)->findInScope(node.scope, &tag);
  if (named && tag == 0 && named->decl)
    return named->decl;
  if (node.recordTemporary)
    return node.recordTemporary;
  FeBinding *temporary = feDeclareTemporary(node.built[0]->type, node.scope, node.position);
  return temporary ? temporary->decl : nullptr;
}

} // namespace

FeExpr *FeThrowExpr::runtimeCall() {
  FeExprList arguments;
  if (!operand) {
    FeDecl *rethrow = feReThrowDecl();
    if (!rethrow)
      return nullptr;
    FeExpr *zero = makeIntConstExpr(scope, position, 0, 0, feBuiltinType('i'));
    zero->flags |= kFeExprConstant | kFeExprZero;
    arguments.append(zero);
    return callOf(*rethrow, arguments, scope, position);
  }
  FeDecl *thrower = feThrowDecl();
  if (!thrower || !built[0] || !built[1] || !handlerDecl || !objectDecl)
    return nullptr;
  FeExpr *object = feCurrentTarget().throwGenerationSwitch()
                       ? built[1]
                       : addressOf(refTo(*objectDecl, scope, position));
  arguments.append(addressOf(built[0]));
  arguments.append(addressOf(refTo(*handlerDecl, scope, position)));
  arguments.append(
      makeCastExpr(scope, position, FeType::pointerTo(feBuiltinType('v'), nullptr), object));
  return callOf(*thrower, arguments, scope, position);
}

void FeThrowExpr::generate(uint32_t) {
  if (operand) {
    auto *record = dynamic_cast<FeNameExpr *>(built[0]);
    if (!record || !built[1])
      return;
    if (feCurrentTarget().throwGenerationSwitch() && built[1]->kindCode() != 52)
      feStoreExpr(built[1], makeValueExpr(scope, position, built[1]));
    operand->generate(0);
    FeDecl *variable = recordVariable(*this);
    if (!variable)
      return;
    record->decl = variable;
    record->ident = variable->ident;
    feStoreCounted(record->qualifyingScope, variable->scope());
    record->flags &= ~kFeExprUsed; // the record is entered now
  }
  FeExprRef call(runtimeCall());
  if (call.node)
    call.node->generate(0);
}

} // namespace orx::fe
