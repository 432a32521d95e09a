// Values of built-in functions that open code and the interpreter compute alike.
#include "macro_builtins.h"
#include "macro_numbers.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstdio>

namespace pp::macro {

// Puts the word between two blanks, so 7 gives " KAVOS "; a number outside 1 to 10 gives a single
// blank.
std::string systemWords(int16_t system) {
  static constexpr const char *words[] = {"VOR", "VORTPL", "ZOQ",     "QAD",  "QUIL",
                                          "HIX", "KAVOS",  "LIBRARY", "LUNE", "WIN"};
  std::string text;
  if (system >= 1 && system <= 10)
    text = std::string(" ") + words[system - 1];
  return text + " ";
}

// Counts before it formats: 0 gives "00001", and 99999 wraps to "00000" with message 8666.
std::string nextCounter() {
  MACRO_DRIVER_STATE &d = currentRun()->driver;
  if (d.counter == 99999) {
    d.counter = 0;
    report(8666);
  } else {
    ++d.counter;
  }
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(d.counter));
  return digits;
}

std::string compileTime() {
  static constexpr const char *months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const char *t = currentRun()->driver.compile_date;
  // The clamp keeps the index within the twelve names: month digits 00 give JAN and 13 gives DEC.
  const int month = std::clamp((t[4] - '0') * 10 + (t[5] - '0'), 1, 12);
  // A leading zero of the day becomes a blank, so the digits 0305 from position 4 on give "
  // 5.MAR".
  return std::string(1, t[6] == '0' ? ' ' : t[6]) + t[7] + "." + months[month - 1] + "." + t[2] +
         t[3] + " " + t[8] + t[9] + ":" + t[10] + t[11] + ":" + t[12] + t[13];
}

// A positive width takes that many characters from the right end of the converted field and must
// not exceed the field's length. A negative width takes the number without leading blanks, and
// zero gives an empty text.
std::string charText(int32_t value, int32_t width) {
  MACRO_RUN_STATE &r = *currentRun();
  if (width == 0)
    return {};
  char field[24];
  r.cv_value = value;
  r.cv_field = field;
  r.cv_width = 15;
  r.cv_zero_fill = width > 0 ? 1 : 0;
  ZAMKCVD();
  const std::string all(field, static_cast<size_t>(r.cv_width));
  std::string text = width > 0 ? all.substr(all.size() - static_cast<size_t>(width))
                               : all.substr(std::min(all.find_first_not_of(' '), all.size()));
  if (!text.empty() && text[0] == '-')
    text.erase(0, 1); // the result shows the magnitude
  return text;
}

} // namespace pp::macro
