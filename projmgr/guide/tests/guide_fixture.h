// A test's drives, settings and the guide's English texts.
#pragma once

#include "guide_texts.hpp"
#include "test_files.h"

#include <idll.hpp>
#include <iphfsys.hpp>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

struct GuideFixture : ::testing::Test {
  std::string dir;
  std::unique_ptr<IDynamicLinkLibrary> language;

  void SetUp() override {
    dir = folder();
    // Settings the guide stores stay with the test.
    std::filesystem::create_directories(dir + "/config");
    ::setenv("ORX_CONFIG_DIR", (dir + "/config").c_str(), 1);
    for (char letter : {'C', 'D'}) {
      const std::string root = drive(letter);
      std::filesystem::create_directories(root);
      OrxMapDrive(letter, root.c_str());
    }
    // Set empty, not unset: unset, they answer the folders the system installs.
    for (const char *name : {"IPLIDIR", "IPLIFDIR", "CONFIG_PATH"})
      ::setenv(name, "", 1);
    ::unsetenv("REDEV");
    language = std::make_unique<IDynamicLinkLibrary>("ORXWSENG");
    setGuideLanguage(language.get());
  }
  void TearDown() override {
    setGuideLanguage(nullptr);
    for (char letter : {'C', 'D'})
      OrxMapDrive(letter, nullptr);
  }

  // The folder that stands for drive LETTER.
  std::string drive(char letter) const { return dir + "/drive" + std::string(1, letter); }
  // The Linux name of a drive path such as "C:\PLI\Kenning".
  std::string onDisk(const std::string &windowsName) const {
    std::string path = drive(windowsName[0]);
    for (char c : windowsName.substr(2))
      path += c == '\\' ? '/' : c;
    return path;
  }
  // The platform's full name of a drive path (the folder the drive stands for).
  static std::string full(const char *name) { return IPHFileSystem::fullName(name).str(); }
  static std::string text(unsigned long id) { return guideText(id).str(); }
};

// Drops the quit request a closed book left for the event loop.
inline void dropQuitMessage() {
  MSG message;
  PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Every entry below ROOT with its size and modification time.
inline std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>>
listing(const std::string &root) {
  std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> entries;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
    entries[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                      entry.last_write_time()};
  return entries;
}
