// EXPONENT of a floating value: e with x = f * 2^e and 0.5 <= |f| < 1.
#include "internal.h"

extern "C" {

int32_t ORXPMQEX(long double x) {
  if (x == 0)
    return 0;
  uint8_t bytes[16] = {};
  std::memcpy(bytes, &x, 10);
  int field = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
  return field - 16382;
}

int32_t ORXPMSEX(float x) { return ORXPMQEX(static_cast<long double>(x)); }

int32_t ORXPMDEX(double x) { return ORXPMQEX(static_cast<long double>(x)); }

} // extern "C"
