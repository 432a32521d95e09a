// Reading a stored command of N `/action` words, as the options file keeps them, into words and
// into the build and DezoViru options: the time per word should not grow with N.
#include "iphcmdp.hpp"

#include <iphbldopt.hpp>
#include <iphmmopt.hpp>

#include <benchmark/benchmark.h>

#include <string>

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

} // namespace

BENCHMARK_MAIN();
