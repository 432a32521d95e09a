// Small pieces the class-data emitters share.
#pragma once

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov_class_record.h"
#include "tov_class_values.h"
#include "tov_generated_records.h"
#include "tov_method_record.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace orx::fe {

// Whether D is a method called through a token.
inline bool isTokenMethod(const FeDecl *d) {
  return d && d->type && d->type->form() == FeTypeForm::Function &&
         (static_cast<FeFunctionType *>(d->type)->functionFlags & kTovFnTokenCall);
}

// Whether D is a method that RECORD both introduces and owns.
inline bool introducedHere(const FeTovClassData &record, const FeDecl *d) {
  const TovMethodRecord *m = tovMethodRecordOf(d);
  return m && m->introducingClass == &record && m->owningClass == &record;
}

// An array of BOUND ELEMENTs.
inline FeArrayType *arrayOf(FeType *element, int32_t bound) {
  FeArrayType *a = FeType::arrayOf(element);
  a->bound = bound;
  return a;
}

// The struct type of a table element, made once into CELL; the support declares every struct
// type it makes by name.
inline FeClassType *elementType(FeClassType *&cell, std::initializer_list<FeType *> members) {
  if (!cell) {
    std::vector<std::pair<FeIdent *, FeType *>> list;
    for (FeType *t : members)
      list.push_back({nullptr, t});
    cell = tovMakeStructType(feUniqueIdent(), list);
  }
  return cell;
}

inline FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }
inline FeType *voidPtr() { return ptr(feBuiltinType('v')); }
inline FeType *longType() { return feBuiltinType('l'); }
// A `long` constant of V, its high word 0.
inline FeExpr *longConstant(uint32_t v) {
  return makeIntConstExpr(nullptr, FeSrcPos{}, v, 0, longType());
}
// A `long` constant of V, sign-extended.
inline FeExpr *signedLong(int32_t v) { return feIntConstant(nullptr, FeSrcPos{}, v, longType()); }
inline FeExpr *ref(FeDecl *d) { return makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, d->ident, d); }
inline FeExpr *addressOf(FeDecl *d) { return makeAddressOfExpr(nullptr, FeSrcPos{}, ref(d)); }
inline FeExpr *cast(FeType *t, FeExpr *e) { return makeCastExpr(nullptr, FeSrcPos{}, t, e); }

using FeInitTail = std::unique_ptr<FeInitNode> *;

// Appends a leaf holding E (the constant 0 when there is none) after *TAIL and moves TAIL to it.
inline void appendLeaf(FeInitTail &tail, FeExpr *e) {
  *tail = tovLeafInit(e ? e : tovZero());
  tail = &(*tail)->next;
}

// Appends a struct element whose members are VALUES.
inline void appendElement(FeInitTail &tail, std::initializer_list<FeExpr *> values) {
  auto element = std::make_unique<FeInitNode>();
  FeInitTail member = &element->nested;
  for (FeExpr *v : values)
    appendLeaf(member, v);
  *tail = std::move(element);
  tail = &(*tail)->next;
}

// The braces around ELEMENTS.
inline std::unique_ptr<FeInitNode> braces(std::unique_ptr<FeInitNode> elements) {
  auto root = std::make_unique<FeInitNode>();
  root->nested = std::move(elements);
  return root;
}

// A static variable of TYPE under NAME (a fresh one when null) initialised with ELEMENTS.
inline FeDecl *declareStatic(TovState &state, FeType *type, std::unique_ptr<FeInitNode> elements,
                             FeIdent *name = nullptr) {
  FeDeclBuilder builder = tovDeclareMember(type, name ? name : feUniqueIdent(), nullptr);
  builder.storage = kFeStatic;
  builder.initialiser = braces(std::move(elements));
  return builder.complete(state);
}

// A static variable of TYPE under a fresh name, without an initialiser.
inline FeDecl *declareUninitialised(TovState &state, FeType *type) {
  FeDeclBuilder builder = tovDeclareMember(type, feUniqueIdent(), nullptr);
  builder.storage = kFeStatic;
  return builder.complete(state);
}

// A static array of COUNT ELEMENTs under a fresh name; its address, or the constant 0.
inline FeExpr *emitTable(TovState &state, FeType *element, int32_t count,
                         std::unique_ptr<FeInitNode> elements) {
  if (count <= 0)
    return tovZero();
  FeDecl *d = declareStatic(state, arrayOf(element, count), std::move(elements));
  return d ? addressOf(d) : tovZero();
}

} // namespace orx::fe
