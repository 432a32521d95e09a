// ppdrive's CPU time with macro.so on sources of six shapes, each at two sizes or more, each
// size against one twice as large: a ratio near 2 shows the preprocessor linear in each, where
// a walk over all that came before would give 4. A doubling of the declared variables that
// costs more than 2.2 times (--limit) fails the run.
#include "doubling.h"
#include "growth_shapes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Times SHAPE of PIECES and of twice as many against each other; false when a run failed or
// the doubling cost more than the limit.
bool doubled(const std::string &dir, const macro_growth::Shape &shape, int pieces,
             const doubling::Arguments &given) {
  std::function<doubling::Run()> size[2];
  for (int i = 0; i < 2; ++i) {
    const std::string index = std::to_string(i);
    std::ofstream(dir + "/s" + index + ".pli", std::ios::binary) << shape.source(pieces << i);
    size[i] = [&dir, &shape, index] {
      return doubling::run(macro_growth::ppdriveCommand(PROGRAM_DIR, shape, index), "/dev/null",
                           "/dev/null", dir);
    };
  }
  // ppdrive ends with the preprocessor's return code: the same at both sizes.
  const auto runs = doubling::fastest_in_turns(size[0], size[1], given.tries);
  if (runs.first.status < 0 || runs.first.status != runs.second.status) {
    std::fprintf(stderr, "%s: ppdrive ended with %d, then %d\n", shape.name, runs.first.status,
                 runs.second.status);
    return false;
  }
  return doubling::print_growth(shape.name, pieces, runs, runs.first.status) &&
         doubling::within_limit(shape.name, pieces, runs, shape.judged ? given.limit : 0);
}

} // namespace

int main(int argc, char **argv) {
  const doubling::Arguments given = doubling::arguments(argc, argv, "macro_growth_bench", 5, 2.2);
  if (given.exit >= 0)
    return given.exit;
  const std::string dir = doubling::new_folder("macro_growth");
  if (dir.empty())
    return 1;
  bool ended = true;
  for (const macro_growth::Shape &shape : macro_growth::kGrowthShapes) {
    for (int doubling = 0; doubling < shape.doublings; ++doubling) {
      const int pieces = std::max(1, static_cast<int>(shape.pieces * given.scale)) << doubling;
      ended = doubled(dir, shape, pieces, given) && ended;
    }
  }
  std::filesystem::remove_all(dir);
  return ended ? 0 : 1;
}
