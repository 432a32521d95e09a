// Scheduling dependencies of instructions with implicit operands: what they
// read and write through their extra slots decides, not a fixed place; the
// direction flag, ports and segment registers keep the orders they need.
#include "machine/scheduling.h"
#include "pass_fixture.h"

#include "driver/options.h"
#include "machine/sched_model.h"
#include "opt/lists.h"

#include <algorithm>

namespace {

constexpr int16_t kCld = 14, kOut = 187, kOut8 = 188, kCmpsb = 35, kMovsd = 179, kStosd = 257,
                  kSete = 227, kCdq = 12;

class SchedulingDeps : public AssignedTest {
protected:
  static void slots(MachInsn *m, std::initializer_list<uint8_t> hws) {
    int n = 1;
    for (uint8_t hw : hws)
      mi_set_extra_vreg(m, in(hw), n++);
  }
  static MachInsn *op(int16_t code) { return mi_new(list_tail, code); }
  // mov ebx, [104h]; imul ebx, ebx, 7; mov [108h], ebx: a chain that wants
  // to go first.
  static MachInsn *long_chain() {
    MachInsn *first = load(HW_EBX, 0x104);
    MachInsn *m = rr(I_IMUL, HW_EBX, HW_EBX);
    m->imm2 = 7;
    m->flags_a |= MA_THREE_OPERAND;
    store(HW_EBX, 0x108);
    return first;
  }
  static long at(const std::vector<MachInsn *> &o, const MachInsn *m) {
    return std::find(o.begin(), o.end(), m) - o.begin();
  }
};

// cdq and idiv read and write eax and edx through their slots: the chain on
// ebx moves into the division's latency, the store of the quotient and the
// read of the remainder stay after it.
TEST_F(SchedulingDeps, DivisionIsOrderedByItsRegistersOnly) {
  MachInsn *dividend = load(HW_EAX, 0x100);
  MachInsn *cdq = op(kCdq);
  slots(cdq, {HW_EAX, HW_EDX});
  MachInsn *div = mi_new_reg(list_tail, I_IDIV, HW_ECX);
  slots(div, {HW_EAX, HW_EDX});
  MachInsn *quotient = store(HW_EAX, 0x10C);
  MachInsn *remainder = store(HW_EDX, 0x110);
  MachInsn *chain = long_chain();
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, dividend), at(o, cdq));
  EXPECT_LT(at(o, cdq), at(o, div));
  EXPECT_LT(at(o, div), at(o, quotient));
  EXPECT_LT(at(o, div), at(o, remainder));
  EXPECT_LT(at(o, chain), at(o, quotient)) << "the division still keeps its place";
}

// A shift by cl reads ecx through its slot: the load of the count stays
// before it.
TEST_F(SchedulingDeps, ShiftByClWaitsForTheCount) {
  MachInsn *count = load(HW_ECX, 0x100);
  MachInsn *shift = mi_new_reg(list_tail, 242, HW_EAX); // shl eax, cl
  slots(shift, {HW_ECX});
  MachInsn *chain = long_chain();
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, count), at(o, shift));
  EXPECT_LT(at(o, chain), at(o, shift)) << "the shift still keeps its place";
}

// A port access and memory keep their order (a device may watch both); two
// port accesses too, though the second is ready first.
TEST_F(SchedulingDeps, PortAccessesKeepTheirOrderWithMemory) {
  MachInsn *port = load(HW_EDX, 0x100);
  MachInsn *slow = rr(I_IMUL, HW_EDX, HW_EDX); // the port number comes late
  slow->imm2 = 3;
  slow->flags_a |= MA_THREE_OPERAND;
  MachInsn *out1 =
      mi_new_reg_reg(list_tail, kOut, static_cast<uint8_t>(HW_AX + 3), HW_AL); // out dx, al
  slots(out1, {HW_EAX, HW_EDX});
  MachInsn *out2 = mi_new_reg(list_tail, kOut8, HW_AL); // out 81h, al
  out2->kind1 = K_IMM;
  out2->imm = 0x81;
  slots(out2, {HW_EAX});
  MachInsn *chain = long_chain();
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, port), at(o, out1));
  EXPECT_LT(at(o, out1), at(o, out2));
  EXPECT_LT(at(o, out1), at(o, chain));
  EXPECT_LT(at(o, out2), at(o, chain->next->next)) << "the store passed the second out";
}

// cld is ordered against the string instruction after it and nothing else;
// the string instruction reads and writes memory through esi and edi.
TEST_F(SchedulingDeps, DirectionFlagAndStringInstructions) {
  MachInsn *before = store(HW_EDX, 0x200);
  MachInsn *cld = op(kCld);
  MachInsn *movs = op(kMovsd);
  movs->prefix = 0x01;
  slots(movs, {HW_ECX, HW_EDI, HW_ESI});
  MachInsn *after = long_chain();
  // Register work only: it may pass both.
  MachInsn *work = rr(I_IMUL, HW_EBP, HW_EBP);
  rr(I_IMUL, HW_EBP, HW_EBP);
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, cld), at(o, movs));
  EXPECT_LT(at(o, before), at(o, movs));
  EXPECT_LT(at(o, movs), at(o, after));
  EXPECT_LT(at(o, work), at(o, cld)) << "cld still keeps its place";
}

// rep stosd counts ecx down (its slot 1) and stores eax (slot 3): a reader
// of ecx stays after it, work on other registers may pass it.
TEST_F(SchedulingDeps, RepeatedStoreWritesItsCount) {
  MachInsn *stos = op(kStosd);
  stos->prefix = 0x01;
  slots(stos, {HW_ECX, HW_EDI, HW_EAX});
  MachInsn *reader = rr(I_MOV, HW_EDX, HW_ECX);
  MachInsn *m = rr(I_IMUL, HW_EDX, HW_EDX);
  m->imm2 = 7;
  m->flags_a |= MA_THREE_OPERAND;
  store(HW_EDX, 0x108);
  // Work on other registers with the longer path to the window's end.
  MachInsn *work = rr(I_IMUL, HW_EBP, HW_EBP);
  rr(I_IMUL, HW_EBP, HW_EBP);
  store(HW_EBP, 0x10C);
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, stos), at(o, reader));
  EXPECT_LT(at(o, work), at(o, reader));
}

// A repeated compare that runs no round leaves the flags of the writer
// before it: that writer stays the last one before it.
TEST_F(SchedulingDeps, RepeatedCompareKeepsTheFlagsBeforeIt) {
  load(HW_EBX, 0x100);
  MachInsn *early = rr(I_TEST, HW_EBX, HW_EBX);
  MachInsn *last = rr(I_CMP, HW_EDX, HW_EDX);
  MachInsn *cmps = op(kCmpsb);
  cmps->prefix = 0x02; // repe
  slots(cmps, {HW_ECX, HW_EDI, HW_ESI});
  MachInsn *set = mi_new_reg(list_tail, kSete, HW_AL);
  set->size = 1;
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, early), at(o, last));
  EXPECT_LT(at(o, last), at(o, cmps));
  EXPECT_LT(at(o, cmps), at(o, set));
}

// A load of es is ordered against every memory access.
TEST_F(SchedulingDeps, SegmentRegisterLoadsKeepMemoryOrder) {
  MachInsn *es = mi_new_reg_reg(list_tail, I_MOV, HW_ES, HW_AX);
  es->size = 2;
  MachInsn *chain = long_chain();
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, es), at(o, chain));
}

// After assignment a test of eax stays right after the call before it.
TEST_F(SchedulingDeps, TestOfTheResultStaysWithTheCall) {
  MachInsn *call = mi_append_mem(I_CALL, K_LABEL, sym_new_label(), 0, nullptr);
  MachInsn *test = ri(I_TEST, HW_EAX, 1);
  MachInsn *set = mi_new_reg(list_tail, kSete, HW_CL);
  set->size = 1;
  store(HW_ECX, 0x300);
  long_chain();
  std::vector<MachInsn *> o = order();
  EXPECT_EQ(at(o, test), at(o, call) + 1);
  EXPECT_LT(at(o, test), at(o, set));
}

} // namespace

namespace {

class SchedulingX87 : public SchedulingDeps {
protected:
  void TearDown() override {
    backend_options.processor_model = 1;
    SchedulingDeps::TearDown();
  }
  // An x87 instruction on [address] (qword).
  static MachInsn *fmem(int16_t code, int32_t address) {
    MachInsn *m = op(code);
    m->kind2 = K_ABS;
    m->mem = mi_new_mem_operand(nullptr, address);
    m->size = 8;
    return m;
  }
  static MachInsn *fregs(int16_t code, int a, int b) {
    MachInsn *m = mi_new_reg_reg(list_tail, code, static_cast<uint8_t>(HW_ST0 + a),
                                 static_cast<uint8_t>(HW_ST0 + b));
    return m;
  }
  static int cycle_of(const MachInsn *m) {
    for (const SchedIssue &i : sched_last_issues())
      if (i.insn == m)
        return i.cycle;
    return -1;
  }
};

// On the Pentium an x87 result comes late: the store of a sum waits for it
// and register work fills the gap. The stack is followed through fxch: the
// product of the other value does not wait for the sum.
TEST_F(SchedulingX87, ReadersOfAnX87ResultWaitForIt) {
  backend_options.processor_model = 4;
  fmem(I_FLD, 0x100);
  fmem(I_FLD, 0x108);
  MachInsn *add = fmem(I_FADD, 0x110); // the sum in st(0), the first load in st(1)
  MachInsn *swap = mi_new_reg(list_tail, I_FXCH, HW_ST0 + 1);
  MachInsn *other = fmem(I_FMUL, 0x118); // the first load times [118h]
  fmem(I_FSTP, 0x120);
  MachInsn *store_sum = fmem(I_FSTP, 0x128);
  MachInsn *work = rr(I_MOV, HW_EBX, HW_ECX);
  std::vector<MachInsn *> o = order();
  int delay = sched_x87_delay(add, sched_select_model(4, 1));
  ASSERT_GT(delay, 0);
  int ready = cycle_of(add) + sched_latency(add) + delay;
  EXPECT_GE(cycle_of(store_sum), ready);
  EXPECT_LT(cycle_of(other), ready);
  EXPECT_LT(at(o, add), at(o, swap)) << "x87 instructions keep their order";
  EXPECT_LT(at(o, swap), at(o, other));
  EXPECT_LT(at(o, work), at(o, store_sum)) << "integer work fills the wait";
}

} // namespace

namespace {

// An x87 store touches only its own bytes: a load beside them goes ahead of
// it to start its chain, one that overlaps the stored qword stays after it.
TEST_F(SchedulingX87, StoreTouchesOnlyItsOperand) {
  struct Case {
    int32_t load_at;
    bool moves;
  } cases[] = {{0x108, true}, {0x104, false}, {0x0FC, true}, {0x0FE, false}};
  for (const Case &c : cases) {
    SetUp();
    fmem(I_FLD, 0x200);
    MachInsn *st = fmem(I_FSTP, 0x100); // 100h to 107h
    MachInsn *ld = load(HW_EBX, c.load_at);
    MachInsn *m = rr(I_IMUL, HW_EBX, HW_EBX);
    m->imm2 = 7;
    m->flags_a |= MA_THREE_OPERAND;
    store(HW_EBX, 0x300);
    std::vector<MachInsn *> o = order();
    EXPECT_EQ(at(o, ld) < at(o, st), c.moves) << std::hex << c.load_at;
  }
}

// Two x87 units: an fxch issues beside the x87 instruction before it, in the
// same cycle and after it; with one unit it waits for the next cycle.
TEST_F(SchedulingX87, ExchangePairsWithTheInstructionBeforeIt) {
  for (int processor : {4, 3}) {
    SetUp();
    backend_options.processor_model = processor;
    fmem(I_FLD, 0x100);
    MachInsn *add = fmem(I_FADD, 0x108);
    MachInsn *swap = mi_new_reg(list_tail, I_FXCH, HW_ST0 + 1);
    fmem(I_FSTP, 0x110);
    fmem(I_FSTP, 0x118);
    std::vector<MachInsn *> o = order();
    EXPECT_EQ(at(o, swap), at(o, add) + 1) << processor;
    if (processor == 4)
      EXPECT_EQ(cycle_of(swap), cycle_of(add));
    else
      EXPECT_GT(cycle_of(swap), cycle_of(add));
    TearDown();
  }
}

// An instruction that only has to stay after another (a store after a load
// of the same place) issues beside it; one writing the same register does
// not.
TEST_F(SchedulingDeps, OrderOnlySuccessorIssuesInTheSameCycle) {
  for (bool same_register : {false, true}) {
    SetUp();
    backend_options.processor_model = 4;
    MachInsn *first = load(HW_EAX, 0x100);
    MachInsn *second = same_register ? load(HW_EAX, 0x104) : store(HW_EBX, 0x100);
    store(HW_EAX, 0x108);
    sched_run_procedure();
    int c_first = -1, c_second = -1;
    for (const SchedIssue &i : sched_last_issues()) {
      if (i.insn == first)
        c_first = i.cycle;
      if (i.insn == second)
        c_second = i.cycle;
    }
    if (same_register)
      EXPECT_GT(c_second, c_first);
    else
      EXPECT_EQ(c_second, c_first);
    backend_options.processor_model = 1;
    TearDown();
  }
}

} // namespace

namespace {

// After the frame is laid out two frame items are told apart by their
// offsets from ebp: a load of another item moves above a store, a load of
// bytes the store wrote stays after it.
TEST_F(SchedulingDeps, LaidOutFrameItemsAreApartByTheirOffsets) {
  auto frame = [](int16_t code, uint8_t hw, uint8_t dest, int32_t disp) {
    MachInsn *m = mi_new(list_tail, code);
    m->kind1 = K_REG;
    m->hw1 = hw;
    m->dest = dest;
    m->kind2 = K_BASE_SYM;
    m->hw2 = HW_EBP;
    m->mem = mi_new_mem_operand(sym_new_label(), disp);
    m->flags_b |= MB_FRAME_FINAL;
    m->size = 4;
    return m;
  };
  for (int32_t other : {-12, -6}) {
    SetUp();
    MachInsn *st = frame(I_MOV, HW_ECX, 1, -8);
    MachInsn *ld = frame(I_MOV, HW_EBX, 0, other);
    MachInsn *m = rr(I_IMUL, HW_EBX, HW_EBX);
    m->imm2 = 7;
    m->flags_a |= MA_THREE_OPERAND;
    store(HW_EBX, 0x108);
    std::vector<MachInsn *> o = order();
    if (other == -12)
      EXPECT_LT(at(o, ld), at(o, st));
    else
      EXPECT_GT(at(o, ld), at(o, st));
    TearDown();
  }
}

} // namespace

namespace {

// Of two ready instructions the one whose path holds more waits beyond the
// latencies (here an address register written just before its use) goes
// first, even where the other path is longer.
TEST_F(SchedulingDeps, PathWithMoreWaitsGoesFirst) {
  MachInsn *slow = long_chain(); // the longer path: a multiply
  MachInsn *pointer = load(HW_ESI, 0x200);
  MachInsn *through = mi_new(list_tail, I_MOV); // mov edx, [esi]
  through->kind1 = K_REG;
  through->hw1 = HW_EDX;
  through->kind2 = K_BASE;
  through->hw2 = HW_ESI;
  through->mem = mi_new_mem_operand(nullptr, 0);
  through->size = 4;
  store(HW_EDX, 0x204);
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, pointer), at(o, slow));
}

} // namespace

namespace {

// After two stores in a row other work goes first.
TEST_F(SchedulingDeps, StoresInARowGiveWayToOtherWork) {
  store(HW_EAX, 0x100);
  store(HW_EBX, 0x104);
  MachInsn *third = store(HW_ECX, 0x108);
  store(HW_EDX, 0x10C);
  MachInsn *other = load(HW_ESI, 0x200);
  std::vector<MachInsn *> o = order();
  EXPECT_LT(at(o, other), at(o, third));
}

} // namespace

namespace {

// On the 80386 the window starts with its smallest ready instruction, then
// follows the paths.
TEST_F(SchedulingDeps, OnThe80386TheSmallestReadyInstructionStarts) {
  for (int processor : {2, 4}) {
    SetUp();
    backend_options.processor_model = processor;
    MachInsn *chain = long_chain();
    MachInsn *small = rr(I_MOV, HW_ECX, HW_EDX);
    std::vector<MachInsn *> o = order();
    if (processor == 2)
      EXPECT_EQ(at(o, small), 0);
    else
      EXPECT_EQ(at(o, chain), 0);
    backend_options.processor_model = 1;
    TearDown();
  }
}

} // namespace

namespace {

// Two accesses through registers may meet, unless the alias lists of their
// memory operands name storage that does not overlap: then a load that
// starts a long chain goes ahead of a store to other storage.
TEST_F(SchedulingDeps, AliasListsThatDoNotMeetFreeTheOrder) {
  struct Case {
    bool load_list, same_storage;
    bool load_first;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    IlSymbol *a = sym_create(nullptr, 0, 5, 4, 6), *b = sym_create(nullptr, 0, 5, 4, 6);
    auto through = [](uint8_t hw, uint8_t base, uint8_t dest, IlSymbol *named) {
      MachInsn *m = mi_new(list_tail, I_MOV);
      m->kind1 = K_REG;
      m->hw1 = hw;
      m->dest = dest;
      m->kind2 = K_BASE;
      m->hw2 = base;
      m->mem = mi_new_mem_operand(nullptr, 0);
      if (named != nullptr)
        m->mem->alias = list_new_cell(named);
      m->size = 4;
      return m;
    };
    MachInsn *st = through(HW_EAX, HW_ECX, 1, a); // mov [ecx], eax
    MachInsn *ld = through(HW_EBX, HW_EDX, 0, !c.load_list ? nullptr : c.same_storage ? a : b);
    MachInsn *m = rr(I_IMUL, HW_EBX, HW_EBX);
    m->imm2 = 7;
    m->flags_a |= MA_THREE_OPERAND;
    store(HW_EBX, 0x108);
    std::vector<MachInsn *> o = order();
    EXPECT_EQ(at(o, ld) < at(o, st), c.load_first)
        << "load list " << c.load_list << ", same storage " << c.same_storage;
  }
}

} // namespace
