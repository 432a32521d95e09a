// Small type helpers the node code shares: a type without its qualifiers or its reference, the
// type a derived type is made from, the class of a class type, and the zero-constant test.
#pragma once

#include "fe/fe_expr.h"
#include "fe/fe_type.h"

namespace orx::fe {

// T without its qualifiers (null stays null).
inline FeType *feUnqualified(FeType *t) { return t && t->isQualified() ? t->unqualified() : t; }

// The type a reference refers to; any other type (or null) itself.
inline FeType *feReferent(FeType *t) {
  return t && t->isReference() ? static_cast<FeDerivedType *>(t)->base : t;
}

// T without its qualifiers and, when that is a reference, the type it refers to without its
// qualifiers.
inline FeType *feUnqualifiedReferent(FeType *t) {
  t = feUnqualified(t);
  return t && t->isReference() ? feUnqualified(static_cast<FeDerivedType *>(t)->base) : t;
}

// The type a pointer, reference, array or qualified type is made from.
inline FeType *feDerivedBase(FeType *t) { return static_cast<FeDerivedType *>(t)->base; }

// The class of a class type; null for null and for any other type, qualified ones included.
inline FeClassType *feClassOf(FeType *t) {
  return t && t->form() == FeTypeForm::Class ? t->asClass() : nullptr;
}

// The innermost element type of T without its qualifiers: T itself when it is no array. COUNT,
// when given, receives the number of elements (0 when a bound is not known).
inline FeType *feInnermostElement(FeType *t, uint64_t *count = nullptr) {
  if (count)
    *count = 1;
  t = feUnqualified(t);
  while (t && t->isArray()) {
    auto *a = static_cast<FeArrayType *>(t);
    if (count)
      *count *= a->bound > 0 ? static_cast<uint64_t>(a->bound) : 0;
    t = feUnqualified(a->base);
  }
  return t;
}

// Whether E is a constant known to be zero.
inline bool feIsZeroConstant(const FeExpr *e) { return e && (e->flags & kFeExprZero); }

} // namespace orx::fe
