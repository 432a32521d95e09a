// Owned scopes: scopes a block scope keeps on a list of its own and destroys with itself; while
// cross-referencing is on, each carries a cross-reference entry of its own.
#pragma once

#include "fe/fe_scope.h"

#include <cstdint>

namespace orx::fe {

class FeBlockScope;
struct FeXrefEntry;

class FeOwnedScope : public FeScope {
public:
  // Made in BLOCK (its enclosing scope, not counted), for OBJECT (neither counted nor
  // released), and linked at the front of BLOCK's list.
  FeOwnedScope(void *object, FeBlockScope *block);
  ~FeOwnedScope() override;

  FeOwnedScope *next = nullptr; // on the owning block scope's list
  FeOwnedScope *previous = nullptr;
  void *object;
  FeXrefEntry *xref = nullptr;
  uint32_t word0 = 0;
  FeCounted *counted = nullptr;    // released at destruction
  FeScope *countedScope = nullptr; // released at destruction
  uint32_t words[3] = {0, 0, 0};
  uint32_t word2 = 0;
  uint16_t halves[3] = {0, 0, 0};
  uint8_t flags = 0x04;
};

// The owning block scope of SCOPE (its enclosing scope).
FeBlockScope *feOwnerOf(const FeOwnedScope &scope);
// Puts SCOPE at the front of its block scope's list; gives it an entry when cross-referencing.
void feLinkOwnedScope(FeOwnedScope *scope);
// Takes SCOPE off its block scope's list.
void feUnlinkOwnedScope(FeOwnedScope *scope);
// The newest owned scope of BLOCK made for OBJECT, or null.
FeOwnedScope *feFindOwnedScope(const void *object, const FeBlockScope *block);
// Unlinks and destroys BLOCK's owned scopes, newest first.
void feDestroyOwnedScopes(FeBlockScope &block);
// Fills the listing texts of an entry whose subject is an owned scope, once.
void feXrefFinishThird(FeXrefEntry *entry);

} // namespace orx::fe
