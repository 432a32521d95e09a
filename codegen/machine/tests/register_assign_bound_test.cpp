// Register assignment around an instruction that defines several values
// bound to registers at once (cpuid): a value in the way moves to a register
// none of them wants.
#include "pass_fixture.h"

#include <algorithm>

namespace {

class RegisterAssignBound : public PassTest {};

TEST_F(RegisterAssignBound, ValueInTheWayAvoidsEveryBoundOutput) {
  constexpr int16_t kCpuid = 40;
  // p takes eax first, then moves away from each output of cpuid in turn.
  PseudoReg *p = vreg_new(0);
  rm(I_MOV, p, 0, 0x100);
  PseudoReg *a = vreg_bind(nullptr, HW_EAX);
  rm(I_MOV, a, 0, 0x104);
  PseudoReg *b = vreg_bind(nullptr, HW_EBX);
  PseudoReg *c = vreg_bind(nullptr, HW_ECX);
  PseudoReg *d = vreg_bind(nullptr, HW_EDX);
  MachInsn *cpuid = mi_append(kCpuid);
  int slot = 1;
  for (PseudoReg *r : {a, b, c, d})
    mi_set_extra_vreg(cpuid, r, slot++);
  int32_t at = 0;
  std::vector<MachInsn *> stores;
  for (PseudoReg *r : {a, b, c, d}) {
    stores.push_back(rb(I_MOV, r, 1, p, at));
    at += 4;
  }
  std::vector<std::string> got = lines();
  for (MachInsn *m : stores) {
    EXPECT_NE(m->hw2, m->hw1) << lst_instruction_text(m);
    for (uint8_t hw : {HW_EAX, HW_EBX, HW_ECX, HW_EDX})
      EXPECT_NE(m->hw2, hw) << lst_instruction_text(m);
  }
  EXPECT_EQ(std::count(got.begin(), got.end(), "cpuid\t"), 1);
}

} // namespace
