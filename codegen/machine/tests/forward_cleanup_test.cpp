// The forward clean-up on assigned blocks, judged by their listing lines.
#include "machine/cleanup.h"
#include "pass_fixture.h"

namespace {

class ForwardCleanup : public AssignedTest {
protected:
  static void esp(int16_t op, int32_t n) { ri(op, HW_ESP, n); }
  static void move(uint8_t d, uint8_t s) { rr(I_MOV, d, s); }
  static Lines run() {
    ra_forward_cleanup(list_head);
    return listed(true);
  }
};

TEST_F(ForwardCleanup, StackAdjustmentsMerge) {
  struct Case {
    const char *name;
    int16_t second;
    bool esp_used_between;
    Lines expect;
  } cases[] = {
      {"two adds", I_ADD, false, {"add\tesp,08h", "mov\teax,dword ptr [0100h]"}},
      {"add then sub", I_SUB, false, {"mov\teax,dword ptr [0100h]"}},
      {"push between", I_ADD, true, {"add\tesp,04h", "push\teax", "add\tesp,04h"}},
  };
  for (const Case &c : cases) {
    SetUp();
    esp(I_ADD, 4);
    if (c.esp_used_between)
      mi_new_reg(list_tail, I_PUSH, HW_EAX)->size = 4;
    else
      load(HW_EAX, 0x100);
    esp(c.second, 4);
    EXPECT_EQ(run(), c.expect) << c.name;
    TearDown();
  }
}

TEST_F(ForwardCleanup, MoveBackToTheSameValueGoesUnlessALabelIntervenes) {
  for (bool label_between : {false, true}) {
    SetUp();
    load(HW_EAX, 0x100);
    move(HW_EBX, HW_EAX);
    if (label_between) {
      MachInsn *l = mi_new(list_tail, I_LAB);
      l->kind1 = K_LABEL;
      l->ref1 = sym_new_label();
    }
    move(HW_EAX, HW_EBX);
    Lines got = run();
    EXPECT_EQ(got.size(), label_between ? 4u : 2u);
    EXPECT_EQ(got.back(), label_between ? "mov\teax,ebx" : "mov\tebx,eax");
    TearDown();
  }
}

TEST_F(ForwardCleanup, MoveAfterTheSourceChangedStays) {
  load(HW_EAX, 0x100);
  move(HW_EBX, HW_EAX);
  ri(I_ADD, HW_EAX, 1);
  move(HW_EAX, HW_EBX);
  EXPECT_EQ(run().size(), 4u);
}

TEST_F(ForwardCleanup, ClearingBeforeAMaskedByteLoadGoes) {
  rr(I_XOR, HW_EAX, HW_EAX);
  load(HW_AL, 0x100, 1);
  ri(I_AND, HW_EAX, 0x1FF);
  EXPECT_EQ(run(), (Lines{"mov\tal,byte ptr [0100h]", "and\teax,0ffh"}));
}

TEST_F(ForwardCleanup, LeaByOneOfTheSameValueBecomesIncOrDec) {
  struct Case {
    int32_t disp;
    bool copy; // the base is a copy of the destination rather than itself
    const char *expect;
  } cases[] = {{1, false, "inc\teax"},
               {-1, false, "dec\teax"},
               {1, true, "inc\teax"},
               {2, false, "lea\teax,[eax+02h]"}};
  for (const Case &c : cases) {
    SetUp();
    load(HW_EAX, 0x100);
    uint8_t base = HW_EAX;
    if (c.copy) {
      move(HW_EBX, HW_EAX);
      base = HW_EBX;
    }
    MachInsn *m = mi_new(list_tail, I_LEA);
    m->kind1 = K_REG;
    m->hw1 = HW_EAX;
    m->kind2 = K_BASE_DISP;
    m->hw2 = base;
    m->mem = mi_new_mem_operand(nullptr, c.disp);
    m->size = 4;
    EXPECT_EQ(run().back(), c.expect) << c.disp << c.copy;
    TearDown();
  }
}

} // namespace
