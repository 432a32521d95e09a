#include "msg_shared.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
HINSTANCE library = nullptr;
}

void *MsgAlloc(uint32_t size, int zeroed) {
  void *block = zeroed ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
  if (!block)
    std::exit(55);
  return block;
}

void MsgFree(void *block) { std::free(block); }

void setResourceLibrary(HINSTANCE module) { library = module; }

HINSTANCE resourceLibrary() { return library; }

int loadText(unsigned number, char *buffer) {
  buffer[0] = '\0';
  if (LoadStringA(library, number, buffer, 256) <= 0)
    buffer[0] = '\0';
  return 0;
}

void fatalMessage(uint16_t number) {
  char text[256], title[256];
  loadText(number, text);
  loadText(10022, title);
  MessageBeep(MB_OK);
  MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR);
  std::exit(3);
}

namespace {
struct HandleTexts {
  bool loaded = false;
  char none[256], desktop[256], prefix[256];
  HWND desktopWindow = nullptr;
} handleTexts;
} // namespace

void resetHandleTexts() { handleTexts.loaded = false; }

void windowHandleText(HWND window, char **text, uint32_t **last, int *changed) {
  HandleTexts &t = handleTexts;
  if (!t.loaded) {
    loadText(11304, t.none);
    loadText(11305, t.desktop);
    loadText(11313, t.prefix);
    t.desktopWindow = GetDesktopWindow();
    t.loaded = true;
  }
  *changed = 0;
  if (!*text) {
    *text = static_cast<char *>(MsgAlloc(256, 1));
    *changed = 1;
  }
  if (!*last) {
    *last = static_cast<uint32_t *>(MsgAlloc(4, 1));
    *changed = 1;
  }
  const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  if (value == **last && !*changed)
    return;
  **last = value;
  *changed = 1;
  std::string shown;
  if (window == t.desktopWindow) {
    shown = t.desktop;
  } else if (!window) {
    shown = t.none;
  } else {
    // Eight upper-case digits of the 32-bit value, never "0x...".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", value);
    shown = std::string(t.prefix) + digits;
  }
  shown.resize(std::min<size_t>(shown.size(), 255));
  std::memcpy(*text, shown.c_str(), shown.size() + 1);
}

void classNameText(HWND window, char **text, char **last, int *changed) {
  *changed = 0;
  if (!*text) {
    *text = static_cast<char *>(MsgAlloc(256, 1));
    *changed = 1;
  }
  if (!*last) {
    *last = static_cast<char *>(MsgAlloc(256, 1));
    *changed = 1;
  }
  if (!window) {
    if (*changed || (*last)[0] != '\0') {
      (*text)[0] = (*last)[0] = '\0';
      *changed = 1;
    }
    return;
  }
  char name[256] = {};
  if (GetClassNameA(window, name, 256) <= 0)
    name[0] = '\0';
  if (!*changed && std::strcmp(name, *last) == 0)
    return;
  std::strcpy(*text, name);
  std::strcpy(*last, name);
  *changed = 1;
}
