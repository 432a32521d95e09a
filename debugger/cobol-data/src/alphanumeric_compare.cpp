// Alphanumeric second operands, codes 10 and 15.
#include "compare_call.hpp"

#include "qtrrlib.h"

#include <cstring>

namespace cobol_data {

Text textOf(const CobItemDesc *desc, const void *data) {
  // An empty text has a null pointer, so users must look at length before reading bytes. Otherwise
  // start 3 skips two bytes.
  if (desc->length <= 0)
    return {nullptr, 0};
  const auto offset = static_cast<int64_t>(desc->start) - 1;
  return {static_cast<const unsigned char *>(data) + offset, desc->length};
}

// No work area, so any lengths compare.
bool sameText(const Text &a, const Text &b) {
  const int32_t common = a.length < b.length ? a.length : b.length;
  if (common > 0 && std::memcmp(a.bytes, b.bytes, static_cast<size_t>(common)) != 0)
    return false;
  // Only the tail of the longer text is left to check: "AB" equals "AB  " but not "ABC".
  const Text &longer = a.length < b.length ? b : a;
  for (int32_t i = common; i < longer.length; ++i)
    if (longer.bytes[i] != ' ')
      return false;
  return true;
}

void compareAlphanumeric(const CompareCall &call) {
  // Code 15 is refused as a first operand too; a refusal leaves *result untouched.
  if (call.code1 != COBT_ALPHANUMERIC) {
    call.refuseFirst();
    return;
  }
  answerText(call, textOf(call.desc1, call.data1), textOf(call.desc2, call.data2));
}

void answerText(const CompareCall &call, const Text &first, const Text &second) {
  // Equality ignores the collating sequence, so different bytes that collate alike are still
  // unequal here. Only the sign of the ordering call's result is used.
  if (call.relation == Relation::Equal) {
    call.answer(sameText(first, second));
    return;
  }
  const int32_t order = _qtrcCmpACS(first.bytes, first.length, second.bytes, second.length,
                                    call.program.block().collating);
  call.answer(call.relation == Relation::Less ? order < 0 : order > 0);
}

} // namespace cobol_data
