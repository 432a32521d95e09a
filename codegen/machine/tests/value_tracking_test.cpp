// Value tracking on assigned procedures, judged by their listing lines.
#include "machine/value_tracking.h"
#include "pass_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class ValueTracking : public PassTest {
protected:
  static MachInsn *rr(int16_t op, uint8_t d, uint8_t s) {
    MachInsn *m = mi_new_reg_reg(list_tail, op, d, s);
    m->size = 4;
    return m;
  }
  static MachInsn *ri(int16_t op, uint8_t r, int32_t v) {
    MachInsn *m = mi_new_reg_const(list_tail, op, r, v);
    m->size = 4;
    return m;
  }
  static MachInsn *load(uint8_t hw, int32_t address) {
    MachInsn *m = mi_new(list_tail, I_MOV);
    m->kind1 = K_REG;
    m->hw1 = hw;
    m->kind2 = K_ABS;
    m->mem = mi_new_mem_operand(nullptr, address);
    m->size = 4;
    return m;
  }
  static MachInsn *store(uint8_t hw, int32_t address) {
    MachInsn *m = load(hw, address);
    m->dest = 1;
    return m;
  }
  static void jump(int16_t op, IlSymbol *l) {
    MachInsn *m = mi_new(list_tail, op);
    m->kind2 = K_LABEL;
    m->mem = mi_new_mem_operand(l, 0);
  }
  static void label(IlSymbol *l) {
    MachInsn *m = mi_new(list_tail, I_LAB);
    m->kind1 = K_LABEL;
    m->ref1 = l;
  }
  static void ret() { mi_new(list_tail, I_RET); }
  static Lines run() {
    vt_run_procedure();
    Lines out;
    for (MachInsn *m = proc_head; m != nullptr; m = m->next)
      if (!insn_is_pseudo(m->op))
        out.push_back(lst_instruction_text(m));
    return out;
  }
};

TEST_F(ValueTracking, CopyThenSignShiftBecomesCdq) {
  load(HW_EAX, 0x100);
  rr(I_MOV, HW_EDX, HW_EAX);
  ri(I_SAR, HW_EDX, 31);
  store(HW_EDX, 0x104);
  ret();
  EXPECT_EQ(run(),
            (Lines{"mov\teax,dword ptr [0100h]", "cdq\t", "mov\tdword ptr [0104h],edx", "ret\t"}));
}

TEST_F(ValueTracking, SignShiftStaysWhenItsFlagsAreRead) {
  load(HW_EAX, 0x100);
  rr(I_MOV, HW_EDX, HW_EAX);
  ri(I_SAR, HW_EDX, 31);
  jump(I_JE, sym_new_label());
  ret();
  Lines got = run();
  EXPECT_EQ(got[2], "sar\tedx,01fh");
}

// cmp ecx, 0; je L: at L ecx is 0 (its clearing goes), on the fall-through
// path it is not (its clearing stays).
TEST_F(ValueTracking, ZeroTestDecidesTheJumpTargetOnly) {
  for (int16_t op : {I_JE, I_JNE}) {
    SetUp();
    IlSymbol *l = sym_new_label();
    load(HW_ECX, 0x100);
    ri(I_CMP, HW_ECX, 0);
    jump(op, l);
    rr(I_XOR, HW_ECX, HW_ECX); // fall-through side
    store(HW_ECX, 0x104);
    ret();
    label(l);
    rr(I_XOR, HW_ECX, HW_ECX); // target side
    store(HW_ECX, 0x108);
    ret();
    Lines got = run();
    int clears = 0;
    for (const std::string &s : got)
      clears += s == "xor\tecx,ecx";
    EXPECT_EQ(clears, 1) << op;
    // je: the target's clearing went (it follows the label); jne: the
    // fall-through's did.
    bool first_kept = got[3] == "xor\tecx,ecx";
    EXPECT_EQ(first_kept, op == I_JE) << op;
    EXPECT_EQ(got[1], "test\tecx,ecx");
    TearDown();
  }
}

TEST_F(ValueTracking, LabelWithAnotherPredecessorKnowsNothing) {
  IlSymbol *l = sym_new_label();
  load(HW_ECX, 0x100);
  ri(I_CMP, HW_ECX, 0);
  jump(I_JE, l);
  load(HW_ECX, 0x10C); // falls through into l with an unknown ecx
  label(l);
  rr(I_XOR, HW_ECX, HW_ECX);
  store(HW_ECX, 0x108);
  ret();
  Lines got = run();
  EXPECT_EQ(got[4], "xor\tecx,ecx");
}

TEST_F(ValueTracking, KnownConstantReplacesAnImmediate) {
  struct Case {
    uint8_t target;
    const char *expect;
  } cases[] = {{HW_ECX, "add\tecx,eax"}, {HW_EAX, "add\teax,05h"}};
  for (const Case &c : cases) {
    SetUp();
    load(HW_ECX, 0x100);
    ri(I_MOV, HW_EAX, 5);
    ri(I_ADD, c.target, 5);
    store(HW_ECX, 0x104);
    store(HW_EAX, 0x108);
    ret();
    Lines got = run();
    EXPECT_EQ(got[2], c.expect);
    TearDown();
  }
}

TEST_F(ValueTracking, MoveOfZeroWithFlagsReadStaysAMove) {
  load(HW_EAX, 0x100);
  ri(I_MOV, HW_ECX, 0);
  ri(I_ADC, HW_EAX, 0);
  store(HW_EAX, 0x104);
  store(HW_ECX, 0x108);
  ret();
  Lines got = run();
  EXPECT_EQ(got[1], "mov\tecx,0h");
}

} // namespace
