// cxxpp --xref-full's CPU time on a source of declarations, each size against one twice as long,
// from 50,000 to 400,000 declarations: a ratio near 2 shows each name found in the identifier
// table in a step, and the cross reference sorted once, not a walk over the names before.
#include "doubling.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// N declarations of four kinds (a typedef name, an object of it, an extern object, a function),
// each of its own name.
void writeDeclarations(const std::string &path, long n) {
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < n / 4; ++i)
    out << "typedef unsigned long t" << i << ";\nt" << i << " v" << i << ";\nextern int e" << i
        << ";\nint f" << i << "(const char *who, int version);\n";
}

} // namespace

int main(int argc, char **argv) {
  const doubling::Arguments given = doubling::arguments(argc, argv, "cxxpp_xref_growth_bench", 3);
  if (given.exit >= 0)
    return given.exit;
  const std::string dir = doubling::new_folder("cxxpp_xref_growth");
  if (dir.empty())
    return 1;
  bool ended = true;
  for (long base = 50000; base <= 200000; base *= 2) {
    const long n = std::max(4L, static_cast<long>(base * given.scale)) / 4 * 4;
    std::function<doubling::Run()> size[2];
    for (int i = 0; i < 2; ++i) {
      const std::string source = "d" + std::to_string(n << i) + ".c";
      writeDeclarations(dir + "/" + source, n << i);
      size[i] = [dir, source] {
        return doubling::run({CXXPP_PROGRAM, "--listing", source + ".lst", "--xref-full", source},
                             "/dev/null", "/dev/null", dir);
      };
    }
    ended = doubling::print_growth("cross reference", n,
                                   doubling::fastest_in_turns(size[0], size[1], given.tries)) &&
            ended;
  }
  std::filesystem::remove_all(dir);
  return ended ? 0 : 1;
}
