// Reading a stored command of N `/action` words, as the options file keeps them, into words and
// into the build and DezoViru options, and the keys of a solution file of N sections: the time per
// word or section should not grow with N.
#include "iphcmdp.hpp"
#include "iphpjio.hpp"

#include <iph_build_options.hpp>
#include <mmake_options.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

IString actions(int64_t n) {
  std::string text;
  for (int64_t i = 0; i < n; ++i)
    text += " /action \"step " + std::to_string(i) + "\"";
  return IString(text);
}

void BM_CommandWords(benchmark::State &state) {
  const IString command = actions(state.range(0));
  for (auto _ : state) {
    IPHCommandParser parser(command);
    benchmark::DoNotOptimize(parser.count());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CommandWords)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void BM_DezoViruOptions(benchmark::State &state) {
  const IString command = actions(state.range(0));
  for (auto _ : state) {
    IString project;
    IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
    IPH_BOOLEAN help = 0;
    IPHMMakeOptionsMgr::parseOptions(command, project, options, help);
    IPHMMakeOptionsMgr::freeOptions(options);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DezoViruOptions)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity();

void BM_BuildOptions(benchmark::State &state) {
  const IString command = actions(state.range(0));
  for (auto _ : state) {
    IString project, tool;
    IPHBuildOptions options = IPHBuildOptionsMgr::null();
    IPH_BOOLEAN help = 0;
    IPHBuildOptionsMgr::parseOptions(command, project, tool, options, help);
    IPHBuildOptionsMgr::freeOptions(options);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildOptions)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity();

// A solution file of N tool sections, each of whose keys is read, as the tool set reads them.
void BM_SectionKeys(benchmark::State &state) {
  const std::string file = std::filesystem::temp_directory_path().string() +
                           "/section_keys_bench_" + std::to_string(::getpid()) + ".slx";
  {
    std::ofstream out(file, std::ios::binary);
    for (int64_t i = 0; i < state.range(0); ++i)
      out << "-FileTools::T" << i << "\r\n+title=T\r\n+program=gcc\r\n+input=C\r\n";
  }
  for (auto _ : state) {
    IPHPjio io(file.c_str(), 0, 0, 0);
    for (int64_t i = 0; i < state.range(0); ++i) {
      std::string section = "FileTools::T" + std::to_string(i);
      IString value;
      io.queryProjectData(section.data(), const_cast<char *>("program"), value);
      benchmark::DoNotOptimize(value);
    }
  }
  std::remove(file.c_str());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SectionKeys)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();

} // namespace

BENCHMARK_MAIN();
