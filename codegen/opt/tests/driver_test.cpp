// The optimizer driver: phase sequences by level, the no-optimisation list,
// the loop phases and the pass counter.
#include "opt_fixture.h"

#include "driver/timer.h"
#include "opt/driver.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The stub phases and the walk handler all append here, so the order of the entries is the order
// in which the driver ran them.
std::vector<std::string> g_log;

// The suffixes follow the order of the tests below, not the order in which flags were set:
// OPT_FINAL_WALK | OPT_STAGE_TWO gives "walk+2+final".
std::string flags_name(uint8_t f) {
  std::string s = "walk";
  if (f & OPT_INLINE_PREPASS)
    s += "+pre";
  if (f & OPT_STAGE_TWO)
    s += "+2";
  if (f & OPT_STAGE_THREE)
    s += "+3";
  if (f & OPT_AFTER_LOOPS)
    s += "+loops";
  if (f & OPT_FINAL_WALK)
    s += "+final";
  if (f & OPT_RERUN_WALK)
    s += "+rerun";
  return s;
}

// Hands the node back unchanged, so logging a walk does not alter the tree.
IlNode *record_walk(IlNode *node) {
  g_log.push_back(flags_name(opt_state.pass_flags));
  return node;
}

OptLoop g_loops[2];
// Steers two stubs together: loop_build returns it, and loop_list yields the two loops only while
// it is true.
bool g_build_result = false;

class Driver : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    g_log.clear();
    walk_handler_table[40] = record_walk;
    opt_phases.home_register_parms = [](IlBlock *) { g_log.push_back("regparms"); };
    opt_phases.tail_recursion = [](IlBlock *) { g_log.push_back("tail"); };
    opt_phases.cse_block = [](IlBlock *) { g_log.push_back("cse"); };
    opt_phases.loop_build = [](IlBlock *) {
      g_log.push_back("loop_build");
      return g_build_result;
    };
    opt_phases.loop_list = []() { return g_build_result ? &g_loops[0] : nullptr; };
    opt_phases.invariant = [](OptLoop *l, int) { g_log.push_back("inv" + id(l)); };
    opt_phases.induction = [](OptLoop *l) { g_log.push_back("ind" + id(l)); };
    // Reports only the second loop as unrolled, so one run covers both outcomes: "lra0" must be
    // logged and "lra1" must not.
    opt_phases.unrolling = [](OptLoop *l) {
      g_log.push_back("unroll" + id(l));
      return l == &g_loops[1];
    };
    opt_phases.loop_reg_assign = [](OptLoop *l, IlBlock *) { g_log.push_back("lra" + id(l)); };
    opt_phases.loop_list_free = []() { g_log.push_back("loop_free"); };
    opt_phases.order_register_stores = [](IlBlock *) { g_log.push_back("order"); };
    opt_phases.adjust_tree = [](IlNode *, IlNode *, IlBlock *) { g_log.push_back("adjust"); };
    opt_phases.merge_register_values = [](IlBlock *) { g_log.push_back("merge"); };
    opt_phases.adjust_trees = [](IlBlock *) { g_log.push_back("adjust_trees"); };
    // SetUp relinks the loops as 0 then 1 with clear flags, which undoes a flag that an earlier
    // test put on one of them.
    g_loops[0] = OptLoop{&g_loops[1], nullptr, 0, 0};
    g_loops[1] = OptLoop{nullptr, nullptr, 0, 0};
    g_build_result = false;
    phase_timer.timing_on = true;
    // The counters are global and would add up across tests; starting from zero lets the tests
    // compare exact numbers.
    for (int32_t &c : phase_timer.count)
      c = 0;
    ::unsetenv("OBE_NOOPT");
    ::unsetenv("OBE_NO_LOOP_OPT_WITH_GLAB");
  }
  // The hooks and the timer switch are globals too, so they are put back before the base fixture
  // is torn down.
  void TearDown() override {
    opt_phases = OptPhases{};
    phase_timer.timing_on = false;
    ::unsetenv("OBE_NOOPT");
    ::unsetenv("OBE_NO_LOOP_OPT_WITH_GLAB");
    OptFixture::TearDown();
  }
  static std::string id(OptLoop *l) { return l == &g_loops[0] ? "0" : "1"; }

  // Builds a fresh one-block procedure computing y = x + 1 and returns the log of optimizing it. A
  // test may call it repeatedly, because first_ and the log are cleared each time. It also checks
  // that the driver returns the same first block and leaves the pass number at zero.
  std::vector<std::string> run(uint8_t level, const char *name = "proc", bool prepass = false) {
    backend_options.opt_level = level;
    first_ = nullptr;
    IlNode *x = load("x");
    block({entry(name), store("y", op(13, k(1), x)), stmt(cgtest::il_node(31, 16, 0))});
    g_log.clear();
    IlBlock *result = pass_optimizer(first_, prepass);
    EXPECT_EQ(result, first_);
    EXPECT_EQ(opt_pass_number, 0);
    return g_log;
  }
};

using V = std::vector<std::string>;

TEST_F(Driver, LevelOneRunsOneFinalWalk) {
  EXPECT_EQ(run(1), (V{"walk+final", "adjust_trees"}));
  EXPECT_EQ(phase_timer.count[31], 0);
  EXPECT_EQ(phase_timer.count[25], 1);
  EXPECT_EQ(phase_timer.count[10], 1);
}

TEST_F(Driver, LevelTwoSequence) {
  // Tail recursion runs twice, before the first and the third walk, and cse follows each walk but
  // the final one.
  EXPECT_EQ(run(2), (V{"tail", "walk", "cse", "walk+2", "cse", "tail", "walk+2+3+loops", "cse",
                       "walk+2+3+loops+final", "adjust_trees"}));
  // Slot 31 rises as often as cse is logged, and it stays at zero at level one, where cse does not
  // run.
  EXPECT_EQ(phase_timer.count[31], 3);
  EXPECT_EQ(phase_timer.count[32], 0);
  EXPECT_EQ(phase_timer.count[40], 0);
}

TEST_F(Driver, LevelThreeWithoutLoopsNeverBuildsLoops) {
  V seen = run(3);
  // "adjust" appears three times, matching the three statements that run() builds: entry, store
  // and return.
  EXPECT_EQ(seen, (V{"tail", "walk", "cse", "walk+2", "cse", "tail", "walk+2+3+loops", "cse",
                     "walk+2+3+loops+final", "order", "adjust", "adjust", "adjust", "merge",
                     "adjust_trees"}));
  EXPECT_EQ(phase_timer.count[32], 0);
  EXPECT_EQ(phase_timer.count[40], 1);
}

TEST_F(Driver, LoopPhasesVisitEveryLoopAndSkipRegisterAssignmentOfUnrolledOnes) {
  // This stub replaces the logging one, so "tail" is missing from the expected log. Setting
  // has_loops is what leads the driver to loop_build.
  opt_phases.tail_recursion = [](IlBlock *) { opt_state.has_loops = true; };
  g_build_result = true;
  V seen = run(3);
  // One loop passes through all its phases before the next one starts, and the list is freed once,
  // after the last loop.
  V expected{"walk",    "cse",  "walk+2", "cse",  "loop_build", "inv0",      "ind0",
             "unroll0", "lra0", "inv1",   "ind1", "unroll1",    "loop_free", "walk+2+3+loops"};
  // The size is asserted first because the slice below would run past the end of a shorter log.
  ASSERT_GE(seen.size(), expected.size());
  EXPECT_EQ(V(seen.begin(), seen.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(phase_timer.count[32], 1);
}

TEST_F(Driver, EmptyLoopListStillFreed) {
  opt_phases.tail_recursion = [](IlBlock *) { opt_state.has_loops = true; };
  // The build reports success while the list is empty, so no loop phase runs but the list must
  // still be released.
  opt_phases.loop_build = [](IlBlock *) { return true; };
  opt_phases.loop_list = []() -> OptLoop * { return nullptr; };
  V seen = run(3);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "loop_free"), seen.end());
}

TEST_F(Driver, LanguageEightSkipsLoopsWithGlobalLabelsWhenAsked) {
  opt_phases.tail_recursion = [](IlBlock *) { opt_state.has_loops = true; };
  g_build_result = true;
  backend_options.source_language = 8;
  ::setenv("OBE_NO_LOOP_OPT_WITH_GLAB", "", 1);
  // Only loop 0 carries the flag; loop 1 shows that the other loops are still optimized.
  g_loops[0].flags = LOOP_HAS_GLOBAL_LABEL;
  V seen = run(3);
  EXPECT_EQ(std::find(seen.begin(), seen.end(), "inv0"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "inv1"), seen.end());
}

TEST_F(Driver, InlinePrepassSkipsTheProcedurePhases) {
  opt_phases.tail_recursion = [](IlBlock *) { opt_state.has_loops = true; };
  V seen = run(3, "proc", true);
  // If tail recursion ran here, its stub would set has_loops and "loop_build" would be logged. The
  // phases after the final walk are absent as well.
  EXPECT_EQ(seen, (V{"walk+pre", "cse", "walk+pre+2", "cse", "walk+pre+2+3+loops", "cse",
                     "walk+pre+2+3+loops+final"}));
  // The stage bits are cleared at the end and only the pre-pass bit remains.
  EXPECT_EQ(opt_state.pass_flags, OPT_INLINE_PREPASS);
}

TEST_F(Driver, NoOptListSendsNamedProceduresDownTheLevelOnePath) {
  // The rows pin down the matching: a value starting with "ALL" or "all" covers every name, but
  // "aLL" does not. Names are separated by one or more blanks, compared whole and with case, so
  // "procs" does not cover "proc". At level 2 the list has no effect.
  struct Row {
    const char *value;
    const char *name;
    uint8_t level;
    bool level_one;
  } rows[] = {
      {"all", "proc", 3, true},        {"ALLIGATOR", "proc", 3, true},
      {"aLL", "proc", 3, false},       {"one  proc", "proc", 3, true},
      {"one  proc", "one", 3, true},   {"one  proc", "Proc", 3, false},
      {"one  proc", "proc", 2, false}, {"procs", "proc", 3, false},
  };
  for (const Row &r : rows) {
    ::setenv("OBE_NOOPT", r.value, 1);
    V seen = run(r.level, r.name);
    // The first entry tells the paths apart, since the fuller sequences start with "tail".
    EXPECT_EQ(seen.front() == "walk+final", r.level_one) << r.value << " / " << r.name;
  }
  ::unsetenv("OBE_NOOPT");
  EXPECT_FALSE(opt_in_noopt_list("proc"));
  ::setenv("OBE_NOOPT", "  ", 1);
  // A value of blanks holds no names, so even the empty name must not match.
  EXPECT_FALSE(opt_in_noopt_list(""));
}

TEST_F(Driver, RegisterParametersOnlyForRegisterLinkages) {
  backend_options.opt_level = 1;
  first_ = nullptr;
  // Built by hand because run() gives the entry no linkage argument.
  block({entry("proc", 5), stmt(cgtest::il_node(31, 16, 0))});
  g_log.clear();
  pass_optimizer(first_, false);
  // A "regparms" entry logged before the walk would make this fail.
  EXPECT_EQ(g_log.front(), "walk+final"); // the fake's linkages pass nothing in registers
}

} // namespace
