// cxxnames's CPU time on long qualifiers, each size against one twice as long: a ratio near 2
// shows each of its names joined into the text once, not moved along it again and again.
//   long refused qualifier   a qualifier of distinct names it refuses in the end
//   repeated qualifier       one name's qualifier repeated (?count@Stcount@...Stats@@2HA), a
//                            data member it decodes, from 16,000 qualifiers to 1 MB of name
#include "doubling.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

std::string refusedQualifier(long names) {
  std::string name = "?cou";
  for (long k = 0; k < names; ++k)
    name += "nt@Stats@";
  return name;
}

std::string repeatedQualifier(long names) {
  std::string name = "?count@";
  for (long k = 0; k < names; ++k)
    name += "Stcount@";
  return name + "Stats@@2HA";
}

// Times NAME of N and of 2N items against each other; the line, or false when a run failed.
bool doubled(const std::string &dir, const char *label, std::string (*name)(long), long n,
             int tries) {
  std::function<doubling::Run()> size[2];
  for (int i = 0; i < 2; ++i) {
    const std::string in = dir + "/" + std::to_string(n << i) + ".txt";
    std::ofstream(in, std::ios::binary) << name(n << i) << "\n";
    size[i] = [in] { return doubling::run({CXXNAMES_PROGRAM}, in, "/dev/null"); };
  }
  return doubling::print_growth(label, n, doubling::fastest_in_turns(size[0], size[1], tries));
}

} // namespace

int main(int argc, char **argv) {
  const doubling::Arguments given = doubling::arguments(argc, argv, "cxxnames_growth_bench", 7);
  if (given.exit >= 0)
    return given.exit;
  const std::string dir = doubling::new_folder("cxxnames_growth");
  if (dir.empty())
    return 1;
  auto scaled = [&given](long n) { return std::max(1L, static_cast<long>(n * given.scale)); };
  bool ended = doubled(dir, "long refused qualifier", refusedQualifier, scaled(40000), given.tries);
  // 16,000 to 128,000 qualifiers of 8 bytes: the last name is 1 MB.
  for (long n = 16000; n <= 64000; n *= 2)
    ended = doubled(dir, "repeated qualifier", repeatedQualifier, scaled(n), given.tries) && ended;
  std::filesystem::remove_all(dir);
  return ended ? 0 : 1;
}
