// Function declarations: the object declarations of functions, and the overload sets that one
// binding keeps in a chain.
#pragma once

#include "fe/fe_decl.h"

#include <vector>

namespace orx::fe {

class FeFunctionDecl : public FeVarDecl {
public:
  FeFunctionDecl(FeIdent *ident, FeScope *scope);
  // The first declaration of an overload set owns the rest of it.
  ~FeFunctionDecl() override;

  FeDecl *nextDecl() const override { return nextOverload; }

  FeFunctionDecl *nextOverload = nullptr; // the rest of the overload set
  uint8_t marks = 0;                      // bit 7: goes first in its overload set
  uint16_t functionFields[2] = {0, 0};
  // A virtual function's slot in its class's table, and the functions it overrides (the first
  // one introduced the slot).
  uint32_t tableIndex = 0;
  std::vector<FeFunctionDecl *> overridden;
};

// Adds DECL to the overload set of BINDING's declaration (the chain starts at BINDING->decl).
void feAddToOverloadSet(FeBinding *binding, FeDecl *decl);

} // namespace orx::fe
