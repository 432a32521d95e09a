// Test-only: a log of the registry calls of this process, so tests can see
// which keys a caller opened and closed and which buffer sizes it queried
// with. Never used by the system itself.
#pragma once

#include "win32/base.h"

#include <optional>
#include <string>
#include <vector>

namespace win32::registry_log {

struct Entry {
  std::string call; // "RegOpenKeyExA", "RegQueryValueExA" or "RegCloseKey"
  // The key's path below the registry folder ("HKEY_LOCAL_MACHINE/a/b"); for
  // RegOpenKeyExA the key opened from.
  std::string key;
  std::string name; // the sub-key opened, or the value queried
  // RegQueryValueExA: the buffer size given with a buffer.
  std::optional<DWORD> size;
  LONG result = ERROR_SUCCESS;
};

// Clears the log and records from now on.
void start();
void stop();
std::vector<Entry> entries();

} // namespace win32::registry_log
