// The test evaluator plug-ins, loaded through the engine's OS services.
#pragma once

#include "evaltest_control.hpp"
#include "host/cul_os_services.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A new folder for copies of the plug-ins, kept until the test program ends:
// the loader knows a file by its inode, which a deleted copy would hand on to
// the next file made.
inline std::filesystem::path evaltest_scratch(const std::string &name) {
  struct Root {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("evaltest-" + std::to_string(::getpid()));
    ~Root() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static Root root;
  std::filesystem::path folder = root.path / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The plug-in of an evaluator code ("xcx", "xrp", "xjv").
inline std::string evaltest_file(const std::string &code) { return "ORXd" + code + "1.dll"; }

struct Evaltest_Plugin {
  void *module = nullptr;
  Evaltest_Control *control = nullptr;
  DbgEvaluatorMainEntry main = nullptr;
};

// Loads the plug-in from the test folder and resets what it answers.
inline Evaltest_Plugin load_evaltest(CUL_OS_Services &os, const std::string &code,
                                     const std::string &folder = EVALTEST_DIR) {
  Evaltest_Plugin plugin;
  plugin.module = os.load_library(IString(evaltest_file(code)), IString(folder));
  if (plugin.module == nullptr)
    return plugin;
  auto control = reinterpret_cast<Evaltest_Control_Entry>(
      os.find_entry_point(plugin.module, IString("evaltest_control")));
  plugin.control = control == nullptr ? nullptr : control();
  if (plugin.control != nullptr)
    plugin.control->reset();
  plugin.main =
      reinterpret_cast<DbgEvaluatorMainEntry>(os.find_entry_point(plugin.module, IString("main")));
  return plugin;
}

// A copy of the plug-in of CODE in a folder of its own that PATH names, so
// the engine's manager loads it; PATH is set back by restore_path or at the
// end.
class Evaltest_On_Path {
public:
  Evaltest_On_Path(CUL_OS_Services &os, const std::string &code, const std::string &name) {
    const char *path = std::getenv("PATH");
    old_path_ = path == nullptr ? "" : path;
    std::filesystem::path folder = evaltest_scratch(name);
    std::string file = "ORXd" + code + "1.so";
    std::filesystem::copy_file(std::filesystem::path(EVALTEST_DIR) / file, folder / file,
                               std::filesystem::copy_options::overwrite_existing);
    ::setenv("PATH", folder.c_str(), 1);
    control = load_evaltest(os, code, folder.string()).control;
  }
  Evaltest_On_Path(const Evaltest_On_Path &) = delete;
  Evaltest_On_Path &operator=(const Evaltest_On_Path &) = delete;
  ~Evaltest_On_Path() { restore_path(); }
  void restore_path() { ::setenv("PATH", old_path_.c_str(), 1); }

  Evaltest_Control *control = nullptr;

private:
  std::string old_path_;
};
