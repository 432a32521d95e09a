// The level-3 passes across blocks on the end-to-end road: the corpora that
// compare themselves with their C twins, with the passes on at levels 2 and 3.
#include "corpus_road.h"

#include "opt/global_walk.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

class GlobalWalkE2e : public opttest::OptFixture {};

void install_with_global_walk() {
  walk_install_rules();
  walk_install_integer_rules();
  global_walk_install();
}

TEST_F(GlobalWalkE2e, CorporaPrintTheSameWithThePassesOn) {
  std::vector<std::string> names(std::begin(opttest::self_checking_corpora),
                                 std::end(opttest::self_checking_corpora));
  // Corpora with locals, pointers, nested and recursive procedures.
  for (const char *more : {"global_values", "based", "recursion", "results", "structs", "calls",
                           "smallcode", "epilogues"})
    names.push_back(more);
  for (const std::string &name : names)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_with_global_walk), "")
          << name << " at level " << level;
}

TEST_F(GlobalWalkE2e, OwnCorpusPrintsTheSameAtEveryLevel) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("global_values", level, install_with_global_walk), "")
        << "level " << level;
}

} // namespace

namespace {

void install_rules_only() {
  walk_install_rules();
  walk_install_integer_rules();
}

// One program of the differential generator at level 3 with the phases
// INSTALL sets up: empty when it printed what its C twin prints.
std::string run_generated(int seed, const std::function<void()> &install) {
  return opttest::run_generated("global_gen", seed, install);
}

// A generated program that the rules alone compile right stays right with
// the passes on; seeds that fail without them are named, not judged.
TEST(GlobalWalkGenerated, ProgramsAtLevelThreeStayRight) {
  int judged = 0;
  for (int seed = 1; seed <= 40; ++seed) {
    std::string without = run_generated(seed, install_rules_only);
    if (!without.empty()) {
      std::printf("seed %d fails without the passes: %s\n", seed, without.substr(0, 200).c_str());
      continue;
    }
    ++judged;
    EXPECT_EQ(run_generated(seed, install_with_global_walk), "") << "seed " << seed;
  }
  EXPECT_GE(judged, 30);
}

} // namespace
