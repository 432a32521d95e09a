// The steps of the type correspondence test that see through templates: a member of a class
// pattern stands for the member of the same name in the corresponding class, and a class nested
// in an instance corresponds to the class nested in the matching instance.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr int kMaxNesting = 256;

// The class whose scope T is declared in, or null.
FeClassType *enclosingClass(FeType *t) {
  FeClassType *c = feClassOf(t);
  FeScope *s = c ? c->enclosing : t ? t->enclosingScope() : nullptr;
  return s && s->isClassScope() ? s->classType() : nullptr;
}

FeIdent *nameOf(FeType *t) {
  if (FeClassType *c = feClassOf(t))
    return c->name;
  if (t && t->form() == FeTypeForm::Enum)
    return static_cast<FeEnumType *>(t)->name;
  return nullptr;
}

FeType *counterpart(FeType *t, FeType *other, int depth) {
  FeIdent *name = nameOf(t);
  FeClassType *te = name ? enclosingClass(t) : nullptr;
  if (!te || !other || depth > kMaxNesting)
    return nullptr;
  FeClassType *tc = feClassOf(t);
  if (!((tc ? tc->classFlags : te->classFlags) & FeClassType::kPatternMember))
    return nullptr;
  FeClassType *oe = enclosingClass(other);
  if (!oe)
    return nullptr;
  // T's enclosing class resolved against OTHER's: the same class, its counterpart there, or a
  // class that corresponds to it.
  FeClassType *resolved = nullptr;
  if (te == oe)
    resolved = oe;
  else if (FeClassType *c = feClassOf(counterpart(te, oe, depth + 1)))
    resolved = c;
  else if (feConversionRank(te, oe) == 18)
    resolved = oe;
  if (!resolved)
    return nullptr;
  FeBinding *b = name->findTag(resolved);
  FeDecl *d = b ? b->decl : nullptr;
  if (!d || (d->flags & kFeDeclSharedType) || !d->type || d->type == t)
    return nullptr;
  return feClassOf(d->type) || d->type->form() == FeTypeForm::Enum ? d->type : nullptr;
}

void matchEnclosing(FeType *&slot, FeType *other, const FeDecl *otherDecl, int depth) {
  FeScope *declScope = otherDecl ? otherDecl->scope() : nullptr;
  FeClassType *e =
      declScope && declScope->isClassScope() ? declScope->classType() : enclosingClass(other);
  FeClassType *c = enclosingClass(slot);
  if (!e || !c || depth > kMaxNesting)
    return;
  FeTypeDecl *cd = c->typeNameDecl;
  if (cd && (cd->flags & kFeDeclSharedType)) {
    // The enclosing class stands for a template parameter.
    auto *p =
        (cd->flags & kFeDeclTemplateParam) ? dynamic_cast<FeTemplateTypeParamDecl *>(cd) : nullptr;
    if (p && (p->flags & kFeDeclUnboundParam)) {
      p->flags &= ~kFeDeclUnboundParam;
      p->type = e;
      slot = other;
    } else if (cd->type == e) {
      slot = other;
    }
    return;
  }
  if (c->classFlags & FeClassType::kInstance) {
    FeType *enclosing = c;
    matchEnclosing(enclosing, e, nullptr, depth + 1);
    if (enclosing == e)
      slot = other;
  }
}

} // namespace

FeType *feCounterpartType(FeType *t, FeType *other) { return counterpart(t, other, 0); }

void feMatchEnclosingInstance(FeType *&slot, FeType *other, const FeDecl *otherDecl) {
  matchEnclosing(slot, other, otherDecl, 0);
}

} // namespace orx::fe
