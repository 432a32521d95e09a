// Method records of object-model classes: external method names and the functions made per method.
#include "tov_method_record.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_names.h"
#include "tov_class_record.h"
#include "tov_member_naming.h"
#include "tov_special_names.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace orx::fe {

namespace {

constexpr uint8_t kTakesEnvironment = 0x04;

FeTovClassData *recordOfScope(const FeDecl *decl) {
  FeScope *s = decl ? decl->scope() : nullptr;
  return s && s->isClassScope() ? s->classType()->tovClassInfo : nullptr;
}

FeFunctionType *functionTypeOf(const FeDecl *decl) {
  return decl && decl->type && decl->type->form() == FeTypeForm::Function
             ? static_cast<FeFunctionType *>(decl->type)
             : nullptr;
}

bool calledThroughToken(const FeDecl *decl) {
  const FeFunctionType *f = functionTypeOf(decl);
  return f && (f->functionFlags & kTovFnTokenCall);
}

bool isVirtual(const FeDecl *decl) { return decl && (decl->flags & kFeDeclVirtual); }

void setTakesEnvironment(FeDecl *decl, bool on) {
  if (decl)
    decl->tovCallFlags = on ? decl->tovCallFlags | kTakesEnvironment
                            : decl->tovCallFlags & static_cast<uint8_t>(~kTakesEnvironment);
}

bool noMangling(TovState &state) {
  return state.host.stacks && state.host.stacks->top("TOVNoMangling") != 0;
}

bool isOperatorNewOrDelete(TovState &state, const FeIdent *name) {
  return name && (name == state.newOperatorName || name == state.deleteOperatorName ||
                  name == state.arrayNewOperatorName || name == state.arrayDeleteOperatorName);
}

} // namespace

TovMethodRecord *tovMethodRecordOf(const FeDecl *decl) {
  return decl ? dynamic_cast<TovMethodRecord *>(decl->tovRecord.get()) : nullptr;
}

TovMethodRecord &tovAttachMethodRecord(TovState &state, FeDecl &decl, FeTovClassData &owner) {
  auto record = std::make_unique<TovMethodRecord>();
  TovMethodRecord &r = *record;
  decl.tovRecord = std::move(record);
  tovInitMethodRecord(state, r, owner, &decl);
  return r;
}

void tovInitMethodRecord(TovState &state, TovMethodRecord &record, FeTovClassData &owner,
                         FeDecl *decl) {
  record = TovMethodRecord{};
  record.owningClass = &owner;
  record.decl = decl;
  tovSetIntroducingClass(state, record, &owner);
  if (!noMangling(state))
    record.flags1 |= TovMethodRecord::kMangled;
  if (decl && isOperatorNewOrDelete(state, decl->ident))
    setTakesEnvironment(decl, false);
}

void tovSetIntroducingClass(TovState &state, TovMethodRecord &record, FeTovClassData *cls) {
  record.introducingClass = cls;
  setTakesEnvironment(record.decl, cls && !cls->noEnvironment());
  if (!cls || cls == record.owningClass || !(cls->flags & FeTovClassData::kAbiStyle2))
    return;
  // Under the second ABI style the method takes the introducing class's entry.
  auto entryOf = [&](FeDecl *member) {
    if (TovMethodRecord *m = tovMethodRecordOf(member))
      record.entryIdent = tovMethodEntryIdent(state, *m);
  };
  if (record.hasName) {
    if (FeDecl *m = tovNameRegistryFind(cls->methodTable,
                                        tovNameKey(tovMethodNameIdent(state, record)->text)))
      entryOf(m);
    return;
  }
  if (!record.decl)
    return;
  for (FeDecl *related : record.decl->relatedDecls)
    if (related && recordOfScope(related) == cls) {
      entryOf(related);
      return;
    }
}

void tovInheritMethod(TovState &state, TovMethodRecord &record, TovMethodRecord &overridden) {
  tovSetMethodName(state, record, tovMethodName(state, overridden, false).c_str(), true, false);
  FeTovClassData *owner = record.owningClass;
  FeDecl *od = overridden.decl;
  if (!owner || !owner->classType || !od || !od->ident)
    return;
  for (const FeBaseEntry &base : owner->classType->bases) {
    if (!base.base)
      continue;
    FeBinding *b = od->ident->findOrdinary(base.base);
    if (!b || !b->decl)
      continue;
    bool same = overridden.owningClass == base.base->tovClassInfo;
    for (const FeDecl *d = b->decl->firstDecl(); d && !same; d = d->nextDecl())
      same = d == od;
    for (FeDecl *r : od->relatedDecls)
      same = same || (r && r->scope() == b->decl->scope());
    if (same)
      tovSetIntroducingClass(state, record, overridden.introducingClass);
    return;
  }
}

void tovSetMethodName(TovState &state, TovMethodRecord &record, const char *name, bool check,
                      bool isExplicit) {
  if (!name)
    return;
  if (record.hasName && (record.flags1 & TovMethodRecord::kNameFixed)) {
    if (check && record.externalName != name)
      feReportAtToken(3509, record.decl ? record.decl->printName() : "",
                      record.externalName.c_str());
  } else if (!record.hasName || record.externalName != name) {
    FeTovClassData *owner = record.owningClass;
    if (record.hasName && owner)
      tovNameRegistryRemove(owner->methodTable, tovNameKey(record.externalName.c_str()));
    record.externalName = name;
    record.hasName = true;
    record.nameIdent = nullptr;
    if (tovIsSpecialMemberName(name))
      record.flags2 |= TovMethodRecord::kSpecialName;
    else
      record.flags2 &= static_cast<uint8_t>(~TovMethodRecord::kSpecialName);
    if (owner && (owner->flags & FeTovClassData::kAbiStyle3) &&
        ((record.flags2 & TovMethodRecord::kSpecialName) || isVirtual(record.decl)))
      tovInitStub(state, record);
    record.nameAsGiven = name;
    if (owner) {
      const FeSrcPos at = isExplicit ? tovCurrentTokenPosition(state)
                                     : (record.decl ? record.decl->position : FeSrcPos{});
      tovRegisterMemberName(*owner, record.externalName.c_str(), record.decl, at);
    }
  }
  if (isExplicit)
    record.flags1 |= TovMethodRecord::kNameFixed;
}

const std::string &tovMethodName(TovState &state, TovMethodRecord &record, bool isExplicit) {
  if (record.hasName)
    return record.externalName;
  FeDecl *d = record.decl;
  const char *own = d && d->ident ? d->ident->text : "";
  const bool mangledByDefault =
      (record.flags1 & TovMethodRecord::kMangled) &&
      !(record.introducingClass && (record.introducingClass->modelFlags & 1));
  std::string name = own;
  if (d && (tovStartsWithUnderscore(d) || (d->flags & kFeDeclImplicit) || mangledByDefault)) {
    FeScope *s = d->scope();
    FeClassType *cls = s && s->isClassScope() ? s->classType() : nullptr;
    if (const char *m = feEncodeName(own, cls, functionTypeOf(d)))
      name = m;
  }
  tovSetMethodName(state, record, name.c_str(), true, isExplicit);
  return record.externalName;
}

FeIdent *tovMethodNameIdent(TovState &state, TovMethodRecord &record) {
  if (!record.nameIdent)
    record.nameIdent = identLookup(tovMethodName(state, record, false).c_str(), -1, true);
  return record.nameIdent;
}

FeIdent *tovEntryIdent(int n) {
  char text[24];
  std::snprintf(text, sizeof text, "__e%d", n);
  return identLookup(text, -1, true);
}

FeIdent *tovMethodEntryIdent(TovState &state, TovMethodRecord &record) {
  if (record.entryIdent)
    return record.entryIdent;
  if (record.entryIndex == -1 && record.owningClass)
    tovClassDataVariable(state, *record.owningClass, false);
  if (record.entryIndex == -1)
    return nullptr; // not an entry of its class
  record.entryIdent = tovEntryIdent(record.entryIndex);
  return record.entryIdent;
}

FeIdent *tovComposeIdent(const char *prefix, const char *classText, const char *name) {
  std::string text = std::string(prefix) + classText + "_" + name;
  return identLookup(text.c_str(), -1, true);
}

FeDecl *tovMethodAlias(TovState &state, TovMethodRecord &record, const char *prefix,
                       FeTovClassData *cls, const char *name) {
  FeFunctionType *f = functionTypeOf(record.decl);
  if (!f)
    return nullptr;
  FeFunctionType *type = feCopyFunctionType(*f);
  FeTovClassData *owner = cls ? cls : record.owningClass;
  const std::string classText = owner ? tovClassExternalName(state, *owner, false) : "";
  const std::string member = name ? name : tovMethodName(state, record, false);
  return feDeclareRuntimeFunction(tovComposeIdent(prefix, classText.c_str(), member.c_str()), type,
                                  state.host.defaultLinkage);
}

FeDecl *tovRedispatchStub(TovState &state, TovMethodRecord &record) {
  if (!record.redispatchStub)
    record.redispatchStub =
        tovMethodAlias(state, record, "__tovR_", recordOfScope(record.decl), nullptr);
  return record.redispatchStub;
}

FeDecl *tovMethodProc(TovState &state, TovMethodRecord &record) {
  if (record.methodProc)
    return record.methodProc;
  if (calledThroughToken(record.decl)) {
    FeTovClassData *cls = (record.flags2 & TovMethodRecord::kTaken) ? recordOfScope(record.decl)
                                                                    : record.introducingClass;
    record.methodProc = tovMethodAlias(state, record, "__tovM_", cls, nullptr);
  } else {
    record.methodProc = tovMethodAlias(state, record, "__tovP_", nullptr, nullptr);
  }
  return record.methodProc;
}

FeDecl *tovInitStub(TovState &state, TovMethodRecord &record) {
  if (!record.initStub) {
    record.flags2 |= TovMethodRecord::kHasInitStub;
    record.initStub = tovMethodAlias(state, record, "__tovI_", recordOfScope(record.decl), nullptr);
  }
  return record.initStub;
}

FeExpr *tovMethodProcAddress(TovState &state, TovMethodRecord &record) {
  FeDecl *proc = tovMethodProc(state, record);
  if (!proc)
    return nullptr;
  const FeSrcPos none{};
  FeExpr *ref = makeDeclRefExpr(nullptr, none, nullptr, proc->ident, proc);
  ref->flags |= 0x40; // a direct reference
  FeExpr *address = makeAddressOfExpr(nullptr, none, ref);
  return makeCastExpr(nullptr, none, FeType::pointerTo(feBuiltinType('v'), nullptr), address);
}

void tovUseMethodProcName(TovState &state, TovMethodRecord &record) {
  if (calledThroughToken(record.decl))
    return;
  if (FeDecl *proc = tovMethodProc(state, record))
    tovSetExternalName(record.decl, proc->externalName());
}

bool tovUsesAbiStyle3(const TovMethodRecord &record) {
  const FeTovClassData *cls =
      ((record.flags2 & TovMethodRecord::kSpecialName) || isVirtual(record.decl))
          ? record.owningClass
          : record.introducingClass;
  return cls && (cls->flags & FeTovClassData::kAbiStyle3);
}

void tovSetExternalName(FeDecl *decl, const char *text) {
  // A second declaration sharing the name is left to its own naming.
  if (auto *e = dynamic_cast<FeExternDecl *>(decl))
    e->setExternalName(text ? text : "");
  else if (auto *v = dynamic_cast<FeExtNameVarDecl *>(decl))
    v->setExternalName(text ? text : "");
}

FeIdent *tovStaticMemberKey(const FeDecl *decl) {
  if (!decl || !decl->ident)
    return nullptr;
  const char *text = decl->ident->text;
  if (decl->storageClass() == kFeStatic && (decl->flags & (1u << 7)) &&
      std::string_view(text).substr(0, 4) == "__tf" && decl->ident->length > 6)
    return identLookup(text + 6, -1, true);
  return decl->ident;
}

FeDecl *tovStaticMemberVariable(TovState &state, FeDecl *member) {
  TovDataRecord *record = tovDataRecordOf(member);
  if (!record || !record->owningClass)
    return nullptr;
  if (record->staticVariable)
    return record->staticVariable;
  const std::string cls = tovClassExternalName(state, *record->owningClass, false);
  FeIdent *key = tovStaticMemberKey(member);
  FeIdent *name = tovComposeIdent("__tovS_", cls.c_str(), key ? key->text : "");
  if (FeBinding *b = feDeclareVariable(name, member->type, nullptr, true, true))
    record->staticVariable = b->decl;
  tovSetExternalName(member, "");
  return record->staticVariable;
}

FeDecl *tovStubFunction(TovState &state, FeDecl *function) {
  for (const auto &[f, stub] : state.stubFunctions)
    if (f == function)
      return stub;
  FeFunctionType *type = functionTypeOf(function);
  if (!type)
    return nullptr;
  FeFunctionType *copy = feCopyFunctionType(*type);
  copy->linkage = state.host.defaultLinkage;
  auto stub = std::make_unique<FeFreeFuncDecl>(feUniqueIdent(), nullptr);
  stub->type = copy;
  stub->flags |= kFeDeclImplicit;
  stub->storage = kFeStatic;
  FeDecl *d = stub.release();
  feEnterDecl(d, nullptr, false, kFeBindDeclared);
  state.stubFunctions.insert(state.stubFunctions.begin(), {function, d});
  return d;
}

} // namespace orx::fe
