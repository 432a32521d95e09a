// Host text (codes 1010, 1015) and hexadecimal floating-point (1020, 1030)
// second operands.
#include "decimal_method.hpp"

#include "qtrrlib.h"

#include <vector>

namespace cobol_data {

namespace {

uint64_t bigEndian(const void *data, int bytes) {
  const auto *p = static_cast<const unsigned char *>(data);
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v = v << 8 | p[i];
  return v;
}

} // namespace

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
  const Text second{tstr.data(), host.length};
  if (call.relation == Relation::Equal) {
    call.answer(sameText(first, second));
    return;
  }
  const int32_t order = _qtrcCmpACS(first.bytes, first.length, second.bytes, second.length,
                                    call.program.block().collating);
  call.answer(call.relation == Relation::Less ? order < 0 : order > 0);
}

void compareHostFloat(const CompareCall &call) {
  const FirstKind kind = numericFirstKind(call.code1);
  if (kind == FirstKind::Refused) {
    call.refuseFirst();
    return;
  }
  double x = 0;
  if (call.code2 == COBT_FLOAT_SHORT) {
    x = _qtrcConvHex4toIEEE(static_cast<uint32_t>(bigEndian(call.data2, 4)));
  } else {
    const uint64_t host = bigEndian(call.data2, 8);
    x = _qtrcConvHex8toIEEE(&host);
  }
  const double first = firstAsDouble(call, kind);
  // Against a short host float both sides are singles.
  if (kind == FirstKind::Short && call.code2 == COBT_FLOAT_SHORT)
    x = static_cast<float>(x);
  floatRelation(call, first, x);
}

} // namespace cobol_data
