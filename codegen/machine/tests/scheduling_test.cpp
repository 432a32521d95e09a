// Scheduling of assigned code: the windows, and the reordered lines.
#include "machine/scheduling.h"
#include "pass_fixture.h"

#include "driver/options.h"

#include <algorithm>

namespace {

class Scheduling : public AssignedTest {
protected:
  void TearDown() override {
    backend_options.processor_model = 1;
    PassTest::TearDown();
  }
  static MachInsn *op(int16_t code) { return mi_new(list_tail, code); }
  static Lines run() {
    sched_run_procedure();
    return listed(true);
  }
};

TEST_F(Scheduling, WindowsStopAtMarksAndAfterJumps) {
  for (int16_t mark : {I_LAB, I_PROC, I_ENDP, I_DIR, I_EDIR}) {
    SetUp();
    mem(I_MOV, HW_EAX, 0, 0x100);
    mem(I_MOV, HW_EBX, 0, 0x104);
    op(mark);
    mem(I_MOV, HW_ECX, 0, 0x108);
    jump(I_JNE, sym_new_label());
    mem(I_MOV, HW_EDX, 0, 0x10C);
    std::vector<SchedWindow> w = sched_windows(proc_head);
    ASSERT_EQ(w.size(), 4u) << mark;
    EXPECT_EQ(w[0].count, 2) << mark;
    EXPECT_EQ(w[1].first->op, mark);
    EXPECT_EQ(w[1].count, 1);
    EXPECT_EQ(w[2].count, 2);
    EXPECT_EQ(w[2].last->op, I_JNE);
    EXPECT_EQ(w[3].count, 1);
    TearDown();
  }
}

TEST_F(Scheduling, WindowsHoldAtMostThirtyTwo) {
  for (int i = 0; i < 70; ++i)
    mem(I_MOV, HW_EAX, 0, 0x100 + 4 * i);
  std::vector<SchedWindow> w = sched_windows(proc_head);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].count, 32);
  EXPECT_EQ(w[2].count, 6);
}

// A slow multiply keeps the integer units busy for its latency: the
// independent add, the stores and the compare wait until it is done; the
// jump stays last, after the compare that sets its flags.
TEST_F(Scheduling, SlowMultiplyKeepsTheIntegerUnitsBusy) {
  mem(I_MOV, HW_EAX, 0, 0x100);
  MachInsn *m = rr(I_IMUL, HW_EAX, HW_EAX);
  m->imm2 = 1000003;
  m->flags_a |= MA_THREE_OPERAND;
  mem(I_MOV, HW_EAX, 1, 0x104);
  mem(I_MOV, HW_EBX, 0, 0x108);
  ri(I_ADD, HW_EBX, 2);
  mem(I_MOV, HW_EBX, 1, 0x10C);
  ri(I_CMP, HW_ECX, 0);
  jump(I_JNE, sym_new_label());
  EXPECT_EQ(run(), (Lines{"mov\teax,dword ptr [0100h]", "mov\tebx,dword ptr [0108h]",
                          "imul\teax,eax,0f4243h", "add\tebx,02h", "mov\tdword ptr [0104h],eax",
                          "mov\tdword ptr [010ch],ebx", "cmp\tecx,0h", "jne\t@L1"}));
  const std::vector<SchedIssue> &issues = sched_last_issues();
  ASSERT_EQ(issues.size(), 8u);
  EXPECT_GE(issues[3].cycle, issues[2].cycle + sched_latency(issues[2].insn))
      << "the add issued while the multiply ran";
}

// Two loads of equal paths: the one whose value two stores wait for goes
// before the one only one store waits for.
TEST_F(Scheduling, AmongEqualsTheInstructionHoldingMoreBackGoesFirst) {
  mem(I_MOV, HW_EAX, 0, 0x100);
  mem(I_MOV, HW_EBX, 0, 0x104);
  mem(I_MOV, HW_EAX, 1, 0x200);
  mem(I_MOV, HW_EBX, 1, 0x204);
  mem(I_MOV, HW_EBX, 1, 0x208);
  Lines got = run();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "mov\tebx,dword ptr [0104h]");
  EXPECT_EQ(got[1], "mov\teax,dword ptr [0100h]");
}

// Processor 4: adc goes only to the first pipe and moves the pairable load
// there to the second; an imul (never paired) issues alone.
TEST_F(Scheduling, PairingOnProcessorFour) {
  auto issues = [] {
    std::vector<std::pair<std::string, int>> got;
    for (const SchedIssue &i : sched_last_issues())
      got.emplace_back(lst_instruction_text(i.insn), i.cycle);
    return got;
  };
  backend_options.processor_model = 4;
  mem(I_MOV, HW_EAX, 0, 0x100);
  ri(I_ADC, HW_EBX, 1);
  mem(I_MOV, HW_EAX, 1, 0x104);
  mem(I_MOV, HW_EBX, 1, 0x108);
  run();
  auto got = issues();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], std::make_pair(std::string("adc\tebx,01h"), 0));
  EXPECT_EQ(got[1], std::make_pair(std::string("mov\teax,dword ptr [0100h]"), 0));

  TearDown();
  SetUp();
  backend_options.processor_model = 4;
  mem(I_MOV, HW_EDX, 0, 0x10C);
  MachInsn *m = rr(I_IMUL, HW_ECX, HW_ECX);
  m->imm2 = 3;
  m->flags_a |= MA_THREE_OPERAND;
  mem(I_MOV, HW_ECX, 1, 0x110);
  mem(I_MOV, HW_EDX, 1, 0x114);
  run();
  got = issues();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].first.substr(0, 5), "imul\t");
  EXPECT_NE(got[1].second, got[0].second);
}

TEST_F(Scheduling, DependentAndStoreOrderKept) {
  // Every instruction needs the one before: nothing moves.
  mem(I_MOV, HW_EAX, 0, 0x100);
  ri(I_ADD, HW_EAX, 1);
  mem(I_MOV, HW_EAX, 1, 0x100);
  mem(I_MOV, HW_EBX, 0, 0x100); // reads what the store wrote
  mem(I_MOV, HW_EBX, 1, 0x104);
  Lines before = listed(true);
  EXPECT_EQ(run(), before);
}

TEST_F(Scheduling, InsideDirectivesNothingMoves) {
  op(I_DIR);
  mem(I_MOV, HW_EAX, 0, 0x100);
  MachInsn *m = rr(I_IMUL, HW_EAX, HW_EAX);
  m->imm2 = 7;
  m->flags_a |= MA_THREE_OPERAND;
  mem(I_MOV, HW_EAX, 1, 0x104);
  mem(I_MOV, HW_EBX, 0, 0x108);
  op(I_EDIR);
  Lines before;
  for (MachInsn *x = proc_head; x != nullptr; x = x->next)
    before.push_back(insn_is_pseudo(x->op) ? insn_table[x->op].mnemonic : lst_instruction_text(x));
  EXPECT_EQ(run(), before);
}

} // namespace

namespace {

// An x87 divide keeps the x87 unit busy for its latency: the register moves
// after it (no flags, no memory) run meanwhile, ahead of the x87 multiplies
// that only have to follow the divide and come first in the window.
TEST_F(Scheduling, IntegerWorkFillsTheX87DivideLatency) {
  MachInsn *div = rr(I_FDIV, HW_ST0, HW_ST0 + 2);
  MachInsn *fmul = rr(I_FMUL, HW_ST0 + 1, HW_ST0 + 1);
  rr(I_FMUL, HW_ST0 + 1, HW_ST0 + 1);
  rr(I_FMUL, HW_ST0 + 1, HW_ST0 + 1);
  rr(I_MOV, HW_EAX, HW_EBX);
  rr(I_MOV, HW_ECX, HW_EAX);
  MachInsn *last = rr(I_MOV, HW_EDX, HW_ECX);
  run();
  std::vector<const MachInsn *> order;
  for (const SchedIssue &s : sched_last_issues())
    order.push_back(s.insn);
  auto at = [&](const MachInsn *m) {
    return std::find(order.begin(), order.end(), m) - order.begin();
  };
  ASSERT_EQ(order.size(), 7u);
  EXPECT_EQ(at(div), 0);
  EXPECT_LT(at(last), at(fmul)) << "the moves waited behind the busy x87 unit";
}

} // namespace
