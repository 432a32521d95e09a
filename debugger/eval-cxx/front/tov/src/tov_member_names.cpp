// Member name texts and the member functions the object-model support declares in a class.
#include "tov_member_names.h"

#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_record.h"
#include "tov_member_naming.h"
#include "tov_method_record.h"
#include "tov_special_names.h"

#include <memory>
#include <vector>

namespace orx::fe {

void tovPrepareMemberNames(TovState &state, FeTovClassData &record, int mode) {
  if (!record.classType)
    return;
  for (FeDecl *d : tovClassMembers(*record.classType)) {
    if (TovMethodRecord *m = tovMethodRecordOf(d)) {
      tovMethodName(state, *m, mode != 0);
      continue;
    }
    if ((d->flags & kFeDeclFunction) || d->storageClass() == kFeStatic ||
        tovOfTemplateParameterType(d))
      continue;
    if (TovDataRecord *r = tovDataRecordOf(d))
      tovAttributeName(state, *r, true, false);
  }
}

FeDecl *tovDeclareGeneratedMethod(TovState &state, const char *name, FeClassType *cls,
                                  FeType *result, FeType *first, FeType *second) {
  if (!cls || !name)
    return nullptr;
  FeIdent *ident = identLookup(name, -1, true);
  std::vector<FeParamEntry> params;
  if (first)
    params.push_back(FeParamEntry{first, nullptr, nullptr});
  if (first && second)
    params.push_back(FeParamEntry{second, nullptr, nullptr});
  auto decl = std::make_unique<FeFunctionDecl>(ident, cls);
  decl->type = feFunctionOf(result, std::move(params), state.host.defaultLinkage);
  decl->access_ = kFePublic;
  decl->compilerGenerated = true;
  decl->setMemberOffset(0);
  FeDecl *d = decl.release();
  FeBinding *existing = ident->findOrdinary(cls);
  if (existing && existing->decl && existing->decl->scope() == cls &&
      feIsFunctionDecl(existing->decl))
    feEnterDecl(d, existing, cls, false, kFeBindDeclared);
  else
    feEnterDecl(d, cls, false, kFeBindDeclared);
  if (cls->tovClassInfo)
    tovAttachMethodRecord(state, *d, *cls->tovClassInfo);
  return d;
}

FeDecl *tovDeclareDefaultAssign(TovState &state, FeTovClassData &record, bool constSource,
                                bool volatileSource) {
  FeIdent *name = tovDefaultAssignName(state, constSource, volatileSource);
  const uint8_t qualifiers = (constSource ? 0x01 : 0) | (volatileSource ? 0x02 : 0);
  if (FeDecl *own = tovNameRegistryFind(record.methodTable, tovNameKey(name->text))) {
    own->tovCallFlags = static_cast<uint8_t>((own->tovCallFlags & ~0x03) | qualifiers);
    own->tovFlags |= 0x80;
    return own;
  }
  FeType *object = tovObjectPtrType(state);
  FeType *source = object;
  if (constSource || volatileSource)
    if (auto *p = dynamic_cast<FeDerivedType *>(object))
      source = FeType::pointerTo(FeType::qualifiedVariant(constSource, volatileSource, p->base),
                                 nullptr);
  FeDecl *made = tovDeclareGeneratedMethod(state, name->text, record.classType, object,
                                           tovAssignCtrlPtrType(state), source);
  if (TovMethodRecord *m = tovMethodRecordOf(made)) {
    m->flags1 = static_cast<uint8_t>((m->flags1 & ~0x07) | TovMethodRecord::kGenerated |
                                     (constSource ? TovMethodRecord::kConst : 0) |
                                     (volatileSource ? TovMethodRecord::kVolatile : 0));
    // Registered under its own name, so that a second request finds it.
    tovSetMethodName(state, *m, name->text, true, false);
  }
  return made;
}

FeDecl *tovDeclareDefaultInit(TovState &state, FeTovClassData &record) {
  FeType *v = feBuiltinType('v');
  record.defaultInitFunction =
      tovDeclareGeneratedMethod(state, "__tovDefaultInit", record.classType, v, v, nullptr);
  return record.defaultInitFunction;
}

FeDecl *tovDeclareDefaultCopyInit(TovState &state, FeTovClassData &record) {
  FeType *v = feBuiltinType('v');
  record.defaultCopyInitFunction =
      tovDeclareGeneratedMethod(state, "__tovDefaultCopyInit", record.classType, v, v, v);
  return record.defaultCopyInitFunction;
}

} // namespace orx::fe
