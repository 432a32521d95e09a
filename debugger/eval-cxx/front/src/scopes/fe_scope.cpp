// Scopes, binding lists and the binding classes.
#include "fe/fe_scope.h"

#include "fe/fe_base_path.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

// Shared by all local scopes; feLocalScopeCount hands out a reference, so callers can also set it.
uint32_t gScopeCounter = 0;

} // namespace

// Overwrites the link, so the binding must not be on another list at the time.
void FeBindingList::append(FeBinding *b) {
  b->link = nullptr;
  if (tail)
    tail->link = b;
  else
    head = b;
  tail = b;
}

// Searches from the head, as the list is singly linked. Returns false and changes nothing when the
// binding is not on it.
bool FeBindingList::remove(FeBinding *b) {
  FeBinding *previous = nullptr;
  for (FeBinding *p = head; p; previous = p, p = p->link) {
    if (p != b)
      continue;
    (previous ? previous->link : head) = p->link;
    // Removing the last binding moves the tail back; if it was also the first, head and tail both
    // become null.
    if (tail == p)
      tail = previous;
    p->link = nullptr;
    return true;
  }
  return false;
}

FeScope::FeScope(FeScope *enclosingScope, bool classScope) : classMark(classScope ? 1 : 0) {
  feStoreCounted(enclosing, enclosingScope);
}

// Copies the word, the class mark and a counted link to the same enclosing scope, and nothing
// else.
FeScope::FeScope(const FeScope &source, FeScopeCopy)
    : word(source.word), classMark(source.classMark) {
  feStoreCounted(enclosing, source.enclosing);
}

FeScope::~FeScope() {
  FeScope *e = enclosing;
  enclosing = nullptr;
  feRelease(e);
}

FeClassType *FeScope::classType() {
  return isClassScope() ? static_cast<FeClassType *>(this) : nullptr;
}

uint32_t &feLocalScopeCount() { return gScopeCounter; }

FeScopeNumbering &feScopeNumbering() {
  static FeScopeNumbering n = FeScopeNumbering::On;
  return n;
}

// With the counter at 4, On gives the scope 5 and leaves the counter at 5, Frozen gives 4 and
// leaves it there, and Off gives 0.
FeLocalScope::FeLocalScope(uint8_t k, FeScope *enclosingScope) : FeScope(enclosingScope), kind(k) {
  switch (feScopeNumbering()) {
  case FeScopeNumbering::Off:
    number = 0;
    break;
  case FeScopeNumbering::Frozen:
    number = gScopeCounter;
    break;
  case FeScopeNumbering::On:
    number = ++gScopeCounter;
    break;
  }
}

FeLocalScope::~FeLocalScope() { close(); }

// May run again after an explicit call, since the destructor calls it too: each loop empties its
// list, so a second run finds nothing.
void FeLocalScope::close() {
  // Bindings and declarations hold counts on the scope: closing lets go of them.
  while (FeBinding *b = bindings.head) {
    // Must come before unbind, which clears the link that remove needs to join the rest of the
    // list.
    bindings.remove(b);
    b->unbind(true);
    std::unique_ptr<FeBinding> gone(b);
  }
  while (FeBinding *b = tagBindings.head) {
    tagBindings.remove(b);
    // unlink never destroys a declaration, so that is decided here: kinds 0 and 1 own theirs
    // unless it is queued.
    b->unlink();
    std::unique_ptr<FeDecl> decl(b->kind < 2 && b->decl && !b->decl->isQueued() ? b->decl
                                                                                : nullptr);
    std::unique_ptr<FeBinding> gone(b);
  }
  // The owner destroys its queued declarations; the records do not touch them.
  while (FeBinding *r = owners) {
    owners = r->link;
    std::unique_ptr<FeDecl> decl(r->decl);
    std::unique_ptr<FeBinding> record(r);
  }
}

FeBinding::~FeBinding() {
  if (flags & kFeBindAmbiguous)
    feClearAmbiguous(this);
}

std::string FeBinding::nameText() const { return decl ? decl->printDecl() : "?"; }

// The newest binding goes first, so a walk along nextOnIdent meets it before the older ones of the
// same name.
void FeNameBinding::pushOn(FeNameBinding *&head) {
  prevOnIdent = nullptr;
  nextOnIdent = head;
  if (head)
    head->prevOnIdent = this;
  head = this;
}

FeIdent::~FeIdent() {
  // The bindings stay linked to each other, so one that goes still finds its neighbours.
  for (FeNameBinding *chain : {tagBindings, ordinaryBindings})
    for (FeNameBinding *b = chain; b; b = b->nextOnIdent)
      b->ident = nullptr;
}

// The head moves only if this binding is the head. Both links end up null, so taking it off twice
// is harmless to the chain.
void FeNameBinding::takeOff(FeNameBinding *&head) {
  if (prevOnIdent)
    prevOnIdent->nextOnIdent = nextOnIdent;
  else if (head == this)
    head = nextOnIdent;
  if (nextOnIdent)
    nextOnIdent->prevOnIdent = prevOnIdent;
  nextOnIdent = prevOnIdent = nullptr;
}

// Takes the binding off the identifier's tag chain; the scope's list and the declaration are left
// alone.
void FeBinding::unlink() {
  auto *self = dynamic_cast<FeNameBinding *>(this);
  if (!self)
    return;
  FeNameBinding *orphaned = nullptr; // the identifier went first: only the neighbours are left
  self->takeOff(self->ident ? self->ident->tagBindings : orphaned);
}

// Takes the binding off the ordinary chain and, if destroy is set, deletes the declaration once no
// other binding of kind 0 or 1 on the chain names it. With two such bindings for one declaration,
// the first call leaves it and the second deletes it. Queued declarations belong to their owner
// and stay.
void FeBinding::unbind(bool destroy) {
  auto *self = dynamic_cast<FeNameBinding *>(this);
  if (!self)
    return;
  FeIdent *ident = self->ident;
  if (!ident) {
    // The identifier went first: the other bindings of the name are the neighbours.
    FeNameBinding *first = self;
    // With no identifier to give the head, walk back to the first neighbour. takeOff then moves
    // the local head on if this binding was itself the first, so the search below never meets it.
    while (first->prevOnIdent)
      first = first->prevOnIdent;
    FeNameBinding *head = first;
    self->takeOff(head);
    link = nullptr;
    if (!destroy || !decl || kind > 1 || decl->isQueued())
      return;
    for (FeNameBinding *b = head; b; b = b->nextOnIdent)
      if (b->decl == decl && b->kind <= 1)
        return;
    std::unique_ptr<FeDecl> gone(decl);
    decl = nullptr;
    return;
  }
  self->takeOff(ident->ordinaryBindings);
  link = nullptr;
  if (!destroy || !decl || kind > 1 || decl->isQueued())
    return;
  for (FeNameBinding *b = ident->ordinaryBindings; b; b = b->nextOnIdent)
    if (b->decl == decl && b->kind <= 1)
      return;
  std::unique_ptr<FeDecl> gone(decl);
  decl = nullptr;
}

// Moves the binding to the front of its name's chain and gives it a new home. The link is cleared,
// so it must already be off its old scope's list. Only a local scope gets it appended to a list
// here; for another home just the scope is set.
void FeBinding::rebind(FeScope *home, bool mark) {
  auto *self = dynamic_cast<FeNameBinding *>(this);
  if (!self || !self->ident)
    return;
  const bool tag = isTag();
  FeNameBinding *&head = tag ? self->ident->tagBindings : self->ident->ordinaryBindings;
  self->takeOff(head);
  self->pushOn(head);
  link = nullptr;
  if (auto *local = dynamic_cast<FeLocalScope *>(home))
    (tag ? local->tagBindings : local->bindings).append(this);
  setScope(home);
  if (mark)
    flags |= kFeBindRebound;
}

FeNameBinding::~FeNameBinding() { setScope(nullptr); }

// Kinds 0 and 1 are never inherited. Tags have one more flag that turns the test off than ordinary
// members do.
bool FeMemberTagBinding::isInherited() const {
  return kind > 1 && !(flags & (kFeBindNoInheritTest | kFeBindNoInheritTagTest));
}

bool FeMemberBinding::isInherited() const { return kind > 1 && !(flags & kFeBindNoInheritTest); }

uint32_t FeMemberBinding::offset() const { return decl ? decl->memberOffset() : 0; }
uint32_t FeMemberBinding::declaredOffset() const { return decl ? decl->memberOffset() : 0; }

FeHidingMemberBinding::~FeHidingMemberBinding() {
  // The link is read before the binding is freed, and the head is always a live binding or null.
  while (FeBinding *b = hidden_) {
    hidden_ = b->link;
    std::unique_ptr<FeBinding> gone(b);
  }
}

FeMemberFunctionBinding::~FeMemberFunctionBinding() {
  for (FeBinding **list : {&records_, &hidden_})
    while (FeBinding *b = *list) {
      *list = b->link;
      std::unique_ptr<FeBinding> gone(b);
    }
}

// Asks the name's binding found for the virtual base, so the offset follows that binding. Without
// a base, an identifier or such a binding, the base class's answer is used.
uint32_t FeVirtualBaseMemberBinding::offset() const {
  if (kind == kFeBindViaVirtualBase && virtualBase_ && ident)
    if (FeBinding *b = ident->findOrdinary(virtualBase_))
      return b->offset();
  return FeBaseMemberBinding::offset();
}

FeFileLevel &feFileLevel() {
  static FeFileLevel f;
  return f;
}

FeScopeSettings &feScopeSettings() {
  static FeScopeSettings s;
  return s;
}

FeClassType::FeClassType(FeIdent *n, uint8_t key) : FeScope(nullptr, true), name(n), classKey(key) {
  refCount = kFePinnedCount;
  kindWord |= kFeKindClass | kFeKindInherited; // a user-defined type, as enumerations are
}

// The caches drop the class first, while its members still exist; then the bindings go, with the
// same ownership rule for declarations as in FeLocalScope::close.
FeClassType::~FeClassType() {
  if (tovClassInfo)
    switchTov(false);
  constructors = destructor = nullptr;
  feConversionCacheForget(this);
  feOperatorCacheClear();
  feDefaultArgumentsForgetScope(this);
  while (FeBinding *b = members.head) {
    members.remove(b);
    b->unbind(true);
    std::unique_ptr<FeBinding> gone(b);
  }
  while (FeBinding *b = tagMembers.head) {
    tagMembers.remove(b);
    b->unlink();
    std::unique_ptr<FeDecl> decl(b->kind < 2 && b->decl && !b->decl->isQueued() ? b->decl
                                                                                : nullptr);
    std::unique_ptr<FeBinding> gone(b);
  }
  feBasePathFree(basePaths);
  rawRunDecls.clear();
  while (FeMemberOrderRecord *r = memberOrder) {
    memberOrder = r->link;
    std::unique_ptr<FeMemberOrderRecord> gone(r);
  }
  // Set last, after the steps above that may still look at the class; the FeScope destructor runs
  // after this.
  refCount = -1;
}

} // namespace orx::fe
