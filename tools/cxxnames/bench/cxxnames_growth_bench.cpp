// cxxnames's CPU time on long names, each size against one twice as long: a ratio near 2
// shows each of its parts joined into the text once, not moved along it again and again.
//   long refused qualifier     a qualifier of distinct names it refuses in the end
//   repeated qualifier         one name's qualifier repeated (?count@Stcount@...Stats@@2HA), a
//                              data member it decodes, from 16,000 qualifiers to 1 MB of name
//   back-referenced arguments  a destructor whose arguments after the first refer back to it
//                              (??1A@@QAE@PAUB@@000...@Z), 8,000 to 64,000 of them, sixteen
//                              names a run so that the time is the decoding's, not the start's
// A doubling of the back-referenced arguments that costs more than 2.2 times (--limit) fails
// the run.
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

std::string backReferencedArguments(long arguments) {
  const std::string name =
      "??1A@@QAE@PAUB@@" + std::string(static_cast<size_t>(arguments), '0') + "@Z\n";
  std::string names;
  for (int i = 0; i < 16; ++i)
    names += name;
  return names;
}

std::string repeatedQualifier(long names) {
  std::string name = "?count@";
  for (long k = 0; k < names; ++k)
    name += "Stcount@";
  return name + "Stats@@2HA";
}

// Times NAME of N and of 2N items against each other; the line, or false when a run failed or
// the larger took more than LIMIT times the smaller's time.
bool doubled(const std::string &dir, const char *label, std::string (*name)(long), long n,
             int tries, double limit) {
  std::function<doubling::Run()> size[2];
  for (int i = 0; i < 2; ++i) {
    const std::string in = dir + "/" + std::to_string(n << i) + ".txt";
    std::string text = name(n << i);
    if (text.back() != '\n')
      text += '\n';
    std::ofstream(in, std::ios::binary) << text;
    size[i] = [in] { return doubling::run({CXXNAMES_PROGRAM}, in, "/dev/null"); };
  }
  const auto runs = doubling::fastest_in_turns(size[0], size[1], tries);
  return doubling::print_growth(label, n, runs) && doubling::within_limit(label, n, runs, limit);
}

} // namespace

int main(int argc, char **argv) {
  const doubling::Arguments given =
      doubling::arguments(argc, argv, "cxxnames_growth_bench", 7, 2.2);
  if (given.exit >= 0)
    return given.exit;
  const std::string dir = doubling::new_folder("cxxnames_growth");
  if (dir.empty())
    return 1;
  auto scaled = [&given](long n) { return std::max(1L, static_cast<long>(n * given.scale)); };
  bool ended =
      doubled(dir, "long refused qualifier", refusedQualifier, scaled(40000), given.tries, 0);
  // 16,000 to 128,000 qualifiers of 8 bytes: the last name is 1 MB.
  for (long n = 16000; n <= 64000; n *= 2)
    ended =
        doubled(dir, "repeated qualifier", repeatedQualifier, scaled(n), given.tries, 0) && ended;
  for (long n = 8000; n <= 32000; n *= 2)
    ended = doubled(dir, "back-referenced arguments", backReferencedArguments, scaled(n),
                    given.tries, given.limit) &&
            ended;
  std::filesystem::remove_all(dir);
  return ended ? 0 : 1;
}
