// The scope of a function body or a compound statement. When it closes, its declarations are
// finished (when the scope is its own home) or handed to its home scope, and the counted
// references it holds are released.
#pragma once

#include "fe/fe_scope.h"

#include <cstdint>

namespace orx::fe {

class FeOwnedScope;

// An entry of a block's local-declaration lists.
struct FeLocalEntry {
  FeLocalEntry *next = nullptr;
  FeDecl *decl = nullptr;
};

// Something that may hold on to a block scope and is told when the scope closes.
class FeScopeUser {
public:
  virtual ~FeScopeUser() = default;
  virtual bool holdsScope() const = 0;
  virtual void dropScope(FeScope *scope) = 0;
  FeScopeUser *next = nullptr;
};

struct FeClassUse {
  FeScopeUser *users = nullptr;
};

// A using record; it holds one counted reference.
struct FeUsingRecord {
  FeUsingRecord *link = nullptr;
  FeCounted *target = nullptr;
};
// Releases the record's reference and frees it.
void feDestroyUsing(FeUsingRecord *record);

class FeBlockScope : public FeLocalScope {
public:
  explicit FeBlockScope(FeScope *enclosing);
  ~FeBlockScope() override;

  // The closing steps; a second close finds nothing to do.
  void close() override;

  FeBlockScope *home; // the scope that owns the declarations
  FeLocalEntry *localsA = nullptr;
  FeLocalEntry *localsB = nullptr;
  FeClassUse *classUse = nullptr;
  uint32_t inherited = 0;
  FeCounted *refA = nullptr;
  FeCounted *refB = nullptr;
  FeCounted *refC = nullptr;
  uint32_t closeWord = 0;
  FeCounted *refD = nullptr; // shared with the enclosing block scope
  FeUsingRecord *usingList = nullptr;
  uint32_t inherited2 = 0;
  uint32_t openWord = 1;
  uint16_t depth = 1;
  FeDecl *function = nullptr;           // the function the scope belongs to, when known
  FeOwnedScope *ownedScopes = nullptr; // newest first; destroyed with the block
};

void feCloseBlockScope(FeBlockScope &scope);
// The function the innermost block scope from SCOPE outward (up to a class scope) belongs to, or
// null.
FeDecl *feScopeFunction(FeScope *scope);

} // namespace orx::fe
