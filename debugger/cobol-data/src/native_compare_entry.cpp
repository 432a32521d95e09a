// QTRGCEQ, QTRGCLT and QTRGCGT: entry, host hand-off and dispatch on the
// second operand's type code.
#include "compare_call.hpp"
#include "host_compare_seam.hpp"

namespace cobol_data {

namespace {

// These objects are separate from those of the host comparisons, so a hand-off runs the host
// program inside this one without sharing a return code.
CobProgram &nativeProgram(Relation relation) {
  static CobProgram equal({"QTRGCEQ", TextSet::Ascii, true});
  static CobProgram less({"QTRGCLT", TextSet::Ascii, true});
  static CobProgram greater({"QTRGCGT", TextSet::Ascii, true});
  switch (relation) {
  case Relation::Equal:
    return equal;
  case Relation::Less:
    return less;
  case Relation::Greater:
    break;
  }
  return greater;
}

// Accepts the 19 codes from base to base + 18, which stand for scales 0 to 18; base + 19 is
// already outside.
bool inRun(uint16_t code, uint16_t base) { return code >= base && code <= base + 18; }

// The difference between the code and the start of its run is passed on as the scale, so base + 4
// compares at scale 4. Packed operands are accepted here, unlike in the host dispatch. An unknown
// code sets return code 2 and the result stays 0.
void dispatch(const CompareCall &call) {
  const uint16_t code = call.code2;
  if (code == COBT_ALPHANUMERIC || code == COBT_ALPHANUMERIC_JUST)
    compareAlphanumeric(call);
  else if (code == COBT_FLOAT_SHORT || code == COBT_FLOAT_LONG)
    compareFloat(call);
  else if (inRun(code, COBT_ZONED))
    compareZoned(call, code - COBT_ZONED);
  else if (inRun(code, COBT_BINARY_UNSIGNED))
    compareUnsigned(call, code - COBT_BINARY_UNSIGNED);
  else if (inRun(code, COBT_BINARY_SIGNED))
    compareSigned(call, code - COBT_BINARY_SIGNED);
  else if (inRun(code, COBT_PACKED))
    comparePacked(call, code - COBT_PACKED);
  else
    call.program.returnCode() = 2;
}

// The result is set to 0 first, so every path that ends without an answer leaves a defined value.
uint16_t nativeCompare(Relation relation, const CobItemDesc *desc1, const void *data1,
                       const CobItemDesc *desc2, const void *data2, int32_t *result) {
  CobProgram &program = nativeProgram(relation);
  return program.run([&] {
    *result = 0;
    // The raw type is enough for this test; the host routine normalises it afterwards.
    if (desc2->type > COBT_HOST) {
      // Going through hostCompare instead of naming the routine lets a test's replacement be
      // called. The return code of the host comparison is carried over as this program's own.
      program.returnCode() = hostCompare(relation)(desc1, data1, desc2, data2, result);
      return;
    }
    // No normalising is needed for native codes, so both codes are taken directly from the
    // descriptors.
    dispatch(CompareCall{relation, program, desc1, data1, desc1->type, desc2, data2, desc2->type,
                         result});
  });
}

} // namespace

} // namespace cobol_data

extern "C" {

// The three entry points differ only in the relation, which selects both the program object and
// the test applied to the operands.
uint16_t QTRGCEQ(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                 const void *data2, int32_t *result) {
  return cobol_data::nativeCompare(cobol_data::Relation::Equal, desc1, data1, desc2, data2, result);
}

uint16_t QTRGCLT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                 const void *data2, int32_t *result) {
  return cobol_data::nativeCompare(cobol_data::Relation::Less, desc1, data1, desc2, data2, result);
}

uint16_t QTRGCGT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                 const void *data2, int32_t *result) {
  return cobol_data::nativeCompare(cobol_data::Relation::Greater, desc1, data1, desc2, data2,
                                   result);
}

} // extern "C"
