// How CreateProcessA routes a debugged start, where no emulator is needed:
// what cannot run as an i386 program fails before anything starts, and
// native programs without the debug flags start as before.
#include "file_test_support.h"
#include "win32/debug_script.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

namespace {

constexpr DWORD kDebugFlags = DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS;

// A file of BYTES with the executable bit set.
void write_program(const std::string &path, const std::string &bytes) {
  file_test::write_text(path, bytes);
  ::chmod(path.c_str(), 0755);
}

// The first bytes of a PE image for MACHINE.
std::string pe_header(uint16_t machine) {
  std::string bytes(0x100, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = static_cast<char>(0x80); // e_lfanew
  bytes.replace(0x80, 4, std::string("PE\0\0", 4));
  bytes[0x84] = static_cast<char>(machine & 0xFF);
  bytes[0x85] = static_cast<char>(machine >> 8);
  return bytes;
}

// The first bytes of an ELF file of CLASS (1: 32-bit) for MACHINE.
std::string elf_header(char elf_class, uint16_t machine) {
  std::string bytes(0x40, '\0');
  bytes.replace(0, 4,
                "\x7F"
                "ELF");
  bytes[4] = elf_class;
  bytes[5] = 1; // little-endian
  bytes[6] = 1;
  bytes[16] = 2; // executable
  bytes[18] = static_cast<char>(machine & 0xFF);
  bytes[19] = static_cast<char>(machine >> 8);
  return bytes;
}

BOOL start(const std::string &command, DWORD flags, PROCESS_INFORMATION &pi,
           const char *folder = nullptr) {
  std::string line = command;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, folder, &si,
                        &pi);
}

class ProcessDebugStart : public ::testing::Test {
protected:
  void SetUp() override {
    win32::script::reset();
    dir = file_test::fresh_dir();
  }
  void TearDown() override { win32::script::reset(); }
  std::string dir;
};

TEST_F(ProcessDebugStart, WhatIsNoI386ProgramFailsWithBadFormat) {
  std::string marker = dir + "/ran";
  struct Case {
    const char *name;
    std::string bytes;
  };
  const Case cases[] = {
      {"script", "#!/bin/sh\ntouch '" + marker + "'\n"}, // runs natively, not debugged
      {"amd64.exe", pe_header(0x8664)},                  // PE of another machine
      {"lonely.exe", pe_header(0x14C)},                  // i386 PE without its twin
      {"elf64", elf_header(2, 62)},                      // x86-64 ELF
      {"arm32", elf_header(1, 40)},                      // 32-bit ELF of another machine
      {"mz.exe",
       std::string("MZ") + std::string(0x3A, '\0') + "\xF0\xFF\xFF\x7F"}, // e_lfanew past the end
      {"tiny", "MZ"},
  };
  for (const auto &c : cases) {
    write_program(dir + "/" + c.name, c.bytes);
    PROCESS_INFORMATION pi{};
    SetLastError(0);
    EXPECT_FALSE(start("\"" + dir + "/" + c.name + "\" x", kDebugFlags, pi)) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(marker)); // nothing started

  // The same script without the flags runs as it always did.
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(start("\"" + dir + "/script\"", 0, pi)) << GetLastError();
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(std::filesystem::exists(marker));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

TEST_F(ProcessDebugStart, MissingProgramsAndFoldersAreReported) {
  write_program(dir + "/other", elf_header(2, 62));
  struct Case {
    std::string command;
    DWORD flags;
    const char *folder;
    DWORD error;
  };
  const std::string missing_folder = dir + "/none";
  const Case cases[] = {
      {"\"" + dir + "/absent\" a", kDebugFlags, nullptr, ERROR_FILE_NOT_FOUND},
      {"\"" + dir + "/absent.exe\"", kDebugFlags, nullptr, ERROR_FILE_NOT_FOUND},
      {"orx_no_such_program_anywhere", kDebugFlags, nullptr, ERROR_FILE_NOT_FOUND},
      {"orx_no_such_program_anywhere", 0, nullptr, ERROR_FILE_NOT_FOUND},
      {"\"" + dir + "/other\"", kDebugFlags, missing_folder.c_str(), ERROR_DIRECTORY},
      {"\"" + dir + "/other\"", 0, missing_folder.c_str(), ERROR_DIRECTORY},
      {"", kDebugFlags, nullptr, ERROR_FILE_NOT_FOUND},
  };
  for (const auto &c : cases) {
    PROCESS_INFORMATION pi{};
    SetLastError(0);
    EXPECT_FALSE(start(c.command, c.flags, pi, c.folder)) << c.command;
    EXPECT_EQ(GetLastError(), c.error) << c.command;
  }
}

TEST_F(ProcessDebugStart, AScriptIsServedBeforeAnyFileIsLookedFor) {
  win32::script::Script s;
  s.program = "nowhere.exe";
  win32::script::install(s);
  std::thread([] {
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(start("C:\\absent\\NOWHERE a", kDebugFlags, pi)) << GetLastError();
    DEBUG_EVENT event{};
    ASSERT_TRUE(WaitForDebugEvent(&event, INFINITE));
    EXPECT_EQ(event.dwDebugEventCode, static_cast<DWORD>(CREATE_PROCESS_DEBUG_EVENT));
    EXPECT_EQ(event.dwProcessId, pi.dwProcessId);
    CloseHandle(event.u.CreateProcessInfo.hProcess);
    CloseHandle(event.u.CreateProcessInfo.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    // Without the flags a script is never consulted.
    win32::script::install(win32::script::Script{});
    EXPECT_FALSE(start("C:\\absent\\NOWHERE a", 0, pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }).join();
}

} // namespace
