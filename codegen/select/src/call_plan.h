// Which arguments of a call travel in registers, and the word that tells an
// unprototyped callee where they went.
#pragma once

#include <cstdint>
#include <vector>

struct IlNode;
struct LinkageInfo;

struct CallPlan {
  // Per operand: the index into the linkage's general (or, when `floating`,
  // floating) parameter registers, or -1 when the operand is pushed.
  std::vector<int> reg;
  std::vector<bool> floating;
  // Two bits per argument doubleword from bit 22 down, the first argument
  // first: 1 general register, 2 floating register (3 above 8 bytes), 0
  // memory. -1 for a call without arguments.
  int32_t descriptor = -1;
};

// The plan for operands [0, count) of `call` under `l`, operand 0 being the
// last argument. `parameters` is the callee's declared parameter count
// (arguments beyond it travel in memory), or -1 when unknown.
CallPlan plan_call_arguments(const IlNode *call, int count, const LinkageInfo &l, int parameters);
