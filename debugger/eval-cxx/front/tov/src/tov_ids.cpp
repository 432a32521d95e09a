// Ids: "__tovId%d" holds a name, "__tovPtrId%d" holds an id; numbered by two counters.
#include "tov_ids.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"
#include "tov_generated_records.h"

#include <cstdio>

namespace orx::fe {

namespace {

FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }

FeExpr *emit(TovState &state, const char *format, int32_t &counter, FeType *type,
             FeExpr *initialiser) {
  char name[32];
  std::snprintf(name, sizeof name, format, counter++);
  FeDeclBuilder builder = tovDeclareMember(type, identLookup(name, -1, true), nullptr);
  builder.storage = kFeStatic;
  builder.initialiser = std::make_unique<FeInitNode>();
  builder.initialiser->nested = tovLeafInit(initialiser);
  FeDecl *d = builder.complete(state);
  if (!d)
    return nullptr;
  return makeAddressOfExpr(nullptr, FeSrcPos{},
                           makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, d->ident, d));
}

} // namespace

FeExpr *tovEmitId(TovState &state, FeTovClassData &, const char *text) {
  FeExpr *literal = makeStringExpr(nullptr, FeSrcPos{}, feTextLookup(text ? text : "", -1, true));
  return emit(state, "__tovId%d", state.idCounter, ptr(feBuiltinType('c')), literal);
}

FeExpr *tovEmitIdPointer(TovState &state, FeTovClassData &record, const char *text) {
  const int32_t number = state.pointerIdCounter++;
  // The id is declared while the pointer id is built.
  FeExpr *id = tovEmitId(state, record, text);
  int32_t counter = number;
  return emit(state, "__tovPtrId%d", counter, ptr(ptr(feBuiltinType('c'))), id);
}

FeExpr *tovIdOfName(TovState &state, FeTovClassData &record, FeIdent *name) {
  return tovEmitId(state, record, name ? name->text : "");
}

FeExpr *tovIdPointerOfName(TovState &state, FeTovClassData &record, FeIdent *name) {
  return tovEmitIdPointer(state, record, name ? name->text : "");
}

} // namespace orx::fe
