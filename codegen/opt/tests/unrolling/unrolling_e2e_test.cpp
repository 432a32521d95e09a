// Unrolling end to end: corpora and generated programs with the pass on, and
// the code objdump shows for copy, fill and counted loops.
#include "corpus_road.h"

#include "opt/cse.h"
#include "opt/loops.h"
#include "opt/unrolling.h"

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

namespace {

void install_loops() {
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
// seeds that fail without it are named, not judged.
TEST(UnrollingEndToEnd, GeneratedProgramsAtLevelThree) {
  int judged = 0;
  for (int seed = 1; seed <= 300; ++seed) {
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
  EXPECT_GE(judged, 250);
}

struct Code {
  int backward_jumps = 0;
  int copies = 0; // rep movs
  int fills = 0;  // rep stos
  int calls = 0;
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
        std::stoul(m[2], nullptr, 16) <= std::stoul(m[1], nullptr, 16))
      ++c.backward_jumps;
    c.copies += line.find("rep movs") != std::string::npos;
    c.fills += line.find("rep stos") != std::string::npos;
    c.calls += std::regex_search(line, std::regex(R"(\scall\s)"));
  }
  return out;
}

// "__memcpy" and "__memset" are built-ins that selection expands in line:
// each copy or fill loop is left as one string move or store and no loop.
TEST(UnrollingEndToEnd, CopyAndFillLoopsBecomeOneBlockMove) {
  ASSERT_EQ(opttest::run_corpus("unroll_loops", 2, install_unrolling), "");
  std::map<std::string, Code> level2 = code_by_procedure("unroll_loops", 2);
  ASSERT_EQ(opttest::run_corpus("unroll_loops", 3, install_unrolling), "");
  std::map<std::string, Code> level3 = code_by_procedure("unroll_loops", 3);
  struct Row {
    const char *procedure;
    int copies, fills, backward_jumps;
  };
  const Row rows[] = {
      {"copy8", 1, 0, 0},
      {"copy16", 1, 0, 0},
      {"copy32", 1, 0, 0},
      {"copy64", 1, 0, 0},
      {"copy8_down", 1, 0, 0},
      {"copy64_down", 1, 0, 0},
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
    EXPECT_EQ(c.calls, 0);
    // Without the loop phases (level 2) every one of them is a loop.
    EXPECT_EQ(level2[row.procedure].backward_jumps, 1);
    EXPECT_EQ(level2[row.procedure].copies + level2[row.procedure].fills, 0);
  }
}

} // namespace
