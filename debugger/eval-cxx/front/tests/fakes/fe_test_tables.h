// Fresh identifier and text tables, installed while alive.
#pragma once

#include "fe/fe_ident.h"

namespace orx::fe::testing {

class ScopedIdentTables {
public:
  ScopedIdentTables() : previous_(feSetIdentTables(&tables)) {}
  ~ScopedIdentTables() { feSetIdentTables(previous_); }
  ScopedIdentTables(const ScopedIdentTables &) = delete;
  ScopedIdentTables &operator=(const ScopedIdentTables &) = delete;

  size_t identCount() const { return tables.idents.entryCount(); }

  FeIdentTables tables;

private:
  FeIdentTables *previous_;
};

} // namespace orx::fe::testing
