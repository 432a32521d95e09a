// cxxnames's CPU time on a long qualifier it refuses in the end, and on one twice as long: a
// ratio near 2 shows each of its names joined into the text once, not moved along it again
// and again.
#include "doubling.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

int main(int argc, char **argv) {
  const doubling::Arguments given = doubling::arguments(argc, argv, "cxxnames_growth_bench", 7);
  if (given.exit >= 0)
    return given.exit;
  const std::string dir = doubling::new_folder("cxxnames_growth");
  if (dir.empty())
    return 1;
  const long names = std::max(1L, static_cast<long>(40000 * given.scale));
  std::function<doubling::Run()> size[2];
  for (int i = 0; i < 2; ++i) {
    std::string name = "?cou";
    for (long k = 0; k < names << i; ++k)
      name += "nt@Stats@";
    const std::string in = dir + "/long" + std::to_string(i) + ".txt";
    std::ofstream(in, std::ios::binary) << name << "\n";
    size[i] = [in] { return doubling::run({CXXNAMES_PROGRAM}, in, "/dev/null"); };
  }
  const bool ended = doubling::print_growth(
      "long refused qualifier", names, doubling::fastest_in_turns(size[0], size[1], given.tries));
  std::filesystem::remove_all(dir);
  return ended ? 0 : 1;
}
