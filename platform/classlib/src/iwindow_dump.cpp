/*
 * Turns a window and its descendants into indented text, one line per window, and writes that text
 * to a file. A single recursive walk builds the string, and both writers, the input script's dump
 * step and the one driven by an environment variable, ask for it with items and handles included.
 * A window with a class library object reports its own id, check state and selection; another
 * falls back to its Win32 control id and dashes.
 */
#include "iwindow_dump.hpp"

#include "iwindow.hpp"
#include "iwindow_procedure.hpp"

#include <windows.h>

#include <cxxabi.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <typeinfo>

namespace {

std::string class_name(const IWindow *window) {
  if (!window)
    return "window";
  int status = 0;
  // The demangler hands back malloc memory, hence std::free as the deleter. Dereferencing the
  // pointer makes typeid give the object's dynamic type, and the mangled name stands in when
  // demangling fails.
  std::unique_ptr<char, void (*)(void *)> name(
      abi::__cxa_demangle(typeid(*window).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(*window).name());
}

// Eight upper-case hexadecimal digits, as another process posts to it.
std::string handle_text(HWND window) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
  return text;
}

std::string rectangle(HWND window) {
  RECT r{};
  classlib::rect_in_parent(window, r);
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

void dump(HWND window, int depth, bool withItems, std::string &out) {
  const IWindow *own = IWindow::windowWithHandle(window);
  out += std::string(static_cast<size_t>(depth) * 2, ' ') + class_name(own) + " id=" +
         std::to_string(own ? own->id() : static_cast<unsigned long>(GetDlgCtrlID(window))) +
         (withItems ? " handle=" + handle_text(window) : std::string()) +
         " rect=" + rectangle(window) + " text=\"" + classlib::window_text(window) + "\"" +
         " visible=" + (IsWindowVisible(window) ? "1" : "0") +
         " enabled=" + (IsWindowEnabled(window) ? "1" : "0") +
         " focus=" + (GetFocus() == window ? "1" : "0") +
         " checked=" + (own ? own->dumpChecked() : "-") +
         " selection=" + (own ? own->dumpSelection() : "-") + "\n";
  // Items are indented like child windows, so at depth 1 they start after four spaces, and they
  // come before the children.
  if (withItems && own)
    for (const std::string &item : own->dumpItems())
      out += std::string(static_cast<size_t>(depth + 1) * 2, ' ') + "item \"" + item + "\"\n";
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    dump(child, depth + 1, withItems, out);
}

// The input script's dump steps write the tree with the class library's
// items.
BOOL CALLBACK write_dump(HWND window, LPCSTR path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << OrxDumpWindowTree(window, true);
  return out.flush() ? TRUE : FALSE;
}

// The initialiser runs during static initialisation, so the writer is registered without anyone
// calling into this code.
const bool scriptDumps = [] {
  OrxSetInputScriptWriter(ORX_SCRIPT_DUMP, write_dump);
  return true;
}();

} // namespace

std::string OrxDumpWindowTree(HWND__ *window, bool withItems) {
  std::string out;
  // A null or destroyed handle gives an empty string.
  if (IsWindow(window))
    dump(window, 0, withItems, out);
  return out;
}

// Writes to a partial file first and renames it over the target, so a reader polling the target
// never sees half a dump. The process id keeps two processes from sharing a partial file. An unset
// or empty variable returns false with nothing written.
bool OrxWriteWindowDump(HWND__ *window) {
  const char *path = std::getenv("ORX_WINDOW_DUMP");
  if (!path || !*path)
    return false;
  const std::string target = path;
  const std::string partial = target + "." + std::to_string(::getpid()) + ".part";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << OrxDumpWindowTree(window, true);
    if (!out.flush()) {
      std::remove(partial.c_str());
      return false;
    }
  }
  if (std::rename(partial.c_str(), target.c_str()) != 0) {
    std::remove(partial.c_str());
    return false;
  }
  return true;
}
