// Benchmarks of the SQL preprocessor, each read as a ratio of one run: (a) 10,240 host
// variables declared in sorted against shuffled order (the name table); (b) a 100,000-line
// program with 1,536 EXEC SQL statements against the same program without them (the
// pass-through floor).
#include "fake_pli_services.hpp"
#include "pp_test_compiler.hpp"
#include "sqlpp_state.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

pp::test::FakePliServices pli;

// The compiler is new for each call, so no declarations carry over between iterations; its
// construction and the copying of the source are part of the measured time.
void runOnce(const std::vector<std::string> &source) {
  pp::test::PpTestCompiler compiler;
  compiler.setOptionString("DB(SAMPLE)");
  compiler.setSource(source);
  compiler.run([](PP_CONTROL_BLOCK *control) { sqlpp::runSql(control, pli); });
}

std::vector<std::string> declarations(bool shuffled) {
  std::vector<std::string> names;
  for (int i = 0; i < 10240; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "V%05d", i);
    names.emplace_back(name);
  }
  // The fixed seed gives the same shuffle on each run of one build, so results stay comparable.
  // The zero-padded names make the unshuffled list sorted as text too.
  if (shuffled)
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
  std::vector<std::string> source = {" P: PROC;"};
  for (const auto &n : names)
    source.push_back("   DCL " + n + " FIXED BIN(31);");
  source.push_back("   EXEC SQL UPDATE T SET K = :V00001 WHERE K = :V10239;");
  source.push_back(" END P;");
  return source;
}

std::vector<std::string> program(bool with_sql) {
  std::vector<std::string> source = {" P: PROC OPTIONS(MAIN);", "   DCL K FIXED BIN(31);",
                                     "   DCL HV1 CHAR(10);"};
  // every is 99995 / 1536 = 65, rounded down.
  const int lines = 100000, statements = 1536, every = (lines - 5) / statements;
  for (int i = 0; i < lines - 5; ++i) {
    // Statements replace filler lines instead of adding to them, so both programs have equal line
    // counts. The second test stops at 1536 statements: i = 99840 is also a multiple of 65, but
    // 99840 / 65 = 1536 fails it.
    if (with_sql && i % every == 0 && i / every < statements)
      source.push_back("   EXEC SQL SELECT C1 INTO :HV1 FROM T WHERE K = :K;");
    else
      source.push_back("   X" + std::to_string(i % 1000) + " = Y" + std::to_string(i % 777) +
                       " + " + std::to_string(i) + ";");
  }
  source.push_back(" END P;");
  return source;
}

void BM_Declarations(benchmark::State &state) {
  const auto source = declarations(state.range(0) != 0);
  for (auto _ : state)
    runOnce(source);
}
// The arguments and the iteration count become part of the reported name, such as
// "BM_Declarations/1/iterations:3". Finalize() looks times up by these names, so a change here
// must be repeated there.
BENCHMARK(BM_Declarations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Program(benchmark::State &state) {
  const auto source = program(state.range(0) != 0);
  for (auto _ : state)
    runOnce(source);
}
BENCHMARK(BM_Program)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// Keeps each benchmark's time so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  // Stores the time per iteration under the benchmark's name; a later run of the same name
  // overwrites it.
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs)
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Gives 0.0 when either time is absent, for example when a command-line filter left a
    // benchmark out. The check comes first because times_[] would insert a missing name.
    const auto ratio = [&](const char *a, const char *b) {
      return times_.count(a) && times_.count(b) && times_[b] > 0 ? times_[a] / times_[b] : 0.0;
    };
    std::printf("declarations shuffled/sorted: %.2f\n",
                ratio("BM_Declarations/1/iterations:3", "BM_Declarations/0/iterations:3"));
    std::printf("1536 EXEC SQL / pass-through floor: %.2f\n",
                ratio("BM_Program/1/iterations:2", "BM_Program/0/iterations:2"));
  }

private:
  std::map<std::string, double> times_;
};

} // namespace

// The database must exist and the environment must be set before the benchmarks run, and the
// directory is removed only after they finish. The process id in its name keeps simultaneous runs
// apart.
int main(int argc, char **argv) {
  const fs::path dir = fs::temp_directory_path() / ("sqlpp_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const char *source = std::getenv("ORX_SOURCE_DIR");
  // Without ORX_SOURCE_DIR the script is looked up relative to the current directory.
  const fs::path sql = fs::path(source ? source : ".") / "preproc/sql/tests/data/sample.sql";
  // With -bail, sqlite3 stops at the first SQL error and exits nonzero, so a partly built database
  // ends the program with 2 instead of being measured.
  if (std::system(("sqlite3 -bail '" + (dir / "SAMPLE.db").string() + "' < '" + sql.string() + "'")
                      .c_str()) != 0) {
    std::fprintf(stderr, "sqlpp_bench: cannot build SAMPLE.db (set ORX_SOURCE_DIR)\n");
    return 2;
  }
  ::setenv("VYNDBDIR", dir.c_str(), 1);
  ::unsetenv("VYNTRACE");
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  fs::remove_all(dir);
  return 0;
}
