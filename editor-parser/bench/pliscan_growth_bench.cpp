// lsdrive's CPU time with pliscan.so on documents of three shapes, each at two sizes: a ratio
// near 2 shows the parser linear in each, where styling a token over every later line would
// give 4. The shapes are *PROCESS lines after margins that leave no room for text: given past
// what a margin holds, with the right one left of the left one, and so in the editor's options
// before lines of a broken OR.
#include "doubling.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

struct Shape {
  const char *name;
  const char *options; // GLOBAL.OPTIONS.PLI
  const char *first;   // the document's first line
  const char *line;    // then this one, as many times as the size says
  int lines;
};

constexpr Shape kShapes[] = {
    {"margin_past_32_bits", "", "*PROCESS MARGINS(2,4294967296);", "*PROCESS NAMES('#',", 8192},
    {"margins_without_room", "", "*PROCESS MARGINS(10,5);", "*PROCESS NAMES('#',", 8192},
    {"broken_or", "margins(2,1)", "", "*PROCESS OR(RGINS 2;", 8192},
};

} // namespace

int main(int argc, char **argv) {
  const doubling::Arguments given = doubling::arguments(argc, argv, "pliscan_growth_bench", 5);
  if (given.exit >= 0)
    return given.exit;
  const std::string dir = doubling::new_folder("pliscan_growth");
  if (dir.empty())
    return 1;
  std::filesystem::copy_file(std::string(SOURCE_DIR) + "/editor-parser/data/qzkpprs.dat",
                             dir + "/p.dat");
  bool ended = true;
  for (const Shape &shape : kShapes) {
    const int lines = std::max(1, static_cast<int>(shape.lines * given.scale));
    std::function<doubling::Run()> size[2];
    for (int i = 0; i < 2; ++i) {
      const std::string doc = "d" + std::to_string(i) + ".pli";
      std::ofstream out(dir + "/" + doc, std::ios::binary);
      out << shape.first << "\n";
      for (int k = 0; k < (lines << i); ++k)
        out << shape.line << "\n";
      out.close();
      const std::string options = std::string("GLOBAL.OPTIONS.PLI=") + shape.options;
      size[i] = [&dir, doc, options] {
        return doubling::run({std::string(PROGRAM_DIR) + "/lsdrive", "--lib", "pliscan.so", "--doc",
                              doc, "--data", "p.dat", "--param", options, "--dump", doc + ".out"},
                             "/dev/null", "/dev/null", dir);
      };
    }
    ended = doubling::print_growth(shape.name, lines,
                                   doubling::fastest_in_turns(size[0], size[1], given.tries)) &&
            ended;
  }
  std::filesystem::remove_all(dir);
  return ended ? 0 : 1;
}
