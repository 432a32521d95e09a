// SIGN, MIN and MAX of FIXED DECIMAL values on the packed bytes.
#include "internal.h"

using namespace pli;

namespace {

int field_bytes(int32_t precision) {
  // Only the low 16 bits count, taken as signed. Precisions 4 and 5 both give 3 bytes, and the
  // clamp keeps the length between 1 and 16.
  int16_t p = static_cast<int16_t>(precision & 0xFFFF);
  int n = (p + 2) / 2;
  return n < 1 ? 1 : (n > 16 ? 16 : n);
}

bool negative_field(const uint8_t *x, int n) { return negative_sign(x[n - 1] & 0xF); }

// Unlike signs settle the choice. For like signs the bytes compare in digit order, highest first,
// and between two negatives the greater magnitude is the smaller value: of -5 and -3, -5 is
// picked.
const uint8_t *pick_min(const uint8_t *x, const uint8_t *y, int n) {
  bool nx = negative_field(x, n);
  bool ny = negative_field(y, n);
  if (nx != ny)
    return nx ? x : y;
  bool x_greater = std::memcmp(x, y, n) > 0;
  if (nx)
    return x_greater ? x : y;
  return x_greater ? y : x;
}

const uint8_t *pick_max(const uint8_t *x, const uint8_t *y, int n) {
  bool nx = negative_field(x, n);
  bool ny = negative_field(y, n);
  if (nx != ny)
    return nx ? y : x;
  bool x_greater = std::memcmp(x, y, n) > 0;
  if (nx)
    return x_greater ? y : x;
  return x_greater ? x : y;
}

} // namespace

extern "C" {

int32_t ORXPMPSI(const void *x, int32_t precision) {
  static const uint8_t kZero[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F};
  int n = field_bytes(precision);
  const auto *f = static_cast<const uint8_t *>(x);
  // The last n bytes of the pattern are a zero ending in 0x0F. A zero with any sign code compares
  // at or below it, while the smallest non-zero last byte starts at 0x10. A negative zero
  // therefore answers 0 before its sign is looked at.
  if (std::memcmp(f, kZero + 16 - n, n) <= 0)
    return 0;
  return negative_field(f, n) ? -1 : 1;
}

void ORXPMPMN(const void *x, const void *y, void *result, int32_t precision) {
  int n = field_bytes(precision);
  pliBlockCopy(result,
               pick_min(static_cast<const uint8_t *>(x), static_cast<const uint8_t *>(y), n), n);
}

void ORXPMPMX(const void *x, const void *y, void *result, int32_t precision) {
  int n = field_bytes(precision);
  pliBlockCopy(result,
               pick_max(static_cast<const uint8_t *>(x), static_cast<const uint8_t *>(y), n), n);
}

} // extern "C"
