// Data records of object-model classes: attribute names and their identifiers.
#include "tov/tov_data_record.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"
#include "tov_class_record.h"
#include "tov_member_naming.h"

#include <memory>
#include <string>

namespace orx::fe {

TovDataRecord *tovDataRecordOf(const FeDecl *decl) {
  return decl ? dynamic_cast<TovDataRecord *>(decl->tovRecord.get()) : nullptr;
}

TovDataRecord &tovAttachDataRecord(FeDecl &decl, FeTovClassData &owner) {
  auto record = std::make_unique<TovDataRecord>();
  TovDataRecord &r = *record;
  decl.tovRecord = std::move(record);
  tovInitDataRecord(r, owner, &decl);
  return r;
}

void tovInitDataRecord(TovDataRecord &record, FeTovClassData &owner, FeDecl *decl) {
  record = TovDataRecord{};
  record.owningClass = &owner;
  record.decl = decl;
}

void tovSetAttributeName(TovState &state, TovDataRecord &record, const char *name, bool check,
                         bool isExplicit, bool fromToken, bool noRegister) {
  if (!name)
    return;
  if (record.hasName && (record.flags & TovDataRecord::kNameFixed)) {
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
    if (!noRegister && owner) {
      const FeSrcPos at = isExplicit && fromToken
                              ? tovCurrentTokenPosition(state)
                              : (record.decl ? record.decl->position : FeSrcPos{});
      tovRegisterMemberName(*owner, record.externalName.c_str(), record.decl, at);
    }
  }
  if (isExplicit)
    record.flags |= TovDataRecord::kNameFixed;
}

const std::string &tovAttributeName(TovState &state, TovDataRecord &record, bool isExplicit,
                                    bool fromToken) {
  if (record.hasName)
    return record.externalName;
  FeDecl *d = record.decl;
  const char *own = d && d->ident ? d->ident->text : "";
  const bool classKeeps = record.owningClass && (record.owningClass->modelFlags & 1);
  const bool noMangling = state.host.stacks && state.host.stacks->top("TOVNoMangling") != 0;
  std::string name = own;
  if (d && (tovStartsWithUnderscore(d) || (!classKeeps && !noMangling))) {
    FeScope *s = d->scope();
    FeClassType *cls = s && s->isClassScope() ? s->classType() : nullptr;
    if (const char *m = feEncodeName(own, cls, nullptr))
      name = m;
  }
  tovSetAttributeName(state, record, name.c_str(), true, isExplicit, fromToken, false);
  return record.externalName;
}

FeIdent *tovAttributeNameIdent(TovState &state, TovDataRecord &record) {
  if (!record.nameIdent)
    record.nameIdent = identLookup(tovAttributeName(state, record, false, false).c_str(), -1, true);
  return record.nameIdent;
}

void tovCopyDataRecord(TovState &state, FeDecl &copy, FeDecl &copied, bool noRegister) {
  FeScope *s = copy.scope();
  while (s && !s->isClassScope())
    s = s->enclosing;
  FeTovClassData *owner = s ? s->classType()->tovClassInfo : nullptr;
  TovDataRecord *from = tovDataRecordOf(&copied);
  if (!owner || !from)
    return;
  TovDataRecord &r = tovAttachDataRecord(copy, *owner);
  tovSetAttributeName(state, r, tovAttributeName(state, *from, false, false).c_str(), false, false,
                      false, noRegister);
}

} // namespace orx::fe
