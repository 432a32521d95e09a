// Expected texts of the object-model tests, kept as files in front/tov/tests/golden/.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orx::fe::testing {

// The golden file NAME, byte for byte; a missing file gives a text no output can equal.
inline std::string golden(const std::string &name) {
  const char *root = std::getenv("ORX_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/debugger/eval-cxx/front/tov/tests/golden/" +
                       name,
                   std::ios::binary);
  if (!in)
    return "<no golden file " + name + ">";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The golden file NAME with each "@KEY@" replaced by its value: names the run makes up.
inline std::string golden(const std::string &name,
                          const std::vector<std::pair<std::string, std::string>> &values) {
  std::string text = golden(name);
  for (const auto &[key, value] : values) {
    const std::string mark = "@" + key + "@";
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// Printed trees a test collects, one "LABEL: TEXT" line each, to compare with a golden file.
class GoldenLines {
public:
  void add(std::string_view label, std::string_view text) {
    lines_.append(label).append(": ").append(text).append("\n");
  }
  // A list, one indented item a line.
  void addList(std::string_view label, const std::vector<std::string> &items) {
    lines_.append(label).append(":\n");
    for (const std::string &item : items)
      lines_.append("  ").append(item).append("\n");
  }
  // The members of each element of a table, one element a line, the members apart by tabs.
  void addRows(std::string_view label, const std::vector<std::vector<std::string>> &rows) {
    lines_.append(label).append(":\n");
    for (const std::vector<std::string> &row : rows) {
      lines_.append(" ");
      for (const std::string &member : row)
        lines_.append("\t").append(member);
      lines_.append("\n");
    }
  }
  const std::string &text() const { return lines_; }

private:
  std::string lines_;
};

} // namespace orx::fe::testing
