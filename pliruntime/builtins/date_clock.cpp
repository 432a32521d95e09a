// Y4DATE, Y4JULIAN, Y4YEAR, and DATETIME, DATE and TIME on the local clock.
#include "orxws20.h"
#include "win32/time.h"

#include <cstring>

namespace {

// One-based positions in kPatterns, which must follow if that table is ever reordered. In each
// pair the four-digit-year form comes directly before its two-digit form.
constexpr int32_t kYYMMDD = 3, kYYYYMMDD = 2;
constexpr int32_t kYYDDD = 11, kYYYYDDD = 10;

// The last n characters of a date string in ASCII; false, with detail 16
// raised, when the string is shorter.
bool readLast(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t n, char *out,
              bool &ebcdic) {
  int32_t tail = pliDateTail(date, descriptor, n, out);
  if (tail < 0) {
    pliRaiseDateError(16);
    return false;
  }
  // Remembers the code of the input, because the result is written back in the same one.
  ebcdic = tail == 1;
  return true;
}

// Zero or a negative window is relative to the current year, a positive one is the first year of
// the hundred-year span itself.
int32_t resolveWindow(int32_t window) { return window <= 0 ? pliCurrentYear() + window : window; }

void putResult(char *target, const char *text, int32_t n, bool ebcdic) {
  if (ebcdic)
    pliAsciiToEbcdic(target, text, n);
  else
    std::memcpy(target, text, static_cast<size_t>(n));
}

// A two-digit-year date widened through the window into the pattern before
// its own, which spells the same fields with a four-digit year.
void widen(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t window, int32_t source,
           int32_t result, char *target) {
  auto n = static_cast<int32_t>(std::strlen(pliDatePatternText(source)));
  char s[17];
  bool ebcdic = false;
  if (!readLast(date, descriptor, n, s, ebcdic))
    return;
  int32_t day_number = pliPatternToDays(s, source, resolveWindow(window));
  // The error is already raised, and the target keeps its old content. Going through a day number
  // means that an impossible date such as 30 February is caught here instead of being widened.
  if (day_number < 1)
    return;
  char text[17];
  pliFormatDate(day_number, result, text);
  // The wider year adds two characters: 491231 under a window of 1950 comes out as 20491231, 8
  // characters from 6.
  putResult(target, text, n + 2, ebcdic);
}

SYSTEMTIME localNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// Takes the time from its caller, so that all seven fields come from one reading.
void putDateTime(const SYSTEMTIME &now, char *out) {
  pliPutDigits(out, now.wYear, 4);
  pliPutDigits(out + 4, now.wMonth, 2);
  pliPutDigits(out + 6, now.wDay, 2);
  pliPutDigits(out + 8, now.wHour, 2);
  pliPutDigits(out + 10, now.wMinute, 2);
  pliPutDigits(out + 12, now.wSecond, 2);
  pliPutDigits(out + 14, now.wMilliseconds, 3);
}

} // namespace

extern "C" {

void ORXPBD4D(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t window, char *target8) {
  widen(date, descriptor, window, kYYMMDD, kYYYYMMDD, target8);
}

void ORXPBD4J(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t window, char *target7) {
  widen(date, descriptor, window, kYYDDD, kYYYYDDD, target7);
}

void ORXPBD4Y(const void *year, const PLI_DESCRIPTOR *descriptor, int32_t window, char *target4) {
  char s[2];
  bool ebcdic = false;
  if (!readLast(year, descriptor, 2, s, ebcdic))
    return;
  // Blanks count as zeros here, so ' 5' is year 5.
  int32_t yy = pliReadDateDigits(s, 2, 1);
  if (yy < 0) {
    pliRaiseDateError(7);
    return;
  }
  int32_t w = resolveWindow(window);
  // Picks the year with these last two digits in the hundred years from the window on. For a
  // window of 1950, 50 gives 1950, while 49 is below 50 and gives 2049.
  int32_t full = 100 * (w / 100) + yy + (yy < w % 100 ? 100 : 0);
  char text[4];
  pliPutDigits(text, full, 4);
  putResult(target4, text, 4, ebcdic);
}

void ORXPBDE0(char *target17) { putDateTime(localNow(), target17); }

void ORXPBDE1(const void *pattern, const PLI_DESCRIPTOR *pattern_descriptor, void *target,
              const PLI_DESCRIPTOR *target_descriptor) {
  int32_t number = ORXPBDVP(pattern, pattern_descriptor);
  if (number == 0) {
    pliRaiseDateError(4);
    return;
  }
  SYSTEMTIME now = localNow();
  char text[17];
  // pliFormatDate writes date fields only and would leave the last nine characters of pattern 1
  // unset.
  if (number == 1)
    putDateTime(now, text);
  else
    pliFormatDate(pliDateToDays(now.wYear, now.wMonth, now.wDay), number, text);
  pliPutDateText(text, number, target, target_descriptor);
}

void ORXPBDDA(char *target6) {
  SYSTEMTIME now = localNow();
  // Two digits of a four-digit year keep its end: 2031 becomes 31.
  pliPutDigits(target6, now.wYear, 2);
  pliPutDigits(target6 + 2, now.wMonth, 2);
  pliPutDigits(target6 + 4, now.wDay, 2);
}

void ORXPBDTI(char *target9) {
  char text[17];
  putDateTime(localNow(), text);
  // Characters 8 to 16 are the hours, minutes, seconds and milliseconds.
  std::memcpy(target9, text + 8, 9);
}

} // extern "C"
