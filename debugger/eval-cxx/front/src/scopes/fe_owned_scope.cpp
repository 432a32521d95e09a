// Owned scopes and the texts of their cross-reference entries.
#include "fe/fe_owned_scope.h"

#include "fe/fe_block_scope.h"
#include "fe/fe_message_text.h"
#include "fe/fe_xref.h"

#include <memory>

namespace orx::fe {

// The block owns its owned scopes, so their link back to it is not counted: a counted one would
// keep the block alive for ever.
FeOwnedScope::FeOwnedScope(void *object, FeBlockScope *block) : FeScope(nullptr), object(object) {
  enclosing = block;
  feLinkOwnedScope(this);
}

// Each pointer is cleared before its release, so code reached from the release finds null here and
// not a scope that may be going away.
FeOwnedScope::~FeOwnedScope() {
  FeScope *s = countedScope;
  countedScope = nullptr;
  feRelease(s);
  FeCounted *c = counted;
  counted = nullptr;
  feRelease(c);
  // The base destructor releases whatever enclosing still holds. The block was stored uncounted,
  // so it must be null by then or the block would lose a count it never got.
  enclosing = nullptr;
}

FeBlockScope *feOwnerOf(const FeOwnedScope &scope) {
  return dynamic_cast<FeBlockScope *>(scope.enclosing);
}

// Puts the scope at the front of its block's list. With no owning block the list step is skipped,
// but the cross-reference entry is still made.
void feLinkOwnedScope(FeOwnedScope *scope) {
  if (FeBlockScope *owner = feOwnerOf(*scope)) {
    scope->previous = nullptr;
    scope->next = owner->ownedScopes;
    if (owner->ownedScopes)
      owner->ownedScopes->previous = scope;
    owner->ownedScopes = scope;
  }
  const FeScopeSettings &s = feScopeSettings();
  if (s.crossReference && !s.crossReferenceSuppressed)
    scope->xref = feXrefNewEntry(nullptr, nullptr, scope);
}

// The scope must be on its owner's list: one without a previous is taken for the head, and the
// owner's list is set to its next.
void feUnlinkOwnedScope(FeOwnedScope *scope) {
  if (scope->previous)
    scope->previous->next = scope->next;
  else if (FeBlockScope *owner = feOwnerOf(*scope))
    owner->ownedScopes = scope->next;
  if (scope->next)
    scope->next->previous = scope->previous;
  scope->next = nullptr;
  scope->previous = nullptr;
}

FeOwnedScope *feFindOwnedScope(const void *object, const FeBlockScope *block) {
  for (FeOwnedScope *s = block ? block->ownedScopes : nullptr; s; s = s->next)
    if (s->object == object)
      return s;
  return nullptr;
}

void feDestroyOwnedScopes(FeBlockScope &block) {
  // Unlinking moves the head on, which ends the loop. It comes before the delete because the
  // destructor does not unlink.
  while (FeOwnedScope *s = block.ownedScopes) {
    feUnlinkOwnedScope(s);
    std::unique_ptr<FeOwnedScope> gone(s);
  }
}

void feXrefFinishThird(FeXrefEntry *entry) {
  // The mark makes a second call do nothing, so the texts are set once.
  if (!entry || (entry->marks & FeXrefEntry::kFinished))
    return;
  entry->marks |= FeXrefEntry::kFinished;
  entry->setDeclarationText(feMessageText(3003));
  feXrefScopeTexts(*entry, entry->third ? entry->third->enclosing : nullptr);
  entry->third = nullptr;
}

} // namespace orx::fe
