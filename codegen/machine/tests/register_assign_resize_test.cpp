// Register assignment carries out the changes of register class that
// selection marks (regrsz): extensions, copies, and nothing where the value
// stays in its register. The assigned block runs in the small interpreter.
#include "block_machine.h"
#include "pass_fixture.h"

#include "select/translate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

class RegisterAssignResize : public PassTest {
protected:
  static int count(int16_t op) {
    int n = 0;
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
      n += m->op == op;
    return n;
  }
  static int32_t run(int32_t input) {
    Machine machine;
    machine.memory[100] = input;
    for (int i = 0; i < 8; ++i)
      machine.memory[300 + 4 * i] = 7 * (i + 1);
    machine.run();
    return machine.memory[1000];
  }
  // `others` values live across the resize, stored after it.
  static std::vector<PseudoReg *> live(int others) {
    std::vector<PseudoReg *> v;
    for (int i = 0; i < others; ++i)
      v.push_back(load(300 + 4 * i));
    return v;
  }
  static void keep(const std::vector<PseudoReg *> &v) {
    for (size_t i = 0; i < v.size(); ++i)
      store(600 + 4 * static_cast<int32_t>(i), v[i]);
  }
};

// A value of one class widened into a new 32-bit register, with other
// values live so that the byte source must still find a register with a
// byte form.
TEST_F(RegisterAssignResize, WideningIntoANewRegisterExtends) {
  struct Case {
    uint8_t from, type;
    int32_t input, want;
    int16_t op;
  } cases[] = {
      {2, 5, 0x12345680, -128, I_MOVSX},     {2, 6, 0x12345680, 0x80, I_MOVZX},
      {1, 5, 0x1234F001, -4095, I_MOVSX},    {1, 6, 0x1234F001, 0xF001, I_MOVZX},
      {2, 5, 0x0000007F, 0x7F, I_MOVSX},     {0, 5, -5, -5, I_MOV},
      {2, 0, 0x12345680, 0x12345680, I_MOV},
  };
  for (const Case &c : cases) {
    for (int others : {0, 3, 4}) {
      SetUp();
      std::vector<PseudoReg *> v = live(others);
      PseudoReg *x = load(100);
      PseudoReg *r = sel_resize_new(c.from, 0, c.type, x);
      rr(I_ADD, x, x); // x stays live: the resize cannot reuse its register
      store(1004, x);
      store(1000, r);
      keep(v);
      ra_assign_block();
      std::string what =
          std::to_string(c.from) + "/" + std::to_string(c.type) + " with " + std::to_string(others);
      EXPECT_EQ(count(I_REGRSZ), 0) << what;
      int32_t got = run(c.input);
      if (c.from == 0 || c.type == 0)
        EXPECT_EQ(static_cast<uint32_t>(got) & (c.from == 2 ? 0xFFu : 0xFFFFFFFFu),
                  static_cast<uint32_t>(c.want) & (c.from == 2 ? 0xFFu : 0xFFFFFFFFu))
            << what;
      else
        EXPECT_EQ(got, c.want) << what;
      if (others < 4) { // no value leaves its register
        EXPECT_EQ(count(c.op), c.op == I_MOV ? 3 + 2 * others + 1 : 1) << what;
      }
      TearDown();
    }
  }
}

// In place: an extension of the register onto itself; a bare change of
// class moves nothing and leaves the use counts balanced.
TEST_F(RegisterAssignResize, InPlaceExtendsOrVanishes) {
  PseudoReg *x = load(100);
  sel_resize_in_place(0, 1, 0, x); // now a word
  sel_resize_in_place(1, 0, 5, x); // sign-extended back to a dword
  store(1000, x);
  EXPECT_EQ(x->cls, 0);
  ra_assign_block();
  EXPECT_EQ(count(I_REGRSZ), 0);
  EXPECT_EQ(count(I_MOVSX), 1);
  EXPECT_EQ(x->uses, 4); // the load, the extension's two operands, the store
  for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next)
    if (m->op == I_MOVSX) {
      EXPECT_EQ(hw_full(m->hw1), hw_full(m->hw2));
    }
  EXPECT_EQ(run(0x00018000), -32768);
}

// A bare change of class into another register is a copy, which vanishes
// when both get the same register.
TEST_F(RegisterAssignResize, NarrowingCopiesAtMost) {
  PseudoReg *x = load(100);
  PseudoReg *b = sel_resize_new(0, 2, 0, x);
  EXPECT_TRUE(b->flags & VREG_BYTE_ONLY);
  rm(I_MOV, b, 1, 1000, 1);
  ra_assign_block();
  EXPECT_EQ(count(I_REGRSZ), 0);
  EXPECT_LE(count(I_MOV), 3);
  Machine machine;
  machine.memory[100] = 0x1234;
  machine.memory[1000] = 0;
  machine.run();
  EXPECT_EQ(machine.memory[1000], 0x34); // the byte stored alone
}

// xchg al, ah: only the second operand is the high byte.
TEST_F(RegisterAssignResize, ExchangeOfTheTwoLowBytes) {
  PseudoReg *a = load(100, reg(HW_EAX));
  sel_resize_in_place(0, 2, 0, a);
  MachInsn *x = rr(I_XCHG, a, a, 1);
  x->flags_d |= MD_HIGH_BYTE_SECOND;
  sel_resize_in_place(2, 0, 0, a);
  store(1000, a);
  ra_assign_block();
  EXPECT_EQ(x->hw1, HW_AL);
  EXPECT_EQ(x->hw2, HW_AH);
  EXPECT_EQ(lst_instruction_text(x), "xchg\tal,ah");
  EXPECT_EQ(run(0x11223344), 0x11224433);
}

} // namespace
