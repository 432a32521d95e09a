// Operator function resolution: an operator over class or enumeration operands as a call of the
// user's operator function, and the cache of its outcomes.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeDecl;
class FeExpr;
struct FeExprList;
struct FeIdent;

// Decides the operator node in HOLDER whose first operand is in OBJECTCELL and whose further
// operands are ARGUMENTS: true when HOLDER now holds the checked call of an operator function;
// false when the built-in operator applies (its operand conversions applied) or the operands are
// of no class or enumeration type.
bool feResolveOperatorCall(FeExpr *&holder, FeExpr *&objectCell, FeExprList &arguments);

// The outcome remembered for operator OP over operands like FIRST and SECOND (SECOND null for a
// unary use): true with the chosen function and the number of winners on a hit.
bool feOperatorCacheFind(const FeIdent *op, const FeExpr *first, const FeExpr *second,
                         FeDecl **function, int *winners);
void feOperatorCacheAdd(const FeIdent *op, const FeExpr *first, const FeExpr *second,
                        FeDecl *function, int winners);
// Forgets every outcome (a class definition completed).
void feOperatorCacheClear();

} // namespace orx::fe
