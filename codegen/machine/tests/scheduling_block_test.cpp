// Scheduling of a block before register assignment: pseudo-registers, and a
// new order only while the values live at once fit the registers.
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
};

TEST_F(SchedulingBlock, LoadsFillTheMultiplyLatencyWhileRegistersLast) {
  struct Case {
    int pairs;
    bool reordered;
  } cases[] = {{3, true}, {8, false}};
  for (const Case &c : cases) {
    SetUp();
    build(c.pairs);
    std::vector<MachInsn *> before = order();
    sched_run_block();
    std::vector<MachInsn *> after = order();
    ASSERT_EQ(after.size(), before.size()) << c.pairs;
    EXPECT_EQ(after != before, c.reordered) << c.pairs;
    if (c.reordered) {
      // Every load goes before the first add, which waits for the product.
      auto at = [&](MachInsn *m) {
        return std::find(after.begin(), after.end(), m) - after.begin();
      };
      for (int i = 0; i < c.pairs; ++i)
        EXPECT_LT(at(before[3 + 3 * i]), at(before[4])) << i;
    }
    // Register assignment still works on the result and the product is
    // added to every loaded value.
    Lines got = lines();
    int adds = 0;
    for (const std::string &l : got)
      adds += l.rfind("add\t", 0) == 0;
    EXPECT_EQ(adds, c.pairs);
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
    build(3);
    if (c.edir_here)
      mi_append(I_EDIR);
    std::vector<MachInsn *> before = order();
    sched_run_block();
    EXPECT_EQ(order() != before, c.reordered) << c.name;
    if (c.edir_here) {
      // Closed: the next block moves again.
      mi_list_reset();
      build(3);
      before = order();
      sched_run_block();
      EXPECT_NE(order(), before) << c.name;
    }
    TearDown();
  }
}

} // namespace
