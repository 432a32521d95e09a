// Names used inside class template patterns: a nested class of a pattern may use the members of
// the template's prototype class, and a name that lookup cannot find there is taken for a class.
// Both get placeholder declarations made by the parser.
#include "fe/fe_decl_spec.h"

#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {
namespace {

// feLookupTemplateContext goes outward from the parser's current scope to a class lying directly
// in a pattern, follows the same path by name inside the prototype class, and models a new type
// declaration on the tag it finds there. feImplicitPlaceholderClass does no such search and
// declares a class outright once feInTemplatePattern has said yes. Both enter the result as a tag
// binding, so the next tag lookup in that scope finds it in the identifier's list.
constexpr uint8_t kPatternKey = 104;
constexpr uint8_t kClassKey = 68;
constexpr uint32_t kBaseInfoComplete = 0x1;
constexpr uint32_t kComparedByRank = 0x40;        // class flag of a pattern's nested classes
constexpr uint32_t kComparedByArguments = 0x100;  // class flag
constexpr uint32_t kStandsForParameter = 0x10000; // type-name declaration flag

FeClassType *classOfScope(FeScope *s) { return s && s->isClassScope() ? s->classType() : nullptr; }

FeClassType *newClass(FeIdent *name, uint8_t key, FeScope *enclosing) {
  auto made = std::make_unique<FeClassType>(name, key);
  auto *cls = static_cast<FeClassType *>(feKeepMadeType(std::move(made)));
  cls->enclosing = enclosing;
  feRetain(enclosing);
  return cls;
}

} // namespace

// Maps the path from outer to inner onto the prototype, outermost step first. For B inside A
// inside outer, A is looked up in the prototype and B in the A found there. An unnamed class or a
// scope that is no class on the way gives null.
FeScope *feMapPrototypeScope(FeScope *inner, FeScope *outer, FeScope *prototype) {
  if (inner == outer)
    return prototype;
  FeClassType *cls = classOfScope(inner);
  if (!cls || !cls->name)
    return nullptr;
  FeScope *mapped = feMapPrototypeScope(inner->enclosing, outer, prototype);
  if (!mapped)
    return nullptr;
  FeBinding *b = cls->name->findTag(mapped);
  FeType *t = b && b->decl ? b->decl->type : nullptr;
  return t && t->isClass() ? static_cast<FeScope *>(t->asClass()) : nullptr;
}

FeBinding *feLookupTemplateContext(FeIdent *ident, bool tagMode) {
  if (!ident)
    return nullptr;
  FeScope *p = feParserContext().currentScope;
  // Stops at the nearest class that is not itself a pattern, passing over blocks and patterns.
  while (p && !(classOfScope(p) && classOfScope(p)->classKey != kPatternKey))
    p = p->enclosing;
  if (!p)
    return nullptr;
  // The search starts at p itself, which may already lie directly in the pattern.
  FeScope *q = p;
  for (; q; q = q->enclosing) {
    FeClassType *k = classOfScope(q);
    FeClassType *around = k ? classOfScope(k->enclosing) : nullptr;
    if (k && (k->classFlags & kComparedByRank) && around && around->classKey == kPatternKey)
      break;
  }
  if (!q)
    return nullptr;
  FeBinding *proto = identLookup("__prototype", -1, true)->findTag(q->enclosing);
  FeType *protoType = proto && proto->decl ? proto->decl->type : nullptr;
  if (!protoType || !protoType->isClass())
    return nullptr;
  // The walk from P to Q ends: every step goes outward and Q encloses P.
  FeScope *s = feMapPrototypeScope(p, q, protoType->asClass());
  if (!s)
    return nullptr;
  FeBinding *found = nullptr;
  if (tagMode) {
    found = ident->findTag(s);
  } else {
    int tag = 0;
    // findInScope prefers ordinary names, so outside tag mode an ordinary name hides a tag of the
    // same spelling and no placeholder is made.
    found = ident->findInScope(s, &tag);
    if (!tag)
      found = nullptr;
  }
  if (!found || !found->decl)
    return nullptr;
  auto *decl = new FeTypeDecl(ident, p);
  decl->access_ = kFePublic;
  decl->flags |= kFeDeclImplicit;
  FeType *was = found->decl->type;
  // An enumeration stays one. A class keeps its key, and any other type becomes a class with
  // kClassKey.
  if (was && was->isEnum()) {
    auto made = std::make_unique<FeEnumType>(ident);
    auto *e = static_cast<FeEnumType *>(feKeepMadeType(std::move(made)));
    e->enclosing = p;
    e->defined = true;
    decl->type = e;
  } else {
    const uint8_t key = was && was->isClass() ? was->asClass()->classKey : kClassKey;
    FeClassType *cls = newClass(ident, key, p);
    cls->classFlags |= kBaseInfoComplete;
    // The class and its declaration point at each other, so both links are set before the binding
    // is made.
    cls->typeNameDecl = decl;
    decl->type = cls;
  }
  return feAddDeclBinding(decl, p, false, kFeBindDeclared);
}

bool feInTemplatePattern(FeScope *scope) {
  for (FeScope *s = scope; s; s = s->enclosing)
    if (FeClassType *k = classOfScope(s))
      if (k->typeNameDecl && (k->typeNameDecl->flags & kStandsForParameter))
        return true;
  return false;
}

FeBinding *feImplicitPlaceholderClass(FeIdent *ident, FeScope *scope) {
  // Outside a pattern an unknown name stays unknown, and the caller gets null.
  if (!ident || !feInTemplatePattern(scope))
    return nullptr;
  auto *decl = new FeTypeDecl(ident, scope);
  decl->access_ = kFePublic;
  decl->flags |= kFeDeclImplicit;
  FeClassType *cls = newClass(ident, kClassKey, scope);
  cls->classFlags |= kBaseInfoComplete | kComparedByArguments;
  cls->typeNameDecl = decl;
  decl->type = cls;
  return feAddDeclBinding(decl, scope, false, kFeBindDeclared);
}

} // namespace orx::fe
