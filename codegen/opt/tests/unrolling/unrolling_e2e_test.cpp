// Unrolling end to end: corpora and generated programs with the pass on, and
// the code objdump shows for copy, fill and counted loops.
#include "corpus_road.h"

#include "opt/cse.h"
#include "opt/driver.h"
#include "opt/loops.h"
#include "opt/unrolling.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

void install_loops() {
  opt_phases = OptPhases{}; // these phases only, whatever a test before installed
  walk_install_rules();
  walk_install_integer_rules();
  cse_install();
  loops_install();
  opt_phases.unrolling = nullptr;
}

void install_unrolling() {
  install_loops();
  unrolling_install();
}

TEST(UnrollingEndToEnd, CorporaPrintWhatTheirTwinsPrint) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_unrolling), "") << name << " " << level;
  for (const char *name : {"loop_heavy", "unroll_loops"})
    for (int level : {1, 2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_unrolling), "") << name << " " << level;
}

// A program the other phases compile right stays right with unrolling; the
// seeds that fail without it are named, not judged. At least five in six
// seeds of each range are judged.
void generated_range(int from, int to) {
  int judged = 0;
  for (int seed = from; seed <= to; ++seed) {
    std::string with = opttest::run_generated("unroll_gen", seed, install_unrolling);
    if (with.empty()) {
      ++judged;
      continue;
    }
    std::string without = opttest::run_generated("unroll_gen", seed, install_loops);
    if (!without.empty()) {
      std::printf("seed %d fails without unrolling: %s\n", seed, without.substr(0, 200).c_str());
      continue;
    }
    ++judged;
    ADD_FAILURE() << "seed " << seed << ": " << with;
  }
  EXPECT_GE(judged * 6, (to - from + 1) * 5) << judged << " of seeds " << from << " to " << to;
}

TEST(UnrollingEndToEnd, GeneratedProgramsAtLevelThree) { generated_range(1, 60); }
TEST(UnrollingEndToEnd, GeneratedProgramsAtLevelThreeFrom61) { generated_range(61, 120); }
TEST(UnrollingEndToEnd, GeneratedProgramsAtLevelThreeFrom121) { generated_range(121, 180); }
TEST(UnrollingEndToEnd, GeneratedProgramsAtLevelThreeFrom181) { generated_range(181, 240); }
TEST(UnrollingEndToEnd, GeneratedProgramsAtLevelThreeFrom241) { generated_range(241, 300); }

// Every phase the optimizer runs by default, and the same without unrolling.
void install_default() { optimizer_install_phases(); }
void install_default_without_unrolling() {
  optimizer_install_phases();
  opt_phases.unrolling = nullptr;
}

TEST(UnrollingEndToEnd, RunTimeCorpusPrintsWhatItsTwinPrints) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("unroll_runtime", level, install_default), "") << level;
}

// Seed SEED of codegen/e2e/unroll_gen.py at W-code level 3 through the back
// end with the default phases; empty when the program prints what the twin
// computes.
std::string run_unroll_seed(int seed) {
  return opttest::run_generated_by("unroll_gen.py", {}, "unroll_gen", seed, install_default);
}

// 300 generated programs of run-time, guarded, narrow and calling loops at
// level 3, in five parts.
class UnrollingSeeds : public ::testing::TestWithParam<int> {};

TEST_P(UnrollingSeeds, PrintWhatTheirTwinsPrint) {
  for (int seed = GetParam(); seed < GetParam() + 60; ++seed)
    EXPECT_EQ(run_unroll_seed(seed), "") << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Generated, UnrollingSeeds, ::testing::Values(1, 61, 121, 181, 241));

struct Code {
  int backward_jumps = 0;
  int copies = 0; // rep movs
  int fills = 0;  // rep stos
  int calls = 0;
  int loop_length = 0; // bytes from the last backward jump's target to it
};

// What each procedure of the object of corpus NAME at LEVEL holds.
std::map<std::string, Code> code_by_procedure(const std::string &name, int level) {
  std::string dir = cgtest::temp_dir() + "/opt_e2e/" + name + "_" + std::to_string(level);
  cgtest::RunResult dump = cgtest::run_program(
      {"objdump", "-d", "--no-show-raw-insn", "-M", "intel", "u.o"}, dir, {}, true, 60);
  std::map<std::string, Code> out;
  std::istringstream in(dump.out);
  std::regex head("^[0-9a-f]+ <([^>]+)>:$");
  std::regex jump(R"(^\s*([0-9a-f]+):\s+j[a-z]+\s+([0-9a-f]+) <)");
  std::string procedure;
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, head)) {
      procedure = m[1];
      out[procedure];
      continue;
    }
    if (procedure.empty())
      continue;
    Code &c = out[procedure];
    if (std::regex_search(line, m, jump) &&
        std::stoul(m[2], nullptr, 16) <= std::stoul(m[1], nullptr, 16)) {
      ++c.backward_jumps;
      c.loop_length =
          static_cast<int>(std::stoul(m[1], nullptr, 16) - std::stoul(m[2], nullptr, 16));
    }
    c.copies += line.find("rep movs") != std::string::npos;
    c.fills += line.find("rep stos") != std::string::npos;
    c.calls += std::regex_search(line, std::regex(R"(\scall\s)"));
  }
  return out;
}

// "__memcpy" and "__memset" are built-ins that selection expands: each fill
// loop is left as one string store and no loop, each copy loop as one call
// of the library's memcpy, or as moves in a loop of its own when the count
// is a constant the moves may cover.
TEST(UnrollingEndToEnd, CopyAndFillLoopsBecomeOneBlockMove) {
  ASSERT_EQ(opttest::run_corpus("unroll_loops", 2, install_unrolling), "");
  std::map<std::string, Code> level2 = code_by_procedure("unroll_loops", 2);
  ASSERT_EQ(opttest::run_corpus("unroll_loops", 3, install_unrolling), "");
  std::map<std::string, Code> level3 = code_by_procedure("unroll_loops", 3);
  struct Row {
    const char *procedure;
    int copies, fills, backward_jumps, calls = 0;
  };
  const Row rows[] = {
      {"copy8", 0, 0, 0, 1},
      {"copy16", 0, 0, 0, 1},
      {"copy32", 0, 0, 1},
      {"copy64", 0, 0, 0, 1},
      {"copy8_down", 0, 0, 0, 1},
      {"copy64_down", 0, 0, 0, 1},
      {"fill8_p", 0, 1, 0},
      {"fill16_0", 0, 1, 0},
      {"fill16_m1", 0, 1, 0},
      {"fill32_0", 0, 1, 0},
      {"fill16_257", 0, 1, 0},
      // Elements whose bytes differ stay stores, in an unrolled loop.
      {"fill32_5", 0, 0, 1},
      {"fill16_258", 0, 0, 1},
      // Complete unrolling leaves no loop, partial unrolling one.
      {"full10", 0, 0, 0},
      {"full1", 0, 0, 0},
      {"after7", 0, 0, 0},
      {"part100", 0, 0, 1},
      {"part97", 0, 0, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.procedure);
    ASSERT_TRUE(level3.count(row.procedure));
    const Code &c = level3[row.procedure];
    EXPECT_EQ(c.copies, row.copies);
    EXPECT_EQ(c.fills, row.fills);
    EXPECT_EQ(c.backward_jumps, row.backward_jumps);
    EXPECT_EQ(c.calls, row.calls);
    // Without the loop phases (level 2) every one of them is a loop.
    EXPECT_EQ(level2[row.procedure].backward_jumps, 1);
    EXPECT_EQ(level2[row.procedure].copies + level2[row.procedure].fills, 0);
  }
}

} // namespace

namespace {

// Run-time bounds at level 3: fills become string stores (with an alignment
// step and a tail), copies a call of memcpy; loops unrolled by a factor (4
// or 5 here) keep a loop at least twice as long as without unrolling; the
// others stay as they are.
TEST(UnrollingEndToEnd, RunTimeLoopsShowTheirShapeInTheObject) {
  ASSERT_EQ(opttest::run_corpus("unroll_runtime", 3, install_default_without_unrolling), "");
  std::map<std::string, Code> without = code_by_procedure("unroll_runtime", 3);
  ASSERT_EQ(opttest::run_corpus("unroll_runtime", 3, install_default), "");
  std::map<std::string, Code> with = code_by_procedure("unroll_runtime", 3);
  struct Row {
    const char *procedure;
    int copies, fills, backward_jumps, calls;
    bool longer; // the loop at least twice as long
  };
  const Row rows[] = {
      {"rfill32", 0, 1, 0, 0, false},      {"rfill8_var", 0, 2, 0, 0, false},
      {"rcopy8", 0, 0, 0, 1, false},       {"rcopy32", 0, 0, 0, 1, false},
      {"rcopy16_down", 0, 0, 0, 1, false}, {"rfill16_down", 0, 3, 0, 0, false},
      {"rsum_mul4", 0, 0, 1, 0, true},     {"rsum_shl3", 0, 0, 1, 0, true},
      {"rsum_step2", 0, 0, 1, 0, true},    {"rsum_from1", 0, 0, 1, 0, true},
      {"rsum_down", 0, 0, 1, 0, true},     {"redge_low", 0, 0, 1, 0, true},
      {"redge_high", 0, 0, 1, 0, true},    {"rsum_odd", 0, 0, 1, 0, false},
      {"rsum_mul3", 0, 0, 1, 0, false},    {"rsum_unguarded", 0, 0, 1, 0, false},
      {"rptr10", 0, 0, 0, 0, false},       {"rptr100", 0, 0, 1, 0, true},
      {"rcall10", 0, 0, 0, 10, false},     {"rcall100", 0, 0, 1, 1, false},
      {"rshort100", 0, 0, 1, 0, true},     {"rbyte7", 0, 0, 0, 0, false},
      {"rtwice", 0, 0, 1, 0, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.procedure);
    ASSERT_TRUE(with.count(row.procedure));
    const Code &c = with[row.procedure];
    const Code &w = without[row.procedure];
    EXPECT_EQ(c.copies, row.copies);
    EXPECT_EQ(c.fills, row.fills);
    EXPECT_EQ(c.backward_jumps, row.backward_jumps);
    EXPECT_EQ(c.calls, row.calls);
    if (row.backward_jumps == 1 && row.longer) {
      EXPECT_GE(c.loop_length, 2 * w.loop_length) << c.loop_length << " " << w.loop_length;
    } else if (row.backward_jumps == 1) {
      EXPECT_EQ(c.loop_length, w.loop_length);
    }
    // Without unrolling each of them is a loop.
    EXPECT_GE(w.backward_jumps, 1);
  }
}

} // namespace
