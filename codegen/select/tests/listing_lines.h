// Golden listing lines of selection: a unit of one procedure assembled,
// run through the back end and the body of its -A listing read back.
#pragma once

#include "cgtest/support.h"

#include "wctools/builder.h"
#include "wctools/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace listing_lines {

// A unit of one procedure f with the globals x, y and u and `more`
// declarations, in language `lang`.
inline std::string unit_text(int lang, const char *more = "", int level = 1) {
  return "options lang=" + std::to_string(lang) + " level=" + std::to_string(level) + "\n" +
         R"(declare sym=$f class=10 dtype=14 name="f"
declare sym=$x class=4 dtype=5 size=4 align=4 name="x"
declare sym=$y class=4 dtype=5 size=4 align=4 name="y"
declare sym=$u class=4 dtype=6 size=4 align=4 name="u"
)" + more +
         "entry sym=$f linkage=31\nfile w\nentry/sym sym=$f\n";
}

inline const std::string kUnit = unit_text(5);
// A language without overflow checking, with two 2-byte items and a pointer.
inline const std::string kUnitWrapping =
    unit_text(5, R"(declare sym=$z class=4 dtype=5 size=4 align=4 name="z"
declare sym=$h class=4 dtype=5 size=2 align=2 name="h"
declare sym=$k class=4 dtype=5 size=2 align=2 name="k"
declare sym=$p class=4 dtype=13 size=4 align=4 name="p"
)");

// The listing lines after "mov ebp,esp" and before "pop ebp" (or "leave"),
// for `target` with `env` added to the back end's environment; `out` (may
// be null) gets what the back end wrote.
inline std::vector<std::string> body(const std::string &code, const std::string &dir,
                                     const std::string &unit = kUnit, const char *target = "S",
                                     const std::vector<std::string> &env = {},
                                     std::string *out = nullptr) {
  wcb::UnitFiles files;
  std::string error;
  std::string text = unit + code + "ret/plain\nexit/plain\n";
  EXPECT_TRUE(wcb::assemble(text, files, error)) << error;
  EXPECT_TRUE(wcb::write_files(dir + "/u", files));
  // A unit at level 2 is optimized: -I 1; at level 3: -I 2.
  const char *level = unit.find(" level=3") != std::string::npos   ? "2"
                      : unit.find(" level=2") != std::string::npos ? "1"
                                                                   : "0";
  auto r = cgtest::run_program({cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T",
                                target, "-I", level, "-A", "u.asm"},
                               dir, env);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  if (out != nullptr)
    *out = r.out;
  std::ifstream in(dir + "/u.asm", std::ios::binary);
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line == "\tpop\tebp" || line == "\tleave\t")
      break;
    if (inside)
      lines.push_back(line);
    if (line == "\tmov\tebp,esp")
      inside = true;
  }
  return lines;
}

struct GoldenCase {
  const char *name;
  const char *code;
  std::vector<std::string> lines;
};

// Each case's body against its lines, in a work folder of its own.
inline void check_cases(const char *folder, const std::vector<GoldenCase> &cases,
                        const std::string &unit = kUnit) {
  std::string dir = cgtest::temp_dir() + "/" + folder;
  std::filesystem::create_directories(dir);
  for (const auto &c : cases)
    EXPECT_EQ(body(c.code, dir, unit), c.lines) << c.name;
}

} // namespace listing_lines
