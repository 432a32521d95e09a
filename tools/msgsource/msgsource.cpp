// msgsource: a small program on the window core whose messages a monitor can
// watch. It makes three windows (a main window with one child, and another
// top-level window), prints its process id and their handles, then reads
// commands from standard input:
//   post WINDOW MESSAGE WPARAM LPARAM   post, then retrieve and dispatch it
//   send WINDOW MESSAGE WPARAM LPARAM   send
//   flood COUNT MESSAGE                 post and retrieve COUNT messages to
//                                       the main window, wParam 0, 1, ...
//   wait                                take one posted message and
//                                       dispatch it, handling the messages
//                                       other processes send before it
//   sync                                answer "ok"
//   quit
// WINDOW is main, child or other; numbers may be decimal or 0x hexadecimal.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

LRESULT WINAPI procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_USER)
    return static_cast<LRESULT>(wparam + lparam);
  return DefWindowProcA(window, message, wparam, lparam);
}

void register_class(const char *name) {
  WNDCLASSA c{};
  c.lpfnWndProc = procedure;
  c.lpszClassName = name;
  RegisterClassA(&c);
}

void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
}

unsigned long number(const std::string &text) { return std::strtoul(text.c_str(), nullptr, 0); }

int usage(FILE *out = stderr, int status = 2) {
  std::fprintf(out, "usage: msgsource (commands on standard input)\n");
  return status;
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0)
    return usage(stdout, 0);
  if (argc > 1) {
    // The commands come on standard input: any word is named.
    std::fprintf(stderr, "msgsource: %s %s\n",
                 argv[1][0] == '-' ? "unknown option" : "unexpected argument", argv[1]);
    return usage();
  }
  register_class("MsgSourceMain");
  register_class("MsgSourceChild");
  register_class("MsgSourceOther");
  std::map<std::string, HWND> windows;
  windows["main"] = CreateWindowExA(0, "MsgSourceMain", "msgsource", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                    100, nullptr, nullptr, nullptr, nullptr);
  windows["child"] = CreateWindowExA(0, "MsgSourceChild", "child", WS_CHILD, 0, 0, 50, 50,
                                     windows["main"], nullptr, nullptr, nullptr);
  windows["other"] = CreateWindowExA(0, "MsgSourceOther", "other", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                     100, nullptr, nullptr, nullptr, nullptr);
  for (const auto &[name, handle] : windows)
    if (!handle) {
      std::fprintf(stderr, "msgsource: cannot create the %s window\n", name.c_str());
      return 1;
    }
  pump();
  std::printf("pid %lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
  for (const char *name : {"main", "child", "other"})
    std::printf("%s 0x%lX\n", name,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(windows[name])));
  std::fflush(stdout);

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string verb, target, message, wparam, lparam;
    words >> verb >> target >> message >> wparam >> lparam;
    if (verb == "quit")
      break;
    if (verb == "sync") {
      std::printf("ok\n");
      std::fflush(stdout);
      continue;
    }
    if (verb == "wait") {
      MSG taken;
      if (GetMessageA(&taken, nullptr, 0, 0) > 0)
        DispatchMessageA(&taken);
      continue;
    }
    if (verb == "flood") {
      unsigned long count = number(target);
      UINT id = static_cast<UINT>(number(message));
      MSG taken;
      for (unsigned long i = 0; i < count; ++i) {
        PostMessageA(windows["main"], id, i, 0);
        while (PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE))
          DispatchMessageA(&taken);
      }
      continue;
    }
    auto window = windows.find(target);
    if ((verb != "post" && verb != "send") || window == windows.end()) {
      std::fprintf(stderr, "msgsource: bad command: %s\n", line.c_str());
      continue;
    }
    UINT id = static_cast<UINT>(number(message));
    WPARAM w = number(wparam);
    LPARAM l = static_cast<LPARAM>(number(lparam));
    if (verb == "post") {
      PostMessageA(window->second, id, w, l);
      pump();
    } else {
      SendMessageA(window->second, id, w, l);
    }
  }
  for (const char *name : {"child", "main", "other"})
    DestroyWindow(windows[name]);
  return 0;
}
