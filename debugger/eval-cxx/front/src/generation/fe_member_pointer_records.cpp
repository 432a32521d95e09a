// The structures that describe the run-time values of member pointers, one per representation
// family, made on first use; and which family a member pointer belongs to.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

constexpr uint8_t kStructKey = 76;
constexpr uint8_t kDataMemberStorage = 99;

// The records of the current front-end state, by special name 205 to 208.
FeClassType *gRecords[4] = {};

FeType *longType() { return feBuiltinType('l'); }
FeType *voidPointerPointer() {
  return FeType::pointerTo(FeType::pointerTo(feBuiltinType('v'), nullptr), nullptr);
}
FeType *voidFunctionPointer() {
  return FeType::pointerTo(feNewFunctionType(feBuiltinType('v')), nullptr);
}

void member(FeClassType *cls, const char *name, FeType *type) {
  FeBinding *b = feDeclareVariable(identLookup(name, -1, true), type, cls, false, true);
  if (auto *v = b ? dynamic_cast<FeVarDecl *>(b->decl) : nullptr)
    v->storage = kDataMemberStorage;
}

FeClassType *build(int kind) {
  FeIdent *name = feOperatorIdent(kind);
  auto *cls =
      static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(name, kStructKey)));
  switch (kind) {
  case kFeMemberPointerRecord:
    member(cls, "__mdisp", longType());
    member(cls, "__pdisp", longType());
    break;
  case kFeMemberFunctionPointerRecord:
    member(cls, "__faddr", voidFunctionPointer());
    member(cls, "__fdisp", longType());
    member(cls, "__tdisp", longType());
    member(cls, "__pdisp", longType());
    break;
  case kFeTovDataMemberRecord:
    member(cls, "__token", voidPointerPointer());
    member(cls, "__mdisp", longType());
    member(cls, "__gettoken", voidPointerPointer());
    member(cls, "__settoken", voidPointerPointer());
    break;
  default:
    member(cls, "__token", FeType::pointerTo(voidFunctionPointer(), nullptr));
    break;
  }
  cls->markDefined();
  if (!cls->laidOut())
    cls->layOut();
  feDeclareTypeName(name, cls, nullptr);
  return cls;
}

} // namespace

FeClassType *feMemberPointerRecord(int kind) {
  if (kind < kFeMemberPointerRecord || kind > kFeTovMemberFunctionRecord)
    return nullptr;
  FeClassType *&slot = gRecords[kind - kFeMemberPointerRecord];
  if (!slot)
    slot = build(kind);
  return slot;
}

void feMemberPointerRecordsForget() {
  for (FeClassType *&r : gRecords)
    r = nullptr;
}

FeClassType *feTovMemberFunctionRepresentation() {
  return feMemberPointerRecord(kFeTovMemberFunctionRecord);
}

FeClassType *feTovDataMemberRepresentation() {
  return feMemberPointerRecord(kFeTovDataMemberRecord);
}

FeMemberPointerForm feMemberPointerFormOf(FeType *member, FeClassType &cls) {
  const bool tov = feTovClassData(cls) != nullptr;
  const bool virtualBases = !cls.virtualBases().empty();
  if (member && member->isFunction()) {
    if (tov)
      return FeMemberPointerForm::TovFunction;
    if (virtualBases)
      return FeMemberPointerForm::FunctionVirtualBases;
    if (cls.bases.size() > 1)
      return FeMemberPointerForm::FunctionMultipleBases;
    return FeMemberPointerForm::FunctionSingleBase;
  }
  if (tov)
    return FeMemberPointerForm::TovData;
  return virtualBases ? FeMemberPointerForm::DataVirtualBases : FeMemberPointerForm::Data;
}

FeClassType *FeMemberPointerType::representation() {
  switch (valueForm) {
  case FeMemberPointerForm::TovFunction:
    return feTovMemberFunctionRepresentation();
  case FeMemberPointerForm::FunctionVirtualBases:
  case FeMemberPointerForm::FunctionMultipleBases:
  case FeMemberPointerForm::FunctionSingleBase:
    return feMemberPointerRecord(kFeMemberFunctionPointerRecord);
  case FeMemberPointerForm::TovData:
    return feTovDataMemberRepresentation();
  default:
    return feMemberPointerRecord(kFeMemberPointerRecord);
  }
}

} // namespace orx::fe
