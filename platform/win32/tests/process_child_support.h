// Child processes for tests: the test binary runs itself with a filter that
// selects one child-role test and variables that tell it what to do.
#pragma once

#include "win32/memory.h"
#include "win32/process.h"
#include "win32/sync.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace kernel_test {

using Variables = std::vector<std::pair<std::string, std::string>>;

// The value of NAME in a child role, or null in an ordinary run (the role
// test then passes without doing anything).
inline const char *child_variable(const char *name) {
  return std::getenv(name);
}

// An environment block with this process's variables, those of EXTRA replacing
// them.
inline std::string environment_block(const Variables &extra) {
  std::string block;
  for (char **entry = environ; *entry; ++entry) {
    std::string text = *entry;
    bool replaced = false;
    for (const auto &pair : extra)
      replaced = replaced || text.rfind(pair.first + "=", 0) == 0;
    if (!replaced) {
      block += text;
      block += '\0';
    }
  }
  for (const auto &[name, value] : extra) {
    block += name + "=" + value;
    block += '\0';
  }
  block += '\0';
  return block;
}

// Starts this test binary running only TEST (Suite.Name) with VARIABLES.
inline PROCESS_INFORMATION start_child(const std::string &test,
                                       const Variables &variables) {
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string line = "\"" + exe + "\" --gtest_brief=1 --gtest_filter=" + test;
  std::string block = environment_block(variables);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                             block.data(), nullptr, &startup, &info))
      << "error " << GetLastError();
  return info;
}

// Waits for the child (at most LIMIT ms), closes its handles and answers its
// exit code; STILL_ACTIVE when it did not end in time.
inline DWORD finish_child(PROCESS_INFORMATION &info, DWORD limit = 30000) {
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(info.hProcess, limit) == WAIT_OBJECT_0)
    GetExitCodeProcess(info.hProcess, &code);
  else
    TerminateProcess(info.hProcess, 99);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code;
}

} // namespace kernel_test
