// Name lookup: one list walk per scope outward, declarations made on demand from the debuggee's
// symbols, inherited members cached as bindings of the derived class.
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_symbol_source.h"
#include "fe/fe_type.h"
#include "fe/fe_vec_helpers.h"
#include "fe/fe_xref.h"

#include <cstring>
#include <memory>

namespace orx::fe {
namespace {

// Resolves identifiers and builds the bindings they resolve to. An identifier carries one list of
// ordinary bindings and one of tag bindings; findOrdinary and findTag read these first, then turn
// to the scope's symbol source and the base classes. What they find there goes through feEnterDecl
// or feAddDeclBinding like any other declaration, so the next lookup is answered from the list. A
// null scope stands for the file level, which also holds the use and ambiguity records and is
// emptied by feTearDownFileLevel.
void pushOnIdent(FeNameBinding *b, FeNameBinding *&head) {
  b->ident = b->decl ? b->decl->ident : nullptr;
  b->pushOn(head);
}

FeBinding *findIn(FeNameBinding *head, const FeScope *scope) {
  for (FeNameBinding *b = head; b; b = b->nextOnIdent)
    if (b->scope() == scope)
      return b;
  return nullptr;
}

FeSymbolNode *symbolSourceOf(const FeScope *scope) {
  return scope ? scope->symbolSource : feGlobalSymbolSource();
}

// Puts a local binding in its place: a parameter at position N goes N-th.
void insertLocal(FeLocalScope &scope, FeBinding *b) {
  const auto *param = dynamic_cast<const FeParamDecl *>(b->decl);
  // Positions count from 1; 0 stands for anything that is simply appended.
  const unsigned n = param && (b->decl->flags & kFeDeclParameter) ? param->position : 0;
  FeBindingList &list = scope.bindings;
  if (n == 0) {
    list.append(b);
    return;
  }
  if (n == 1 || !list.head) {
    b->link = list.head;
    list.head = b;
    if (!list.tail)
      list.tail = b;
    return;
  }
  FeBinding *after = list.head;
  // Counting from 2 leaves after on entry n-1: for position 3 in A, B, C it stops at B and the
  // parameter becomes the third. In a shorter list it stops at the last entry.
  for (unsigned i = 2; i < n && after->link; ++i)
    after = after->link;
  b->link = after->link;
  after->link = b;
  // Without this the next append would start from an entry that is no longer the last.
  if (list.tail == after)
    list.tail = b;
}

// Picks the binding type by how the member is reached. The virtual base test comes first, so such
// a binding gets the virtual base type even when it also hides others.
std::unique_ptr<FeBinding> newMemberBinding(const FeDecl *decl, const FeScope *scope, uint8_t kind,
                                            bool hiding) {
  if (feIsFunctionDecl(decl)) {
    if (kind == kFeBindViaVirtualBase)
      return std::make_unique<FeVirtualBaseFunctionBinding>();
    if (hiding)
      return std::make_unique<FeMemberFunctionBinding>();
    return std::make_unique<FeMemberBinding>();
  }
  if (kind == kFeBindViaVirtualBase)
    return std::make_unique<FeVirtualBaseMemberBinding>();
  if (hiding)
    return std::make_unique<FeHidingMemberBinding>();
  if (decl->scope() == scope && kind != kFeBindViaNonVirtualBases)
    return std::make_unique<FeMemberBinding>();
  return std::make_unique<FeBaseMemberBinding>();
}

void appendMemberOrder(FeClassType &cls, FeDecl *member, FeDecl *typeDecl, uint8_t kind) {
  auto r = std::make_unique<FeMemberOrderRecord>();
  r->member = member;
  r->typeDecl = typeDecl;
  r->kind = kind;
  feAppendMember(r.release(), &cls);
}

void pushFunctionRecord(FeBinding &to, FeDecl *decl, uint8_t kind) {
  auto r = std::make_unique<FeFunctionRecord>();
  r->decl = decl;
  r->kind = kind;
  // Records are pushed in front, so a copied list comes out in reverse order.
  r->link = to.functionRecords();
  to.setFunctionRecords(r.release());
}

// A member function that hides inherited ones keeps what they knew of their functions and their
// virtual overloads.
void copyFunctionRecords(FeBinding &made, const FeBinding *hidden) {
  for (const FeBinding *h = hidden; h; h = h->link) {
    for (const FeBinding *r = h->functionRecords(); r; r = r->link)
      pushFunctionRecord(made, r->decl, r->kind);
    // A hidden binding without a declaration passes on its records but has no overloads to look
    // through.
    if (!h->decl)
      continue;
    // Each virtual overload is noted with the kind by which the hidden binding reached it.
    for (const FeDecl *d = h->decl->firstDecl(); d; d = d->nextDecl())
      if (d->flags & kFeDeclVirtual)
        pushFunctionRecord(made, const_cast<FeDecl *>(d), h->kind);
  }
}

// The constructors and the destructor of a class are found through its own fields.
void noteSpecialMember(FeClassType &cls, const FeIdent *ident, FeBinding *binding) {
  if (std::strcmp(ident->text, "__ct") == 0) {
    cls.constructors = binding;
    cls.classFlags |= FeClassType::kHasConstructors;
  } else if (std::strcmp(ident->text, "__dt") == 0) {
    cls.destructor = binding;
    cls.classFlags |= FeClassType::kHasDestructor;
  }
}

FeBinding *makeNameBinding(FeDecl *decl, FeScope *scope, bool replace, uint8_t kind) {
  FeIdent *ident = decl->ident;
  // A scope that is neither the file level nor a local scope leaves the binding on the
  // identifier's list alone.
  if (!scope || !scope->isClassScope()) {
    auto b = std::make_unique<FePlainBinding>();
    b->decl = decl;
    b->kind = kind;
    b->setScope(scope);
    FePlainBinding *p = b.release();
    pushOnIdent(p, ident->ordinaryBindings);
    if (!scope)
      feFileLevel().ordinary.append(p);
    else if (auto *local = dynamic_cast<FeLocalScope *>(scope))
      insertLocal(*local, p);
    return p;
  }
  FeClassType &cls = *scope->classType();
  // Inherited bindings of the name are hidden by the new one.
  FeBinding *hidden = nullptr;
  if (replace) {
    for (FeBinding *b = cls.members.head; b;) {
      // Read first, because link is reused below to chain the hidden bindings.
      FeBinding *next = b->link;
      // Kinds above 1 are inherited; a member the class declares itself is left in place.
      if (static_cast<FeNameBinding *>(b)->ident == ident && b->kind > 1) {
        cls.members.remove(b);
        // Taken off the identifier's list as well, since the old and the new binding share this
        // scope and findIn tells bindings apart by scope alone.
        if (auto *nb = dynamic_cast<FeNameBinding *>(b))
          nb->takeOff(ident->ordinaryBindings);
        b->link = hidden;
        hidden = b;
      }
      b = next;
    }
  }
  std::unique_ptr<FeBinding> made = newMemberBinding(decl, scope, kind, hidden != nullptr);
  made->decl = decl;
  made->kind = kind;
  made->setScope(scope);
  if (hidden) {
    made->setHiddenBindings(hidden);
    if (feIsFunctionDecl(decl))
      copyFunctionRecords(*made, hidden);
  }
  auto *p = static_cast<FeNameBinding *>(made.release());
  pushOnIdent(p, ident->ordinaryBindings);
  cls.members.append(p);
  if (kind == kFeBindDeclared) // constructors are not inherited
    noteSpecialMember(cls, ident, p);
  const FeScopeSettings &s = feScopeSettings();
  if ((s.memberOrder || s.objectModel || s.classLayoutListing) && kind == kFeBindDeclared &&
      !(decl->flags & kFeDeclFunction))
    appendMemberOrder(cls, decl, nullptr, 3);
  return p;
}

FeBinding *makeTagBinding(FeDecl *decl, FeScope *scope, bool replace, uint8_t kind) {
  FeIdent *ident = decl->ident;
  std::unique_ptr<FeTagBinding> b;
  if (scope && scope->isClassScope())
    b = std::make_unique<FeMemberTagBinding>();
  else
    b = std::make_unique<FePlainTagBinding>();
  b->decl = decl;
  b->kind = kind;
  b->setScope(scope);
  FeTagBinding *p = b.release();
  pushOnIdent(p, ident->tagBindings);
  if (!scope) {
    feFileLevel().tags.append(p);
  } else if (auto *local = dynamic_cast<FeLocalScope *>(scope)) {
    local->tagBindings.append(p);
  } else if (FeClassType *cls = scope->classType()) {
    // Inherited tag bindings of the name are destroyed here, while makeNameBinding keeps the
    // ordinary ones as hidden bindings of the new one.
    if (replace) {
      for (FeBinding *old = cls->tagMembers.head; old;) {
        FeBinding *next = old->link;
        if (old != p && static_cast<FeNameBinding *>(old)->ident == ident && old->kind > 1) {
          cls->tagMembers.remove(old);
          // Unlinked before it is destroyed, so the identifier's list keeps no pointer to it.
          old->unlink();
          std::unique_ptr<FeBinding> gone(old);
        }
        old = next;
      }
    }
    cls->tagMembers.append(p);
    const FeScopeSettings &s = feScopeSettings();
    if ((s.memberOrder || s.objectModel) && kind == kFeBindDeclared)
      appendMemberOrder(*cls, nullptr, decl, 2);
  }
  return p;
}

// What the direct bases of a class answer for a name.
struct Inherited {
  FeBinding *hit = nullptr;
  uint32_t offset = 0;
  FeClassType *virtualBase = nullptr;
  bool ambiguous = false;
  FeClassType *secondClass = nullptr;
  FeDecl *secondDecl = nullptr;
};

Inherited searchBases(FeClassType &cls, FeIdent *ident, bool tag) {
  Inherited r;
  for (const FeBaseEntry &e : cls.bases) {
    // The lookup in the base searches that base's own bases in turn and leaves a binding in each
    // class it passes through, so a deep hierarchy is walked once per name.
    FeBinding *hit = tag ? ident->findTag(e.base) : ident->findOrdinary(e.base);
    if (!hit)
      continue;
    FeClassType *viaVirtual = e.isVirtual()                        ? e.base
                              : hit->kind == kFeBindViaVirtualBase ? hit->virtualBase()
                                                                   : nullptr;
    // A member at 4 in a non-virtual base at 8 gives 12. Behind a virtual base the hit's offset is
    // taken as it stands, because the place of that base is not fixed within the derived class.
    const uint32_t offset = e.isVirtual() || hit->kind == kFeBindViaVirtualBase
                                ? hit->offset()
                                : e.offset + hit->offset();
    // The first base with an answer supplies the result; later bases can only make it ambiguous.
    if (!r.hit) {
      r.hit = hit;
      r.offset = offset;
      r.virtualBase = viaVirtual;
      continue;
    }
    // Two hits through the same virtual base meet in one shared subobject and do not clash. One
    // hit through a virtual base and another that is not, or two through different virtual bases,
    // do.
    if (viaVirtual != r.virtualBase && (viaVirtual || r.virtualBase)) {
      r.ambiguous = true;
      r.secondClass = e.base;
      r.secondDecl = hit->decl;
      break;
    }
  }
  return r;
}

// Binds the base's declaration in the derived class under an inherited kind. The declaration keeps
// its own scope, and replace is false, so nothing is hidden.
FeBinding *bindInherited(FeClassType &cls, const Inherited &r, bool tag) {
  const uint8_t kind = r.virtualBase ? kFeBindViaVirtualBase : kFeBindViaNonVirtualBases;
  FeBinding *b = tag ? feAddDeclBinding(r.hit->decl, &cls, false, kind)
                     : feEnterDecl(r.hit->decl, &cls, false, kind);
  // An ambiguous name still gets its binding; the mark and the second candidate are there for
  // whoever uses it.
  if (r.ambiguous)
    feMarkAmbiguous(b, r.secondClass, r.secondDecl);
  if (r.virtualBase)
    b->setVirtualBase(r.virtualBase);
  b->setOffset(r.offset);
  return b;
}

FeBinding *implicitOrdinary(FeIdent *ident, FeScope *scope) {
  FeSymbolNode *source = symbolSourceOf(scope);
  // Without a symbol source the lookup ends here, before the bases are searched.
  if (!source)
    return nullptr;
  if (FeSymbol *sym = symFindVar(ident->text, source)) {
    auto decl = std::make_unique<FeMemberVarDecl>(ident, scope);
    // A type a block declares is found from the scope of the name outwards.
    decl->type = feTypeFromEncoding(symType(sym), scope);
    decl->symbol = sym;
    decl->flags |= kFeDeclDebuggee;
    const bool member = scope && scope->isClassScope();
    if (member) {
      const FeMemberLocation where = symMemberLocation(sym, source);
      decl->setMemberOffset(where.offset);
      // A negative width marks a member that is no bit-field.
      if (where.bitWidth >= 0)
        decl->setBitField(where.bitWidth, where.bitOffset, where.bitUnsigned);
      if (where.flags & 1)
        decl->storage = kFeStatic;
      decl->access_ = kFePublic;
    }
    FeDecl *d = decl.release();
    FeBinding *b = feEnterDecl(d, scope, false, kFeBindDeclared);
    // The binding carries the offset too, since searchBases reads it from the binding and not from
    // the declaration.
    if (member)
      b->setOffset(d->memberOffset());
    return b;
  }
  // Only classes have bases to go on with.
  if (!scope || !scope->isClassScope())
    return nullptr;
  const Inherited r = searchBases(*scope->classType(), ident, false);
  return r.hit ? bindInherited(*scope->classType(), r, false) : nullptr;
}

FeBinding *implicitTag(FeIdent *ident, FeScope *scope) {
  FeSymbolNode *source = symbolSourceOf(scope);
  if (!source)
    return nullptr;
  if (FeSymbol *sym = symFindType(ident->text, source)) {
    FeType *type = feTypeFromEncoding(symType(sym), scope);
    FeClassType *cls = type ? type->asClass() : nullptr;
    // Decoding a class of this same name may already have bound it in the scope, so the list is
    // read again instead of adding a second binding. Any other type, such as one reached through a
    // typedef name, gets its own declaration below.
    if (cls && cls->name == ident)
      return findIn(ident->tagBindings, scope);
    auto decl = std::make_unique<FeTypeDecl>(ident, scope);
    decl->type = type;
    decl->symbol = sym;
    decl->flags |= kFeDeclDebuggee;
    return feAddDeclBinding(decl.release(), scope, false, kFeBindDeclared);
  }
  if (!scope || !scope->isClassScope())
    return nullptr;
  const Inherited r = searchBases(*scope->classType(), ident, true);
  return r.hit ? bindInherited(*scope->classType(), r, true) : nullptr;
}

// Entries are made for source declarations only, once, while cross-referencing is on.
bool wantsXrefEntry(const FeDecl &decl) {
  const FeScopeSettings &s = feScopeSettings();
  return s.crossReference && !s.crossReferenceSuppressed && !(decl.flags & kFeDeclImplicit) &&
         !decl.xref;
}

void reportAt(int n, const FeDecl &decl, const char *insert2 = nullptr) {
  const FeSrcPos &p = decl.position;
  // Columns are stored from 1 and reported from 0: column 5 becomes 4, and 0, for an unknown
  // column, stays 0. A line that is not positive is reported as 0.
  feReport(n, p.file, p.line > 0 ? static_cast<uint32_t>(p.line) : 0, p.column ? p.column - 1u : 0u,
           decl.ident ? decl.ident->text : "", insert2);
}

} // namespace

FeBinding *FeIdent::findOrdinary(FeScope *scope) {
  if (FeBinding *b = findIn(ordinaryBindings, scope))
    return b;
  return implicitOrdinary(this, scope);
}

FeBinding *FeIdent::findTag(FeScope *scope) {
  if (FeBinding *b = findIn(tagBindings, scope))
    return b;
  return implicitTag(this, scope);
}

// An ordinary name hides a tag of the same spelling in the same scope. tag is set to 1 for a tag
// and to 0 otherwise, also when nothing is found.
FeBinding *FeIdent::findInScope(FeScope *scope, int *tag) {
  if (FeBinding *b = findOrdinary(scope)) {
    if (tag)
      *tag = 0;
    return b;
  }
  FeBinding *b = findTag(scope);
  if (tag)
    *tag = b ? 1 : 0;
  return b;
}

FeBinding *FeIdent::lookupOutward(FeScope *scope, int *tag) {
  for (FeScope *s = scope; s; s = s->enclosing)
    if (FeBinding *b = findInScope(s, tag))
      return b;
  // The file level has no scope object, so the loop ends before reaching it and it is asked
  // separately.
  return findInScope(nullptr, tag);
}

FeBinding *FeIdent::lookupOrdinaryOutward(FeScope *scope) {
  for (FeScope *s = scope; s; s = s->enclosing)
    if (FeBinding *b = findOrdinary(s))
      return b;
  return findOrdinary(nullptr);
}

FeBinding *FeIdent::lookupTagOutward(FeScope *scope) {
  for (FeScope *s = scope; s; s = s->enclosing)
    if (FeBinding *b = findTag(s))
      return b;
  return findTag(nullptr);
}

bool feIsFunctionDecl(const FeDecl *decl) {
  constexpr uint32_t kPlaceholderOrFunction = 0x01000000 | 0x02000000;
  return decl && ((decl->flags & kFeDeclFunction) ||
                  (decl->type && (decl->type->kindWord & kPlaceholderOrFunction)));
}

// With a binding given, the declaration joins its overload set, and replace and kind are not used.
FeBinding *feEnterDecl(FeDecl *decl, FeBinding *binding, FeScope *scope, bool replace,
                       uint8_t kind) {
  if (binding)
    feAddToOverloadSet(binding, decl);
  else
    binding = makeNameBinding(decl, scope, replace, kind);
  // A function declared inside a block gets no cross-reference entry here.
  const bool localFunction = feIsFunctionDecl(decl) && scope && !scope->isClassScope();
  if (wantsXrefEntry(*decl) && !localFunction)
    decl->xref = feXrefNewEntry(decl, nullptr);
  return binding;
}

FeBinding *feEnterDecl(FeDecl *decl, FeScope *scope, bool replace, uint8_t kind) {
  return feEnterDecl(decl, nullptr, scope, replace, kind);
}

std::unique_ptr<FeBinding> feNewMemberBinding(const FeDecl *decl, const FeScope *scope,
                                              uint8_t kind, bool hiding) {
  return newMemberBinding(decl, scope, kind, hiding);
}

FeBinding *feAddDeclBinding(FeDecl *decl, FeScope *scope, bool replace, uint8_t kind) {
  FeBinding *b = makeTagBinding(decl, scope, replace, kind);
  if (wantsXrefEntry(*decl))
    decl->xref = feXrefNewEntry(nullptr, decl);
  return b;
}

// With cls given, null means that the member is declared in cls itself. Without it, the nearest
// class around scope is the answer if it derives from the member's class, and otherwise the
// member's own scope is.
FeScope *feNamingClass(FeClassType *cls, const FeDecl *member, FeScope *scope) {
  FeScope *own = member ? member->scope() : nullptr;
  const bool ownIsClass = own && own->isClassScope();
  if (cls)
    return ownIsClass && own->classType() == cls ? nullptr : static_cast<FeScope *>(cls);
  FeScope *nearest = scope;
  while (nearest && !nearest->isClassScope())
    nearest = nearest->enclosing;
  if (nearest && ownIsClass && nearest->classType()->findBasePath(own->classType()))
    return nearest;
  return own;
}

// Takes over the record. It is added at the tail, so the list keeps the order in which members
// were declared.
void feAppendMember(FeMemberOrderRecord *record, FeScope *classScope) {
  FeClassType *cls = classScope ? classScope->classType() : nullptr;
  if (!cls) {
    std::unique_ptr<FeMemberOrderRecord> gone(record); // only classes keep member order
    return;
  }
  record->link = nullptr;
  if (cls->memberOrderTail)
    cls->memberOrderTail->link = record;
  else
    cls->memberOrder = record;
  cls->memberOrderTail = record;
}

// Returns the nearest class around scope if ident names it, either directly or through a type name
// whose class has the same name.
FeScope *feEnclosingClassOf(FeIdent *ident, FeScope *scope, bool tag) {
  FeScope *s = scope;
  while (s && !s->isClassScope())
    s = s->enclosing;
  if (!s)
    return nullptr;
  FeClassType *cls = s->classType();
  if (cls->name == ident)
    return s;
  FeBinding *b = tag ? ident->lookupTagOutward(scope) : ident->lookupOrdinaryOutward(scope);
  if (b && b->decl && (b->decl->flags & kFeDeclTypeName) && b->decl->type) {
    FeClassType *named = b->decl->type->asClass();
    if (named && named->name == cls->name)
      return s;
  }
  return nullptr;
}

void feMarkAmbiguous(FeBinding *binding, FeClassType *secondClass, FeDecl *secondDecl) {
  // A call without a second declaration adds nothing to a binding that is already marked. With
  // one, a further record is made.
  if (!secondDecl && (binding->flags & kFeBindAmbiguous))
    return;
  binding->flags |= kFeBindAmbiguous;
  auto r = std::make_unique<FeAmbiguityRecord>();
  r->binding = binding;
  r->secondClass = secondClass;
  r->secondDecl = secondDecl;
  // Pushed in front, so feAmbiguityOf returns the newest record of a binding.
  r->link = feFileLevel().ambiguities;
  feFileLevel().ambiguities = r.release();
}

// Removes all records of the binding together with its flag, so the two stay in step.
void feClearAmbiguous(FeBinding *binding) {
  FeAmbiguityRecord **link = &feFileLevel().ambiguities;
  while (*link) {
    if ((*link)->binding == binding) {
      std::unique_ptr<FeAmbiguityRecord> gone(*link);
      *link = gone->link;
    } else {
      link = &(*link)->link;
    }
  }
  binding->flags &= static_cast<uint8_t>(~kFeBindAmbiguous);
}

FeAmbiguityRecord *feAmbiguityOf(const FeBinding *binding) {
  for (FeAmbiguityRecord *r = feFileLevel().ambiguities; r; r = r->link)
    if (r->binding == binding)
      return r;
  return nullptr;
}

void feRecordUse(FeBinding *binding, FeScope *scope) {
  FeFileLevel &f = feFileLevel();
  f.usesExist = true;
  const FeIdent *ident = binding->decl ? binding->decl->ident : nullptr;
  // Only the newest record is compared, which keeps the test cheap; older ones may repeat.
  if (auto *newest = static_cast<FeUseRecord *>(f.uses))
    if (newest->ident == ident && newest->classScope == scope)
      return;
  // Notes the use in each class between the place of use and the scope that owns the name. A
  // file-level name used in B inside A is recorded for B and for A, and feCheckRedeclaration can
  // then tell when one of them declares it later.
  for (FeScope *s = scope; s && s != binding->scope(); s = s->enclosing) {
    if (!s->isClassScope())
      continue;
    auto r = std::make_unique<FeUseRecord>();
    r->decl = binding->decl;
    r->ident = ident;
    r->classScope = s;
    r->link = f.uses;
    f.uses = r.release();
  }
}

bool feIsListedIdentScope(const FeIdent *ident, const FeScope *scope) {
  for (FeBinding *r = feFileLevel().uses; r; r = r->link) {
    const auto *use = static_cast<const FeUseRecord *>(r);
    if (use->ident == ident && use->classScope == scope)
      return true;
  }
  return false;
}

void feForgetUses(const FeScope *classScope) {
  // Holding the address of the link lets the first record be removed in the same way as the
  // others.
  FeBinding **link = &feFileLevel().uses;
  while (*link) {
    if (static_cast<FeUseRecord *>(*link)->classScope == classScope) {
      std::unique_ptr<FeBinding> gone(*link);
      *link = gone->link;
    } else {
      link = &(*link)->link;
    }
  }
}

bool feCheckRedeclaration(FeDecl *decl, FeScope *scope, FeDecl **sameTag) {
  constexpr uint8_t kTemplatePattern = 104;
  FeScope *searched = scope;
  if (feScopeSettings().redeclarationSearch && scope && scope->isClassScope()) {
    bool pattern = false;
    while (searched && searched->isClassScope()) {
      pattern = pattern || searched->classType()->classKey == kTemplatePattern;
      searched = searched->enclosing;
    }
    if (pattern)
      searched = feParserContext().currentScope;
  }
  int tag = 0;
  FeBinding *found = decl->ident->findInScope(searched, &tag);
  if (!found && searched && searched->isClassScope() && searched->enclosing &&
      searched->enclosing->isClassScope() &&
      searched->enclosing->classType()->classKey == kTemplatePattern) {
    // A class inside a template pattern meets the pattern's parameters.
    found = decl->ident->findInScope(searched->enclosing, &tag);
    // In the pattern's scope only a tag marked kFeDeclSharedType counts as a clash; other names
    // there may be reused.
    if (found && !(tag == 1 && found->decl && (found->decl->flags & kFeDeclSharedType)))
      found = nullptr;
  }
  // A new member may hide an inherited one, so an inherited binding is dropped from the test
  // unless its flag forbids that.
  if (found && found->kind > 1) {
    if (found->flags & kFeBindNoInheritTagTest) {
      reportAt(3234, *decl);
      return false;
    }
    found = nullptr;
  }
  if (found) {
    // Declaring a tag again with the same or a convertible type is allowed, and sameTag hands the
    // earlier declaration back.
    if (tag == 1 && found->decl &&
        (found->decl->type == decl->type || feConversionRank(found->decl->type, decl->type) != 0)) {
      if (sameTag)
        *sameTag = found->decl;
      return true;
    }
    reportAt(3023, *decl);
    // Kept in a local string so that its text lives through the report.
    const std::string earlier = found->nameText();
    reportAt(3378, *decl, earlier.c_str());
    return false;
  }
  if (searched != scope && feParserContext().classContextMarked)
    reportAt(3116, *decl);
  // The class has already used this name with an outer meaning. That is reported, but the
  // declaration is still accepted.
  if (searched && searched->isClassScope() && feIsListedIdentScope(decl->ident, searched))
    reportAt(3223, *decl);
  return true;
}

void feTearDownFileLevel() {
  feVecHelpersForget(); // the helpers' declarations go with the file level
  FeFileLevel &f = feFileLevel();
  // Each binding leaves its lists before it is destroyed, so the identifiers keep no pointer to
  // freed memory.
  while (FeBinding *b = f.ordinary.head) {
    f.ordinary.remove(b);
    b->unbind(true);
    std::unique_ptr<FeBinding> gone(b);
  }
  while (FeBinding *b = f.tags.head) {
    f.tags.remove(b);
    b->unlink();
    // Tag bindings of kinds below 2 own their declaration unless it is queued; a queued one is
    // left to the pending loop below, so it is not freed twice.
    std::unique_ptr<FeDecl> decl(b->kind < 2 && b->decl && !b->decl->isQueued() ? b->decl
                                                                                : nullptr);
    std::unique_ptr<FeBinding> gone(b);
  }
  // Holds the declarations handed over by closed blocks, which end here with the file level.
  while (FeBinding *r = f.pending.head) {
    f.pending.remove(r);
    std::unique_ptr<FeDecl> decl(r->decl);
    std::unique_ptr<FeBinding> gone(r);
  }
  while (FeBinding *u = f.uses) {
    f.uses = u->link;
    std::unique_ptr<FeBinding> gone(u);
  }
  while (FeAmbiguityRecord *a = f.ambiguities) {
    f.ambiguities = a->link;
    std::unique_ptr<FeAmbiguityRecord> gone(a);
  }
  f.usesExist = false;
  feClearDeferred();
}

} // namespace orx::fe
