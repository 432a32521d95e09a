// Floating-point second operands, codes 20 and 30.
#include "decimal_method.hpp"

#include <cstring>

namespace cobol_data {

namespace {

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

void compareFloat(const CompareCall &call) {
  double first = 0;
  switch (numericFirstKind(call.code1)) {
  case FirstKind::Unsigned:
    first = static_cast<double>(readUnsigned(call.data1));
    break;
  case FirstKind::Signed:
    first = static_cast<double>(readSigned(call.data1));
    break;
  case FirstKind::Zoned:
    first = static_cast<double>(zonedInteger(call.data1));
    break;
  case FirstKind::Short:
  case FirstKind::Long:
    first = readFloat(call.code1, call.data1);
    break;
  case FirstKind::Refused:
    call.refuseFirst();
    return;
  }
  floatRelation(call, first, readFloat(call.code2, call.data2));
}

} // namespace cobol_data
