// An expression made by a language evaluator for a place in the program: the
// value tree a monitor shows, and the address the expression designates.
#pragma once

#include "eval/value_tree.hpp"

#include <cstdint>

class Program_Thread;
class Thread;
class Unsigned_Bits;

class Evaluated_Expression : public Value_Tree {
public:
  // Non-zero when the expression designates an address.
  virtual uint32_t result_address_possible(Thread *thread) = 0;
  // 0 when ADDRESS was given.
  virtual uint32_t result_address(Thread *thread, Unsigned_Bits &address) = 0;
  // Whether the expression holds as a breakpoint condition in the thread;
  // one that cannot be tested holds, so the breakpoint stops.
  virtual bool test(Program_Thread *) { return true; }
};
