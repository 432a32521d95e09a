// Small pieces the class-data emitters share.
#pragma once

#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"
#include "tov/tov_class_record.h"
#include "tov/tov_declarations.h"
#include "tov/tov_method_record.h"

#include <initializer_list>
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

} // namespace orx::fe
