// System colours and the erase of a window's background with its class
// brush.
#include "gdi_state.h"

#include <array>

using namespace win32::gdi;

namespace {

constexpr std::array<COLORREF, COLOR_BTNHIGHLIGHT + 1> systemColours = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255)};

bool known(int index) { return index >= 0 && index < static_cast<int>(systemColours.size()); }

// Fills the paint area of DC with the class brush of WINDOW.
LRESULT erase_with_class_brush(HWND window, WPARAM dc) {
  const ULONG_PTR value = GetClassLongPtrA(window, GCLP_HBRBACKGROUND);
  if (value == 0)
    return 0;
  // Small values name a system colour plus one.
  HBRUSH brush = value <= systemColours.size() ? GetSysColorBrush(static_cast<int>(value) - 1)
                                               : reinterpret_cast<HBRUSH>(value);
  HDC hdc = reinterpret_cast<HDC>(dc);
  RECT area{};
  {
    std::lock_guard lock(state().mutex);
    DeviceContext *context = context_locked(hdc);
    if (!context)
      return 0;
    area = context->clip;
  }
  return FillRect(hdc, &area, brush) ? 1 : 0;
}

// A window its procedure leaves unpainted: the erase, then validated.
void paint_by_default(HWND window) {
  PAINTSTRUCT paint{};
  if (BeginPaint(window, &paint))
    EndPaint(window, &paint);
  else
    ValidateRect(window, nullptr);
}

} // namespace

namespace win32::gdi {

void hook_background_erase(ORX_DRAWING_HOOKS &hooks) {
  hooks.erase = erase_with_class_brush;
  hooks.paint = paint_by_default;
}

} // namespace win32::gdi

extern "C" DWORD WINAPI GetSysColor(int index) { return known(index) ? systemColours[index] : 0; }

extern "C" HBRUSH WINAPI GetSysColorBrush(int index) {
  if (!known(index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Fixed handles beside the stock objects' range.
  const uintptr_t handle = 0x48001 + 2 * static_cast<uintptr_t>(index);
  std::lock_guard lock(state().mutex);
  if (!state().objects.count(handle)) {
    auto brush = std::make_shared<Object>();
    brush->kind = Kind::Brush;
    brush->stock = true;
    brush->colour = systemColours[index];
    state().objects[handle] = brush;
  }
  return reinterpret_cast<HBRUSH>(handle);
}
