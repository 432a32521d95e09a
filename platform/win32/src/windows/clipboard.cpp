// Global memory blocks and the process's clipboard. While a display shows
// the windows, its clipboard holds the text (CF_TEXT), so that other
// programs share it; the process's own store keeps every other format.
#include "windows/window_state.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// A global block: its size is kept in front of the data.
struct GlobalHeader {
  SIZE_T size;
  SIZE_T locks;
};

GlobalHeader *header_of(HGLOBAL block) { return static_cast<GlobalHeader *>(block) - 1; }

struct Clipboard {
  std::mutex mutex;
  bool open = false;
  DWORD thread = 0;
  HWND owner = nullptr;
  std::map<UINT, HGLOBAL> data;
  // The blocks the clipboard owns go with it at the process's end.
  ~Clipboard() {
    for (auto &[format, block] : data)
      std::free(header_of(block));
  }
};

Clipboard &clipboard() {
  static Clipboard instance;
  return instance;
}

// Under the mutex: the caller has the clipboard open.
bool held_locked(Clipboard &c) {
  if (c.open && c.thread == win32::window::current_thread_id())
    return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// The text of a CF_TEXT block: up to its first 0 within its size.
std::string text_of(HGLOBAL block) {
  const auto *text = static_cast<const char *>(block);
  return std::string(text, strnlen(text, header_of(block)->size));
}

} // namespace

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  // The block crosses the C boundary; GlobalFree frees it.
  void *memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(GlobalHeader) + bytes)
                                         : std::malloc(sizeof(GlobalHeader) + bytes);
  if (!memory) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto *header = static_cast<GlobalHeader *>(memory);
  header->size = bytes;
  header->locks = 0;
  return header + 1;
}

extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL block) {
  if (block)
    std::free(header_of(block));
  return nullptr;
}

extern "C" LPVOID WINAPI GlobalLock(HGLOBAL block) {
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++header_of(block)->locks;
  return block;
}

extern "C" BOOL WINAPI GlobalUnlock(HGLOBAL block) {
  if (!block || header_of(block)->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  return --header_of(block)->locks != 0;
}

extern "C" SIZE_T WINAPI GlobalSize(HGLOBAL block) { return block ? header_of(block)->size : 0; }

extern "C" BOOL WINAPI OpenClipboard(HWND owner) {
  Clipboard &c = clipboard();
  std::lock_guard lock(c.mutex);
  if (c.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.thread = win32::window::current_thread_id();
  c.owner = owner;
  return TRUE;
}

extern "C" BOOL WINAPI CloseClipboard(void) {
  Clipboard &c = clipboard();
  std::lock_guard lock(c.mutex);
  if (!held_locked(c))
    return FALSE;
  c.open = false;
  c.thread = 0;
  return TRUE;
}

extern "C" BOOL WINAPI EmptyClipboard(void) {
  Clipboard &c = clipboard();
  std::lock_guard lock(c.mutex);
  if (!held_locked(c))
    return FALSE;
  for (auto &[format, block] : c.data)
    GlobalFree(block);
  c.data.clear();
  return TRUE;
}

extern "C" HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  Clipboard &c = clipboard();
  std::unique_lock lock(c.mutex);
  if (!held_locked(c))
    return nullptr;
  if (!data || format == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto &slot = c.data[format];
  if (slot && slot != data)
    GlobalFree(slot);
  slot = data;
  if (format != CF_TEXT)
    return data;
  const std::string text = text_of(data);
  // The display is not waited for under the lock.
  lock.unlock();
  win32::window::put_screen_text(text.c_str());
  return data;
}

// Under the mutex: the display's text as the CF_TEXT block (none when it
// holds no text); the block stays while it holds the same text.
void take_screen_text(Clipboard &c, const std::string &text) {
  auto it = c.data.find(CF_TEXT);
  if (it != c.data.end() && text_of(it->second) == text)
    return;
  if (it != c.data.end()) {
    GlobalFree(it->second);
    c.data.erase(it);
  }
  if (text.empty())
    return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!block)
    return;
  std::memcpy(block, text.c_str(), text.size() + 1);
  c.data[CF_TEXT] = block;
}

extern "C" HANDLE WINAPI GetClipboardData(UINT format) {
  Clipboard &c = clipboard();
  const auto screen = format == CF_TEXT ? win32::window::screen_text() : std::nullopt;
  std::lock_guard lock(c.mutex);
  if (!held_locked(c))
    return nullptr;
  if (screen)
    take_screen_text(c, *screen);
  auto it = c.data.find(format);
  return it == c.data.end() ? nullptr : it->second;
}

extern "C" BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  if (format == CF_TEXT)
    if (const auto screen = win32::window::screen_text())
      return screen->empty() ? FALSE : TRUE;
  Clipboard &c = clipboard();
  std::lock_guard lock(c.mutex);
  return c.data.count(format) ? TRUE : FALSE;
}
