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

// A text operand: the bytes from its start position; a negative length is
// empty.
struct Text {
  const unsigned char *bytes;
  int32_t length;
};
Text textOf(const CobItemDesc *desc, const void *data);
// Equal bytes, the shorter text counted as padded with spaces.
bool sameText(const Text &a, const Text &b);
// Equality byte by byte, order through the program's collating sequence.
void answerText(const CompareCall &call, const Text &first, const Text &second);

// The columns, by class of the second operand; SCALE is its number of decimal
// places.
void compareAlphanumeric(const CompareCall &call);
void compareFloat(const CompareCall &call);
void compareZoned(const CompareCall &call, int scale);
void compareUnsigned(const CompareCall &call, int scale);
void compareSigned(const CompareCall &call, int scale);
void comparePacked(const CompareCall &call, int scale);

// Host text and hexadecimal floating-point second operands (CALL's code2 is
// the normalised code).
void compareHostText(const CompareCall &call);
void compareHostFloat(const CompareCall &call);

// The decimal columns on a second operand already in native form; SITE is
// where message 36 is written for an unsigned first operand at scale 13.
void compareZonedValue(const CompareCall &call, const void *zoned, int scale, int site);
void compareUnsignedValue(const CompareCall &call, uint64_t second, int scale, int site);
void compareSignedValue(const CompareCall &call, int64_t second, int scale, int site);

} // namespace cobol_data
