// ZAMKCVD, ZAMKLTOA and ZAMKCVH: numbers and bytes as text.
#include "macro_numbers.h"
#include "macro_run.h"
#include "pp_pli_services.hpp"

#include <cstring>

using pp::macro::currentRun;

namespace {

// 256 pairs "00" .. "FF".
struct HexPairs {
  char pairs[512];
  HexPairs() {
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
      pairs[2 * i] = digits[i >> 4];
      pairs[2 * i + 1] = digits[i & 15];
    }
  }
};
const HexPairs kHexPairs;

} // namespace

extern "C" {

void ZAMKCVD() {
  MACRO_RUN_STATE &r = *currentRun();
  char buffer[14];
  const char *first = r.pli->ORXPCI2C(r.cv_value, buffer);
  // The digits end at the end of the buffer, so the distance from the first character is the
  // length, sign included.
  const auto n = static_cast<int16_t>(buffer + sizeof buffer - first);
  // A field too narrow is widened, never truncated, so the caller's field needs room for the
  // longest number.
  if (n > r.cv_width)
    r.cv_width = n;
  const int16_t width = r.cv_width;
  const bool zero = r.cv_zero_fill != 0;
  std::memset(r.cv_field, zero ? '0' : ' ', static_cast<size_t>(width - n));
  std::memcpy(r.cv_field + width - n, first, static_cast<size_t>(n));
  if (zero && r.cv_value < 0) {
    // Moves the sign ahead of the zeros: -42 in width 6 is first 000-42, then 000042, then -00042.
    // With no padding both stores hit the same column, so the minus must come last.
    r.cv_field[width - n] = '0';
    r.cv_field[0] = '-';
  }
  r.cv_zero_fill = 0;
}

int32_t ZAMKLTOA(int32_t value, char *output, int32_t base) {
  static const char digits[] = "0123456789ABCDEF";
  if (base < 2 || base > 16)
    return 0;
  // Negating as unsigned also handles the smallest integer, whose magnitude does not fit int32_t.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char reversed[33];
  int32_t n = 0;
  do {
    reversed[n++] = digits[magnitude % static_cast<uint32_t>(base)];
    magnitude /= static_cast<uint32_t>(base);
  } while (magnitude != 0);
  int32_t written = 0;
  if (base == 10 && value < 0)
    output[written++] = '-';
  while (n > 0)
    output[written++] = reversed[--n];
  return written;
}

void ZAMKCVH(const uint8_t *input, char *output, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    std::memcpy(output + 2 * i, kHexPairs.pairs + 2 * input[i], 2);
}

} // extern "C"
