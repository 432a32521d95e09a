// Date patterns, the date-field reader, the calendar and VALIDDATE.
#include "orxws20.h"
#include "win32/time.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

// One pattern as its spelling and as the codes of its fields from left to right. A 0 ends the list
// early; text and codes have to agree, since lengths come from the first and positions from the
// second.
struct Pattern {
  const char *text;
  std::array<uint8_t, 3> elements; // 1 YYYY 2 YY 3 MM 4 MMM 5 Mmm 6 DD 7 DDD
};

// The position plus one is the pattern number used throughout, and the clock routines rely on
// fixed numbers, so entries can't be moved freely. Pattern 1 lists only its date fields; its time
// part is handled apart.
constexpr Pattern kPatterns[PLI_DATE_PATTERN_COUNT] = {
    {"YYYYMMDDHHMISS999", {1, 3, 6}},
    {"YYYYMMDD", {1, 3, 6}},
    {"YYMMDD", {2, 3, 6}},
    {"DDMMYYYY", {6, 3, 1}},
    {"DDMMYY", {6, 3, 2}},
    {"MMDDYYYY", {3, 6, 1}},
    {"MMDDYY", {3, 6, 2}},
    {"DDDYYYY", {7, 1, 0}},
    {"DDDYY", {7, 2, 0}},
    {"YYYYDDD", {1, 7, 0}},
    {"YYDDD", {2, 7, 0}},
    {"YYYYMM", {1, 3, 0}},
    {"YYMM", {2, 3, 0}},
    {"YYYYMmm", {1, 5, 0}},
    {"YYMmm", {2, 5, 0}},
    {"YYYYMMM", {1, 4, 0}},
    {"YYMMM", {2, 4, 0}},
    {"MMYYYY", {3, 1, 0}},
    {"MMYY", {3, 2, 0}},
    {"MmmYYYY", {5, 1, 0}},
    {"MmmYY", {5, 2, 0}},
    {"MMMYYYY", {4, 1, 0}},
    {"MMMYY", {4, 2, 0}},
    {"YYYY", {1, 0, 0}},
    {"YY", {2, 0, 0}},
    {"MmmDDYYYY", {5, 6, 1}},
    {"MmmDDYY", {5, 6, 2}},
    {"DDMmmYYYY", {6, 5, 1}},
    {"DDMmmYY", {6, 5, 2}},
    {"YYYYMmmDD", {1, 5, 6}},
    {"YYMmmDD", {2, 5, 6}},
    {"MMMDDYYYY", {4, 6, 1}},
    {"MMMDDYY", {4, 6, 2}},
    {"DDMMMYYYY", {6, 4, 1}},
    {"DDMMMYY", {6, 4, 2}},
    {"YYYYMMMDD", {1, 4, 6}},
    {"YYMMMDD", {2, 4, 6}},
};

// The EBCDIC code of a character of the patterns.
constexpr char ebcdic(char c) {
  switch (c) {
  case 'Y':
    return '\xE8';
  case 'M':
    return '\xD4';
  case 'D':
    return '\xC4';
  case 'H':
    return '\xC8';
  case 'I':
    return '\xC9';
  case 'S':
    return '\xE2';
  case 'm':
    return '\x94';
  // Any letter not listed above lands here too, so a pattern with a new letter needs its own case.
  default: // '9'
    return '\xF9';
  }
}

// Runs at compile time for both tables. The texts are matched by their stored length, not by a
// terminator.
template <class Table> constexpr Table makeTable(bool in_ebcdic) {
  Table t{};
  for (int k = 0; k < PLI_DATE_PATTERN_COUNT; ++k) {
    std::string_view text = kPatterns[k].text;
    t.entry[k].length = static_cast<uint16_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
      t.entry[k].text[i] = in_ebcdic ? ebcdic(text[i]) : text[i];
  }
  return t;
}

// Three characters per month, so month m starts at 3 * (m - 1). The mixed-case string must keep
// the same order.
constexpr std::string_view kUpperMonths = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
constexpr std::string_view kMixedMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
// Days before each month, the second row for leap years. The thirteenth entry makes each month's
// length a difference: February in a leap year is 60 - 31 = 29.
constexpr int kBefore[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
// Characters taken by each field code, indexed by the codes in Pattern; the reader and the writer
// both advance by it.
constexpr int kWidth[8] = {0, 4, 2, 2, 3, 3, 2, 3};

} // namespace

extern "C" {

const PLI_DATE_PATTERN_TABLE PLI_DATE_PATTERNS = makeTable<PLI_DATE_PATTERN_TABLE>(false);
const PLI_DATE_PATTERN_TABLE_E PLI_DATE_PATTERNS_E = makeTable<PLI_DATE_PATTERN_TABLE_E>(true);

// The text is static, in ASCII and null-terminated; a number outside the table gives a null
// pointer.
const char *pliDatePatternText(int32_t number) {
  return number >= 1 && number <= PLI_DATE_PATTERN_COUNT ? kPatterns[number - 1].text : nullptr;
}

// Returns -1 at the first character that is no digit. With blanks nonzero a blank counts as 0, so
// ' 7' reads as 7 and an all-blank field as 0.
int32_t pliReadDateDigits(const char *s, int32_t n, int32_t blanks) {
  int32_t v = 0;
  for (int32_t k = 0; k < n; ++k) {
    char c = s[k];
    if (c == ' ' && blanks)
      c = '0';
    if (c < '0' || c > '9')
      return -1;
    v = v * 10 + (c & 0x0F);
  }
  return v;
}

// The result doubles as the row index into kBefore. 2000 gives 1 and 1900 gives 0.
int32_t pliIsLeapYear(int32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 1 : 0;
}

// The month must already be within 1 to 12, as it indexes the table unchecked. 1 March of a leap
// year is 60 + 1 = 61.
int32_t pliDayOfYear(int32_t year, int32_t month, int32_t day) {
  return kBefore[pliIsLeapYear(year)][month - 1] + day;
}

int32_t pliCurrentYear() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wYear;
}

// Details raised in these date routines: 4 unknown pattern, 5 day, 6 month, 7 year, 8 day number
// and 9 seconds out of range, 12 before the calendar starts, 13 to 15 seconds, minutes and hours,
// 16 and 17 date too short.
void pliRaiseDateError(int32_t detail) { ORXPERRC(PLI_ERROR, 195, detail); }

// Fills from the right with leading zeros and drops digits that don't fit, which callers use for
// two-digit years. No terminator is written, and the value must not be negative.
void pliPutDigits(char *out, int64_t value, int32_t n) {
  for (int32_t k = n - 1; k >= 0; --k) {
    out[k] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Finds the characters of a string of any form without copying them, so the result is usable only
// as long as the caller's data.
PLI_DATE_TEXT pliDateString(const void *data, const PLI_DESCRIPTOR *descriptor) {
  const auto *bytes = static_cast<const char *>(data);
  PLI_DATE_TEXT t{bytes, 0, (descriptor->str.flags & PLI_STR_EBCDIC) != 0};
  if (descriptor->str.form == PLI_FORM_CHAR_VARYINGZ) {
    t.length = static_cast<int32_t>(std::strlen(bytes));
  } else if (descriptor->str.form == PLI_FORM_CHAR_VARYING) {
    uint8_t b[2];
    std::memcpy(b, bytes, 2);
    // Puts the length together byte by byte, so neither alignment nor the machine's byte order
    // matters: the bytes 00 08 mean 8 when flagged big-endian and 2048 otherwise.
    uint16_t n = (descriptor->str.flags & PLI_STR_BIG_ENDIAN_PREFIX)
                     ? static_cast<uint16_t>(b[0] << 8 | b[1])
                     : static_cast<uint16_t>(b[1] << 8 | b[0]);
    t.data = bytes + 2;
    // A prefix with its top bit set would be a negative length and counts as empty.
    t.length = static_cast<int16_t>(n) < 0 ? 0 : static_cast<int16_t>(n);
  } else {
    t.length = static_cast<int32_t>(descriptor->str.length);
  }
  return t;
}

// Delivers the last n characters in ASCII and reports -1 for a shorter string, 1 for EBCDIC input
// and 0 for ASCII. The caller's buffer must hold n characters; no terminator is added.
int32_t pliDateTail(const void *date, const PLI_DESCRIPTOR *descriptor, int32_t n, char *out) {
  PLI_DATE_TEXT t = pliDateString(date, descriptor);
  if (t.length < n)
    return -1;
  const char *from = t.data + (t.length - n);
  if (t.ebcdic)
    pliEbcdicToAscii(out, from, n);
  else
    std::memcpy(out, from, static_cast<size_t>(n));
  return t.ebcdic ? 1 : 0;
}

// Returns the pattern number, or 0 for no match. The comparison is exact in length and case, so
// YYYYMmm is 14, YYYYMMM is 16, and a trailing blank matches nothing. An EBCDIC pattern is
// compared with the EBCDIC table, which saves a conversion.
int32_t ORXPBDVP(const void *pattern, const PLI_DESCRIPTOR *descriptor) {
  PLI_DATE_TEXT t = pliDateString(pattern, descriptor);
  std::string_view v(t.data, static_cast<size_t>(t.length > 0 ? t.length : 0));
  for (int k = 0; k < PLI_DATE_PATTERN_COUNT; ++k) {
    std::string_view entry = t.ebcdic ? std::string_view(PLI_DATE_PATTERNS_E.entry[k].text,
                                                         PLI_DATE_PATTERNS_E.entry[k].length)
                                      : std::string_view(PLI_DATE_PATTERNS.entry[k].text,
                                                         PLI_DATE_PATTERNS.entry[k].length);
    if (v == entry)
      return k + 1;
  }
  return 0;
}

// Splits the text into fields and returns 0 or an error detail without raising it, so VALIDDATE
// can use it quietly. Only the form is checked; 31 February passes here. The window must already
// be an absolute year.
int32_t pliParseDate(const char *date, int32_t pattern, int32_t window, PLI_DATE *out) {
  out->year = 0;
  // Patterns without a month or day keep these defaults, so YYYY stands for 1 January and YYYYMM
  // for the first of the month.
  out->month = 1;
  out->day = 1;
  out->day_of_year = 0;
  const char *s = date;
  for (uint8_t e : kPatterns[pattern - 1].elements) {
    if (e == 0)
      break;
    int v = 0;
    if (e == 4 || e == 5) {
      std::string_view names = e == 4 ? kUpperMonths : kMixedMonths;
      size_t at = std::string_view::npos;
      // Compares only at multiples of three, so letters spanning two month names don't match. Case
      // must fit the pattern: 'Jan' fails under MMM.
      for (size_t m = 0; m < 12; ++m)
        if (names.compare(m * 3, 3, std::string_view(s, 3)) == 0)
          at = m;
      if (at == std::string_view::npos)
        return 6;
      out->month = static_cast<int32_t>(at) + 1;
    } else {
      // Blanks pass as zeros in number fields; a blank month becomes 0 and is left for the
      // calendar check to refuse.
      v = pliReadDateDigits(s, kWidth[e], true);
      if (v < 0)
        return e <= 2 ? 7 : e == 3 ? 6 : 5;
      if (e == 1) {
        out->year = v;
      } else if (e == 2) {
        int first = window;
        // The two digits go into the hundred years that start at the window: for 1975, 75 stays
        // 1975 and 74 becomes 2074.
        int century = 100 * (first / 100) + v;
        out->year = century + (v < first % 100 ? 100 : 0);
      } else if (e == 3) {
        out->month = v;
      } else if (e == 6) {
        out->day = v;
      } else {
        out->day_of_year = v;
      }
    }
    s += kWidth[e];
  }
  return 0;
}

// Returns 0 for a valid date, otherwise a detail, without raising it. The calendar starts on
// 1582-10-15, and earlier dates give 12.
int32_t pliCheckDate(int32_t year, int32_t month, int32_t day) {
  if (year < 1582)
    return 12;
  // Has to come before the table lookup below, which uses the month as an index.
  if (month < 1 || month > 12)
    return 6;
  if (year == 1582 && month < 10)
    return 12;
  // Tested before the 1582 rule, so day 0 of October 1582 counts as a bad day, not as a date
  // before the calendar.
  if (day == 0)
    return 5;
  if (year == 1582 && month == 10 && day < 15)
    return 12;
  int leap = pliIsLeapYear(year);
  if (day < 0 || day > kBefore[leap][month] - kBefore[leap][month - 1])
    return 5;
  return 0;
}

// Raises the detail and returns 0 for a date that fails the check, so valid dates give 1 or more.
int32_t pliDateToDays(int32_t year, int32_t month, int32_t day) {
  if (int32_t detail = pliCheckDate(year, month, day)) {
    pliRaiseDateError(detail);
    return 0;
  }
  // Whole years at 365.25 days, then the day of the year, then the century corrections. For
  // 1582-10-15: 81 * 36525 / 100 = 29585, less 29872 is -287, plus 273 + 15 gives day 1; both
  // corrections are 0. 2000-01-01 gives 152385.
  int64_t days = static_cast<int64_t>((year - 1501) * 36525LL / 100) - 29872 +
                 kBefore[pliIsLeapYear(year)][month - 1] + day + (year - 1201) / 400 -
                 (year - 1501) / 100;
  return static_cast<int32_t>(days);
}

PLI_DATE pliDaysToDate(int32_t days) {
  // Civil date from a day count since 1970-01-01; Lilian day 1 is 1582-10-15.
  int64_t z = static_cast<int64_t>(days) - 141428 + 719468;
  // An era is 400 years, or 146097 days. The adjustment rounds a negative count down instead of
  // toward zero. Day 1 has z = 578041, so era 3 and doe 139750.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Removes the leap days before dividing by 365; for day 1 that is 139658 / 365 = 382.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // Years here start on 1 March, which puts the leap day last, where it shifts no other month. Day
  // 1 gives 228.
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Five months from March on span 153 days, so this finds the month without a table. For 228 it
  // gives 7, then day 228 - 214 + 1 = 15 and month 10.
  int64_t mp = (5 * doy + 2) / 153;
  PLI_DATE d{};
  d.day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year and belong to the next calendar year. Day 1
  // ends as 382 + 1200 = 1582.
  d.year = static_cast<int32_t>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  d.day_of_year = pliDayOfYear(d.year, d.month, d.day);
  return d;
}

// Raises any detail itself and returns 0 for a date it refuses; the text must be in ASCII and the
// window absolute.
int32_t pliPatternToDays(const char *date, int32_t pattern, int32_t window) {
  PLI_DATE d{};
  if (int32_t detail = pliParseDate(date, pattern, window, &d)) {
    pliRaiseDateError(detail);
    return 0;
  }
  bool has_ddd = false;
  for (uint8_t e : kPatterns[pattern - 1].elements)
    has_ddd |= e == 7;
  if (!has_ddd)
    return pliDateToDays(d.year, d.month, d.day);
  // The calendar enters 1582 at day 288, 15 October, so that day is number 1 and day 365 is 78.
  // Counting from 1 January, as below, would fail, because that date is before the calendar.
  if (d.year == 1582 && d.day_of_year >= 288 && d.day_of_year <= 365)
    return d.day_of_year - 287;
  // Day 60 of 2000 is 152385 + 60 - 1 = 152444, which is 29 February.
  if (d.year != 1582 && d.day_of_year >= 1 && d.day_of_year <= 365 + pliIsLeapYear(d.year))
    return pliDateToDays(d.year, 1, 1) + d.day_of_year - 1;
  pliRaiseDateError(5);
  return 0;
}

// Writes the fields side by side with no terminator. For pattern 1 only the first eight characters
// are set, so callers add the time themselves.
void pliFormatDate(int32_t days, int32_t pattern, char *out) {
  PLI_DATE d = pliDaysToDate(days);
  for (uint8_t e : kPatterns[pattern - 1].elements) {
    switch (e) {
    case 1:
      pliPutDigits(out, d.year, 4);
      break;
    case 2:
      pliPutDigits(out, d.year, 2);
      break;
    case 3:
      pliPutDigits(out, d.month, 2);
      break;
    case 4:
      std::memcpy(out, kUpperMonths.data() + 3 * (d.month - 1), 3);
      break;
    case 5:
      std::memcpy(out, kMixedMonths.data() + 3 * (d.month - 1), 3);
      break;
    case 6:
      pliPutDigits(out, d.day, 2);
      break;
    case 7:
      pliPutDigits(out, d.day_of_year, 3);
      break;
    // A 0 marks the end of a pattern with fewer than three fields.
    default:
      return;
    }
    out += kWidth[e];
  }
}

void pliPutDateText(const char *text, int32_t pattern, void *target,
                    const PLI_DESCRIPTOR *target_descriptor) {
  auto n = static_cast<int32_t>(std::strlen(kPatterns[pattern - 1].text));
  // A shorter target gets the leading characters only; in a longer one the bytes after the text
  // are left alone.
  if (static_cast<int32_t>(target_descriptor->str.length) < n)
    n = static_cast<int32_t>(target_descriptor->str.length);
  if (target_descriptor->str.flags & PLI_STR_EBCDIC)
    pliAsciiToEbcdic(target, text, n);
  else
    std::memcpy(target, text, static_cast<size_t>(n));
}

// VALIDDATE(d): 17 digits of pattern 1, a valid time and a valid date.
int32_t ORXPBDV1(const void *date, const PLI_DESCRIPTOR *descriptor) {
  // The length must be exactly 17, whereas DAYS and SECS accept a longer string and use its end.
  PLI_DATE_TEXT t = pliDateString(date, descriptor);
  if (t.length != 17)
    return 0;
  char s[17];
  if (t.ebcdic)
    pliEbcdicToAscii(s, t.data, 17);
  else
    std::memcpy(s, t.data, 17);
  // Blanks are refused in all fields here, unlike under the other patterns.
  int year = pliReadDateDigits(s, 4, false), month = pliReadDateDigits(s + 4, 2, false),
      day = pliReadDateDigits(s + 6, 2, false), hh = pliReadDateDigits(s + 8, 2, false),
      mi = pliReadDateDigits(s + 10, 2, false), ss = pliReadDateDigits(s + 12, 2, false),
      ms = pliReadDateDigits(s + 14, 3, false);
  if (year < 0 || month < 0 || day < 0 || hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 ||
      ss > 59 || ms < 0)
    return 0;
  // Uses the check that only reports, since an invalid date is an answer here and not an error.
  return pliCheckDate(year, month, day) == 0 ? 1 : 0;
}

} // extern "C"

namespace {

// Raises an error only for an unknown pattern; a date that is too short, malformed or impossible
// just gives 0.
int32_t validDate(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                  const PLI_DESCRIPTOR *pattern_descriptor, int32_t window, bool last) {
  int32_t number = ORXPBDVP(pattern, pattern_descriptor);
  if (number == 0) {
    pliRaiseDateError(4);
    return 0;
  }
  if (number == 1)
    return ORXPBDV1(date, descriptor);
  PLI_DATE_TEXT t = pliDateString(date, descriptor);
  auto n = static_cast<int32_t>(std::strlen(kPatterns[number - 1].text));
  if (t.length < n)
    return 0;
  // A string longer than its pattern is read from its end or its start, as the caller chooses:
  // '20240229XX' under YYYYMMDD is valid only when read from the start.
  const char *from = last ? t.data + (t.length - n) : t.data;
  char s[17];
  if (t.ebcdic)
    pliEbcdicToAscii(s, from, n);
  else
    std::memcpy(s, from, static_cast<size_t>(n));
  PLI_DATE d{};
  // Must be done before parsing, which takes the window as a real year.
  if (window <= 0)
    window += pliCurrentYear();
  if (pliParseDate(s, number, window, &d) != 0)
    return 0;
  bool has_ddd = false;
  for (uint8_t e : kPatterns[number - 1].elements)
    has_ddd |= e == 7;
  if (!has_ddd)
    return pliCheckDate(d.year, d.month, d.day) == 0 ? 1 : 0;
  // 1582 counts from day 288, the first day of the calendar, and has no day 366.
  if (d.year == 1582)
    return d.day_of_year >= 288 && d.day_of_year <= 365 ? 1 : 0;
  return d.day_of_year >= 1 && d.day_of_year <= 365 + pliIsLeapYear(d.year) ? 1 : 0;
}

} // namespace

extern "C" {

// Reads the first characters of a longer string and puts two-digit years in 1900 to 1999.
int32_t ORXPBDV2(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor) {
  return validDate(date, descriptor, pattern, pattern_descriptor, 1900, false);
}

// Reads the last characters of a longer string, as DAYS and SECS do, and so can judge the same
// string differently from ORXPBDV2.
int32_t ORXPBDV3(const void *date, const PLI_DESCRIPTOR *descriptor, const void *pattern,
                 const PLI_DESCRIPTOR *pattern_descriptor, int32_t window) {
  return validDate(date, descriptor, pattern, pattern_descriptor, window, true);
}

} // extern "C"
