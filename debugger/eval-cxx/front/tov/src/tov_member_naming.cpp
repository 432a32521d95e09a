// Member names of an object-model class: one registry for methods and attributes.
#include "tov_member_naming.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"
#include "tov_class_record.h"

#include <string>

namespace orx::fe {

FeSrcPos tovCurrentTokenPosition(TovState &state) {
  return state.host.tokenPosition ? state.host.tokenPosition() : FeSrcPos{};
}

void tovRegisterMemberName(FeTovClassData &owner, const char *name, FeDecl *decl,
                           const FeSrcPos &position) {
  const FeTextEntry *key = tovNameKey(name);
  FeSrcPos earlier;
  if (!tovNameRegistryAdd(owner.methodTable, key, decl, position, &earlier))
    return;
  const char *cls = owner.classType ? owner.classType->declText() : nullptr;
  feReportAtToken(3508, name, cls ? cls : "");
  if (earlier.line <= 0)
    return;
  const std::string line = std::to_string(earlier.line);
  const char *file = feFileName(earlier.file);
  feReportAtToken(3378, key->text, line.c_str(), file ? file : "");
}

std::vector<FeDecl *> tovClassMembers(FeClassType &cls) {
  std::vector<FeDecl *> out;
  for (FeBinding *b = cls.members.head; b; b = b->link) {
    if (b->kind != kFeBindDeclared || !b->decl || b->decl->scope() != &cls)
      continue;
    for (const FeDecl *d = b->decl->firstDecl(); d; d = d->nextDecl())
      out.push_back(const_cast<FeDecl *>(d));
  }
  return out;
}

bool tovOfTemplateParameterType(const FeDecl *decl) {
  return !decl->type || decl->type->form() == FeTypeForm::Placeholder;
}

bool tovStartsWithUnderscore(const FeDecl *decl) {
  return decl && decl->ident && decl->ident->text[0] == '_';
}

} // namespace orx::fe
