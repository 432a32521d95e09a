// Moves and the alphanumeric comparison under a collating sequence.
#include "qtrrlib.h"
#include "runtime_state.hpp"

#include <cstdint>
#include <cstring>

namespace {

int32_t magnitude(int32_t length) {
  if (length == INT32_MIN)
    return INT32_MAX;
  return length < 0 ? -length : length;
}

int32_t nonNegative(int32_t length) { return length < 0 ? 0 : length; }

} // namespace

extern "C" {

void _qtrcMoveVarLenOverlap(void *target, int32_t targetLength, const void *source,
                            int32_t sourceLength) {
  QTR_ENTER("_qtrcMoveVarLenOverlap");
  const int32_t t = nonNegative(targetLength);
  const int32_t s = magnitude(sourceLength);
  const int32_t n = s < t ? s : t;
  if (n > 0)
    std::memmove(target, source, static_cast<size_t>(n));
  if (t > n)
    std::memset(static_cast<char *>(target) + n, ' ', static_cast<size_t>(t - n));
}

void _qtrcDBCSMoveVarLenOverlap(void *target, int32_t length, const void *source,
                                int32_t minusLength) {
  QTR_ENTER("_qtrcDBCSMoveVarLenOverlap");
  const int32_t t = nonNegative(length);
  int32_t n = magnitude(minusLength);
  n = n < t ? n : t;
  n -= n % 2;
  if (n > 0)
    std::memmove(target, source, static_cast<size_t>(n));
  // The rest is filled with host DBCS blanks (0x40 0x40).
  if (t > n)
    std::memset(static_cast<char *>(target) + n, 0x40, static_cast<size_t>(t - n));
}

void _qtrcMoveFigConst(void *target, int32_t length, const void *constant, int32_t constantLength) {
  QTR_ENTER("_qtrcMoveFigConst");
  const int32_t t = nonNegative(length);
  const int32_t c = nonNegative(constantLength);
  auto *dst = static_cast<unsigned char *>(target);
  const auto *src = static_cast<const unsigned char *>(constant);
  if (c == 0) {
    std::memset(dst, ' ', static_cast<size_t>(t));
    return;
  }
  for (int32_t i = 0; i < t; ++i)
    dst[i] = src[i % c];
}

int32_t _qtrcCmpACS(const void *text1, int32_t length1, const void *text2, int32_t length2,
                    const unsigned char *collating) {
  QTR_ENTER("_qtrcCmpACS");
  const auto *a = static_cast<const unsigned char *>(text1);
  const auto *b = static_cast<const unsigned char *>(text2);
  const int32_t n1 = nonNegative(length1);
  const int32_t n2 = nonNegative(length2);
  const int32_t n = n1 > n2 ? n1 : n2;
  for (int32_t i = 0; i < n; ++i) {
    const unsigned char c1 = i < n1 ? a[i] : ' ';
    const unsigned char c2 = i < n2 ? b[i] : ' ';
    const int w1 = collating ? collating[c1] : c1;
    const int w2 = collating ? collating[c2] : c2;
    if (w1 != w2)
      return w1 < w2 ? -1 : 1;
  }
  return 0;
}

} // extern "C"
