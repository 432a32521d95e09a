// Procedure types with the object model's passing rules, and the Environment argument.
#include "tov_method_procs.h"

#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_attribute_accessors.h"
#include "tov_special_names.h"

#include <cstring>
#include <vector>

namespace orx::fe {

namespace {

FeType *base(FeType *t) { return static_cast<FeDerivedType *>(t)->base; }

FeType *normalised(FeType *t) {
  if (t && t->form() == FeTypeForm::Reference)
    t = base(t);
  if (t && t->form() == FeTypeForm::Qualified)
    t = base(t);
  return t;
}

FeType *innermostElement(FeType *t) {
  while (t && t->form() == FeTypeForm::Array) {
    t = base(t);
    while (t && t->form() == FeTypeForm::Qualified && base(t)->form() == FeTypeForm::Array)
      t = base(t);
  }
  if (t && t->form() == FeTypeForm::Qualified)
    t = base(t);
  return t;
}

FeType *qualified(FeType *t, unsigned q) {
  return q ? FeType::qualifiedVariant(q & 0x20, q & 0x40, t) : t;
}

bool isTovClass(FeType *t) {
  return t && t->form() == FeTypeForm::Class && static_cast<FeClassType *>(t)->tovClassInfo;
}

FeType *cached(std::vector<TovState::ProcTypeNode> &list, FeType *t, bool env, uint8_t *byAddress) {
  for (const TovState::ProcTypeNode &n : list)
    if (n.value == t && n.withEnvironment == env) {
      if (byAddress)
        *byAddress = n.byAddress;
      return n.type;
    }
  return nullptr;
}

std::vector<FeParamEntry> leadingParams(TovState &state, bool env) {
  std::vector<FeParamEntry> list{FeParamEntry{FeType::pointerTo(feBuiltinType('v'), nullptr)}};
  if (env)
    list.push_back(FeParamEntry{tovEnvironmentType(state)});
  return list;
}

FeType *remember(TovState &state, std::vector<TovState::ProcTypeNode> &list, FeType *t, bool env,
                 FeType *result, std::vector<FeParamEntry> params, uint8_t by, uint8_t *byAddress) {
  FeType *type = FeType::pointerTo(
      feFunctionOf(result, std::move(params), state.host.defaultLinkage), nullptr);
  list.push_back(TovState::ProcTypeNode{t, env, type, by});
  if (byAddress)
    *byAddress = by;
  return type;
}

// Whether the scopes from SCOPE out to the variable's own pass a class: the variable is then a
// local of an enclosing function, not of the function SCOPE belongs to.
bool ofAnotherFunction(FeScope *scope, const FeScope *variableScope) {
  for (FeScope *s = scope; s && s != variableScope; s = s->enclosing)
    if (s->isClassScope())
      return true;
  return false;
}

} // namespace

FeType *tovMethodProcType(TovState &state, FeType *t, bool withEnvironment, uint8_t *byAddress) {
  if (FeType *found = cached(state.setterProcTypes, t, withEnvironment, byAddress))
    return found;
  std::vector<FeParamEntry> params = leadingParams(state, withEnvironment);
  FeType *u = normalised(t);
  uint8_t by = 0;
  FeType *p = u;
  if (u && u->form() == FeTypeForm::Array) {
    p = FeType::pointerTo(FeType::qualifiedVariant(true, false, innermostElement(u)), nullptr);
  } else if (u && u->form() == FeTypeForm::Class) {
    const unsigned q = tovClassQualifiers(u);
    if (isTovClass(u)) {
      p = FeType::pointerTo(qualified(u, q), nullptr);
      by = 1;
    } else if (q) {
      p = FeType::referenceTo(qualified(u, q));
    }
  }
  params.push_back(FeParamEntry{p});
  return remember(state, state.setterProcTypes, t, withEnvironment, feBuiltinType('v'),
                  std::move(params), by, byAddress);
}

FeType *tovGetterProcType(TovState &state, FeType *t, bool withEnvironment, uint8_t *byAddress) {
  if (FeType *found = cached(state.getterProcTypes, t, withEnvironment, byAddress))
    return found;
  FeType *u = normalised(t);
  uint8_t by = 0;
  FeType *r = u;
  if (u && u->form() == FeTypeForm::Array) {
    r = FeType::pointerTo(innermostElement(u), nullptr);
  } else if (isTovClass(u)) {
    r = FeType::pointerTo(u, nullptr);
    by = 1;
  } else if (u && u->form() == FeTypeForm::Class && tovClassQualifiers(u) == 0) {
    r = FeType::referenceTo(u);
  }
  return remember(state, state.getterProcTypes, t, withEnvironment, r,
                  leadingParams(state, withEnvironment), by, byAddress);
}

FeExpr *tovBuildMethodCall(TovState &state, FeExpr *&out, FeScope *scope,
                           const FeSrcPos &position) {
  FeIdent *name = tovEnvVariableName(state);
  FeBinding *visible = name->lookupOrdinaryOutward(scope);
  FeDecl *d = visible ? visible->decl : nullptr;
  const uint8_t storage = d ? d->storageClass() : 0;
  FeExpr *e = nullptr;
  if (d && (storage == kFeAuto || storage == kFeRegister) && scope && !scope->isClassScope() &&
      ofAnotherFunction(scope, d->scope()))
    e = makeDeclRefExpr(scope, position, name->findOrdinary(nullptr), name, nullptr);
  else
    e = makeDeclRefExpr(scope, position, nullptr, name, nullptr);
  e->check(0x80, e);
  FeType *t = e->type;
  FeType *pointee = t && t->form() == FeTypeForm::Pointer ? base(t) : nullptr;
  const bool environment =
      pointee && pointee->form() == FeTypeForm::Class &&
      static_cast<FeClassType *>(pointee)->name &&
      !std::strcmp(static_cast<FeClassType *>(pointee)->name->text, "Environment");
  if (!environment) {
    const char *typeText = t ? t->declText() : nullptr;
    feReportAt(3588, position, name->text, typeText ? typeText : "");
    if (e->kindCode() == 42)
      if (const FeDecl *r = static_cast<FeNameExpr *>(e)->resolvedDecl())
        feReportWithDeclaredAt(3377, position, r->printName(), r);
  }
  feRetain(e);
  out = e;
  return e;
}

} // namespace orx::fe
