// Packed and zoned decimal conversions, shifts and comparisons.
#include "decimal_value.hpp"

#include "qtrrlib.h"
#include "runtime_state.hpp"
#include <cstdint>

using qtr::clampDigits;
using qtr::Int128;

namespace {

Int128 shiftedLeft(Int128 value, int targetDigits, int32_t places) {
  if (places < 0)
    places = 0;
  if (places >= targetDigits)
    return 0;
  const bool negative = value < 0;
  Int128 magnitude = negative ? -value : value;
  const Int128 kept = qtr::powerOfTen(targetDigits - places);
  if (magnitude >= kept)
    magnitude %= kept;
  magnitude *= qtr::powerOfTen(places);
  return negative ? -magnitude : magnitude;
}

Int128 shiftedRight(Int128 value, int32_t places) {
  if (places < 0)
    places = 0;
  if (places > 38)
    return 0;
  const Int128 divisor = qtr::powerOfTen(places);
  if (places <= 18 && value >= INT64_MIN && value <= INT64_MAX)
    return static_cast<int64_t>(value) / static_cast<int64_t>(divisor);
  return value / divisor;
}

int32_t answer(bool holds) { return holds ? 1 : 0; }

} // namespace

extern "C" {

void *_qtrcBCD_CONV_Int8_To_Pckd(int64_t value, void *target, int32_t digits) {
  QTR_ENTER("_qtrcBCD_CONV_Int8_To_Pckd");
  qtr::writePacked(target, clampDigits(digits), value);
  return target;
}

void *_qtrcBCD_CONV_Uns8_To_Pckd(uint64_t value, void *target, int32_t digits) {
  QTR_ENTER("_qtrcBCD_CONV_Uns8_To_Pckd");
  qtr::writePacked(target, clampDigits(digits), static_cast<Int128>(value));
  return target;
}

void *_qtrcBCD_CONV_ZndTO_To_Pckd(const void *source, void *target, int32_t targetDigits,
                                  int32_t sourceDigits) {
  QTR_ENTER("_qtrcBCD_CONV_ZndTO_To_Pckd");
  qtr::writePacked(target, clampDigits(targetDigits),
                   qtr::readZoned(source, clampDigits(sourceDigits)));
  return target;
}

void *_qtrcBCD_CONV_Pckd_To_ZndTO(const void *source, void *target, int32_t targetDigits,
                                  int32_t sourceDigits) {
  QTR_ENTER("_qtrcBCD_CONV_Pckd_To_ZndTO");
  qtr::writeZoned(target, clampDigits(targetDigits),
                  qtr::readPacked(source, clampDigits(sourceDigits)));
  return target;
}

void *_qtrcBCD_CONV_ZndTO_To_ZndTO(const void *source, void *target, int32_t targetDigits,
                                   int32_t sourceDigits) {
  QTR_ENTER("_qtrcBCD_CONV_ZndTO_To_ZndTO");
  qtr::writeZoned(target, clampDigits(targetDigits),
                  qtr::readZoned(source, clampDigits(sourceDigits)));
  return target;
}

void *_qtrcBCD_CONV_Pckd_To_ZndLS(const void *source, void *target, int32_t targetDigits,
                                  int32_t sourceDigits) {
  QTR_ENTER("_qtrcBCD_CONV_Pckd_To_ZndLS");
  const int digits = clampDigits(targetDigits);
  const Int128 value = qtr::readPacked(source, clampDigits(sourceDigits));
  auto *p = static_cast<unsigned char *>(target);
  qtr::writeZoned(p + 1, digits, value < 0 ? -value : value);
  bool nonZero = false;
  for (int i = 1; i <= digits; ++i)
    nonZero = nonZero || p[i] != '0';
  p[0] = (value < 0 && nonZero) ? '-' : '+';
  return target;
}

void *_qtrcBCD_CONV_Pckd_To_Int8(const void *source, int32_t digits, int64_t *target) {
  QTR_ENTER("_qtrcBCD_CONV_Pckd_To_Int8");
  const Int128 value = qtr::readPacked(source, clampDigits(digits));
  *target = static_cast<int64_t>(static_cast<uint64_t>(value));
  return target;
}

void *_qtrcBCD_CONV_Pckd_To_Uns8(const void *source, int32_t digits, uint64_t *target) {
  QTR_ENTER("_qtrcBCD_CONV_Pckd_To_Uns8");
  const Int128 value = qtr::readPacked(source, clampDigits(digits));
  *target = static_cast<uint64_t>(value < 0 ? -value : value);
  return target;
}

void *_qtrcBCD_SHFD_Pckd_Left(const void *source, void *target, int32_t targetDigits,
                              int32_t sourceDigits, int32_t places) {
  QTR_ENTER("_qtrcBCD_SHFD_Pckd_Left");
  const int digits = clampDigits(targetDigits);
  const Int128 value = qtr::readPacked(source, clampDigits(sourceDigits));
  qtr::writePacked(target, digits, shiftedLeft(value, digits, places));
  return target;
}

void *_qtrcBCD_SHFD_Pckd_Right(const void *source, void *target, int32_t targetDigits,
                               int32_t sourceDigits, int32_t places) {
  QTR_ENTER("_qtrcBCD_SHFD_Pckd_Right");
  const Int128 value = qtr::readPacked(source, clampDigits(sourceDigits));
  qtr::writePacked(target, clampDigits(targetDigits), shiftedRight(value, places));
  return target;
}

void *_qtrcBCD_SHFD_ZndTO_Left(const void *source, void *target, int32_t targetDigits,
                               int32_t sourceDigits, int32_t places) {
  QTR_ENTER("_qtrcBCD_SHFD_ZndTO_Left");
  const int digits = clampDigits(targetDigits);
  const Int128 value = qtr::readZoned(source, clampDigits(sourceDigits));
  qtr::writeZoned(target, digits, shiftedLeft(value, digits, places));
  return target;
}

int32_t _qtrcBCD_EQU_Pckd(const void *first, const void *second, int32_t secondDigits,
                          int32_t firstDigits) {
  QTR_ENTER("_qtrcBCD_EQU_Pckd");
  return answer(qtr::readPacked(first, clampDigits(firstDigits)) ==
                qtr::readPacked(second, clampDigits(secondDigits)));
}

int32_t _qtrcBCD_NEQ_Pckd(const void *first, const void *second, int32_t secondDigits,
                          int32_t firstDigits) {
  QTR_ENTER("_qtrcBCD_NEQ_Pckd");
  return answer(qtr::readPacked(first, clampDigits(firstDigits)) !=
                qtr::readPacked(second, clampDigits(secondDigits)));
}

int32_t _qtrcBCD_GEQ_Pckd(const void *first, const void *second, int32_t secondDigits,
                          int32_t firstDigits) {
  QTR_ENTER("_qtrcBCD_GEQ_Pckd");
  return answer(qtr::readPacked(first, clampDigits(firstDigits)) >=
                qtr::readPacked(second, clampDigits(secondDigits)));
}

int32_t _qtrcBCD_LEQ_Pckd(const void *first, const void *second, int32_t secondDigits,
                          int32_t firstDigits) {
  QTR_ENTER("_qtrcBCD_LEQ_Pckd");
  return answer(qtr::readPacked(first, clampDigits(firstDigits)) <=
                qtr::readPacked(second, clampDigits(secondDigits)));
}

} // extern "C"
