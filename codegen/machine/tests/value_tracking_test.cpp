// Value tracking on assigned procedures, judged by their listing lines.
#include "machine/value_tracking.h"
#include "pass_fixture.h"

namespace {

class ValueTracking : public AssignedTest {
protected:
  static void ret() { mi_new(list_tail, I_RET); }
  static Lines run() {
    vt_run_procedure();
    return listed(false);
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
