// Fresh identifier and text tables, installed while alive.
#pragma once

#include "fe/fe_ident.h"
#include "fe/fe_type.h"

namespace orx::fe::testing {

class ScopedIdentTables {
public:
  ScopedIdentTables() : previous_(feSetIdentTables(&tables)) {}
  // The run-time records made meanwhile name these tables' identifiers.
  ~ScopedIdentTables() {
    feMadeRecordsForget();
    feSetIdentTables(previous_);
  }
  ScopedIdentTables(const ScopedIdentTables &) = delete;
  ScopedIdentTables &operator=(const ScopedIdentTables &) = delete;

  size_t identCount() const { return tables.idents.entryCount(); }

  FeIdentTables tables;

private:
  FeIdentTables *previous_;
};

} // namespace orx::fe::testing
