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

} // namespace
