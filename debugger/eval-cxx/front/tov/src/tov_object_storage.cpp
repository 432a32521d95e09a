// Storage of object-model objects declared as variables, given at the function's entry.
#include "tov/tov_object_storage.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"
#include "tov_data_access.h"

namespace orx::fe {

namespace {

constexpr uint32_t kInitialisation = 1u << 24;

FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }

// Restores the variable's declared type when the statement is built.
struct TypeSwap {
  TypeSwap(FeDecl *d, FeType *t) : decl(d), declared(d->type) { d->type = t; }
  ~TypeSwap() { decl->type = declared; }
  FeDecl *decl;
  FeType *declared;
};

} // namespace

FeExpr *tovCallWithOneArgument(FeExpr *callee, FeExpr *argument, int callFlags) {
  return makeCallWithArgument(callee, argument, static_cast<uint32_t>(callFlags));
}

void feBuildAllocaCall(FeTovClassData &, FeDecl *variable, bool unnamedAllocator) {
  TovState &state = tovState();
  FeType *declared = variable->type;
  int64_t n = 1;
  FeType *e = declared;
  while (e && (e->form() == FeTypeForm::Array || e->form() == FeTypeForm::Qualified)) {
    if (e->form() == FeTypeForm::Array && static_cast<FeArrayType *>(e)->bound >= 0)
      n *= static_cast<FeArrayType *>(e)->bound;
    e = static_cast<FeDerivedType *>(e)->base;
  }
  TypeSwap swap(variable, ptr(e));
  FeScope *s = variable->scope();
  const FeSrcPos p = variable->position;
  const uint32_t pad = n >= 2 ? state.host.arrayPrefixSize : 0;
  FeType *i = feBuiltinType('i');
  FeExpr *allocator = makeDeclRefExpr(
      s, p, nullptr, unnamedAllocator ? nullptr : identLookup("__alloca", -1, true), nullptr);
  FeExpr *size = makeSingleRefExpr(s, p, declared);
  if (pad)
    size = makeAddExpr(s, p, size, makeIntConstExpr(s, p, pad, 0, i));
  FeExpr *block =
      makeCastExpr(s, p, ptr(feBuiltinType('c')), tovCallWithOneArgument(allocator, size, 0));
  FeExpr *place =
      makeCastExpr(s, p, ptr(e), makeAddExpr(s, p, block, makeIntConstExpr(s, p, pad, 0, i)));
  FeExpr *store = makeAssignExpr(s, p, makeDeclRefExpr(s, p, nullptr, variable->ident, variable),
                                 place, kInitialisation);
  tovAppendEntryExpression(state, s, store);
}

void tovBuildNewForVariable(FeTovClassData &, FeDecl *variable) {
  TovState &state = tovState();
  FeType *declared = variable->type;
  TypeSwap swap(variable, ptr(feBuiltinType('v')));
  FeScope *s = variable->scope();
  const FeSrcPos p = variable->position;
  FeExprList placement, initialisers;
  FeExpr *made = makeListPairExpr(s, p, &placement, declared, &initialisers, 1u << 28);
  FeExpr *store = makeAssignExpr(s, p, makeDeclRefExpr(s, p, nullptr, variable->ident, variable),
                                 made, kInitialisation);
  tovAppendEntryExpression(state, s, store);
}

} // namespace orx::fe
