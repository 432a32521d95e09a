// Helpers of the sort tests: temporary folders, the option file, running programs.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace sorttest {

// Building a string from a null pointer is undefined, so an unset variable becomes an empty
// string.
inline std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v == nullptr ? std::string() : v;
}

inline std::string binDir() { return env("ORX_BIN_DIR"); }
inline std::string sourceDir() { return env("ORX_SOURCE_DIR"); }
inline std::string vlqnsort() { return binDir() + "/vlqnsort"; }

// A fresh folder for one test.
inline std::string freshDir(const std::string &name) {
  std::string dir = env("ORX_TEST_TMPDIR") + "/" + name;
  // Whatever an earlier run left is deleted, so tests that may run together need different names.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Decodes the wait status of std::system into the exit status, 0 to 255. A command that could not
// be started or was ended by a signal gives -1, which no exit status equals.
inline int shell(const std::string &command) {
  int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

// A file that cannot be opened reads as an empty string, without an error.
inline std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::string &path, const std::string &data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// A missing file also makes cmp return nonzero, so it counts as different.
inline bool sameFiles(const std::string &a, const std::string &b) {
  return shell("cmp -s '" + a + "' '" + b + "'") == 0;
}

// Generates test lines with the seeded generator.
inline std::string generate(const std::string &dir, int seed, const std::string &amount) {
  // The amount must start with two characters to drop, such as "--": seed 3 and "--n 5" give
  // in-3-n_5.txt. In the command it stays unquoted, so the shell splits it into separate
  // arguments.
  std::string out = dir + "/in-" + std::to_string(seed) + "-" + amount.substr(2) + ".txt";
  for (char &c : out)
    if (c == ' ')
      c = '_';
  std::string cmd = "/usr/bin/python3 '" + sourceDir() + "/sort/tests/data/gen.py' " +
                    std::to_string(seed) + " '" + out + "' " + amount;
  EXPECT_EQ(shell(cmd), 0) << cmd;
  return out;
}

// Writes an option file and points the registry's INIPATH at it.
inline void useOptionFile(const std::string &path, const std::string &arguments) {
  std::string cmd = "/usr/bin/python3 '" + sourceDir() + "/tools/vlqnsort/vlqnini.py' '" + path +
                    "' " + arguments;
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(shell(cmd), 0) << cmd;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ORX\\Velquin\\1.2.0", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  // The size includes the terminating null, as REG_SZ data requires.
  ASSERT_EQ(RegSetValueExA(key, "INIPATH", 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                           static_cast<DWORD>(path.size() + 1)),
            0);
  RegCloseKey(key);
}

inline void noOptionFile() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ORX\\Velquin\\1.2.0", 0, KEY_ALL_ACCESS, &key) ==
      0) {
    // The result is ignored because the value may already be absent.
    RegDeleteValueA(key, "INIPATH");
    RegCloseKey(key);
  }
}

inline bool registryHasIniPath() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ORX\\Velquin\\1.2.0", 0, KEY_READ, &key) != 0)
    return false;
  char buffer[512];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  // True needs a value that exists and fits the 512 bytes; a longer one returns an error code.
  LONG rc =
      RegQueryValueExA(key, "INIPATH", nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
  RegCloseKey(key);
  return rc == 0;
}

inline bool emptyDir(const std::string &dir) { return std::filesystem::is_empty(dir); }

} // namespace sorttest
