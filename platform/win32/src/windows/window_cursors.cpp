// System cursors and dialog base units of the headless screen.
#include "win32/window_controls.h"

#include <atomic>

namespace {

// The system cursors are fixed handles outside the handle table's range.
HCURSOR system_cursor(uintptr_t id) { return reinterpret_cast<HCURSOR>(0x7F000000u + id); }

std::atomic<HCURSOR> current_cursor{nullptr};
std::atomic<int> base_x{8}, base_y{16};

} // namespace

extern "C" HCURSOR WINAPI LoadCursorA(HINSTANCE module, LPCSTR name) {
  const auto id = reinterpret_cast<uintptr_t>(name);
  if (module == nullptr && id >= 32512 && id <= 32514)
    return system_cursor(id);
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

extern "C" HCURSOR WINAPI SetCursor(HCURSOR cursor) { return current_cursor.exchange(cursor); }

extern "C" HCURSOR WINAPI GetCursor(void) { return current_cursor.load(); }

extern "C" LONG WINAPI GetDialogBaseUnits(void) {
  return static_cast<LONG>(static_cast<DWORD>(base_x.load()) | static_cast<DWORD>(base_y.load())
                                                                   << 16);
}

extern "C" void WINAPI OrxSetDialogBaseUnits(int horizontal, int vertical) {
  base_x = horizontal;
  base_y = vertical;
}
