// The back end without phases installed by the test: the first
// pass_optimizer installs the default phases, and the programs still print
// what their C twins print.
#include "corpus_road.h"

#include "opt/driver.h"
#include "opt/global_walk.h"
#include "opt/walk.h"

#include <regex>
#include <sstream>
#include <string>

namespace {

using DefaultPhasesE2e = opttest::PhasesE2e;
// Passed to run_corpus as the installer argument, so the corpus tests add no phases of their own.
const auto nothing_installed = opttest::default_phases;

using opttest::calls_by_function;

TEST_F(DefaultPhasesE2e, InstallPutsTheDefaultPhasesIntoTheTables) {
  nothing_installed();
  // Called directly, so the tables can be inspected without compiling a program first.
  optimizer_install_phases();
  EXPECT_NE(walk_handler_table[40], nullptr);
  EXPECT_NE(opt_phases.tail_recursion, nullptr);
  EXPECT_NE(opt_phases.home_register_parms, nullptr);
  EXPECT_NE(opt_phases.loop_build, nullptr);
  EXPECT_NE(opt_phases.invariant, nullptr);
  EXPECT_NE(opt_phases.induction, nullptr);
  EXPECT_NE(opt_phases.unrolling, nullptr);
  EXPECT_NE(opt_phases.loop_reg_assign, nullptr);
  EXPECT_NE(opt_phases.adjust_trees, nullptr);
  EXPECT_NE(walk_level3_hooks.global_walk, nullptr);
  EXPECT_NE(opt_phases.cse_block, nullptr);
  // All eight codes must share one handler. The int cast makes a failure print the code as a
  // number, since a uint8_t would be streamed as a character.
  for (uint8_t code : {13, 14, 16, 17, 18, 44, 48, 51})
    EXPECT_EQ(walk_handler_table[code], opt_simplify_binary) << int(code);
}

TEST_F(DefaultPhasesE2e, TailCallsGoneAtLevelsTwoAndThreeOnly) {
  // The runs come before the call checks because those read the u.o in each level's directory.
  // Comparing with "" puts the returned text into the failure message.
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("tail_calls", level, nothing_installed), "") << level;
  std::string dir = cgtest::temp_dir() + "/opt_e2e/tail_calls_";
  // At level one all four functions still call themselves.
  EXPECT_EQ(calls_by_function(dir + "1/u.o"),
            "swapsub -> swapsub\ngcd -> gcd\nsumto -> sumto\nfact -> fact\n");
  // At levels two and three only fact keeps its self call; those of swapsub, gcd and sumto must be
  // gone.
  for (int level : {2, 3})
    EXPECT_EQ(calls_by_function(dir + std::to_string(level) + "/u.o"), "fact -> fact\n") << level;
}

TEST_F(DefaultPhasesE2e, CorporaPrintTheSameAtLevelsTwoAndThree) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, nothing_installed), "") << name << " " << level;
  for (const char *name : {"params", "recursion", "calls"})
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, nothing_installed), "") << name << " " << level;
}

} // namespace
