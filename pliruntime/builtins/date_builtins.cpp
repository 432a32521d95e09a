// DAYS, DAYSTODATE and WEEKDAY on the calendar of the date patterns.
#include "orxws20.h"

#include <cstring>

namespace {

constexpr int32_t kLastDay = 3074324;

// Pattern 1 read for DAYS(d): digits only in the date fields.
int32_t daysOfPattern1(const char *s) {
  auto digits = [](const char *p, int n) {
    int v = 0;
    for (int k = 0; k < n; ++k) {
      if (p[k] < '0' || p[k] > '9')
        return -1;
      v = v * 10 + (p[k] & 0x0F);
    }
    return v;
  };
  int year = digits(s, 4), month = digits(s + 4, 2), day = digits(s + 6, 2);
  int detail = year < 0 ? 7 : month < 0 ? 6 : day < 0 ? 5 : 0;
  if (detail != 0) {
    pliRaiseDateError(detail);
    return 0;
  }
  return pliDateToDays(year, month, day);
}

// Reads the last n characters of the date (ASCII); false when it is too short.
bool lastChars(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t n, char *out) {
  PLI_DATE_TEXT t = pliDateString(date, descriptor);
  if (t.length < n)
    return false;
  const char *from = t.data + (t.length - n);
  if (t.ebcdic)
    pliEbcdicToAscii(out, from, n);
  else
    std::memcpy(out, from, static_cast<size_t>(n));
  return true;
}

int32_t days(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
             const PLI_DESCRIPTOR *pattern_descriptor, int32_t window) {
  int32_t number = ORXPBDVP(pattern, pattern_descriptor);
  if (number == 0) {
    pliRaiseDateError(4);
    return 0;
  }
  if (number == 1)
    return ORXPBDD1(date, descriptor);
  auto n = static_cast<int32_t>(std::strlen(pliDatePatternText(number)));
  char s[17];
  if (!lastChars(date, descriptor, n, s)) {
    pliRaiseDateError(16);
    return 0;
  }
  if (window <= 0)
    window += pliCurrentYear();
  return pliPatternToDays(s, number, window);
}

void daysToDate(int32_t day_number, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
                void *target, const PLI_DESCRIPTOR *target_descriptor) {
  int32_t number = ORXPBDVP(pattern, pattern_descriptor);
  if (number == 0) {
    pliRaiseDateError(4);
    return;
  }
  if (day_number < 1 || day_number > kLastDay) {
    pliRaiseDateError(8);
    return;
  }
  char text[17];
  if (number == 1)
    ORXPBDC1(day_number, text);
  else
    pliFormatDate(day_number, number, text);
  auto n = static_cast<int32_t>(std::strlen(pliDatePatternText(number)));
  if (static_cast<int32_t>(target_descriptor->str.length) < n)
    n = static_cast<int32_t>(target_descriptor->str.length);
  if (target_descriptor->str.flags & PLI_STR_EBCDIC)
    pliAsciiToEbcdic(target, text, n);
  else
    std::memcpy(target, text, static_cast<size_t>(n));
}

} // namespace

extern "C" {

int32_t ORXPBDD1(const void *date, const PLI_DESCRIPTOR *descriptor) {
  char s[17];
  if (!lastChars(date, descriptor, 17, s)) {
    pliRaiseDateError(16);
    return 0;
  }
  return daysOfPattern1(s);
}

int32_t ORXPBDD2(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor) {
  return days(date, descriptor, pattern, pattern_descriptor, 1900);
}

int32_t ORXPBDD3(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor, int32_t window) {
  return days(date, descriptor, pattern, pattern_descriptor, window);
}

void ORXPBDC1(int32_t day_number, char *target17) {
  if (day_number < 1 || day_number > kLastDay) {
    pliRaiseDateError(8);
    return;
  }
  PLI_DATE d = pliDaysToDate(day_number);
  pliPutDigits(target17, d.year, 4);
  pliPutDigits(target17 + 4, d.month, 2);
  pliPutDigits(target17 + 6, d.day, 2);
  std::memset(target17 + 8, '0', 9);
}

void ORXPBDC2(int32_t day_number, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              void *target, const PLI_DESCRIPTOR *target_descriptor) {
  daysToDate(day_number, pattern, pattern_descriptor, target, target_descriptor);
}

void ORXPBDC3(int32_t day_number, const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor,
              int32_t, void *target, const PLI_DESCRIPTOR *target_descriptor) {
  daysToDate(day_number, pattern, pattern_descriptor, target, target_descriptor);
}

int32_t ORXPBDW1(int32_t day_number) { return (day_number + 4) % 7 + 1; }

} // extern "C"
