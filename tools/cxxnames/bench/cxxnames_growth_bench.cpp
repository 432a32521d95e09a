// cxxnames's CPU time on a long qualifier it refuses in the end, and on one twice as long: a
// ratio near 2 shows each of its names joined into the text once, not moved along it again
// and again.
#include "doubling.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

int main(int argc, char **argv) {
  long names = 40000;
  int tries = 7;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--names" && i + 1 < argc)
      names = std::atol(argv[++i]);
    else if (arg == "--tries" && i + 1 < argc)
      tries = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: cxxnames_growth_bench [--names N] [--tries N]\n");
      return arg == "--help" ? 0 : 2;
    }
  }
  if (names < 1 || tries < 1) {
    std::fprintf(stderr, "cxxnames_growth_bench: the names and the tries must be positive\n");
    return 2;
  }
  const char *tmp = std::getenv("TMPDIR");
  std::string dir =
      (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : "/tmp") + "/cxxnames_growth_XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror(dir.c_str());
    return 1;
  }
  std::function<doubling::Run()> size[2];
  for (int i = 0; i < 2; ++i) {
    std::string name = "?cou";
    for (long k = 0; k < names << i; ++k)
      name += "nt@Stats@";
    const std::string in = dir + "/long" + std::to_string(i) + ".txt";
    std::ofstream(in, std::ios::binary) << name << "\n";
    size[i] = [in] { return doubling::run({CXXNAMES_PROGRAM}, in, "/dev/null"); };
  }
  const bool ended = doubling::print_growth("long refused qualifier", names,
                                            doubling::fastest_in_turns(size[0], size[1], tries));
  std::filesystem::remove_all(dir);
  return ended ? 0 : 1;
}
