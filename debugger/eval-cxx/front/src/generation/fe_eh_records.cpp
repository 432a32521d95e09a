// The exception-handling records and run-time functions: every record is a structure of the
// file scope made once per front-end state, every function a run-time function declaration.
#include "fe/fe_eh_records.h"

#include "fe/fe_check.h"

#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <memory>
#include <vector>

namespace orx::fe {

namespace {

constexpr uint8_t kStructKey = 76;
constexpr uint8_t kUnionKey = 78;
constexpr uint32_t kRuntimeClassFlags = 0x101;
constexpr int16_t kExceptionHeader = 20; // the bytes of "__E" before its buffer

struct Records {
  FeClassType *typeDesc = nullptr, *exception = nullptr, *tableEntry = nullptr, *table = nullptr,
              *state = nullptr, *infoBlock = nullptr;
};
Records &records() {
  static Records r;
  return r;
}

FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }
FeType *voidPtr() { return ptr(feBuiltinType('v')); }
FeType *voidFunctionPtr() { return ptr(feNewFunctionType(feBuiltinType('v'))); }
FeType *arrayOf(FeType *element, int32_t bound) {
  FeArrayType *a = FeType::arrayOf(element);
  a->bound = bound;
  return a;
}

FeClassType *newRecord(const char *name, uint8_t key = kStructKey, FeClassType *owner = nullptr) {
  FeIdent *ident = identLookup(name, -1, true);
  auto *cls = static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(ident, key)));
  cls->classFlags |= kRuntimeClassFlags;
  if (owner)
    feStoreCounted(cls->enclosing, static_cast<FeScope *>(owner));
  return cls;
}

void member(FeClassType *cls, const char *name, FeType *type) {
  feDeclareVariable(identLookup(name, -1, true), type, cls, false, true);
}

FeClassType *finish(FeClassType *cls, FeScope *scope = nullptr) {
  cls->markDefined();
  if (!cls->laidOut())
    cls->layOut();
  feDeclareTypeName(cls->name, cls, scope);
  return cls;
}

FeDecl *runtimeFunction(const char *name, FeType *result, std::vector<FeType *> params,
                        const FeTarget &target) {
  std::vector<FeParamEntry> entries;
  for (FeType *p : params)
    entries.push_back(FeParamEntry{p, nullptr, nullptr});
  const uint8_t mode = target.runtimeHelperMode();
  return feDeclareRuntimeFunction(identLookup(name, -1, true),
                                  feFunctionOf(result, std::move(entries), mode), mode);
}

} // namespace

FeClassType *feEhTypeDescClass(const FeTarget &) {
  FeClassType *&c = records().typeDesc;
  if (!c) {
    c = newRecord("__td");
    member(c, "__c", feBuiltinType('l'));
    member(c, "__d", voidFunctionPtr());
    member(c, "__o", ptr(feBuiltinType('c')));
    finish(c);
  }
  return c;
}

FeClassType *feEhExceptionClass(const FeTarget &target) {
  FeClassType *&c = records().exception;
  if (!c) {
    c = newRecord("__E");
    member(c, "__p", ptr(c));
    member(c, "__oSP", voidPtr());
    member(c, "__rSP", voidPtr());
    member(c, "__ta", ptr(feEhTypeDescClass(target)));
    member(c, "__o", ptr(feBuiltinType('c')));
    member(c, "__r", arrayOf(feBuiltinType('c'), target.exceptionBufferSize() - kExceptionHeader));
    finish(c);
  }
  return c;
}

FeClassType *feEhTableEntryClass(const FeTarget &) {
  FeClassType *&c = records().tableEntry;
  if (!c) {
    c = newRecord("__efe");
    FeClassType *u = newRecord("__uu", kUnionKey, c);
    member(u, "__lo", feBuiltinType('l'));
    member(u, "__o", voidPtr());
    finish(u, c);
    member(c, "__u", u);
    member(c, "__d", voidFunctionPtr());
    member(c, "__c", feBuiltinType('l'));
    member(c, "__e", feBuiltinType('l'));
    member(c, "__f", feBuiltinType('s', kFeUnsignedMod));
    member(c, "__n", feBuiltinType('s', kFeUnsignedMod));
    finish(c);
  }
  return c;
}

FeClassType *feEhTableClass(const FeTarget &target) {
  FeClassType *&c = records().table;
  if (!c) {
    c = newRecord("__ef");
    member(c, "__m", feBuiltinType('l'));
    member(c, "__n", feBuiltinType('l'));
    member(c, "__t", arrayOf(feEhTableEntryClass(target), 1)); // as many entries as needed
    finish(c);
  }
  return c;
}

FeClassType *feEhStateClass(const FeTarget &target) {
  FeClassType *&c = records().state;
  if (!c) {
    c = newRecord("__est");
    member(c, "__s", feBuiltinType('i'));
    if (target.exceptionStateHasEsp())
      member(c, "__ESP", voidPtr());
    member(c, "__t", ptr(feEhTableClass(target)));
    member(c, "__th", ptr(feBuiltinType('l')));
    member(c, "__i", feBuiltinType('i'));
    finish(c);
  }
  return c;
}

FeClassType *feEhInfoBlockClass() {
  FeClassType *&c = records().infoBlock;
  if (!c) {
    c = newRecord("__EIB");
    member(c, "__sEIP", voidPtr());
    member(c, "__eEIP", voidPtr());
    member(c, "__o", feBuiltinType('l'));
    finish(c);
  }
  return c;
}

void feEhRecordsForget() { records() = Records{}; }

FeDecl *feThrowDecl(const FeTarget &target) {
  return runtimeFunction(
      "__Throw", feBuiltinType('v'),
      {ptr(feEhExceptionClass(target)), ptr(feEhTypeDescClass(target)), voidPtr()}, target);
}

FeDecl *feReThrowDecl(const FeTarget &target) {
  return runtimeFunction("__ReThrow", feBuiltinType('v'), {feBuiltinType('i')}, target);
}

FeDecl *feCatchMatchDecl(const FeTarget &target) {
  return runtimeFunction("__CatchMatch", voidPtr(),
                         {ptr(FeType::qualifiedVariant(true, false, feBuiltinType('c')))}, target);
}

FeDecl *feCleanupCatchDecl(const FeTarget &target) {
  return runtimeFunction("__CleanupCatch", feBuiltinType('v'), {feBuiltinType('i')}, target);
}

FeDecl *feThrowBadTypeidDecl(const FeTarget &target) {
  return runtimeFunction("__ThrowBadTypeid", voidPtr(), {}, target);
}

FeExpr *feThrowBadTypeidCall(const FeTarget &target) {
  FeDecl *decl = feThrowBadTypeidDecl(target);
  const FeSrcPos none{};
  FeExpr *ref =
      makeDeclRefExpr(nullptr, none, decl->ident->findOrdinary(nullptr), decl->ident, decl);
  return makeCallExpr(nullptr, none, ref, nullptr);
}

void feInsertNamedRuntimeCall(FeNamedRuntimeHook &hook, FeExpr *&slot) {
  if (!hook.name || !*hook.name)
    return;
  constexpr uint8_t kMode = 2;
  if (!hook.decl)
    hook.decl = feDeclareRuntimeFunction(identLookup(hook.name, -1, true),
                                         feFunctionOf(feBuiltinType('v'), {}, kMode), kMode);
  FeDecl *decl = hook.decl;
  const FeSrcPos none{};
  FeExpr *ref =
      makeDeclRefExpr(nullptr, none, decl->ident->findOrdinary(nullptr), decl->ident, decl);
  feStoreExpr(slot, makeCallExpr(nullptr, none, ref, nullptr));
  // Call nodes are checked by whoever builds them; this one returns `void`.
  const bool ok = feCheckBuiltCall(*slot);
  slot->setType(ok ? feBuiltinType('v') : nullptr);
}

FeDecl *feMemcpyDecl() {
  FeBinding *b = identLookup("__memcpy", 8, true)->findOrdinary(nullptr);
  return b ? b->decl : nullptr;
}

FeIdent *feEllipsisParmsIdent() { return identLookup("__EllipsisParms", -1, true); }

FeDecl *feEhStateVarDecl(FeScope *scope, const FeTarget &target) {
  constexpr uint32_t kStateFlags = (1u << 14) | kFeDeclBit25;
  auto d = std::make_unique<FeVarDecl>(identLookup("__es", -1, true), scope);
  d->flags |= kStateFlags;
  d->type = feEhStateClass(target);
  d->storage = kFeAuto;
  FeDecl *made = d.release();
  feEnterDecl(made, scope, false, kFeBindDeclared);
  return made;
}

namespace {

std::vector<FeParamEntry> entries(std::vector<FeType *> types, bool sourcePositions) {
  if (sourcePositions) {
    types.push_back(ptr(FeType::qualifiedVariant(true, false, feBuiltinType('c'))));
    types.push_back(feBuiltinType('i', kFeUnsignedMod));
  }
  std::vector<FeParamEntry> out;
  for (FeType *t : types)
    out.push_back(FeParamEntry{t, nullptr, nullptr});
  return out;
}

constexpr int kNew = 203, kDelete = 204, kNewArray = 215, kDeleteArray = 216;

} // namespace

void feDeclareImplicitNew(bool sourcePositions, const FeTarget &target) {
  const auto params = entries({feBuiltinType('i', kFeUnsignedMod)}, sourcePositions);
  feDeclareRuntimeOperator(kNew, voidPtr(), params, 0);
  if (target.hasArrayOperators())
    feDeclareRuntimeOperator(kNewArray, voidPtr(), params, 0);
}

void feDeclareImplicitDelete(bool sourcePositions, const FeTarget &target) {
  const auto params = entries({voidPtr()}, sourcePositions);
  feDeclareRuntimeOperator(kDelete, feBuiltinType('v'), params, 0);
  if (target.hasArrayOperators())
    feDeclareRuntimeOperator(kDeleteArray, feBuiltinType('v'), params, 0);
}

} // namespace orx::fe
