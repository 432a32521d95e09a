// A generated 100,000-line unit with 10,000 active CHARACTER variables through
// the facility in one process: names spread over the buckets, and sorted
// names that share their first characters. The same units also go through the
// loaded libraries orxnmac.so and macro.so, for their ratio.
#include "fake_pli_services.hpp"
#include "nmac_entry.h"
#include "pp_test_compiler.hpp"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times whole preprocessor runs. The source records are built once by unit(), and run() feeds them
// to a fresh PpTestCompiler in each iteration and calls the entry it was given. Two benchmarks
// pass the linked-in entry; the other two go through runLibrary(), which finds an entry with dlsym
// and hands it to the same run(). The workload and the check on the result are therefore the same
// for both ways.
constexpr int kVariables = 10000;
constexpr int kLines = 100000;

pp::test::FakePliServices g_pli;
// Supplies the services argument of runMakro, so that it can be called as a one-argument PP_ENTRY.
void entry(PP_CONTROL_BLOCK *control) { nmac::runMakro(control, g_pli); }

// The number is part of both forms, which keeps the names unique: 27 gives VAR00027 when sorted
// and BB27V when spread.
std::string variableName(int i, bool sorted) {
  char name[16];
  if (sorted)
    std::snprintf(name, sizeof name, "VAR%05d", i);
  else
    std::snprintf(name, sizeof name, "%c%c%dV", 'A' + i % 26, 'A' + (i / 26) % 26, i);
  return name;
}

std::vector<std::string> unit(bool sorted) {
  std::vector<std::string> records;
  for (int i = 0; i < kVariables; ++i) {
    const std::string name = variableName(i, sorted);
    records.push_back(" %DCL " + name + " CHAR; %" + name + " = 'V" + std::to_string(i) +
                      "'; %ACTIVATE " + name + ";");
  }
  for (int line = static_cast<int>(records.size()); line < kLines; ++line) {
    // 7 and 13 share no factor with 10000, so the uses step through all the variables.
    const std::string a = variableName((line * 7) % kVariables, sorted);
    const std::string b = variableName((line * 13) % kVariables, sorted);
    records.push_back(" X = " + a + " + " + b + ";");
  }
  return records;
}

void run(benchmark::State &state, PP_ENTRY run_entry, pp::test::Profile profile, bool sorted) {
  // Built before the loop and so not timed; creating the compiler and setting its source are
  // timed.
  const std::vector<std::string> records = unit(sorted);
  for (auto _ : state) {
    pp::test::PpTestCompiler compiler;
    compiler.setProfile(profile);
    compiler.setSource(records);
    compiler.run(run_entry);
    // 90000 is the number of text lines that follow the declarations.
    if (compiler.control()->return_code != 0 || compiler.outputs().size() < 90000)
      state.SkipWithError("the unit did not run cleanly");
    benchmark::DoNotOptimize(compiler.outputs().data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

// The unit through a library loaded as ppdrive loads it, under its own profile.
void runLibrary(benchmark::State &state, const char *library, const char *entry_name,
                pp::test::Profile profile, bool sorted) {
  // RTLD_NOW resolves the symbols here, which keeps lazy binding out of the timed loop.
  void *handle = dlopen((std::string(NMAC_BIN_DIR) + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto library_entry =
      handle ? reinterpret_cast<PP_ENTRY>(dlsym(handle, entry_name)) : nullptr;
  if (!library_entry) {
    state.SkipWithError("the library cannot be loaded");
    return;
  }
  run(state, library_entry, profile, sorted);
  // Must follow run(), since library_entry points into the library.
  dlclose(handle);
}

void BM_Orxnmac(benchmark::State &state) {
  runLibrary(state, "orxnmac.so", "ORXMAKRO", pp::test::Profile::Nmacro, state.range(0) != 0);
}
void BM_Macro(benchmark::State &state) {
  runLibrary(state, "macro.so", "BMMACRO", pp::test::Profile::Macro, state.range(0) != 0);
}

void BM_ActiveVariables(benchmark::State &state) {
  run(state, entry, pp::test::Profile::Nmacro, false);
}
void BM_ActiveVariablesSortedNames(benchmark::State &state) {
  run(state, entry, pp::test::Profile::Nmacro, true);
}

BENCHMARK(BM_ActiveVariables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActiveVariablesSortedNames)->Unit(benchmark::kMillisecond);
// Argument 1: the sorted names.
BENCHMARK(BM_Orxnmac)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Macro)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
