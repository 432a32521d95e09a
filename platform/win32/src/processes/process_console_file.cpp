// Where programs started under qemu-i386 write: ORX_CONSOLE_FILE names a
// file; unset, they share this process's output.
#include "debug/debug_target.h"
#include "win32/environment.h"

namespace win32::debug {

std::string console_file() {
  // Read under the environment lock: another thread may be setting variables.
  const char *name = "ORX_CONSOLE_FILE";
  std::string value;
  for (DWORD size = GetEnvironmentVariableA(name, nullptr, 0); size > 0;) {
    value.resize(size);
    DWORD length = GetEnvironmentVariableA(name, value.data(), size);
    if (length < size) {
      value.resize(length);
      return value;
    }
    size = length; // it grew meanwhile
  }
  return {};
}

} // namespace win32::debug
