// Scheduling of assigned code: flags read at the start of a window were set
// before it and still belong to the reader; instructions whose table row does
// not describe their operands keep their place.
#include "machine/scheduling.h"
#include "pass_fixture.h"

#include "machine/flags.h"

namespace {

class SchedulingFlags : public AssignedTest {};

TEST_F(SchedulingFlags, ReaderOfFlagsSetBeforeTheWindowStaysBeforeTheNextWriter) {
  // 31 loads and a compare fill the first window; the setl starts the second.
  for (int i = 0; i < 31; ++i)
    load(HW_EBX, 0x400 + 4 * i);
  mem(I_CMP, HW_EDX, 0, 0x108);
  MachInsn *setl = mi_new_reg(list_tail, 230, HW_AL);
  setl->size = 1;
  // A clearing whose result feeds a long multiply wants to go first.
  MachInsn *clear = rr(I_XOR, HW_EDX, HW_EDX);
  rr(I_IMUL, HW_EDX, HW_EDX);
  store(HW_EDX, 0x110);
  store(HW_EAX, 0x10C);
  std::vector<SchedWindow> w = sched_windows(proc_head);
  ASSERT_GE(w.size(), 2u);
  ASSERT_EQ(w[1].first, setl);
  sched_run_procedure();
  bool setl_seen = false;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    setl_seen |= m == setl;
    if (m == clear) {
      EXPECT_TRUE(setl_seen) << "the xor overwrote the compare's flags";
    }
  }
}

TEST_F(SchedulingFlags, ByteSwapStaysBeforeTheStoreOfItsResult) {
  load(HW_EAX, 0x100);
  MachInsn *swap = mi_new_reg(list_tail, 6, HW_EAX); // bswap
  swap->size = 4;
  // The store heads a long chain: read back, multiplied, stored.
  MachInsn *st = store(HW_EAX, 0x104);
  load(HW_EBX, 0x104);
  rr(I_IMUL, HW_EBX, HW_EBX);
  store(HW_EBX, 0x108);
  sched_run_procedure();
  bool swapped = false;
  for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
    swapped |= m == swap;
    if (m == st) {
      EXPECT_TRUE(swapped);
    }
  }
}

// x87 rows of the table say little: a compare sets the flags a setcc reads,
// and a control-word store writes the memory a later load reads.
TEST_F(SchedulingFlags, X87InstructionsKeepTheirFlagsAndMemoryOrder) {
  for (bool compare : {true, false}) {
    SetUp();
    MachInsn *first;
    MachInsn *second;
    if (compare) {
      first = rr(I_FUCOMI, HW_ST0, HW_ST0 + 1);
      second = mi_new_reg(list_tail, I_SETB, HW_AL);
      second->size = 1;
    } else {
      first = mi_new(list_tail, I_FSTCW);
      first->kind2 = K_ABS;
      first->mem = mi_new_mem_operand(nullptr, 0x100);
      first->size = 2;
      second = load(HW_EAX, 0x100);
    }
    // The second heads a long chain, so it would go first if it could.
    rr(I_IMUL, HW_EAX, HW_EAX);
    store(HW_EAX, 0x104);
    sched_run_procedure();
    bool first_seen = false;
    for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
      first_seen |= m == first;
      if (m == second) {
        EXPECT_TRUE(first_seen) << compare;
      }
    }
    TearDown();
  }
}

// PF is not in the table's flag columns: setpo and setpe after a compare
// still read what it set.
TEST_F(SchedulingFlags, ParityReadersStayAfterTheCompare) {
  for (int16_t op : {int16_t{237}, int16_t{236}}) {
    SetUp();
    MachInsn *compare = rr(I_FUCOMI, HW_ST0, HW_ST0 + 1);
    MachInsn *set = mi_new_reg(list_tail, op, HW_AL);
    set->size = 1;
    // The set heads a long chain, so it would go first if it could.
    rr(I_IMUL, HW_EAX, HW_EAX);
    store(HW_EAX, 0x104);
    sched_run_procedure();
    bool compared = false;
    for (MachInsn *m = proc_head; m != nullptr; m = m->next) {
      compared |= m == compare;
      if (m == set) {
        EXPECT_TRUE(compared) << insn_table[op].mnemonic;
      }
    }
    TearDown();
  }
}

} // namespace

namespace {

// rcr and rcl read the carry flag, though their rows read like rol's: the
// add that sets it stays right before the rotate, and its flags are live.
TEST_F(SchedulingFlags, RotateThroughCarryKeepsTheAddBeforeIt) {
  for (int16_t rotate : {int16_t(202), int16_t(199)}) { // rcr r, 1 and rcl r, 1
    SetUp();
    load(HW_EDX, 0x100);
    MachInsn *add = rr(I_ADD, HW_EDX, HW_EDI);
    MachInsn *rot = mi_new_reg(list_tail, rotate, HW_EDX);
    rot->size = 4;
    store(HW_EDX, 0x104);
    // An independent subtraction whose result heads a long chain wants to
    // go early.
    MachInsn *sub = rr(I_SUB, HW_ECX, HW_EBX);
    MachInsn *m = rr(I_IMUL, HW_ECX, HW_ECX);
    m->imm2 = 7;
    m->flags_a |= MA_THREE_OPERAND;
    store(HW_ECX, 0x108);
    EXPECT_FALSE(mi_flags_dead_after(add));
    sched_run_procedure();
    bool between = false;
    for (MachInsn *x = proc_head; x != nullptr; x = x->next) {
      if (x == add) {
        between = true;
      } else if (x == rot) {
        between = false;
      } else if (between) {
        EXPECT_NE(x, sub) << "the sub between the add and " << insn_table[rotate].mnemonic;
      }
    }
    TearDown();
  }
}

} // namespace
