// The per-entry holders and never-returning calls pass installed on the
// end-to-end road: the corpora print what their C twins print at levels 2
// and 3.
#include "corpus_road.h"

#include "il/transform2.h"
#include "opt/driver.h"

namespace {

class Transform2E2e : public opttest::OptFixture {
protected:
  void TearDown() override {
    opt_phases = OptPhases{};
    transform2_reset();
    OptFixture::TearDown();
  }
};

void install_all() {
  walk_install_rules();
  walk_install_integer_rules();
  transform2_install();
}

TEST_F(Transform2E2e, CorporaPrintTheSameWithThePassInstalled) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_all), "") << name << " at level " << level;
}

TEST_F(Transform2E2e, CorporaWithCallsAndParametersRunRight) {
  for (const char *name : {"calls", "recursion", "params", "checks", "case_tree"})
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install_all), "") << name << " at level " << level;
}

// Procedures that ask for their object pointer several times, across
// calls that change edx and around a loop, read the object it arrived with
// at every level.
TEST_F(Transform2E2e, ObjectPointerHeldFromTheEntry) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("object_pointer", level, install_all), "") << level;
}

} // namespace
