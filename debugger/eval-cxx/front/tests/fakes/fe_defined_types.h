// Classes and enumerations made by hand for tests, owned by the test's lists.
#pragma once

#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <memory>
#include <vector>

namespace orx::fe::testing {

// A defined, laid-out class of 4 bytes named NAME, kept in OWNER.
inline FeClassType *definedClass(std::vector<std::unique_ptr<FeClassType>> &owner,
                                 const char *name) {
  owner.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
  FeClassType *c = owner.back().get();
  c->markDefined();
  c->setSize(4);
  c->kindWord |= kFeKindLaidOut;
  return c;
}

// An enumeration named NAME, kept in OWNER.
inline FeEnumType *enumeration(std::vector<std::unique_ptr<FeEnumType>> &owner, const char *name) {
  owner.push_back(std::make_unique<FeEnumType>(identLookup(name, -1, true)));
  return owner.back().get();
}

} // namespace orx::fe::testing
