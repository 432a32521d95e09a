// Block scopes and their closing.
#include "fe/fe_block_scope.h"

#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_owned_scope.h"
#include "fe/fe_xref.h"

#include <memory>

namespace orx::fe {
namespace {

// Sets up nested blocks and takes them apart, passing on what has to outlive them. A scope that is
// its own home destroys its bindings, tags and local entries on closing; one with another home
// binds them again there. feCloseBlockScope empties the lists and clears the references as it
// goes, so the destructor can close a scope that close() has already closed.
void releaseField(FeCounted *&field) {
  FeCounted *old = field;
  // Cleared before the release, so nothing the release runs can reach the old object through this
  // field.
  field = nullptr;
  feRelease(old);
}

// Lets go of a declaration's link to SCOPE.
void dropScopeLink(FeDecl *decl, FeScope *scope) {
  // A declaration that has already moved to another scope keeps its link.
  if (decl && decl->scope() == scope)
    decl->setScope(nullptr);
}

} // namespace

void feDestroyUsing(FeUsingRecord *record) {
  std::unique_ptr<FeUsingRecord> gone(record);
  if (gone)
    releaseField(gone->target);
}

FeBlockScope::FeBlockScope(FeScope *enclosingScope) : FeLocalScope(1, enclosingScope), home(this) {
  auto *outer = dynamic_cast<FeBlockScope *>(enclosingScope);
  // A block directly inside a class scope, or with no block around it, starts with the default
  // depth and inherits nothing.
  if (outer && !outer->isClassScope()) {
    depth = static_cast<uint16_t>(outer->depth + 1);
    inherited = outer->inherited;
    inherited2 = outer->inherited2;
    feStoreCounted(refD, outer->refD);
  }
}

FeBlockScope::~FeBlockScope() {
  feDestroyOwnedScopes(*this);
  feCloseBlockScope(*this);
  releaseField(refD);
  releaseField(refC);
  releaseField(refB);
  releaseField(refA);
}

void FeBlockScope::close() { feCloseBlockScope(*this); }

FeDecl *feScopeFunction(FeScope *scope) {
  // The walk stops at a class scope, so code inside a local class is not credited to the function
  // around that class.
  for (FeScope *s = scope; s && !s->isClassScope(); s = s->enclosing)
    if (auto *block = dynamic_cast<FeBlockScope *>(s); block && block->function)
      return block->function;
  return nullptr;
}

void feCloseBlockScope(FeBlockScope &s) {
  while (FeUsingRecord *u = s.usingList) {
    s.usingList = u->link;
    feDestroyUsing(u);
  }
  // Queued declarations are handed to the pending list, which outlives the block.
  while (FeBinding *r = s.owners) {
    s.owners = r->link;
    std::unique_ptr<FeBinding> record(r);
    if (r->decl) {
      dropScopeLink(r->decl, &s);
      feAppendPendingDecl(r->decl);
    }
  }
  const bool ownHome = s.home == &s;
  const bool xref = feScopeSettings().crossReference;
  while (FeBinding *b = s.bindings.head) {
    s.bindings.remove(b);
    if (xref && !b->isRebound() && b->decl && !b->decl->wasUsed())
      feXrefEndObject(b->decl, 0);
    if (ownHome) {
      dropScopeLink(b->decl, &s);
      if (b->isRebound())
        b->restore();
      b->unbind(true);
      std::unique_ptr<FeBinding> gone(b);
      continue;
    }
    // Re-bound in the home scope, which takes the declaration.
    b->rebind(s.home, true);
    if (b->decl && b->decl->scope() == &s)
      b->decl->setScope(s.home);
  }
  while (FeBinding *b = s.tagBindings.head) {
    s.tagBindings.remove(b);
    if (xref && !b->isRebound() && b->decl)
      feXrefEndType(b->decl, 0);
    if (ownHome) {
      b->unlink();
      // A queued declaration belongs to the pending list and is not destroyed here. Of the two
      // owners below, the binding is declared last and so goes first, before the declaration it
      // points to.
      FeDecl *decl = b->kind < 2 && b->decl && !b->decl->isQueued() ? b->decl : nullptr;
      dropScopeLink(b->decl, &s);
      std::unique_ptr<FeDecl> goneDecl(decl);
      std::unique_ptr<FeBinding> gone(b);
      continue;
    }
    b->rebind(s.home, true);
    if (b->decl && b->decl->scope() == &s)
      b->decl->setScope(s.home);
  }
  s.tagBindings.tail = nullptr;
  if (ownHome) {
    for (FeLocalEntry **list : {&s.localsA, &s.localsB})
      while (FeLocalEntry *e = *list) {
        *list = e->next;
        std::unique_ptr<FeDecl> decl(e->decl);
        dropScopeLink(decl.get(), &s);
        std::unique_ptr<FeLocalEntry> entry(e);
      }
    if (s.classUse) {
      // Users may hold this scope by pointer, so they let go before it disappears.
      for (FeScopeUser *u = s.classUse->users; u; u = u->next)
        if (u->holdsScope())
          u->dropScope(&s);
      s.classUse = nullptr;
    }
  } else if (s.localsA) {
    FeLocalEntry *last = s.localsA;
    // After the loop, last is the final entry, and the whole chain is put in front of the home
    // scope's localsB.
    for (FeLocalEntry *e = s.localsA; e; last = e, e = e->next)
      if (e->decl && e->decl->scope() == &s)
        e->decl->setScope(s.home); // the declarations live on in the home scope
    last->next = s.home->localsB;
    s.home->localsB = s.localsA;
    s.localsA = nullptr;
  }
  releaseField(s.refB);
  s.closeWord = 0;
  releaseField(s.refD);
  releaseField(s.refA);
}

} // namespace orx::fe
