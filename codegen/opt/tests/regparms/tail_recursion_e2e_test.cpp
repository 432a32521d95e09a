// Tail recursion on the end-to-end road: the corpora run with the pass in
// the optimizer print what their C twins print, and the tail calls are gone
// from the object code.
#include "corpus_road.h"

#include "opt/driver.h"
#include "opt/register_parms.h"
#include "opt/tail_recursion.h"

#include <regex>
#include <sstream>
#include <string>

namespace {

class TailRecursionE2e : public opttest::OptFixture {
protected:
  void TearDown() override {
    opt_phases = OptPhases{};
    OptFixture::TearDown();
  }
};

void install() {
  walk_install_rules();
  walk_install_integer_rules();
  tail_recursion_install();
  register_parms_install();
}

using opttest::calls_by_function;

TEST_F(TailRecursionE2e, TailCallsBecomeLoopsThatComputeAsC) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("tail_calls", level, install), "") << "level " << level;
  std::string object = cgtest::temp_dir() + "/opt_e2e/tail_calls_3/u.o";
  std::string calls = calls_by_function(object);
  // Every procedure called itself before; only fact, whose call's value is
  // multiplied, still does.
  EXPECT_EQ(calls, "fact -> fact\n");
  std::string at_level1 = calls_by_function(cgtest::temp_dir() + "/opt_e2e/tail_calls_1/u.o");
  EXPECT_EQ(at_level1, "swapsub -> swapsub\ngcd -> gcd\nsumto -> sumto\nfact -> fact\n");
}

TEST_F(TailRecursionE2e, CorporaPrintTheSameWithThePassAtLevelsTwoAndThree) {
  for (const char *name : opttest::self_checking_corpora)
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install), "") << name << " at level " << level;
  for (const char *name : {"params", "recursion", "calls"})
    for (int level : {2, 3})
      EXPECT_EQ(opttest::run_corpus(name, level, install), "") << name << " at level " << level;
}

} // namespace
