// Loading libraries, their entries and the program's own module.
#include "file_test_support.h"

#include <windows.h>

#include <cstdlib>
#include <dlfcn.h>

using file_test::fresh_dir;

namespace {

std::string bin_dir() {
  const char *dir = std::getenv("ORX_BIN_DIR");
  return dir ? dir : "";
}

TEST(LibraryLoading, NamesOfOneLibraryGiveOneHandle) {
  const std::string full = bin_dir() + "/W32TestLib.so";
  ASSERT_TRUE(std::filesystem::exists(full)) << full;
  HMODULE by_name = LoadLibraryA("W32TestLib");
  ASSERT_NE(by_name, nullptr) << GetLastError();
  const std::vector<std::string> names = {
      "w32testlib",
      "W32TESTLIB.DLL",
      "w32testlib.dll",
      full,
      "C:" + full.substr(0, full.size() - 3) + ".DLL",
      "c:\\" + bin_dir().substr(1) + "\\w32testlib.dll",
  };
  for (const auto &name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadLibraryA(name.c_str()), by_name);
  }
  auto answer =
      reinterpret_cast<int (*)()>(GetProcAddress(by_name, "fixture_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(by_name, path, sizeof path), 0u);
  EXPECT_TRUE(std::filesystem::equivalent(path, full));
  EXPECT_EQ(GetModuleHandleA("W32TESTLIB.DLL"), by_name);
  // Every load is matched by a free; the last one unloads.
  EXPECT_EQ(OrxModuleLoadCount(by_name), static_cast<int>(names.size()) + 1);
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(FreeLibrary(by_name));
  EXPECT_EQ(OrxModuleLoadCount(by_name), 1);
  EXPECT_NE(GetModuleHandleA("w32testlib"), nullptr);
  EXPECT_TRUE(FreeLibrary(by_name));
  EXPECT_EQ(OrxModuleLoadCount(by_name), 0);
  EXPECT_EQ(GetModuleHandleA("w32testlib"), nullptr);
  void *still = ::dlopen(full.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr);
  if (still)
    ::dlclose(still);
  EXPECT_FALSE(FreeLibrary(by_name));
  // A new load of the file gives the same handle again.
  EXPECT_EQ(LoadLibraryA("W32TestLib.dll"), by_name);
  EXPECT_TRUE(FreeLibrary(by_name));
}

TEST(LibraryLoading, MissingLibrariesAndEntries) {
  struct Case {
    std::string name;
    DWORD error;
  };
  const std::string dir = fresh_dir();
  file_test::write_text(dir + "/notelf.so", "this is not a library");
  const Case cases[] = {
      {"NoSuchLibrary", ERROR_MOD_NOT_FOUND},
      {"nosuchlibrary.dll", ERROR_MOD_NOT_FOUND},
      {dir + "/W32TestLib.dll",
       ERROR_MOD_NOT_FOUND}, // a folder part looks only there
      {dir + "/NOTELF.DLL", ERROR_BAD_EXE_FORMAT},
      {std::string(300, 'a'), ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(c.name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  HMODULE lib = LoadLibraryA("W32TestLib");
  ASSERT_NE(lib, nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(lib, "no_such_entry"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(lib, reinterpret_cast<LPCSTR>(1)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr); // never loaded here
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  FreeLibrary(lib);
}

TEST(LibraryLoading, TheProgramModule) {
  HMODULE self = GetModuleHandleA(nullptr);
  EXPECT_NE(self, nullptr);
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
  EXPECT_EQ(GetModuleFileNameA(self, path, sizeof path), n);
  // A short buffer is cut and NUL-terminated.
  char small[5] = {'x', 'x', 'x', 'x', 'x'};
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[4], '\0');
  EXPECT_EQ(std::string(small), std::string(path).substr(0, 4));
  // Entries of the program and its libraries are found through its handle.
  EXPECT_NE(GetProcAddress(self, "GetLastError"), nullptr);
  const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(SetErrorMode(old), static_cast<UINT>(SEM_FAILCRITICALERRORS));
}

TEST(LibraryLoading, DebuggerCommonLibrary) {
  const std::string full = bin_dir() + "/ORXDUNF1.so";
  ASSERT_TRUE(std::filesystem::exists(full)) << full;
  HMODULE a = LoadLibraryA("ORXDUNF1");
  ASSERT_NE(a, nullptr) << GetLastError();
  EXPECT_EQ(LoadLibraryA("orxdunf1.dll"), a);
  EXPECT_EQ(LoadLibraryA(full.c_str()), a);
  EXPECT_NE(GetProcAddress(a, "fabricateName"), nullptr);
  EXPECT_NE(GetProcAddress(a, "getFilenamePrefix"), nullptr);
  for (int i = 0; i < 3; ++i)
    FreeLibrary(a);
}

} // namespace
