// Scheduling of a block before register assignment: pseudo-registers, and an
// order that lets values die before new ones start.
#include "machine/scheduling.h"
#include "pass_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class SchedulingBlock : public PassTest {
protected:
  static std::vector<MachInsn *> order() {
    std::vector<MachInsn *> out;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      out.push_back(m);
    return out;
  }
  // mov y, [100h]; mov w, [104h]; imul w, y; then n times: load, add w, store.
  static void build(int n) {
    PseudoReg *y = vreg_new(0), *w = vreg_new(0);
    rm(I_MOV, y, 0, 0x100);
    rm(I_MOV, w, 0, 0x104);
    rr(I_IMUL, w, y);
    for (int i = 0; i < n; ++i) {
      PseudoReg *t = vreg_new(0);
      rm(I_MOV, t, 0, 0x200 + 4 * i);
      rr(I_ADD, t, w);
      rm(I_MOV, t, 1, 0x300 + 4 * i);
    }
  }
  // Three loads, then the three stores of the loaded values.
  static void loads_then_stores() {
    PseudoReg *a = load(0x100), *b = load(0x104), *c = load(0x108);
    store(0x200, a);
    store(0x204, b);
    store(0x208, c);
  }
};

// A value's last use goes before a new live range starts, though the load
// that starts it has the longer path: each add follows its own load, and
// register assignment still adds the product to every loaded value.
TEST_F(SchedulingBlock, LastUsesGoBeforeNewLiveRangesStart) {
  for (int pairs : {3, 8}) {
    SetUp();
    build(pairs);
    std::vector<MachInsn *> before = order();
    sched_run_block();
    std::vector<MachInsn *> after = order();
    ASSERT_EQ(after.size(), before.size()) << pairs;
    auto at = [&](MachInsn *m) { return std::find(after.begin(), after.end(), m) - after.begin(); };
    for (int i = 1; i < pairs; ++i)
      EXPECT_LT(at(before[2 + 3 * i]), at(before[3 + 3 * i])) << pairs << " " << i;
    Lines got = lines();
    int adds = 0;
    for (const std::string &l : got)
      adds += l.rfind("add\t", 0) == 0;
    EXPECT_EQ(adds, pairs);
    TearDown();
  }
}

// Loads of three values, then their stores: each store moves up to right
// after its load, so one loaded value is live at a time.
TEST_F(SchedulingBlock, StoresMoveUpToTheirLoads) {
  loads_then_stores();
  std::vector<MachInsn *> before = order();
  sched_run_block();
  std::vector<MachInsn *> after = order();
  std::vector<MachInsn *> want = {before[0], before[3], before[1], before[4], before[2], before[5]};
  EXPECT_EQ(after, want);
}

// A live range that would start ahead of an earlier one (whose load waits a
// cycle for its address) waits for it when the block already keeps six
// values live at once, and goes first when it keeps fewer.
TEST_F(SchedulingBlock, LiveRangeStartedAheadWaitsWhileManyValuesLive) {
  for (int held : {0, 4, 5, 6, 7}) {
    SetUp();
    std::vector<PseudoReg *> many;
    for (int i = 0; i < held; ++i)
      many.push_back(load(0x400 + 4 * i));
    for (int i = 0; i < held; ++i)
      store(0x500 + 4 * i, many[i]);
    PseudoReg *p = load(0x100), *u = vreg_new(0);
    MachInsn *through_p = rb(I_MOV, u, 0, p, 0);
    PseudoReg *t = vreg_new(0);
    MachInsn *ahead = rm(I_MOV, t, 0, 0x200);
    rr(I_ADD, u, t);
    store(0x300, u);
    sched_run_block();
    std::vector<MachInsn *> after = order();
    auto at = [&](MachInsn *m) { return std::find(after.begin(), after.end(), m) - after.begin(); };
    EXPECT_EQ(at(ahead) < at(through_p), held < 6) << held;
    TearDown();
  }
}

// With five values live and x87 work running, a live range that would start
// ahead of an earlier one waits for it too, though the block never keeps six
// values live at once; without the x87 work it goes first.
TEST_F(SchedulingBlock, LiveRangeStartedAheadWaitsWhileX87WorkRuns) {
  for (bool x87 : {false, true}) {
    SetUp();
    std::vector<PseudoReg *> held;
    for (int i = 0; i < 4; ++i)
      held.push_back(load(0x400 + 4 * i));
    if (x87) {
      PseudoReg *f = vreg_new(3);
      rm(I_FLD, f, 0, 0x500, 8);
      rm(I_FDIV, f, 0, 0x508, 8);
      rm(46, f, 0, 0x510, 8); // fadd
      rm(I_FSTP, f, 1, 0x518, 8);
    }
    PseudoReg *p = load(0x100), *u = vreg_new(0);
    MachInsn *through_p = rb(I_MOV, u, 0, p, 0);
    store(0x300, u);
    PseudoReg *t = vreg_new(0);
    MachInsn *ahead = rm(I_MOV, t, 0, 0x200);
    for (PseudoReg *h : held)
      rr(I_ADD, t, h);
    store(0x304, t);
    sched_run_block();
    std::vector<MachInsn *> after = order();
    auto at = [&](MachInsn *m) { return std::find(after.begin(), after.end(), m) - after.begin(); };
    EXPECT_EQ(at(ahead) < at(through_p), !x87) << (x87 ? "x87 work" : "no x87 work");
    TearDown();
  }
}

// Values bound to one hardware register keep their order.
TEST_F(SchedulingBlock, ValuesWantingOneRegisterKeepTheirOrder) {
  PseudoReg *a = reg(HW_ECX), *b = reg(HW_ECX), *x = vreg_new(0), *y = vreg_new(0);
  rm(I_MOV, x, 0, 0x100);
  rr(I_IMUL, x, x);
  rm(I_MOV, a, 0, 0x104);
  rr(I_ADD, x, a);
  rm(I_MOV, b, 0, 0x108);
  rm(I_MOV, y, 0, 0x10C);
  rr(I_ADD, y, b);
  rm(I_MOV, x, 1, 0x110);
  rm(I_MOV, y, 1, 0x114);
  std::vector<MachInsn *> before = order();
  sched_run_block();
  std::vector<MachInsn *> after = order();
  auto at = [&](MachInsn *m) { return std::find(after.begin(), after.end(), m) - after.begin(); };
  // b's load stays after the last use of a.
  EXPECT_LT(at(before[3]), at(before[4]));
}

// Between dir and edir nothing moves, also when the directive opened in an
// earlier block; after edir the next block is scheduled again.
TEST_F(SchedulingBlock, InsideDirectivesNothingMovesAcrossBlocks) {
  struct Case {
    const char *name;
    bool dir_in_earlier_block;
    bool dir_here;
    bool edir_here;
    bool reordered;
  } cases[] = {
      {"no directive", false, false, false, true},
      {"dir and edir around the block", false, true, true, false},
      {"dir in the block before, edir here", true, false, true, false},
      {"dir in the block before, no edir yet", true, false, false, false},
  };
  for (const Case &c : cases) {
    SetUp();
    sched_reset_procedure();
    if (c.dir_in_earlier_block) {
      mi_append(I_DIR);
      rm(I_MOV, vreg_new(0), 0, 0x400);
      sched_run_block();
      mi_list_reset();
    }
    if (c.dir_here)
      mi_append(I_DIR);
    loads_then_stores();
    if (c.edir_here)
      mi_append(I_EDIR);
    std::vector<MachInsn *> before = order();
    sched_run_block();
    EXPECT_EQ(order() != before, c.reordered) << c.name;
    if (c.edir_here) {
      // Closed: the next block moves again.
      mi_list_reset();
      loads_then_stores();
      before = order();
      sched_run_block();
      EXPECT_NE(order(), before) << c.name;
    }
    TearDown();
  }
}

// A register loaded from an item and then changed stays changed after a
// store into that item: what the register is known to hold names the
// item. A register loaded from another item is changed while the store
// waits for its value.
TEST_F(SchedulingBlock, RegisterLoadedFromItemChangedAfterItsStore) {
  for (bool same : {true, false}) {
    SetUp();
    IlSymbol *s = sym_create(nullptr, 0, 5, 4, 1), *t = sym_create(nullptr, 0, 5, 4, 1);
    PseudoReg *frame = reg(HW_EBP);
    frame->flags |= VREG_FIXED;
    frame->hw = HW_EBP;
    PseudoReg *r = vreg_new(0), *y = vreg_new(0);
    MachInsn *ld = mi_append_reg_mem(I_MOV, r, 0, K_BASE_DISP, same ? s : t, 0, frame);
    ld->size = 4;
    rm(I_MOV, y, 0, 0x100);
    rr(I_IMUL, y, y);
    MachInsn *st = mi_append_reg_mem(I_MOV, y, 1, K_BASE_DISP, s, 0, frame);
    st->size = 4;
    MachInsn *add = ri(I_ADD, r, 1);
    rm(I_MOV, r, 1, 0x104);
    sched_run_block();
    std::vector<MachInsn *> after = order();
    auto at = [&](MachInsn *m) { return std::find(after.begin(), after.end(), m) - after.begin(); };
    EXPECT_EQ(at(add) > at(st), same) << same;
    TearDown();
  }
}

} // namespace
