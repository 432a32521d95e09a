// The call, throw and name nodes' own fields: their release order and the name's scope steps.
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"

namespace orx::fe {

FeCallExpr::~FeCallExpr() {
  secondArgs.clear();
  feStoreExpr(extra, nullptr);
  feStoreExpr(object, nullptr);
  args.clear(); // the callee goes last, with the operand
}

FeThrowExpr::~FeThrowExpr() {
  feStoreExpr(built[1], nullptr);
  feStoreExpr(built[0], nullptr);
}

FeDecl *FeNameExpr::resolvedDecl() const {
  if (decl || !ident)
    return decl;
  FeBinding *b = ident->lookupOrdinaryOutward(scope);
  return b ? b->decl : nullptr;
}

void FeNameExpr::markAddressTaken() {
  if (decl)
    flags |= kFeNameAddressTaken;
}

void FeNameExpr::leaveScope(FeScope *s) {
  FeLeafExpr::leaveScope(s);
  if (s && qualifyingScope == s)
    feStoreCounted(qualifyingScope, s->enclosing);
}

} // namespace orx::fe
