// Help instances, their help files and the call log.
#include "libnuv32.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The handle given to programs is the address of this object, which instances() owns until it is
// destroyed.
struct NuvHelpInstance__ {
  std::string title;
  // Ordered by number, which is also the order of the index text.
  std::map<long, std::string> panels;
  HWND associated = nullptr;
  // Null until a panel is first shown. The window may be gone while the handle is still kept here,
  // so users of it ask IsWindow first.
  HWND shown = nullptr;
};

namespace {

// Guards the call log, the instance list and the help folder. It is not recursive: logged() and
// live() take it themselves, so callers must have released it before calling them.
std::mutex lock;
std::vector<NuvCall> &calls() {
  static std::vector<NuvCall> list;
  return list;
}
std::vector<std::unique_ptr<NuvHelpInstance__>> &instances() {
  static std::vector<std::unique_ptr<NuvHelpInstance__>> list;
  return list;
}
std::string &help_folder() {
  static std::string folder;
  return folder;
}

// Hands back the call's result, so an entry point can log and answer in one statement.
int logged(NuvCall call) {
  std::lock_guard hold(lock);
  calls().push_back(call);
  return call.result;
}

// Compares addresses without following INSTANCE, so a handle that was already destroyed can be
// asked about.
bool live(HNUVHELP instance) {
  std::lock_guard hold(lock);
  for (const auto &made : instances())
    if (made.get() == instance)
      return true;
  return false;
}

std::string folder_of(HINSTANCE module) {
  {
    std::lock_guard hold(lock);
    // A folder that was set wins over the module, whatever module is passed.
    if (!help_folder().empty())
      return help_folder();
  }
  char path[4096];
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  // Zero means failure, and a length that fills the buffer means the path was cut; both fall back
  // to the current folder.
  if (length == 0 || length >= sizeof path)
    return ".";
  std::string text(path, length);
  const size_t slash = text.find_last_of("/\\");
  return slash == std::string::npos ? "." : text.substr(0, slash);
}

bool read_panels(const std::string &file, std::map<long, std::string> &panels) {
  std::ifstream in(file);
  if (!in)
    return false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    char *end = nullptr;
    // Base 0 reads decimal, "0x" as hexadecimal and a leading 0 as octal, so "010" is panel 8.
    const long number = std::strtol(line.c_str(), &end, 0);
    if (end == line.c_str())
      continue;
    std::string text = end;
    // Only one blank separates number and text; further ones belong to the text. "5 Opening files"
    // gives panel 5 with "Opening files".
    if (!text.empty() && text[0] == ' ')
      text.erase(0, 1);
    // When a number comes twice, the later line wins.
    panels[number] = text;
  }
  return true;
}

HWND help_window(NuvHelpInstance__ &help) {
  // A function-local static, so the class is registered once however many instances show a window.
  static const bool registered = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "NuvHelpWindow";
    return RegisterClassA(&c) != 0;
  }();
  (void)registered;
  // A window that still exists is used again; one that has gone is replaced by a new one.
  if (!help.shown || !IsWindow(help.shown))
    help.shown =
        CreateWindowExA(0, "NuvHelpWindow", help.title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        40, 40, 400, 300, nullptr, nullptr, nullptr, nullptr);
  return help.shown;
}

// The text shown for MESSAGE; false when it asks for nothing known.
bool help_text(NuvHelpInstance__ &help, UINT message, WPARAM first, std::string &text) {
  long panel;
  switch (message) {
  case NUV_HM_DISPLAY_HELP:
    panel = static_cast<long>(first);
    break;
  case NUV_HM_KEYS_HELP:
    // The window's own procedure picks the panel. SendMessageA waits for its answer, and the lock
    // is not held here, so that procedure may call this library.
    panel = help.associated
                ? static_cast<long>(SendMessageA(help.associated, NUV_HM_QUERY_KEYS_HELP, 0, 0))
                : 0;
    break;
  case NUV_HM_HELP_INDEX:
    text.clear();
    // Numbers are listed in decimal: a panel written as 0xFA1B appears as 64027.
    for (const auto &[number, line] : help.panels)
      text += std::to_string(number) + " " + line + "\n";
    return true;
  default:
    return false;
  }
  auto it = help.panels.find(panel);
  if (it == help.panels.end())
    return false;
  text = it->second;
  return true;
}

} // namespace

extern "C" int nuvCreateHelpInstance(HWND window, const NuvHelpSetup *setup, HNUVHELP *instance) {
  // Starts out as failed, so each early return logs result 1; only the full path sets 0.
  NuvCall call{3, nullptr, window, 0, 0, 0, 1};
  if (instance)
    *instance = nullptr;
  if (!setup || !instance || !setup->helpFileName)
    return logged(call);
  auto help = std::make_unique<NuvHelpInstance__>();
  if (!read_panels(folder_of(setup->module) + "/" + setup->helpFileName, help->panels))
    return logged(call);
  help->title = setup->windowTitle ? setup->windowTitle : "";
  *instance = help.get();
  call.instance = help.get();
  call.result = 0;
  {
    std::lock_guard hold(lock);
    // The move hands over ownership but leaves the object where it is, so the addresses taken
    // above stay good.
    instances().push_back(std::move(help));
  }
  return logged(call);
}

extern "C" int nuvAssociateHelpInstance(HNUVHELP instance, HWND window) {
  NuvCall call{4, instance, window, 0, 0, 0, 0};
  if (instance && live(instance)) {
    instance->associated = window;
  } else if (!instance) {
    std::lock_guard hold(lock);
    // Releasing goes by window: each instance associated with it loses the association.
    for (const auto &made : instances())
      if (made->associated == window)
        made->associated = nullptr;
  } else {
    call.result = 1;
  }
  return logged(call);
}

extern "C" int nuvSendHelpMessage(HNUVHELP instance, UINT message, WPARAM first, LPARAM second) {
  NuvCall call{6, instance, nullptr, message, first, second, 1};
  std::string text;
  // The text is found before any window is made, so an unknown panel neither opens a window nor
  // changes the one shown.
  if (instance && live(instance) && help_text(*instance, message, first, text)) {
    if (HWND shown = help_window(*instance)) {
      SetWindowTextA(shown, text.c_str());
      call.window = shown;
      call.result = 0;
    }
  }
  return logged(call);
}

extern "C" int nuvDestroyHelpInstance(HNUVHELP instance) {
  NuvCall call{2, instance, nullptr, 0, 0, 0, 1};
  // Takes the instance out of the list under the lock, but outlives that block: DestroyWindow
  // sends messages, which should not run with the lock held.
  std::unique_ptr<NuvHelpInstance__> gone;
  {
    std::lock_guard hold(lock);
    for (auto it = instances().begin(); it != instances().end(); ++it)
      if (it->get() == instance) {
        gone = std::move(*it);
        instances().erase(it);
        call.result = 0;
        break;
      }
  }
  if (gone && gone->shown && IsWindow(gone->shown))
    DestroyWindow(gone->shown);
  return logged(call);
}

extern "C" DWORD nuvCallCount(void) {
  std::lock_guard hold(lock);
  return static_cast<DWORD>(calls().size());
}

extern "C" BOOL nuvGetCall(DWORD index, NuvCall *call) {
  std::lock_guard hold(lock);
  if (!call || index >= calls().size())
    return FALSE;
  *call = calls()[index];
  return TRUE;
}

extern "C" void nuvResetCalls(void) {
  std::lock_guard hold(lock);
  calls().clear();
}

extern "C" HWND nuvHelpWindow(HNUVHELP instance) {
  if (!instance || !live(instance))
    return nullptr;
  return instance->shown && IsWindow(instance->shown) ? instance->shown : nullptr;
}

extern "C" void nuvSetHelpFolder(const char *folder) {
  std::lock_guard hold(lock);
  // Null becomes an empty folder, which folder_of takes as none set.
  help_folder() = folder ? folder : "";
}
