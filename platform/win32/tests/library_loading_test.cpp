// Loading libraries, their entries and the program's own module.
#include "file_test_support.h"

#include <windows.h>

#include <cstdlib>
#include <dlfcn.h>

using file_test::fresh_dir;

namespace {

// A std::string can't be built from a null pointer, so an unset ORX_BIN_DIR gives an empty string.
// The callers then stop at their check that the library exists.
std::string bin_dir() {
  const char *dir = std::getenv("ORX_BIN_DIR");
  return dir ? dir : "";
}

TEST(LibraryLoading, NamesOfOneLibraryGiveOneHandle) {
  const std::string full = bin_dir() + "/W32TestLib.so";
  ASSERT_TRUE(std::filesystem::exists(full)) << full;
  HMODULE by_name = LoadLibraryA("W32TestLib");
  ASSERT_NE(by_name, nullptr) << GetLastError();
  // The spellings vary case, extension, drive and slashes. The fifth cuts the three characters of
  // ".so" and puts ".DLL" there; the sixth drops the leading slash of the folder, so /a/bin
  // becomes c:\a/bin\w32testlib.dll. This needs ORX_BIN_DIR to be an absolute path.
  const std::vector<std::string> names = {
      "w32testlib",
      "W32TESTLIB.DLL",
      "w32testlib.dll",
      full,
      "C:" + full.substr(0, full.size() - 3) + ".DLL",
      "c:\\" + bin_dir().substr(1) + "\\w32testlib.dll",
  };
  // Each pass adds one load to the same handle, and these are the loads that the count below
  // relies on.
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
  // Asking for the handle by name adds no load, so the count that follows is 6 names + 1 first
  // load = 7.
  EXPECT_EQ(GetModuleHandleA("W32TESTLIB.DLL"), by_name);
  // Every load is matched by a free; the last one unloads.
  EXPECT_EQ(OrxModuleLoadCount(by_name), static_cast<int>(names.size()) + 1);
  // Six frees bring the count from 7 to 1, and the module must still be found by name at that
  // point.
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(FreeLibrary(by_name));
  EXPECT_EQ(OrxModuleLoadCount(by_name), 1);
  EXPECT_NE(GetModuleHandleA("w32testlib"), nullptr);
  EXPECT_TRUE(FreeLibrary(by_name));
  EXPECT_EQ(OrxModuleLoadCount(by_name), 0);
  EXPECT_EQ(GetModuleHandleA("w32testlib"), nullptr);
  // RTLD_NOLOAD only answers for a library that is already in the process, so null shows that the
  // system loader dropped the file too, not just that the count reached 0.
  void *still = ::dlopen(full.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr);
  // A non-null answer would carry a reference of its own, which has to be given back.
  if (still)
    ::dlclose(still);
  // With the count at 0 the old handle is no longer one that can be freed.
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
  // A text file under a library's name: "NOTELF.DLL" must find notelf.so despite case and
  // extension and then fail on its content, which gives ERROR_BAD_EXE_FORMAT instead of
  // ERROR_MOD_NOT_FOUND.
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
    // Several cases expect the same error, so without this reset one could pass on the value left
    // by the case before it.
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
  // A name pointer as small as 1 means an ordinal in Win32, not a string. The lookup must report
  // it as not found without reading address 1.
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
  // When the path is cut, the result is the buffer size, 5, and not the 4 characters that fit
  // before the NUL.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[4], '\0');
  EXPECT_EQ(std::string(small), std::string(path).substr(0, 4));
  // Entries of the program and its libraries are found through its handle.
  EXPECT_NE(GetProcAddress(self, "GetLastError"), nullptr);
  const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
  // SetErrorMode returns the mode it replaces, so this one call both checks the mode set above and
  // puts the old one back.
  EXPECT_EQ(SetErrorMode(old), static_cast<UINT>(SEM_FAILCRITICALERRORS));
}

// The module an address lies in: the program, this library, one loaded by name (counted as
// a load unless the count is asked to stay) and one the process loaded by itself.
TEST(LibraryLoading, TheModuleOfAnAddress) {
  constexpr DWORD kFrom = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  constexpr DWORD kStay = GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  HMODULE found = nullptr;
  // A static variable lies in the program's own image, unlike a local on the stack, so its address
  // leads to the program module.
  static const char here = 0;
  ASSERT_TRUE(GetModuleHandleExA(kFrom | kStay, &here, &found));
  EXPECT_EQ(found, GetModuleHandleA(nullptr));
  HMODULE lib = LoadLibraryA("W32TestLib");
  ASSERT_NE(lib, nullptr);
  auto *entry = reinterpret_cast<LPCSTR>(GetProcAddress(lib, "fixture_answer"));
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(GetModuleHandleExA(kFrom | kStay, entry, &found));
  EXPECT_EQ(found, lib);
  EXPECT_EQ(OrxModuleLoadCount(lib), 1);
  // Without kStay a lookup by address counts as a load: the count goes from 1 to 2, and the free
  // below takes it back to 1.
  ASSERT_TRUE(GetModuleHandleExA(kFrom, entry, &found));
  EXPECT_EQ(OrxModuleLoadCount(lib), 2);
  EXPECT_TRUE(FreeLibrary(found));
  // A lookup by name with no flags counts as well, so it needs its own free before the one that
  // matches LoadLibraryA.
  ASSERT_TRUE(GetModuleHandleExA(0, "w32testlib.dll", &found));
  EXPECT_EQ(found, lib);
  EXPECT_EQ(OrxModuleLoadCount(lib), 2);
  EXPECT_TRUE(FreeLibrary(found));
  EXPECT_TRUE(FreeLibrary(lib));
  // This library's own entries, and a library the program was linked with.
  char path[MAX_PATH];
  auto *platform = reinterpret_cast<LPCSTR>(::dlsym(RTLD_DEFAULT, "GetModuleHandleExA"));
  ASSERT_TRUE(GetModuleHandleExA(kFrom | kStay, platform, &found));
  ASSERT_GT(GetModuleFileNameA(found, path, sizeof path), 0u);
  EXPECT_EQ(std::filesystem::path(path).filename(), "libwin32.so");
  // The mangled name of std::terminate(), which lives in the C++ runtime. That library was never
  // passed to LoadLibraryA here, yet it must have a handle, a path and entries.
  auto *runtime = reinterpret_cast<LPCSTR>(::dlsym(RTLD_DEFAULT, "_ZSt9terminatev"));
  ASSERT_NE(runtime, nullptr);
  ASSERT_TRUE(GetModuleHandleExA(kFrom | kStay, runtime, &found));
  ASSERT_GT(GetModuleFileNameA(found, path, sizeof path), 0u);
  EXPECT_EQ(std::filesystem::path(path).filename(), "libstdc++.so.6");
  EXPECT_NE(GetProcAddress(found, "_ZSt9terminatev"), nullptr);
  // No module, and no room for its handle.
  SetLastError(0);
  // Address 16 lies in no module. The variable still holds the runtime's handle from above, so the
  // null check below shows that a failure clears it.
  EXPECT_FALSE(GetModuleHandleExA(kFrom, reinterpret_cast<LPCSTR>(16), &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(found, nullptr);
  // The last error is not reset here, but the value left is ERROR_MOD_NOT_FOUND, so the check
  // still proves that this call set its own.
  EXPECT_FALSE(GetModuleHandleExA(kFrom, &here, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetModuleHandleExA(0, "NoSuchLibrary", &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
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
  // One free for each of the three loads above.
  for (int i = 0; i < 3; ++i)
    FreeLibrary(a);
}

} // namespace
