// Typedef names: a type-name declaration in its scope, or the repetition of the tag of the same
// type (`typedef struct S S;`); a typedef of an unnamed class or enumeration names it.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <memory>

namespace orx::fe {

namespace {

constexpr uint8_t kSignedKeyword = 63;
constexpr uint8_t kPatternKey = 104;

// Forgets the encoded names of CLS, of its member functions and of its nested types.
void forgetEncodedNames(FeClassType *cls) {
  cls->encodedForms[0] = cls->encodedForms[1] = nullptr;
  for (FeBinding *b = cls->members.head; b; b = b->link) {
    if (b->kind > 1 || b->scope() != cls)
      continue;
    for (FeDecl *d = b->decl; d; d = d->nextDecl())
      if (auto *f = dynamic_cast<FeExternDecl *>(d))
        f->clearExternalName();
  }
  for (FeBinding *b = cls->tagMembers.head; b; b = b->link) {
    if (b->kind > 1 || b->scope() != cls || !b->decl || !b->decl->type)
      continue;
    FeType *t = b->decl->type->unqualified();
    if (FeClassType *nested = t->asClass(); nested && nested != cls)
      forgetEncodedNames(nested);
    else if (t->isEnum())
      feNameUnnamedEnum(static_cast<FeEnumType *>(t), nullptr);
  }
}

// Where a typedef name goes: its own scope, or, while typedefs leave classes, the first scope
// around its classes (a template pattern's typedef goes where the pattern is being read).
FeScope *typedefScope(FeScope *scope) {
  if (!feDeclSwitches().typedefsLeaveClasses)
    return scope;
  FeScope *t = scope;
  while (t && t->isClassScope()) {
    if (t->classType()->classKey == kPatternKey)
      return feParserContext().currentScope;
    t = t->enclosing;
  }
  return t;
}

// The typedef's declaration is recorded where the caller asks for it.
void addTypedefReference(FeDecl &decl, const FeNamePart &part, const FeDeclareRequest &r) {
  if (r.xrefKind && decl.xref && !(part.flags & kFePartGenerated))
    decl.xref->addReference(1, part.position, part.xrefArgument);
}

} // namespace

void feNameUnnamedClass(FeClassType *cls, FeTypeDecl *typedefDecl) {
  if (typedefDecl) {
    cls->name = typedefDecl->ident;
    cls->namingTypedef = typedefDecl;
    cls->cachedText = nullptr;
    typedefDecl->flags |= kFeDeclNamesClass | kFeDeclNamingTypedef;
  }
  forgetEncodedNames(cls);
}

void feNameUnnamedEnum(FeEnumType *enumType, FeTypeDecl *typedefDecl) {
  if (typedefDecl) {
    enumType->name = typedefDecl->ident;
    enumType->cachedText = nullptr;
    typedefDecl->flags |= kFeDeclNamesClass | kFeDeclNamingTypedef;
  }
  if (enumType->encodedForms[0] || enumType->encodedForms[1]) {
    const bool both = enumType->encodedForms[1];
    enumType->encodedForms[0] = enumType->encodedForms[1] = nullptr;
    enumType->encodedName(0);
    if (both)
      enumType->encodedName(1);
  }
}

void feDeclareTypedefName(FeNamePart &part, FeType *type, FeDeclareRequest &r) {
  FeDeclSpec *spec = r.specifiers;
  FeScope *scope = r.scope;
  const char *name = part.ident ? part.ident->text : "";
  const auto report = [&part](int number, const char *a = nullptr, const char *b = nullptr) {
    part.flags |= 0x40;
    feReportAt(number, part.position, a, b);
  };
  if ((part.flags & kFePartQualified) && part.scope != scope) {
    report(3053, name);
    return;
  }
  // A class's own name and operator names cannot be typedef names: an ordinary member follows.
  const bool ownName = scope && scope->isClassScope() && !(part.flags & kFePartQualified) &&
                       scope->classType()->name == part.ident;
  if (ownName || part.operatorCode) {
    report(3091, "typedef", name);
    spec->flags &= ~kFeSpecTypedef;
    return;
  }
  FeScope *target = typedefScope(scope);
  auto decl = std::make_unique<FeTypeDecl>(part.ident, target);
  decl->flags |= kFeDeclTypedefName;
  if (spec->signKeyword == kSignedKeyword)
    decl->flags |= kFeDeclSigned;
  if (part.flags & kFePartGenerated)
    decl->flags |= kFeDeclImplicit;
  decl->type = type;
  decl->access_ = r.access;
  decl->position = part.position;
  FeDecl *sameTag = nullptr;
  if (!feCheckRedeclaration(decl.get(), target, &sameTag)) {
    part.flags |= 0x40;
    return;
  }
  if (sameTag) {
    if (!(sameTag->flags & kFeDeclTypedefName))
      sameTag->flags |= kFeDeclTypedefName | kFeDeclNamesClass;
    addTypedefReference(*sameTag, part, r);
    r.declared = sameTag;
    return;
  }
  if (target != scope && feDeclSwitches().typedefMoveWarning)
    report(3116, name);
  FeTypeDecl *made = decl.release();
  feAddDeclBinding(made, target, true, kFeBindDeclared);
  addTypedefReference(*made, part, r);
  r.declared = made;
  FeType *plain = type->unqualified();
  if (FeClassType *cls = plain->asClass(); cls && !cls->name)
    feNameUnnamedClass(cls, made);
  else if (plain->isEnum() && !static_cast<FeEnumType *>(plain)->name)
    feNameUnnamedEnum(static_cast<FeEnumType *>(plain), made);
}

} // namespace orx::fe
