// Method references, method resolution, static members and the assignment between objects.
#include "tov_method_refs.h"

#include "fe/fe_check.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_class_object.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_names.h"
#include "tov_class_record.h"
#include "tov_data_access.h"
#include "tov_generated_records.h"
#include "tov_method_record.h"
#include "tov_name_registry.h"
#include "tov_special_names.h"
#include "tov_support_lists.h"

#include <memory>
#include <string>

namespace orx::fe {

namespace {

struct At {
  FeScope *scope;
  FeSrcPos position;
};
At at(FeExpr *anchor) { return anchor ? At{anchor->scope, anchor->position} : At{nullptr, {}}; }

FeIdent *id(const char *text) { return identLookup(text, -1, true); }
FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }
FeType *voidPtr() { return ptr(feBuiltinType('v')); }

FeExpr *ref(const At &a, FeDecl *decl) {
  return makeDeclRefExpr(a.scope, a.position, nullptr, decl->ident, decl);
}
FeExpr *name(const At &a, FeIdent *ident) {
  return makeDeclRefExpr(a.scope, a.position, nullptr, ident, nullptr);
}
FeExpr *cast(const At &a, FeType *t, FeExpr *e) { return makeCastExpr(a.scope, a.position, t, e); }

FeTovClassData *classRecordOf(const FeDecl *d) {
  FeScope *s = d ? d->scope() : nullptr;
  return s && s->isClassScope() ? s->classType()->tovClassInfo : nullptr;
}

bool virtualOrTovFunction(const FeDecl *d) {
  return (d->flags & kFeDeclVirtual) || ((d->flags & kFeDeclFunction) && (d->tovFlags & 0x01));
}

bool abi3(const FeTovClassData &r) { return r.flags & FeTovClassData::kAbiStyle3; }

FeExpr *slotReference(TovState &state, TovMethodRecord &m, const At &a) {
  FeTovClassData *intro = m.introducingClass ? m.introducingClass : m.owningClass;
  FeDecl *data = tovClassDataVariable(state, *intro, false);
  FeIdent *entry = tovMethodEntryIdent(state, m);
  if (!entry && intro != m.owningClass)
    // An override takes the slot of the method it overrides in the introducing class.
    if (FeDecl *own = tovNameRegistryFind(intro->methodTable,
                                          tovNameKey(tovMethodName(state, m, false).c_str())))
      if (TovMethodRecord *o = tovMethodRecordOf(own))
        entry = tovMethodEntryIdent(state, *o);
  return makeDotExpr(a.scope, a.position, ref(a, data), name(a, entry ? entry : m.decl->ident));
}

FeExpr *tokenStorage(FeTovClassData &record, FeDecl *symbol, FeType *type) {
  FeBinding *b = feDeclareVariable(feUniqueIdent(), type, nullptr, true, true);
  if (!b || !b->decl)
    return nullptr;
  tovSetExternalName(b->decl, symbol && symbol->ident ? symbol->ident->text : "");
  if (record.classType && record.classType->exported)
    b->decl->exportMark = true;
  const At a{nullptr, {}};
  return cast(a, voidPtr(), makeAddressOfExpr(nullptr, {}, ref(a, b->decl)));
}

} // namespace

FeExpr *tovMethodReference(TovState &state, FeTovClassData &, FeDecl *method, FeExpr *anchor,
                           int callFlags, bool throughTemporary, uint32_t styleBits) {
  TovMethodRecord *m = tovMethodRecordOf(method);
  if (!m)
    return nullptr;
  const At a = at(anchor);
  if (!tovUsesAbiStyle3(*m))
    return slotReference(state, *m, a);
  const bool flag = (callFlags & 1) || (styleBits & kTovStyleControlCall);
  FeExpr *symbol = nullptr;
  if ((m->flags2 & TovMethodRecord::kHasInitStub) && !flag) {
    if (styleBits & kTovStyleDestruct)
      symbol = name(a, id("__tovM_TOVObject_tovDestruct"));
    else
      symbol = ref(a, tovInitStub(state, *m));
  } else if (virtualOrTovFunction(method)) {
    symbol = ref(a, tovRedispatchStub(state, *m));
  } else {
    symbol = ref(a, tovMethodProc(state, *m));
  }
  FeType *pointer = ptr(method->type);
  if (!state.host.indirectMethodSymbols)
    return cast(a, pointer, symbol);
  if (!throughTemporary)
    return symbol;
  if (!m->symbolTemporary)
    if (FeBinding *b = feDeclareTemporary(pointer, a.scope, a.position))
      m->symbolTemporary = b->decl;
  return makeAssignExpr(a.scope, a.position, ref(a, m->symbolTemporary),
                        makeAddressOfExpr(a.scope, a.position, symbol));
}

FeExpr *tovResolvedMethodPointer(TovState &state, FeTovClassData &record, FeExpr *reference,
                                 const char *methodName, FeExpr *object) {
  const At a = at(object);
  const std::string text =
      "__" + tovFlatClassName(state, record) + "_" + (methodName ? methodName : "") + "_resolved";
  FeIdent *ident = id(text.c_str());
  FeDecl *variable = nullptr;
  if (FeBinding *b = ident->findOrdinary(nullptr); b && b->decl) {
    variable = b->decl;
  } else {
    FeDeclBuilder builder = tovDeclareMember(tovVoidFnPtr(state), ident, nullptr);
    builder.storage = kFeStatic;
    builder.initialiser = std::make_unique<FeInitNode>();
    builder.initialiser->nested =
        tovLeafInit(makeIntConstExpr(nullptr, FeSrcPos{}, 0, 0, feBuiltinType('l')));
    variable = builder.complete(state);
  }
  if (!variable)
    return nullptr;
  FeDecl *resolve = tovClassResolveDecl(state);
  FeExprList args;
  args.append(tovClassObjectExpr(state, record, object, false));
  args.append(cast(a, tovMethodTokenType(state), reference));
  FeExpr *call = makeCallExpr(a.scope, a.position, ref(a, resolve), &args);
  FeExpr *store =
      makeAssignExpr(a.scope, a.position, ref(a, variable), cast(a, tovVoidFnPtr(state), call));
  FeExpr *test =
      makeBinary<FeNotEqualExpr>(a.scope, a.position, ref(a, variable),
                                 makeIntConstExpr(a.scope, a.position, 0, 0, feBuiltinType('i')));
  return makeConditionalExpr(a.scope, a.position, test, ref(a, variable), store);
}

FeExpr *tovBuildRenewCall(TovState &state, FeTovClassData &record, FeExpr *object) {
  const At a = at(object);
  FeType *fn = ptr(
      feFunctionOf(tovObjectPtrType(state), {FeParamEntry{voidPtr()}}, state.host.defaultLinkage));
  FeExpr *thunk = tovTableMember(state, record, object, id("tovRenewNoInitNoZeroThunk"));
  FeExprList args;
  args.append(cast(a, voidPtr(), object));
  return makeCallExpr(a.scope, a.position, cast(a, fn, thunk), &args);
}

FeExpr *tovStaticMemberReference(TovState &state, FeTovClassData &record, FeDecl *member,
                                 FeExpr *anchor) {
  const At a = at(anchor);
  FeTovClassData *owner = classRecordOf(member);
  if (owner && !(owner->flags & FeTovClassData::kInUse))
    tovNoteClassInUse(state, *owner);
  if (member->ident == tovClassObjectIdent(state)) {
    FeExpr *object = tovClassObjectExpr(state, record, anchor, false);
    FeExpr *c = cast(a, FeType::qualifiedVariant(true, false, tovClassPtrType(state)), object);
    c->flags &= ~0x10u;
    return c;
  }
  FeTovClassData &cls = owner ? *owner : record;
  const bool function = member->flags & kFeDeclFunction;
  TovMethodRecord *m = tovMethodRecordOf(member);
  if (abi3(cls)) {
    if (function && m)
      return ref(a, tovMethodProc(state, *m));
    if (FeDecl *storage = tovStaticMemberVariable(state, member))
      return ref(a, storage);
    return nullptr;
  }
  FeIdent *slot = function && m ? tovMethodEntryIdent(state, *m) : tovStaticMemberKey(member);
  FeDecl *data = tovClassDataVariable(state, cls, false);
  return makeIndirectExpr(a.scope, a.position,
                          makeDotExpr(a.scope, a.position, ref(a, data), name(a, slot)));
}

bool tovAssignThroughMethod(TovState &state, FeTovClassData &record, FeExpr *&expression,
                            FeExpr *&left, FeExpr *&right) {
  const At a = at(expression);
  FeType *t = right ? right->type : nullptr;
  const bool c = t && (t->kindWord & kFeKindConst);
  const bool v = t && (t->kindWord & kFeKindVolatile);
  FeIdent *assignName = tovDefaultAssignName(state, c, v);
  FeDecl *method = tovNameRegistryFind(record.methodTable, tovNameKey(assignName->text));
  FeExprList args;
  args.append(makeIntConstExpr(a.scope, a.position, 0, 0, feBuiltinType('l')));
  args.append(cast(a, tovObjectPtrType(state), makeAddressOfExpr(a.scope, a.position, right)));
  FeExpr *callee =
      makeDotExpr(a.scope, a.position, left,
                  makeDeclRefExpr(a.scope, a.position, nullptr, assignName, method), 1u << 14);
  FeExpr *call = makeCallExpr(a.scope, a.position, callee, &args);
  feStoreCounted(expression, call);
  // The call is matched here, with the class's own method: left unmatched, the check reports it.
  auto *fn = method && method->type && method->type->form() == FeTypeForm::Function
                 ? static_cast<FeFunctionType *>(method->type)
                 : nullptr;
  feCheckMatchedMemberCall(*expression, fn);
  expression->check(128, expression);
  return true;
}

FeExpr *tovDefineTokenStorage36A(TovState &state, FeTovClassData &record, FeDecl *symbol) {
  return tokenStorage(record, symbol, tovCharArrayType36a(state));
}
FeExpr *tovDefineTokenStorage20(TovState &state, FeTovClassData &record, FeDecl *symbol) {
  return tokenStorage(record, symbol, tovCharArrayType20(state));
}
FeExpr *tovDefineTokenStorage36B(TovState &state, FeTovClassData &record, FeDecl *symbol) {
  return tokenStorage(record, symbol, tovCharArrayType36b(state));
}

// The front end's hook: the renew call of a temporary of an object-model class.
FeCounted *tovBuildResolveCall(FeTovClassData &data, FeDecl *temporary, FeScope *scope) {
  if (!temporary)
    return nullptr;
  FeExpr *object =
      makeDeclRefExpr(scope, temporary->position, nullptr, temporary->ident, temporary);
  feRetain(object);
  FeExpr *call = tovBuildRenewCall(tovState(), data, object);
  feRelease(object);
  return call;
}

} // namespace orx::fe
