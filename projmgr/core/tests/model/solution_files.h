// Solution files built by code, and CONFIG_PATH pointing at them.
#pragma once

#include "test_files.h"

#include <iphtrwreg.hpp>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// One section of a section-key file: its name and its key lines in order.
struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

// The text of a section-key file holding SECTIONS (values given unescaped,
// written escaped).
inline std::string sectionKeyText(const std::vector<Section> &sections) {
  std::string text;
  for (const Section &section : sections) {
    text += "-" + section.name + "\r\n";
    for (const auto &[key, value] : section.keys) {
      std::string escaped;
      for (char c : value)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
      text += "+" + key + "=" + escaped + "\r\n";
    }
  }
  return text;
}

// The smallest loadable solution plus EXTRA sections.
inline std::vector<Section> minimalSolution(std::vector<Section> extra = {}) {
  std::vector<Section> sections{{"Info", {{"name", "Test solution"}, {"version", "1.0"}}}};
  sections.insert(sections.end(), extra.begin(), extra.end());
  return sections;
}

inline void setConfigPath(const std::string &path) { ::setenv("CONFIG_PATH", path.c_str(), 1); }

// Answers BuildKenning as configured; installed for every solution test so
// that the tools library is never loaded.
struct BuildKenningAnswer {
  static IPH_BOOLEAN &value() {
    static IPH_BOOLEAN answer = 0;
    return answer;
  }
  static IPH_BOOLEAN answer() { return value(); }
  static void install(IPH_BOOLEAN enabled) {
    static const IPHTrwEntries entries{
        &BuildKenningAnswer::answer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    value() = enabled;
    iphRegisterTrwEntries(&entries);
  }
};
