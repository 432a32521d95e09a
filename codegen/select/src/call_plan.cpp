// Register arguments: the k-th integer (floating) argument counted from the
// first takes the k-th register of its list while the list lasts. Arguments
// past the declared parameters, and under a descriptor linkage every
// argument after the first 12 doublewords, go to memory.
#include "call_plan.h"

#include "il/il.h"
#include "select/linkage.h"

#include <cstddef>

namespace {

bool general_candidate(const IlNode *arg) {
  switch (arg->data_type) {
  case 2:
  case 4:
  case 5:
  case 6:
  case 22:
    return arg->size <= 4;
  default:
    return false;
  }
}

bool floating_candidate(const IlNode *arg) {
  return arg->data_type == 11 && (arg->size == 4 || arg->size == 8);
}

int list_length(const uint8_t *regs, int max) {
  int n = 0;
  while (n < max && regs[n] != 0)
    ++n;
  return n;
}

// Doublewords an argument takes in memory.
int doublewords(const IlNode *arg) {
  int32_t bytes = arg->data_type == 9 ? arg->size / 2 + 1 : arg->size;
  if (arg->data_type == 11 && bytes > 8)
    return 4;
  return bytes <= 4 ? 1 : (bytes + 3) / 4;
}

constexpr int kDescribed = 12;

} // namespace

CallPlan plan_call_arguments(const IlNode *call, int count, const LinkageInfo &l, int parameters) {
  CallPlan plan;
  plan.reg.assign(static_cast<size_t>(count), -1);
  plan.floating.assign(static_cast<size_t>(count), false);
  bool registers = (l.flags & LK_REGISTER_PARAMS) && (l.flags & LK_OPERANDS_ASCENDING);
  bool limited = (l.flags & LK_PARM_DESCRIPTOR) != 0;
  int gp_limit = registers ? list_length(l.gp_param_regs, 6) : 0;
  int fp_limit = registers ? list_length(l.fp_param_regs, 8) : 0;
  int gp = 0, fp = 0, position = 0, described = 0;
  uint32_t map = 0;
  for (int i = count - 1; i >= 0; --i) {
    const IlNode *arg = call->operands[i];
    ++position;
    if (parameters >= 0 && position > parameters) {
      gp_limit = gp < gp_limit ? gp : gp_limit;
      fp_limit = fp < fp_limit ? fp : fp_limit;
    }
    if (limited && described >= kDescribed) {
      gp_limit = gp < gp_limit ? gp : gp_limit;
      fp_limit = fp < fp_limit ? fp : fp_limit;
    }
    uint32_t code = 0;
    int words = doublewords(arg);
    if (general_candidate(arg) && gp < gp_limit) {
      plan.reg[static_cast<size_t>(i)] = gp++;
      code = 1;
      words = 1;
    } else if (floating_candidate(arg) && fp < fp_limit) {
      plan.reg[static_cast<size_t>(i)] = fp++;
      plan.floating[static_cast<size_t>(i)] = true;
      code = arg->size > 8 ? 3 : 2;
      words = 1;
    }
    for (int w = 0; w < words; ++w, ++described)
      if (described < kDescribed && w == 0)
        map |= code << (22 - 2 * described);
  }
  plan.descriptor = count == 0 ? -1 : static_cast<int32_t>(map);
  return plan;
}
