// Host text (codes 1010, 1015) and hexadecimal floating-point (1020, 1030)
// second operands.
#include "decimal_method.hpp"

#include "qtrrlib.h"

#include <vector>

namespace cobol_data {

void compareHostText(const CompareCall &call) {
  if (call.code1 != COBT_ALPHANUMERIC) {
    call.refuseFirst();
    return;
  }
  const Text first = textOf(call.desc1, call.data1);
  const Text host = textOf(call.desc2, call.data2);
  // No fixed work area: the whole operand is converted.
  std::vector<unsigned char> tstr(static_cast<size_t>(host.length) + 1);
  int32_t cell = host.length;
  if (_qtrConvToASCII(host.bytes, host.length, tstr.data(), &cell) != 0)
    writeConversionFailure(1, "TSTR", call.program.name(),
                           call.code2 == COBT_ALPHANUMERIC_JUST ? 537 : 528);
  answerText(call, first, Text{tstr.data(), host.length});
}

void compareHostFloat(const CompareCall &call) {
  const FirstKind kind = numericFirstKind(call.code1);
  if (kind == FirstKind::Refused) {
    call.refuseFirst();
    return;
  }
  double x = 0;
  if (call.code2 == COBT_FLOAT_SHORT) {
    x = _qtrcConvHex4toIEEE(static_cast<uint32_t>(readBigEndian(call.data2, 4)));
  } else {
    const uint64_t host = readBigEndian(call.data2, 8);
    x = _qtrcConvHex8toIEEE(&host);
  }
  const double first = firstAsDouble(call, kind);
  // Against a short host float both sides are singles.
  if (kind == FirstKind::Short && call.code2 == COBT_FLOAT_SHORT)
    x = static_cast<float>(x);
  floatRelation(call, first, x);
}

} // namespace cobol_data
