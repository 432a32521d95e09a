// Floating-point second operands, codes 20 and 30.
#include "decimal_method.hpp"

#include <cstring>

namespace cobol_data {

namespace {

// Copying the bytes avoids any alignment demand on DATA. A code other than COBT_FLOAT_SHORT is
// read as 8 bytes, so callers must have settled the type first.
double readFloat(uint16_t code, const void *data) {
  if (code == COBT_FLOAT_SHORT) {
    float f = 0;
    std::memcpy(&f, data, sizeof f);
    return f; // widened exactly
  }
  double d = 0;
  std::memcpy(&d, data, sizeof d);
  return d;
}

} // namespace

double firstAsDouble(const CompareCall &call, FirstKind kind) {
  switch (kind) {
  case FirstKind::Unsigned:
    // Above 2^53 neighbouring integers can meet: 9007199254740993 becomes 9007199254740992.
    return static_cast<double>(readUnsigned(call.data1));
  case FirstKind::Signed:
    return static_cast<double>(readSigned(call.data1));
  case FirstKind::Zoned:
    return static_cast<double>(zonedInteger(call.data1));
  // Short and Long land here. Refused would too and be read as a double, so callers test for it
  // beforehand.
  default:
    return readFloat(call.code1, call.data1);
  }
}

void compareFloat(const CompareCall &call) {
  const FirstKind kind = numericFirstKind(call.code1);
  if (kind == FirstKind::Refused) {
    call.refuseFirst();
    return;
  }
  floatRelation(call, firstAsDouble(call, kind), readFloat(call.code2, call.data2));
}

} // namespace cobol_data
