// A tree as text: operator(operands), names by their spelling, integer constants by their value,
// an operand evaluated once as once(...), calls as call(callee,arguments...).
#pragma once

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"

#include <string>

namespace orx::fe::testing {

inline std::string shape(FeExpr *e) {
  if (!e)
    return "-";
  switch (e->kindCode()) {
  case 42: {
    auto *n = static_cast<FeNameExpr *>(e);
    FeIdent *id = n->decl && n->decl->ident ? n->decl->ident : n->ident;
    return id ? id->text : "?";
  }
  case 47:
    return std::to_string(e->integerValue());
  case 53:
    return "once(" + shape(*e->operandHolder()) + ")";
  case 37: {
    auto *call = static_cast<FeCallExpr *>(e);
    std::string out = "call(" + shape(call->operand);
    for (FeExprLink *a = call->args.first; a; a = a->next)
      out += "," + shape(a->node);
    return out + ")";
  }
  case 23:
  case 54:
    return "conv(" + shape(*e->operandHolder()) + ")";
  default:
    break;
  }
  std::string op = e->operatorToken() ? e->operatorSpelling() : "#" + std::to_string(e->kindCode());
  if (e->kindCode() == 59)
    op = "store";
  if (e->kindCode() == 36)
    op = "[]";
  if (FeExpr *only = *e->operandHolder())
    return op + "(" + shape(only) + ")";
  return op + "(" + shape(*e->leftHolder()) + "," + shape(*e->rightHolder()) + ")";
}

} // namespace orx::fe::testing
