// The scheduler's processor models: cycle counts by processor, form and
// operand size, the units of each target, and what they change in the
// order and the issue cycles.
#include "machine/sched_model.h"
#include "machine/scheduling.h"
#include "pass_fixture.h"

#include "driver/options.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(SchedModel, CycleRowsByProcessor) {
  const struct {
    int op;
    int c386[3], c486[3], p5[3];
  } rows[] = {
      {I_ADD, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},
      {I_XOR, {2, 6, 7}, {1, 2, 3}, {1, 2, 3}},
      {I_CMP, {2, 5, 6}, {1, 2, 2}, {1, 2, 2}},
      {I_MOV, {2, 4, 2}, {1, 1, 1}, {1, 1, 1}},
      {I_LEA, {2, 2, 2}, {1, 1, -1}, {1, 1, -1}},
      {I_MOVZX, {3, 6, -1}, {3, 3, -1}, {3, 3, -1}},
      {I_MUL, {38, 41, -1}, {42, 42, -1}, {10, 10, -1}},
      {I_DIV, {38, 41, -1}, {40, 40, -1}, {41, 41, -1}},
      {I_IDIV, {43, 43, -1}, {43, 44, -1}, {46, 46, -1}},
      {9, {7, 10, 10}, {3, 5, 5}, {1, 2, 2}},        // call label
      {10, {34, 38, 38}, {20, 20, 20}, {4, 5, 5}},   // call other forms
      {110, {11, -2, -2}, {3, -2, -2}, {1, -2, -2}}, // fstp
      {I_LAB, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {289, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}, // regrsz
  };
  for (const auto &r : rows)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(sched_cycles_386()[r.op][c], r.c386[c]) << insn_table[r.op].mnemonic << c;
      EXPECT_EQ(sched_cycles_486()[r.op][c], r.c486[c]) << insn_table[r.op].mnemonic << c;
      EXPECT_EQ(sched_cycles_p5()[r.op][c], r.p5[c]) << insn_table[r.op].mnemonic << c;
    }
  // Every real instruction has a count on the Pentium, none below -2.
  for (int op = 0; op < INSN_COUNT; ++op)
    for (int c = 0; c < 3; ++c)
      EXPECT_GE(sched_cycles_p5()[op][c], -2) << op;
}

TEST(SchedModel, ModelsOfTheProcessorCodes) {
  const struct {
    int processor, pass;
    const SchedCycles *cycles;
    int pipe, int_units, x87_units;
  } cases[] = {
      {1, 0, &sched_cycles_p5(), 2, 1, 2},  {1, 1, &sched_cycles_p5(), 2, 2, 2},
      {2, 0, &sched_cycles_386(), 0, 1, 1}, {2, 1, &sched_cycles_386(), 0, 2, 1},
      {3, 0, &sched_cycles_486(), 1, 1, 1}, {3, 1, &sched_cycles_486(), 1, 2, 1},
      {4, 0, &sched_cycles_p5(), 2, 2, 2},  {4, 1, &sched_cycles_p5(), 2, 2, 2},
      {5, 0, &sched_cycles_p5(), 3, 1, 2},  {6, 1, &sched_cycles_p5(), 3, 2, 2},
  };
  for (const auto &c : cases) {
    SchedModel m = sched_select_model(c.processor, c.pass);
    EXPECT_EQ(m.cycles, c.cycles) << c.processor << "/" << c.pass;
    EXPECT_EQ(m.pipe, c.pipe) << c.processor << "/" << c.pass;
    EXPECT_EQ(m.int_units, c.int_units) << c.processor << "/" << c.pass;
    EXPECT_EQ(m.x87_units, c.x87_units) << c.processor << "/" << c.pass;
  }
}

class SchedModelLines : public AssignedTest {
protected:
  void TearDown() override {
    backend_options.processor_model = 1;
    PassTest::TearDown();
  }
  static int latency(uint8_t processor, const MachInsn *m) {
    return sched_model_latency(m, sched_select_model(processor, 1));
  }
  // op hw, [base + disp] (dest 0), or with an index register too.
  static MachInsn *based(int16_t op, uint8_t hw, uint8_t base, int32_t disp, uint8_t index = 0) {
    MachInsn *m = mi_new(list_tail, op);
    m->kind1 = K_REG;
    m->hw1 = hw;
    m->kind2 = index != 0 ? K_BASE_INDEX_DISP : K_BASE_DISP;
    m->hw2 = base;
    m->hw_index = index;
    m->mem = mi_new_mem_operand(nullptr, disp);
    return sized(m, 4);
  }
  static std::vector<std::pair<std::string, int>> issues() {
    std::vector<std::pair<std::string, int>> got;
    for (const SchedIssue &i : sched_last_issues())
      got.emplace_back(lst_instruction_text(i.insn), i.cycle);
    return got;
  }
};

TEST_F(SchedModelLines, LatencyBySizeFormAndAddress) {
  MachInsn *fld = mem(84, 0, 0, 0x100);
  const struct {
    uint8_t size, processor;
    int cycles;
  } flds[] = {{4, 2, 20}, {8, 2, 25}, {10, 2, 44}, {2, 2, 14}, {8, 3, 3},
              {10, 3, 6}, {4, 4, 1},  {10, 5, 3},  {2, 4, 14}};
  for (const auto &c : flds) {
    fld->size = c.size;
    EXPECT_EQ(latency(c.processor, fld), c.cycles) << int(c.size) << " on " << int(c.processor);
  }
  MachInsn *fmul = mem(94, 0, 0, 0x108, 4);
  EXPECT_EQ(latency(3, fmul), 11);
  EXPECT_EQ(latency(2, fmul), 27);
  // A load and a store of mov, a register add.
  EXPECT_EQ(latency(2, load(HW_EAX, 0x100)), 4);
  EXPECT_EQ(latency(2, store(HW_EAX, 0x100)), 2);
  EXPECT_EQ(latency(2, rr(I_ADD, HW_EAX, HW_EBX)), 2);
  // An index register costs the 80486 a cycle; base and index the 80386.
  MachInsn *indexed = based(I_MOV, HW_EAX, HW_EBX, 8, HW_ECX);
  EXPECT_EQ(latency(3, indexed), 2);
  EXPECT_EQ(latency(2, indexed), 5);
  EXPECT_EQ(latency(4, indexed), 1);
  EXPECT_EQ(latency(3, based(I_MOV, HW_EAX, HW_EBX, 8)), 1);
}

TEST_F(SchedModelLines, ResizeTakesTheCountOfItsExtension) {
  // regrsz's mode word: 0x04 zero extension, 0x08 sign extension.
  const struct {
    int32_t mode;
    bool same;
    int cycles;
  } cases[] = {{0x04, true, 1}, {0x04, false, 3}, {0x08, false, 3}, {0x00, false, 0}};
  for (const auto &c : cases) {
    MachInsn *m = rr(289, HW_EAX, c.same ? HW_EAX : HW_EBX);
    m->mem = mi_new_mem_operand(nullptr, c.mode);
    EXPECT_EQ(latency(4, m), c.cycles) << c.mode << c.same;
    EXPECT_EQ(latency(2, m), c.cycles == 1 ? 2 : c.cycles) << c.mode << c.same;
  }
}

TEST_F(SchedModelLines, X87ResultDelayOnThePentiumModels) {
  const struct {
    int op, delay;
  } cases[] = {{46, 2}, {94, 2}, {77, 2}, {59, 3}, {120, 3}, {72, 4}, {114, 4}, {84, 0}};
  for (const auto &c : cases) {
    MachInsn *m = mi_new(list_tail, static_cast<int16_t>(c.op));
    int expect = (insn_table[c.op].sched[1] & 0x10) ? c.delay : 0;
    EXPECT_EQ(sched_x87_delay(m, sched_select_model(4, 1)), expect) << insn_table[c.op].mnemonic;
    EXPECT_EQ(sched_x87_delay(m, sched_select_model(6, 1)), expect) << insn_table[c.op].mnemonic;
    EXPECT_EQ(sched_x87_delay(m, sched_select_model(3, 1)), 0) << insn_table[c.op].mnemonic;
  }
}

// The 80486's and the Pentium's address generation: a base register written
// in the cycle before waits one more; the 80386 has no such wait, but slower
// loads.
TEST_F(SchedModelLines, AddressRegisterWrittenJustBeforeWaitsACycle) {
  const struct {
    uint8_t processor;
    int through_ebx;
  } cases[] = {{4, 2}, {1, 2}, {2, 4}, {3, 2}, {5, 1}};
  for (const auto &c : cases) {
    SetUp();
    backend_options.processor_model = c.processor;
    load(HW_EBX, 0x100);
    based(I_MOV, HW_EAX, HW_EBX, 4);
    store(HW_EAX, 0x104);
    sched_run_procedure();
    auto got = issues();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], std::make_pair(std::string("mov\teax,[ebx+04h]"), c.through_ebx))
        << int(c.processor);
    TearDown();
  }
}

// Processor 4: a pair_u instruction takes the first pipe and moves the
// pairable load there to the second; a pair_none instruction in the first
// pipe leaves the second empty for its cycle.
TEST_F(SchedModelLines, PairingOnProcessorFour) {
  backend_options.processor_model = 4;
  load(HW_EAX, 0x100);
  ri(I_ADC, HW_EBX, 1);
  store(HW_ECX, 0x108);
  MachInsn *m = rr(I_IMUL, HW_EDX, HW_EDX);
  m->imm2 = 3;
  m->flags_a |= MA_THREE_OPERAND;
  load(HW_ESI, 0x10C);
  sched_run_procedure();
  auto got = issues();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], std::make_pair(std::string("adc\tebx,01h"), 0));
  EXPECT_EQ(got[1], std::make_pair(std::string("mov\teax,dword ptr [0100h]"), 0));
  int imul = -1;
  for (size_t k = 0; k < got.size(); ++k)
    if (got[k].first.rfind("imul\t", 0) == 0)
      imul = static_cast<int>(k);
  ASSERT_GE(imul, 0);
  for (size_t k = 0; k < got.size(); ++k) {
    if (static_cast<int>(k) != imul) {
      EXPECT_NE(got[k].second, got[imul].second) << got[k].first;
    }
  }
}

// Before register assignment only processor 4 has two integer pipes: the
// others issue one instruction a cycle.
TEST_F(SchedModelLines, OneIntegerUnitBeforeAssignmentExceptOnProcessorFour) {
  for (uint8_t processor : {1, 2, 3, 4, 5}) {
    SetUp();
    backend_options.processor_model = processor;
    PseudoReg *a = vreg_new(0), *b = vreg_new(0);
    PassTest::rm(I_MOV, a, 0, 0x100);
    PassTest::rm(I_MOV, b, 0, 0x104);
    PassTest::rm(I_MOV, a, 1, 0x108);
    PassTest::rm(I_MOV, b, 1, 0x10C);
    sched_run_block();
    const std::vector<SchedIssue> &got = sched_last_issues();
    ASSERT_EQ(got.size(), 4u) << int(processor);
    bool paired = false;
    for (size_t k = 1; k < got.size(); ++k)
      paired |= got[k].cycle == got[k - 1].cycle;
    EXPECT_EQ(paired, processor == 4) << int(processor);
    TearDown();
  }
}

} // namespace

namespace {

class SchedGlue : public PassTest {
protected:
  void TearDown() override {
    backend_options.processor_model = 1;
    PassTest::TearDown();
  }
  static std::vector<std::string> ops() {
    std::vector<std::string> out;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      out.push_back(insn_table[m->op].mnemonic);
    return out;
  }
};

// Before assignment an fstp stays right after the x87 instruction before it,
// though the fadd's result delay leaves cycles that the integer loads
// could fill.
TEST_F(SchedGlue, FstpStaysRightAfterTheInstructionBeforeIt) {
  backend_options.processor_model = 4;
  PseudoReg *f = vreg_new(3), *a = vreg_new(0), *b = vreg_new(0);
  rm(84, f, 0, 0x100, 8);  // fld
  rm(46, f, 0, 0x108, 8);  // fadd
  rm(110, f, 1, 0x110, 8); // fstp
  // Register work: the x87 instructions count as touching any memory.
  ri(I_MOV, a, 1);
  ri(I_ADD, a, 2);
  ri(I_MOV, b, 3);
  ri(I_ADD, b, 4);
  rm(I_MOV, a, 1, 0x208);
  rm(I_MOV, b, 1, 0x20C);
  sched_run_block();
  std::vector<std::string> got = ops();
  ASSERT_EQ(got.size(), 9u);
  auto fadd = std::find(got.begin(), got.end(), "fadd");
  ASSERT_NE(fadd, got.end());
  ASSERT_NE(fadd + 1, got.end());
  EXPECT_EQ(*(fadd + 1), "fstp");
  EXPECT_EQ(got, (std::vector<std::string>{"fld", "fadd", "fstp", "mov", "mov", "add", "add", "mov",
                                           "mov"}));
}

} // namespace
