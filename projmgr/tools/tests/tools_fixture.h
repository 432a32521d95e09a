// A project whose solution offers actions to the project menu, a folder on
// PATH for the programs the tools start, and the log those programs write.
#pragma once

#include "project_files.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// A folder of its own with a short path: the menu records hold the project
// file's name in 128 bytes, which a test's own folder can pass.
inline std::string shortFolder() {
  static int next = 0;
  const std::string dir =
      std::string(std::getenv("ORX_TEST_TMPDIR")) + "/tools" + std::to_string(++next);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

struct ToolsProject : ProjectFixture {
  std::string bin;
  std::string log;

  // The solution's actions and menus are EXTRA; the project file SECTIONS
  // (the common ones when empty).
  explicit ToolsProject(const std::vector<Section> &extra, std::vector<Section> sections = {})
      : ProjectFixture(std::move(sections), shortFolder()) {
    std::vector<Section> solution{{"Types::Cobol", {{"mask", "*.cbl"}}},
                                  {"Types::Any", {{"mask", "*"}}}};
    solution.insert(solution.end(), extra.begin(), extra.end());
    writeBytes(dir + "/Config/proj.slx", sectionKeyText(minimalSolution(solution)));
    bin = dir + "/bin";
    log = dir + "/programs.log";
    std::filesystem::create_directories(bin);
    // One folder: the platform splits PATH at ";" where the system splits it at ":".
    ::setenv("PATH", bin.c_str(), 1);
    ::setenv("ORX_ARGLOG", log.c_str(), 1);
    ::setenv("IPH.PROJECT", project.c_str(), 1);
    ::unsetenv("IPH.ACTION");
  }

  // Installs the logging program as bin/NAME; answers its full name.
  std::string install(const std::string &name) const {
    const std::string path = bin + "/" + name;
    std::filesystem::copy_file(std::getenv("ORX_ARGLOG_PROGRAM"), path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }

  // The first COUNT lines the started programs logged; waits until they are
  // there (at most half a minute).
  std::vector<std::string> logged(size_t count) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
      lines.clear();
      const std::string all = readBytes(log);
      size_t at = 0;
      for (size_t end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(all.substr(at, end - at));
      if (lines.size() >= count)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
};
