// The three loop phases together: induction variables, unrolling and loop
// register assignment.
#include "corpus_road.h"

#include "opt/driver.h"
#include "opt/global_walk.h"
#include "opt/induction.h"
#include "opt/unrolling.h"

#include <string>

namespace {

class LoopPhasesE2e : public opttest::OptFixture {
protected:
  void TearDown() override {
    opt_phases = OptPhases{};
    global_walk_uninstall();
    OptFixture::TearDown();
  }
};

void with_all_loop_phases() {
  optimizer_install_phases();
  induction_install();
  unrolling_install();
}

// A loop whose unrolled body reads a strength-reduced address in a held
// register and whose exit reads a value copied in the loop ("after_down" of
// unroll_loops) among them.
TEST_F(LoopPhasesE2e, CorporaPrintWhatTheirTwinsPrintAtLevelThree) {
  for (const char *name : {"unroll_loops", "induction", "loop_heavy", "loop_registers"})
    EXPECT_EQ(opttest::run_corpus(name, 3, with_all_loop_phases), "") << name;
  for (const char *name : opttest::self_checking_corpora)
    EXPECT_EQ(opttest::run_corpus(name, 3, with_all_loop_phases), "") << name;
}

// Loops whose phases leave code for CSE and the Walk to see again before the
// next phase: merged counters read after the loop, tests the counter's range
// decides inside the body, removed counters, a 2-byte counter, arrays
// indexed by two counters and nested loops keeping variables in registers.
TEST_F(LoopPhasesE2e, LoopsCleanedUpBetweenThePhasesPrintWhatTheirTwinsPrint) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("loop_revisit", level, with_all_loop_phases), "") << level;
}

// More generated programs of both generators at level 3 with every phase.
TEST_F(LoopPhasesE2e, GeneratedLoopProgramsPrintWhatTheirTwinsPrint) {
  for (int seed = 601; seed <= 700; ++seed)
    EXPECT_EQ(opttest::run_generated("loop_phases_gen", seed, with_all_loop_phases), "")
        << "diffgen seed " << seed;
  for (int seed = 301; seed <= 400; ++seed)
    EXPECT_EQ(opttest::run_generated_by("unroll_gen.py", {}, "loop_phases_unroll", seed,
                                        with_all_loop_phases),
              "")
        << "unroll_gen seed " << seed;
}

} // namespace
