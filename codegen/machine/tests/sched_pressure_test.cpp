// Pressure scores of ready instructions before register assignment: lower
// goes first.
#include "pass_fixture.h"

#include "../src/sched_pressure.h"

#include <climits>

namespace {

class SchedPressure : public PassTest {
protected:
  // `uses` references of r, `left` of them not yet issued (set once the
  // instructions naming r are built, which count their references).
  static void counts(PseudoReg *r, int uses, int left) {
    r->uses = uses;
    r->uses_left = left;
  }
  // The score of m at `pos` with the window [m] alone and a fresh running
  // minimum.
  static int score(MachInsn *m, int pos) {
    MachInsn *window[] = {m};
    WindowSaved saved(window, 1);
    RefsLeft left;
    int least = INT_MAX;
    return pressure_score(m, pos, left, saved, least);
  }
  static MachInsn *load(int uses, int left) {
    PseudoReg *r = vreg_new(0);
    MachInsn *m = rm(I_MOV, r, 0, 0x100);
    counts(r, uses, left);
    return m;
  }
  // op d, s with d's and s's counts.
  static MachInsn *two(int16_t op, int d_uses, int d_left, int s_uses, int s_left) {
    PseudoReg *d = vreg_new(0), *s = vreg_new(0);
    MachInsn *m = rr(op, d, s);
    counts(d, d_uses, d_left);
    counts(s, s_uses, s_left);
    return m;
  }
  // op r, r.
  static MachInsn *same(int16_t op, int uses, int left) {
    PseudoReg *r = vreg_new(0);
    MachInsn *m = rr(op, r, r);
    counts(r, uses, left);
    return m;
  }
};

TEST_F(SchedPressure, LastUsesScoreLowAndNewRangesHigh) {
  struct Case {
    const char *what;
    int want;
    MachInsn *(*make)();
    int pos;
  } cases[] = {
      {"a load whose value dies in the window", 100000 + 3000, [] { return load(1, 1); }, 3},
      {"a load whose value outlives the window", 200000 + 3000, [] { return load(2, 2); }, 3},
      {"an add reading a value for the last time", 1 - 100001,
       [] { return two(I_ADD, 4, 3, 2, 1); }, 5},
      {"an add reading two values for the last time", 1 - 100001 - 100000,
       [] { return two(I_ADD, 2, 1, 2, 1); }, 5},
      {"an add whose nearest last reference is two away", 2 - 100001,
       [] { return two(I_ADD, 5, 4, 3, 2); }, 5},
      {"a copy that frees a value and starts one that outlives the window",
       1 - 100001 + 100000 + 2000, [] { return two(I_MOV, 3, 3, 2, 1); }, 2},
      {"xor r, r reads nothing", 100000 + 1000, [] { return same(I_XOR, 2, 2); }, 1},
      {"or r, -1 reads nothing", 100000 + 4000,
       [] {
         PseudoReg *r = vreg_new(0);
         MachInsn *m = ri(I_OR, r, -1);
         counts(r, 1, 1);
         return m;
       },
       4},
      {"or r, r starts nothing", 2 - 100001, [] { return same(I_OR, 2, 2); }, 4},
  };
  for (const Case &c : cases) {
    SetUp();
    EXPECT_EQ(score(c.make(), c.pos), c.want) << c.what;
    TearDown();
  }
}

TEST_F(SchedPressure, CallsScoreZero) {
  MachInsn *m = mi_new(list_tail, I_CALL);
  m->kind2 = K_LABEL;
  PseudoReg *arg = vreg_new(0), *result = vreg_new(0);
  mi_set_extra_vreg(m, arg, 3);
  mi_set_extra_vreg(m, result, 1);
  counts(arg, 2, 1);
  counts(result, 1, 1);
  EXPECT_EQ(score(m, 2), 0);
}

// Reading a value the last x87 instruction left on the stack scores lower
// still, so its work goes on before other values are touched.
TEST_F(SchedPressure, ReadingTheLastX87ResultScoresLower) {
  PseudoReg *f = vreg_new(3), *g = vreg_new(3);
  MachInsn *load = rm(I_FLD, f, 0, 0x100, 8);
  MachInsn *use_f = rm(I_FMUL, f, 0, 0x108, 8);
  MachInsn *use_g = rm(I_FMUL, g, 0, 0x108, 8);
  MachInsn *pop = rm(I_FSTP, f, 1, 0x110, 8);
  counts(f, 3, 3);
  counts(g, 3, 2);
  RefsLeft left;
  pressure_track(load, left);
  pressure_note_x87(load, left);
  ASSERT_EQ(block_pressure().x87_last[0], f);
  MachInsn *window[] = {use_f, use_g};
  WindowSaved saved(window, 2);
  int least = INT_MAX;
  EXPECT_EQ(pressure_score(use_f, 0, left, saved, least), -100001 + 2 - 100001);
  least = INT_MAX;
  EXPECT_EQ(pressure_score(use_g, 1, left, saved, least), 2 - 100001);
  // A store that pops the value leaves nothing live.
  pressure_note_x87(pop, left);
  EXPECT_EQ(block_pressure().x87_last[0], nullptr);
}

// One scoring of the ready list keeps the least remaining count it met: an
// instruction scored after a last-use reader carries that minimum too.
TEST_F(SchedPressure, TheLeastCountRunsAlongTheReadyList) {
  MachInsn *reader = two(I_ADD, 4, 3, 2, 1);
  MachInsn *loaded = load(1, 1);
  MachInsn *window[] = {reader, loaded};
  WindowSaved saved(window, 2);
  RefsLeft left;
  int least = INT_MAX;
  EXPECT_EQ(pressure_score(reader, 0, left, saved, least), 1 - 100001);
  EXPECT_EQ(pressure_score(loaded, 1, left, saved, least), 1 - 100001 + 100000 + 1000);
}

} // namespace
