// The back end's CPU time on one long procedure and on one twice as long, at levels 1 and 3: a
// ratio near 2 shows common subexpressions found through the block's value tables, and a dead
// store's shared value finding the statement that evaluates it, without walks over the whole
// procedure.
#include "doubling.h"
#include "wctools/builder.h"
#include "wctools/text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// One procedure of STATEMENTS statements in pairs: a value that differs in each pair, stored
// twice through a duplicate.
std::string unit(long statements) {
  std::string text = "options lang=5 level=2\n"
                     "declare sym=$p class=10 dtype=14 name=\"p\"\n";
  for (const char *v : {"a", "b", "x", "y"})
    text +=
        std::string("declare sym=$") + v + " class=6 dtype=5 size=4 align=4 name=\"" + v + "\"\n";
  text += "entry sym=$p linkage=31\nfile w\nentry/sym sym=$p\n";
  for (long i = 0; i < statements / 2; ++i)
    text += "load/sym sym=$a\nconst/value v1=" + std::to_string(i) +
            " dtype=5 size=4\nadd/plain\nload/sym sym=$b\nmul/plain\ndupn/imm2 v1=0 v2=1\n"
            "store/sym sym=$x\nstore/sym sym=$y\n";
  return text + "ret/plain\nexit/plain\n";
}

// The back end at `-I LEVEL` on STATEMENTS statements and on twice as many, TRIES runs each in
// turns; false when a unit cannot be written or a run fails or writes no object.
bool measure(const std::string &dir, const std::string &name, const std::string &level,
             long statements, int tries) {
  std::function<doubling::Run()> backend[2];
  std::string objects[2];
  for (int i = 0; i < 2; ++i) {
    const std::string base = dir + "/" + name + std::to_string(i);
    wcb::UnitFiles files;
    std::string error;
    if (!wcb::assemble(unit(statements << i), files, error) || !wcb::write_files(base, files)) {
      std::fprintf(stderr, "%s: the unit of %ld statements: %s\n", name.c_str(), statements << i,
                   error.c_str());
      return false;
    }
    objects[i] = base + ".o";
    backend[i] = [base, object = objects[i], level, dir] {
      return doubling::run(
          {BACKEND_PROGRAM, "-F", base, "-S", "u.pli", "-T", "S", "-I", level, "-O", object},
          "/dev/null", "/dev/null", dir);
    };
  }
  if (!doubling::print_growth(name, statements,
                              doubling::fastest_in_turns(backend[0], backend[1], tries)))
    return false;
  for (const std::string &object : objects) {
    std::error_code failed;
    if (std::filesystem::file_size(object, failed) == 0 || failed) {
      std::fprintf(stderr, "%s: no object in %s\n", name.c_str(), object.c_str());
      return false;
    }
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  const doubling::Arguments given = doubling::arguments(argc, argv, "cse_growth_bench", 7);
  if (given.exit >= 0)
    return given.exit;
  const std::string dir = doubling::new_folder("cse_growth");
  if (dir.empty())
    return 1;
  // Both sizes past the point (some 15,000 statements) where the back end's data leaves the
  // processor's caches. Level 3 spends less on each statement, so its sizes are larger.
  const bool ended =
      measure(dir, "level 1", "1", static_cast<long>(20000 * given.scale), given.tries) &&
      measure(dir, "level 3", "2", static_cast<long>(160000 * given.scale), given.tries);
  std::filesystem::remove_all(dir);
  return ended ? 0 : 1;
}
