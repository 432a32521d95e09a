// Register assignment of values bound to the registers that instructions
// name implicitly (eax and edx of mul, imul and cdq), with more values live
// than registers: the assigned block is run in a small interpreter.
#include "block_machine.h"
#include "pass_fixture.h"

#include <cstdint>
#include <map>
#include <vector>

namespace {

class RegisterAssignImplicit : public PassTest {
protected:
  // `op src` with eax in `e` and edx in `h`.
  static void multiply(int16_t op, PseudoReg *src, PseudoReg *e, PseudoReg *h) {
    MachInsn *m = one(op, src);
    mi_set_extra_vreg(m, e, 1);
    mi_set_extra_vreg(m, h, 2);
  }
  static void cdq(PseudoReg *e, PseudoReg *h) {
    MachInsn *m = mi_append(I_CDQ);
    mi_set_extra_vreg(m, e, 1);
    mi_set_extra_vreg(m, h, 2);
  }
};

// The eax operand of mul is read as well as written: moved out of eax by a
// widening (cdq) of the other factor, it comes back before the multiply.
TEST_F(RegisterAssignImplicit, MultiplicandDisplacedByCdqComesBackToEax) {
  const struct { int32_t x, m; } cases[] = {{7, -5}, {7, 5}, {-3, -1}, {0x12345, 0x7FFFFFFF}};
  for (const auto &c : cases) {
    SetUp();
    PseudoReg *x = load(100);
    PseudoReg *e = vreg_bind(nullptr, HW_EAX);
    rr(I_MOV, e, x);
    PseudoReg *l = load(104, vreg_bind(nullptr, HW_EAX));
    PseudoReg *sign = vreg_bind(nullptr, HW_EDX);
    cdq(l, sign);
    PseudoReg *h = vreg_bind(nullptr, HW_EDX);
    multiply(I_MUL, sign, e, h);
    store(200, e);
    store(204, h);
    store(208, l);
    ra_assign_block();
    Machine run;
    run.memory[100] = c.x;
    run.memory[104] = c.m;
    run.run();
    uint64_t want = uint64_t{static_cast<uint32_t>(c.x)} * (c.m < 0 ? 0xFFFFFFFFu : 0u);
    EXPECT_EQ(static_cast<uint32_t>(run.memory[200]), static_cast<uint32_t>(want)) << c.x;
    EXPECT_EQ(static_cast<uint32_t>(run.memory[204]), static_cast<uint32_t>(want >> 32)) << c.x;
    EXPECT_EQ(run.memory[208], c.m);
    TearDown();
  }
}

// Every register holds a value bound to eax (each new one moved the older
// ones aside): a further value still gets a register, one of the moved
// values going to memory.
TEST_F(RegisterAssignImplicit, RegistersFullOfBoundValuesStillGiveOneUp) {
  for (int bound : {5, 6, 7}) {
    SetUp();
    std::vector<PseudoReg *> v;
    for (int k = 0; k < bound; ++k)
      v.push_back(load(100 + 4 * k, vreg_bind(nullptr, HW_EAX)));
    PseudoReg *sum = load(200);
    for (PseudoReg *r : v)
      rr(I_ADD, sum, r);
    store(300, sum);
    ra_assign_block();
    Machine run;
    int32_t want = run.memory[200] = 1;
    for (int k = 0; k < bound; ++k)
      want += run.memory[100 + 4 * k] = 1000 << k;
    run.run();
    EXPECT_EQ(run.memory[300], want) << bound << " bound values";
    TearDown();
  }
}

// A call's result (bound to eax) stored to memory for want of registers is
// one factor of imul, the other being in eax: read as a plain operand, it
// is loaded into another register, not over the factor in eax.
TEST_F(RegisterAssignImplicit, SpilledBoundValueReadAsOperandLeavesEaxAlone) {
  for (int others : {0, 4, 5}) {
    SetUp();
    PseudoReg *x = vreg_bind(nullptr, HW_EAX);
    mi_set_extra_vreg(mi_append_mem(I_CALL, K_LABEL, nullptr, 0, nullptr), x, 1);
    std::vector<PseudoReg *> v;
    for (int k = 0; k < others; ++k)
      v.push_back(load(100 + 4 * k));
    PseudoReg *e = vreg_bind(nullptr, HW_EAX);
    ri(I_MOV, e, -3);
    PseudoReg *h = vreg_bind(nullptr, HW_EDX);
    multiply(I_IMUL2, x, e, h);
    store(200, e);
    store(204, h);
    PseudoReg *sum = load(96);
    for (PseudoReg *r : v)
      rr(I_ADD, sum, r);
    store(208, sum);
    ra_assign_block();
    Machine run;
    run.call_results = {1000};
    int32_t want_sum = run.memory[96] = 5;
    for (int k = 0; k < others; ++k)
      want_sum += run.memory[100 + 4 * k] = 10 << k;
    run.run();
    EXPECT_EQ(run.memory[200], -3000) << others << " other values";
    EXPECT_EQ(run.memory[204], -1) << others << " other values";
    EXPECT_EQ(run.memory[208], want_sum) << others << " other values";
    TearDown();
  }
}

} // namespace
