// Starts a program with a console of its own for console_on_display.sh:
//   console_driver show|hide TITLE FOLDER PROGRAM [ARGUMENT...]
// TITLE "-" gives none. The program's environment is this one's with
// ORX_CONSOLE_CHECK="from the block"; its command line is built from the
// words. Prints "started", then takes lines from its input: "wait" waits
// for the program's end, "terminate N" ends it with N; both print
// "exit CODE"; the driver, whose consoles watch their programs, ends with
// its input.
#include "win32/command_line.h"
#include "win32/process.h"
#include "win32/sync.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

extern char **environ;

int main(int argc, char **argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: console_driver show|hide TITLE FOLDER PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  std::string title = argv[2];
  std::vector<std::string> words(argv + 4, argv + argc);
  std::string line = win32::command_line_of(words);
  std::string block;
  for (char **entry = environ; *entry; ++entry)
    block += std::string(*entry) + '\0';
  block += std::string("ORX_CONSOLE_CHECK=from the block") + '\0' + '\0';
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.lpTitle = title == "-" ? nullptr : title.data();
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = std::strcmp(argv[1], "hide") == 0 ? 0 : 10;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                      NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, block.data(), argv[3], &startup,
                      &info)) {
    std::printf("CreateProcessA failed: %lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  std::printf("started\n");
  std::fflush(stdout);
  bool ended = false;
  for (std::string command; std::getline(std::cin, command);) {
    if (ended)
      continue; // the console's watcher lives in this process: it stays until the input ends
    if (command.rfind("terminate ", 0) == 0 &&
        !TerminateProcess(info.hProcess, static_cast<UINT>(std::atoi(command.c_str() + 10)))) {
      std::printf("TerminateProcess failed: %lu\n", static_cast<unsigned long>(GetLastError()));
      return 1;
    }
    if (command != "wait" && command.rfind("terminate ", 0) != 0)
      continue;
    if (WaitForSingleObject(info.hProcess, INFINITE) != WAIT_OBJECT_0)
      return 1;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    std::printf("exit %lu\n", static_cast<unsigned long>(code));
    std::fflush(stdout);
    ended = true;
  }
  return ended ? 0 : 1;
}
