// The operating-system version callers ask for.
#include "debug/debug_scripted.h"

#include <cstring>

extern "C" BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA information) {
  if (!information || information->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DWORD platform = win32::debug::scripted::platform_id();
  information->dwPlatformId = platform;
  // 4.10 for the Windows family, 5.1 for the NT family.
  bool nt = platform == VER_PLATFORM_WIN32_NT;
  information->dwMajorVersion = nt ? 5 : 4;
  information->dwMinorVersion = nt ? 1 : 10;
  information->dwBuildNumber = nt ? 2600 : 2222;
  std::memset(information->szCSDVersion, 0, sizeof information->szCSDVersion);
  return TRUE;
}
