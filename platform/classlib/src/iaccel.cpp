/*
 * Keeps a process-wide list that ties accelerator tables to frame windows and turns key messages
 * into the frame's commands. A constructed IAccelerator owns its table and enters it in the list;
 * the destructor takes it out and destroys it. Lookups walk the list from its end under
 * tables_lock, so of two tables for one frame the newer answers, and the older one answers again
 * once the newer is gone.
 */
#include "iaccel.hpp"

#include "iapp.hpp"
#include "idll.hpp"
#include "iexcept.hpp"
#include "iwindow.hpp"
#include "resource_module.hpp"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The tables by frame, the newest last.
std::mutex tables_lock;
std::vector<std::pair<HWND, HACCEL>> &tables() {
  static std::vector<std::pair<HWND, HACCEL>> list;
  return list;
}

HACCEL load(unsigned long id, const IDynamicLinkLibrary *resources) {
  HINSTANCE module = resourceModule(resources);
  HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(id));
  if (!table)
    ITHROW(IInvalidRequest("The accelerator table cannot be loaded."));
  return table;
}

HWND top_level(HWND window) {
  // A popup stops the climb even when it has an owner, because it lacks WS_CHILD.
  while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && GetParent(window))
    window = GetParent(window);
  return window;
}

} // namespace

IAccelerator::IAccelerator(unsigned long resourceId, IWindow *frame,
                           const IDynamicLinkLibrary *resources)
    : handle_(load(resourceId, resources)), frame_(frame) {
  // The table is already loaded at this point, and a constructor that throws gets no destructor
  // call, so it is freed by hand.
  if (!frame_ || !frame_->handle()) {
    DestroyAcceleratorTable(handle_);
    ITHROW(IInvalidRequest("An accelerator table needs a frame window."));
  }
  std::lock_guard lock(tables_lock);
  tables().emplace_back(frame_->handle(), handle_);
}

IAccelerator::IAccelerator(HACCEL__ *table, IWindow *frame) : handle_(table), frame_(frame) {
  if (!handle_ || !frame_ || !frame_->handle()) {
    if (handle_)
      DestroyAcceleratorTable(handle_);
    ITHROW(IInvalidRequest("An accelerator table needs a table and a frame window."));
  }
  std::lock_guard lock(tables_lock);
  tables().emplace_back(frame_->handle(), handle_);
}

HACCEL__ *IAccelerator::current(const IWindow *frame) {
  if (!frame || !frame->handle())
    return nullptr;
  std::lock_guard lock(tables_lock);
  for (auto it = tables().rbegin(); it != tables().rend(); ++it)
    if (it->first == frame->handle())
      return it->second;
  return nullptr;
}

IAccelerator::~IAccelerator() {
  {
    std::lock_guard lock(tables_lock);
    // Out of the list before it is destroyed, so that no lookup hands out a dead handle.
    std::erase_if(tables(), [this](const auto &entry) { return entry.second == handle_; });
  }
  DestroyAcceleratorTable(handle_);
}

unsigned long IAccelerator::numberOfEntries() const {
  return static_cast<unsigned long>(std::max(CopyAcceleratorTableA(handle_, nullptr, 0), 0));
}

HACCEL__ *IAccelerator::tableFor(HWND__ *window) {
  std::lock_guard lock(tables_lock);
  for (auto it = tables().rbegin(); it != tables().rend(); ++it)
    if (it->first == window)
      return it->second;
  return nullptr;
}

bool IAccelerator::translate(HWND__ *window, unsigned message, std::uintptr_t wparam,
                             std::intptr_t lparam) {
  if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN && message != WM_CHAR &&
      message != WM_SYSCHAR)
    return false;
  HWND frame = top_level(window);
  // The handle is copied out and the lock dropped before translating: TranslateAcceleratorA sends
  // the command to the frame at once, and a handler that creates or destroys an IAccelerator takes
  // the same non-recursive lock.
  HACCEL table = nullptr;
  {
    std::lock_guard lock(tables_lock);
    for (auto it = tables().rbegin(); it != tables().rend(); ++it)
      if (it->first == frame) {
        table = it->second;
        break;
      }
  }
  if (!table || !IsWindowEnabled(frame))
    return false;
  MSG key{};
  key.hwnd = window;
  key.message = message;
  key.wParam = wparam;
  key.lParam = lparam;
  return TranslateAcceleratorA(frame, table, &key) != 0;
}
