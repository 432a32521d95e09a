// The common attributes of two arithmetic operands, the attributes of an
// operation's result and the floating type a mathematical built-in works in.
#pragma once

#include "pli_types.h"

#include <cstdint>

namespace plieval {

struct ArithmeticRules {
  bool binary_rule = true; // scaled FIXED BINARY stays binary; binary division keeps a scale
  uint8_t fixed_decimal_limit = 31;
  uint8_t fixed_binary_limit = 31;
  uint8_t float_decimal_limit = 18;
  uint8_t float_binary_limit = 64;
};

// The rules of the current evaluation.
ArithmeticRules &arithmeticRules();

uint8_t decimalToBinaryDigits(uint8_t p);
uint8_t binaryToDecimalDigits(uint8_t p);

// The types the two operands are converted to; a pair of types it does not
// handle raises ERROR naming ORXQDEDC.
void ORXQDEDC(PLI_DESCRIPTOR *first_target, PLI_DESCRIPTOR *second_target,
              const PLI_DESCRIPTOR *first, const PLI_DESCRIPTOR *second);
// operation: 1 add, 2 subtract, 3 multiply, 4 divide.
void RESULT_TYPE(PLI_DESCRIPTOR *result, const PLI_DESCRIPTOR *first, int operation,
                 const PLI_DESCRIPTOR *second);
void FLOAT_TYPE_OF(PLI_DESCRIPTOR *result, const PLI_DESCRIPTOR *argument);

} // namespace plieval
