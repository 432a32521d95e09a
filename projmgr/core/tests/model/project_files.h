// Project files built by code, beside a solution on CONFIG_PATH.
#pragma once

#include "solution_files.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A folder with a solution "proj.slx" on CONFIG_PATH and a project file
// "Mixed/Pay.PXP" whose sections are SECTIONS (the common ones when empty).
struct ProjectFixture {
  std::string dir;
  std::string project;

  explicit ProjectFixture(std::vector<Section> sections = {}, const std::string &root = folder()) {
    BuildKenningAnswer::install(0);
    dir = root;
    std::filesystem::create_directories(dir + "/Config");
    std::filesystem::create_directories(dir + "/Mixed/Src");
    writeBytes(dir + "/Config/proj.slx",
               sectionKeyText(minimalSolution(
                   {{"Types::Cobol", {{"mask", "*.cbl"}}}, {"Types::Any", {{"mask", "*"}}}})));
    setConfigPath(dir + "/Config");
    project = dir + "/Mixed/Pay.PXP";
    if (sections.empty())
      sections = common();
    writeBytes(project, sectionKeyText(sections));
  }

  std::vector<Section> common() const {
    return {{"ProjectInfo", {{"name", "Payroll"}, {"type", "proj.slx"}}},
            {"BuildInfo", {{"target", "pay.exe"}, {"runOptions", "-x"}, {"makefile", "pay.mak"}}},
            {"LocationInfo", {{"defaultDir", dir + "/Mixed/Src"}, {"dirs", dir + "/Mixed/Src"}}}};
  }

  // Writes the project of solution TYPE with the default directory
  // DEFAULTDIR, the directories DIRS and the ConfigInfo keys CONFIG.
  void writeProject(const std::string &defaultDir, const std::string &dirs,
                    const std::vector<std::pair<std::string, std::string>> &config,
                    const std::string &type = "proj.slx") const {
    std::vector<Section> sections = common();
    sections[0].keys = {{"name", "Payroll"}, {"type", type}};
    sections[2].keys = {{"defaultDir", defaultDir}, {"dirs", dirs}};
    Section info{"ConfigInfo", {}};
    for (const auto &[key, value] : config)
      info.keys.push_back({key, value});
    sections.push_back(info);
    writeBytes(project, sectionKeyText(sections));
  }
};
