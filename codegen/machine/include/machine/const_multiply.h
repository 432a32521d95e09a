// Multiplication of a register by a constant as a short sequence of lea,
// shift, add, sub and neg instructions when that is cheaper than imul on
// the unit's processor.
#pragma once

#include <cstdint>

struct MachInsn;

// The recorded step sequence for k, or an empty one when imul is cheaper.
// Step letters: "a" r+=r, "3" "5" "9" r*=3/5/9 (lea), "s<n>" shl, "c" copy
// of the source kept, "A<k>" r = t + r*k (lea), "+" r += t, "-" r -= t,
// "B<k>" r = r + t*k (lea), "n" neg, "M<n>" r += t << n and "N<n>" r =
// (t << n) - r (through a third register), "P<k>" r = r*k + t and "Q<k>"
// r = r*k - t (lea, then add or sub). Used by the tests to see the plan.
struct CmulPlan {
  char steps[16][12];
  int count = 0;
  int cost = 0;
};
bool cmul_plan(int32_t k, uint8_t processor, bool small_code, CmulPlan &plan);

// Replaces every `imul r, r, k` of the block whose flags are not read with
// the planned sequence (new pseudo-registers for a kept copy of r).
void cmul_expand_block();

// Register assignment's handler of `regcmul d, s` (d = s times `imm2`): the
// planned sequence above the optimisation level 1 when there is one (on a
// copy of s when d is another register), else `imul d, s, imm2`.
void ra_regcmul(MachInsn *m);
