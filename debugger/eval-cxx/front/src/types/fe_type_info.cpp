// Run-time type descriptors: one global object of the class "eti_cplusplus" per type code, and
// the classes a typeid names, the program's own or incomplete ones made here.
#include "fe/fe_type_info.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_special_names.h"
#include "fe/fe_type.h"

#include <memory>
#include <string>

namespace orx::fe {

namespace {

constexpr uint8_t kClassKey = 68;
constexpr uint8_t kStructKey = 76;
constexpr uint32_t kRuntimeClassFlag = 0x100;
constexpr int kVtableEntryKind = 214; // "__vftyp"

// The front end's own entry class, made when the program declares none; one of the made types.
FeClassType *&ownVtableEntry() {
  static FeClassType *cls = nullptr;
  return cls;
}

// The class the file level's tag NAME declares, else a new incomplete one.
FeClassType *fileClass(const char *name) {
  FeIdent *ident = identLookup(name, -1, true);
  if (FeBinding *b = ident->findTag(nullptr); b && b->decl && b->decl->type)
    if (FeClassType *cls = b->decl->type->unqualified()->asClass())
      return cls;
  auto *cls =
      static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(ident, kClassKey)));
  cls->classFlags |= kRuntimeClassFlag;
  feDeclareTypeName(ident, cls, nullptr);
  return cls;
}

} // namespace

FeClassType *feEtiClass() { return fileClass("eti_cplusplus"); }

FeClassType *feTypeInfoClass() { return fileClass("type_info"); }

const FeDecl *feExtendedTypeInfoDecl(FeType *type) {
  const std::string name = std::string("__extended_type_infoXT") + type->encodedName() + "_";
  FeIdent *ident = identLookup(name.c_str(), static_cast<int32_t>(name.size()), true);
  FeClassType *eti = feEtiClass();
  if (FeBinding *b = ident->findOrdinary(nullptr); b && b->decl && b->decl->type == eti)
    return b->decl;
  FeBinding *b = feDeclareVariable(ident, eti, nullptr, false, false);
  b->decl->flags |= 1u;
  b->decl->complete();
  return b->decl;
}

const char *feTypeInfoVtableName() { return "__vft13eti_cplusplus9type_info"; }

const char *feTovTypeInfoVtableName() { return "__vft7eti_TOV9type_info"; }

const FeDecl *feTypeInfoVtableDecl() {
  FeIdent *ident = identLookup(feTypeInfoVtableName(), -1, true);
  if (FeBinding *b = ident->findOrdinary(nullptr); b && b->decl)
    return b->decl;
  FeBinding *b = feDeclareVariable(ident, FeType::arrayOf(feDeclareVtableEntryClass(), nullptr),
                                   nullptr, false, true);
  b->decl->complete();
  return b->decl;
}

bool feEtiClassHasMembers(FeClassType *cls) {
  if (!cls || !cls->members.head)
    return false;
  static const char *const kMembers[] = {
      "typeName",         "mangledName",         "tsize",        "tDefaultConstructor",
      "tCopyConstructor", "tDestructor",         "tNewOperator", "tNewArrayOperator",
      "tDeleteOperator",  "tDeleteArrayOperator"};
  for (const char *m : kMembers)
    if (!identLookup(m, -1, true)->findOrdinary(cls))
      return false;
  return true;
}

// Looked up each time: the file scope's declarations are those of the compilation now.
FeClassType *feVtableEntryClass() {
  FeIdent *ident = feOperatorIdent(kVtableEntryKind);
  FeBinding *b = ident ? ident->findTag(nullptr) : nullptr;
  return b && b->decl && b->decl->type ? b->decl->type->unqualified()->asClass() : nullptr;
}

FeClassType *feDeclareVtableEntryClass() {
  if (FeClassType *cls = feVtableEntryClass())
    return cls;
  if (ownVtableEntry())
    return ownVtableEntry();
  FeIdent *ident = identLookup(feSpecialName(kVtableEntryKind), -1, true);
  auto *cls =
      static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(ident, kStructKey)));
  const std::pair<const char *, FeType *> fields[] = {
      {"__faddr", FeType::pointerTo(feNewFunctionType(feBuiltinType('v')), nullptr)},
      {"__tdisp", feBuiltinType('l')}};
  for (const auto &[field, type] : fields) {
    FeBinding *b = feDeclareVariable(identLookup(field, -1, true), type, cls, false, true);
    if (auto *v = b ? dynamic_cast<FeVarDecl *>(b->decl) : nullptr)
      v->storage = 99;
  }
  cls->markDefined();
  cls->layOut();
  ownVtableEntry() = cls;
  return cls;
}

void feVtableEntryClassForget() { ownVtableEntry() = nullptr; }

} // namespace orx::fe
