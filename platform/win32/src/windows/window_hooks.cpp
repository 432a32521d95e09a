// Hooks of the drawing library: background erase, the following of
// windows by the screen presenter and message boxes on the display.
#include "windows/window_state.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

namespace win32::window {

namespace {

// Each hook is null until OrxSetDrawingHooks stores one. The callers below load a hook once into a
// local and test and call that copy, so a hook cleared in between cannot become a call through
// null.
std::atomic<LRESULT (*)(HWND, WPARAM)> eraseHook{nullptr};
std::atomic<void (*)(HWND)> changedHook{nullptr};
std::atomic<SIZE (*)(HMENU)> measureMenuHook{nullptr};
std::atomic<void (*)(HWND, HMENU, int)> paintMenuHook{nullptr};
std::atomic<BOOL (*)()> presentingHook{nullptr};
std::atomic<HWND (*)(HWND, LPCSTR, LPCSTR, UINT)> messageBoxHook{nullptr};
std::atomic<void (*)(HWND)> paintFrameHook{nullptr};
std::atomic<int (*)(HMENU, char)> menuMnemonicHook{nullptr};
std::atomic<void (*)(HWND)> paintHook{nullptr};
std::atomic<void (*)(HWND)> minimizeHook{nullptr};
std::atomic<BOOL (*)(LPCSTR)> putTextHook{nullptr};
std::atomic<int (*)(LPSTR, int)> getTextHook{nullptr};
std::atomic<void (*)()> bellHook{nullptr};
std::atomic<bool> drawingWanted{false};

} // namespace

void ensure_drawing() {
  // The changed hook stands for the whole set: while it is null the library counts as not loaded,
  // even if other hooks are set.
  if (drawingWanted.load() && changedHook.load() == nullptr)
    load_drawing_library();
}

LRESULT erase_background(HWND window, WPARAM dc) {
  auto erase = eraseHook.load();
  return erase ? erase(window, dc) : 0;
}

void notify_changed(HWND window) {
  if (auto changed = changedHook.load())
    changed(window);
}

void default_paint(HWND window) {
  // With no painter the window is validated all the same: an update region left standing would
  // bring WM_PAINT again and again.
  if (auto paint = paintHook.load())
    paint(window);
  else
    ValidateRect(window, nullptr);
}

void paint_frame(HWND window) {
  if (auto paint = paintFrameHook.load())
    paint(window);
}

int menu_mnemonic(HMENU bar, char key) {
  auto find = menuMnemonicHook.load();
  return find ? find(bar, key) : -1;
}

SIZE measure_menu(HMENU menu) {
  auto measure = measureMenuHook.load();
  // Without a hook, 19 pixels an item: three items give 120 by 57. An empty menu, or a count of -1
  // for a failure, still gets one row.
  return measure ? measure(menu) : SIZE{120, 19 * std::max(1, GetMenuItemCount(menu))};
}

// False tells the caller that nothing was drawn.
bool paint_menu(HWND window, HMENU menu, int highlighted) {
  auto paint = paintMenuHook.load();
  if (!paint)
    return false;
  paint(window, menu, highlighted);
  return true;
}

void minimize_on_screen(HWND window) {
  if (auto minimize = minimizeHook.load())
    minimize(window);
}

bool screen_present() {
  auto presenting = presentingHook.load();
  return presenting && presenting();
}

bool put_screen_text(const char *text) {
  auto put = putTextHook.load();
  return put && put(text);
}

// No value means no hook or a negative answer from it; an empty text is a value of its own.
std::optional<std::string> screen_text() {
  auto get = getTextHook.load();
  if (!get)
    return std::nullopt;
  std::string text(256, '\0');
  int length = get(text.data(), static_cast<int>(text.size()));
  // The hook answers the length without the terminator, so 255 fits the first buffer and 256 does
  // not.
  if (length >= static_cast<int>(text.size())) {
    // Longer than the first guess: once more with room for all of it.
    text.resize(static_cast<size_t>(length) + 1);
    length = get(text.data(), static_cast<int>(text.size()));
  }
  if (length < 0)
    return std::nullopt;
  // The text may have changed between the two calls. If the first said 300 and the second says
  // 400, the buffer of 301 yields 300 characters; a shorter answer trims the rest.
  text.resize(std::min(static_cast<size_t>(length), text.size() - 1));
  return text;
}

void ring_bell() {
  if (auto bell = bellHook.load())
    bell();
}

HWND screen_message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  auto make = messageBoxHook.load();
  return make ? make(owner, text, caption, type) : nullptr;
}

} // namespace win32::window

using namespace win32::window;

extern "C" BOOL WINAPI OrxScreenPresent(void) {
  // This goes first, as screen_present answers false while no presenting hook is set.
  ensure_drawing();
  return screen_present() ? TRUE : FALSE;
}

// Only the wish is noted here; the loading waits for the next ensure_drawing.
extern "C" void WINAPI OrxWantDrawingLibrary(void) { drawingWanted = true; }

extern "C" void WINAPI OrxScreenMinimize(HWND window) { minimize_on_screen(window); }

// The pointers are copied, so the table need not outlive the call; null clears every hook. They
// are stored one by one, not as a single step.
extern "C" void WINAPI OrxSetDrawingHooks(const ORX_DRAWING_HOOKS *hooks) {
  eraseHook = hooks ? hooks->erase : nullptr;
  changedHook = hooks ? hooks->changed : nullptr;
  measureMenuHook = hooks ? hooks->measure_menu : nullptr;
  paintMenuHook = hooks ? hooks->paint_menu : nullptr;
  presentingHook = hooks ? hooks->presenting : nullptr;
  messageBoxHook = hooks ? hooks->message_box : nullptr;
  paintFrameHook = hooks ? hooks->paint_frame : nullptr;
  menuMnemonicHook = hooks ? hooks->menu_mnemonic : nullptr;
  paintHook = hooks ? hooks->paint : nullptr;
  minimizeHook = hooks ? hooks->minimize : nullptr;
  putTextHook = hooks ? hooks->put_text : nullptr;
  getTextHook = hooks ? hooks->get_text : nullptr;
  bellHook = hooks ? hooks->bell : nullptr;
}

extern "C" ULONG_PTR WINAPI GetClassLongPtrA(HWND handle, int index) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return 0;
  // The background brush is the one class value answered.
  if (index != GCLP_HBRBACKGROUND) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return reinterpret_cast<ULONG_PTR>(window->windowClass->background);
}
