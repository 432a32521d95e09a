// One call of a native comparison: the operands, the relation and the answer.
#pragma once

#include "cobol_data.h"
#include "program_frame.hpp"

#include <cstdint>

namespace cobol_data {

enum class Relation { Equal, Less, Greater };

struct CompareCall {
  Relation relation;
  CobProgram &program;
  const CobItemDesc *desc1;
  const void *data1;
  uint16_t code1;
  const CobItemDesc *desc2;
  const void *data2;
  uint16_t code2;
  int32_t *result;

  void answer(bool holds) const {
    if (holds)
      *result = 1;
  }
  void refuseFirst() const { program.returnCode() = 1; }
};

// The columns, by class of the second operand; SCALE is its number of decimal
// places.
void compareAlphanumeric(const CompareCall &call);
void compareFloat(const CompareCall &call);
void compareZoned(const CompareCall &call, int scale);
void compareUnsigned(const CompareCall &call, int scale);
void compareSigned(const CompareCall &call, int scale);
void comparePacked(const CompareCall &call, int scale);

} // namespace cobol_data
