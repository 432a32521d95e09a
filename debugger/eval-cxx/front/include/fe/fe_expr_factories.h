// One factory per node class for the nodes the front end makes outside the parser: each marks the
// node as made by the front end (0x00001000 and FLAGS), stores its operands counted and answers it
// with a count of 0.
#pragma once

#include "fe/fe_expr.h"

#include <memory>

namespace orx::fe {

class FeBinding;

FeExpr *makeConvertExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                        uint32_t flags = 0);
FeExpr *makeBasePathConvertExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                                uint32_t flags, const FeBasePath *path);
FeExpr *makeReversePathConvertExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                                   uint32_t flags = 0);
FeExpr *makeTypedOperandExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                             uint32_t flags = 0);
FeExpr *makeValueExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags = 0);
FeExpr *makeTypedLeafExpr(FeScope *s, const FeSrcPos &p, FeType *type, uint32_t flags = 0);
FeExpr *makeTempLeafExpr(FeScope *s, const FeSrcPos &p, FeType *type,
                         const FeLeafValueRecord &value, uint32_t flags = 0);
FeExpr *makeThisExpr(FeScope *s, const FeSrcPos &p, uint32_t flags = 0);
FeExpr *makeFloatConstExpr(FeScope *s, const FeSrcPos &p, long double value, uint32_t flags = 0);
FeExpr *makeIntConstExpr(FeScope *s, const FeSrcPos &p, uint32_t low, uint32_t high, FeType *type,
                         uint32_t flags = 0);
// An int constant the front end makes: VALUE (both words) of TYPE (int when null), already
// marked as a constant and, for 0, as zero.
FeExpr *feIntConstant(FeScope *s, const FeSrcPos &p, int64_t value, FeType *type = nullptr);
FeExpr *makeStringExpr(FeScope *s, const FeSrcPos &p, const FeTextEntry *text, uint32_t flags = 0);
FeExpr *makeWideStringExpr(FeScope *s, const FeSrcPos &p, const FeTextEntry *text,
                           uint32_t flags = 0);
FeExpr *makeDotExpr(FeScope *s, const FeSrcPos &p, FeExpr *object, FeExpr *member,
                    uint32_t flags = 0);
FeExpr *makeArrowExpr(FeScope *s, const FeSrcPos &p, FeExpr *pointer, FeExpr *member,
                      uint32_t flags = 0);
// A name for BINDING, else for DECLARATION, else the unresolved IDENT.
FeExpr *makeDeclRefExpr(FeScope *s, const FeSrcPos &p, FeBinding *binding, FeIdent *ident,
                        FeDecl *declaration);
FeExpr *makeDeleteExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags = 0);
FeExpr *makeListPairExpr(FeScope *s, const FeSrcPos &p, FeExprList *placement, FeType *type,
                         FeExprList *initializers, uint32_t flags = 0);
FeExpr *makeSizeofExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags = 0);
FeExpr *makeSingleRefExpr(FeScope *s, const FeSrcPos &p, FeType *type, uint32_t flags = 0);
FeExpr *makeCallExpr(FeScope *s, const FeSrcPos &p, FeExpr *function, FeExprList *args,
                     uint32_t flags = 0);
// A call of FUNCTION with ARGUMENT (none when null) as its only argument, in FUNCTION's scope and
// position.
FeExpr *makeCallWithArgument(FeExpr *function, FeExpr *argument, uint32_t flags = 0);
FeExpr *makeSubscriptExpr(FeScope *s, const FeSrcPos &p, FeExpr *array, FeExpr *index,
                          uint32_t flags = 0);
FeExpr *makeAddressOfBaseExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags,
                              uint32_t value);
FeExpr *makeCastExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                     uint32_t flags = 0);
FeExpr *makeTypeOperandExpr(FeScope *s, const FeSrcPos &p, FeType *type, FeExpr *operand,
                            uint32_t flags = 0);
FeExpr *makeConditionalExpr(FeScope *s, const FeSrcPos &p, FeExpr *condition, FeExpr *middle,
                            FeExpr *last, uint32_t flags = 0);

// The one-operand and two-operand factories, one per class: makeOperand<FeNegateExpr>(...),
// makeBinary<FeAddExpr>(...).
FeExpr *feFinishFactory(FeExpr *node, uint32_t flags);
template <class T>
FeExpr *makeOperand(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags = 0) {
  T *n = std::make_unique<T>(s, p).release(); // owned through the counted stores
  feStoreExpr(n->operand, operand);
  return feFinishFactory(n, flags);
}
template <class T>
FeExpr *makeBinary(FeScope *s, const FeSrcPos &p, FeExpr *left, FeExpr *right, uint32_t flags = 0) {
  T *n = std::make_unique<T>(s, p).release();
  feStoreExpr(n->left, left);
  feStoreExpr(n->right, right);
  return feFinishFactory(n, flags);
}

inline FeExpr *makeAddExpr(FeScope *s, const FeSrcPos &p, FeExpr *l, FeExpr *r, uint32_t f = 0) {
  return makeBinary<FeAddExpr>(s, p, l, r, f);
}
inline FeExpr *makeSubtractExpr(FeScope *s, const FeSrcPos &p, FeExpr *l, FeExpr *r,
                                uint32_t f = 0) {
  return makeBinary<FeSubtractExpr>(s, p, l, r, f);
}
inline FeExpr *makeCommaExpr(FeScope *s, const FeSrcPos &p, FeExpr *l, FeExpr *r, uint32_t f = 0) {
  return makeBinary<FeCommaExpr>(s, p, l, r, f);
}
inline FeExpr *makeAssignExpr(FeScope *s, const FeSrcPos &p, FeExpr *l, FeExpr *r, uint32_t f = 0) {
  return makeBinary<FeAssignExpr>(s, p, l, r, f);
}
inline FeExpr *makeStoreExpr(FeScope *s, const FeSrcPos &p, FeExpr *l, FeExpr *r, uint32_t f = 0) {
  return makeBinary<FeStoreExpr>(s, p, l, r, f);
}
inline FeExpr *makeAddressOfExpr(FeScope *s, const FeSrcPos &p, FeExpr *o, uint32_t f = 0) {
  return makeOperand<FeAddressOfExpr>(s, p, o, f);
}
inline FeExpr *makeIndirectExpr(FeScope *s, const FeSrcPos &p, FeExpr *o, uint32_t f = 0) {
  return makeOperand<FeIndirectExpr>(s, p, o, f);
}

// A joined with B by the comma operator; either alone when the other is null.
FeExpr *joinWithComma(FeExpr *a, FeExpr *b);

// Leaves of generated expressions.
FeExpr *makeSentinelLeafExpr(FeScope *s, const FeSrcPos &p, uint32_t flags = 0);
FeExpr *makeMarkerLeafExpr(FeScope *s, const FeSrcPos &p, uint32_t word, uint32_t flags = 0);
FeExpr *makeValueLeafExpr(FeScope *s, const FeSrcPos &p, uint32_t word, uint32_t flags = 0);
FeExpr *makeValueLeafBExpr(FeScope *s, const FeSrcPos &p, uint32_t word, uint32_t flags = 0);
FeExpr *makeValuePairLeafExpr(FeScope *s, const FeSrcPos &p, uint32_t first, uint32_t second,
                              uint32_t flags = 0);
FeExpr *makeVaArgExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags = 0);
FeExpr *makeVaStartExpr(FeScope *s, const FeSrcPos &p, FeExpr *operand, uint32_t flags = 0);

} // namespace orx::fe
