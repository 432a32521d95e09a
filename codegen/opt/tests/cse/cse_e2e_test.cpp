// Block-local value reuse and the tree adjustments on the end-to-end road:
// the self-checking corpora and a corpus of repeated values, compiled at
// levels 2 and 3 with the passes installed, print what their C twins print.
#include "corpus_road.h"

#include "opt/cse.h"
#include "opt/driver.h"

#include <sstream>
#include <string>

namespace {

class CseE2e : public opttest::OptFixture {
protected:
  void TearDown() override {
    opt_phases = OptPhases{};
    OptFixture::TearDown();
  }
};

void install_all() {
  walk_install_rules();
  walk_install_integer_rules();
  cse_install();
  adjust_trees_install();
}

TEST_F(CseE2e, CorporaPrintTheSameWithValuesReused) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_all), "") << name << " at level " << level;
}

// Corpora with calls, memory through pointers and bases, parameters,
// 64-bit values, run-time checks and bit fields.
TEST_F(CseE2e, CorporaOfMemoryCallsAndChecksRunRight) {
  for (const char *name : {"calls", "structs", "based", "recursion", "params", "int64", "checks",
                           "case_tree", "bitfields"})
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_all), "") << name << " at level " << level;
}

TEST_F(CseE2e, RepeatedValuesAroundStoresAndCallsPrintTheSame) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("cse_values", level, install_all), "") << "level " << level;
}

// Instructions of a function in the object the last run of `corpus` left;
// with `mnemonic`, only those.
int instruction_count(const std::string &corpus, int level, const std::string &function,
                      const std::string &mnemonic = "") {
  std::string dir = cgtest::temp_dir() + "/opt_e2e/" + corpus + "_" + std::to_string(level);
  cgtest::RunResult dump = cgtest::run_program({"objdump", "-d", "-M", "intel", "u.o"}, dir);
  EXPECT_EQ(dump.exit_code, 0) << dump.out;
  std::istringstream in(dump.out);
  std::string line;
  bool inside = false;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.find(">:") != std::string::npos)
      inside = line.find("<" + function + ">:") != std::string::npos;
    else if (inside && line.find(":\t") != std::string::npos &&
             (mnemonic.empty() || line.find("\t" + mnemonic + " ") != std::string::npos))
      ++count;
  }
  return count;
}

TEST_F(CseE2e, ReusedValuesShortenTheCode) {
  auto walk_only = [] {
    walk_install_rules();
    walk_install_integer_rules();
  };
  ASSERT_EQ(opttest::run_corpus("cse_values", 2, walk_only), "");
  int without = instruction_count("cse_values", 2, "cse_values");
  EXPECT_EQ(instruction_count("cse_values", 2, "cse_values", "idiv"), 2);
  ASSERT_EQ(opttest::run_corpus("cse_values", 2, install_all), "");
  int with = instruction_count("cse_values", 2, "cse_values");
  EXPECT_GT(with, 0);
  EXPECT_LT(with, without);
  // The quotient and the remainder of x / (y | 1) come from one division.
  EXPECT_EQ(instruction_count("cse_values", 2, "cse_values", "idiv"), 1);
}

} // namespace
