// The front end's option bytes that the evaluator sets before the front end runs. One record on
// the caller's thread; tests set the fields they need and put the record back.
#pragma once

#include <cstdint>

namespace orx::fe {

struct FeFrontState {
  // Lets a class whose second flag byte asks for it count as laid out (feClassNeedsLayout).
  uint8_t classOption = 0;
  // Laying out an array whose bound is known only at run time generates the bound expression.
  uint8_t runTimeBounds = 0;
  // The front end's level (0 to 4); from 2 on the operand descriptors keep sizes and aligned
  // offsets.
  uint8_t level = 0;
  // The segment word the segment records carry.
  uint32_t currentSegment = 0;
  // Where the current function's checks stand (kFeFunction... bits).
  uint8_t functionStates = 0;
};

// Bits of FeFrontState::functionStates: checking the controlling expression of a selection
// statement, or of an iteration statement; there a constant operand of `!` is noted (3131).
inline constexpr uint8_t kFeFunctionInSelection = 0x01;
inline constexpr uint8_t kFeFunctionInIteration = 0x02;

FeFrontState &feFrontState();

} // namespace orx::fe
