// The engine's way to the options-library queries of the project's solution.
// The engine calls them through this table so that a query library can be
// put in their place; while no table is registered every query answers 31
// (the request failed).
#pragma once

#include <iphtypes.hpp>

struct IPHQueryEntries {
  // 0 when the type lists share a mask, 1 when not, 87/31 on failure.
  IPH_ULONG (*masksEqual)(const char *project, const char *types1, const char *types2);
  // 0 when PATH followed by NAME matches one of TYPES, 1 when not, 87/31.
  IPH_ULONG (*queryObject)
  (const char *project, const char *types, const char *name, const char *path);
};

// Installs ENTRIES (kept by pointer); null removes the registration.
void iphRegisterQueryEntries(const IPHQueryEntries *entries);

namespace iphqry {
IPH_ULONG masksEqual(const char *project, const char *types1, const char *types2);
IPH_ULONG queryObject(const char *project, const char *types, const char *name, const char *path);
} // namespace iphqry
