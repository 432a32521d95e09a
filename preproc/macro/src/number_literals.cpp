// ZAMKCVB and ZAMKHTC: numeric and character literals.
#include "macro_numbers.h"
#include "macro_run.h"
#include "pp_pli_services.hpp"

#include <cstring>
#include <string_view>

using pp::macro::currentRun;
using pp::macro::report;

namespace {

// Turns literal text into values, reporting failure in two ways. ZAMKCVB reads a number with an
// optional X, K, M or G suffix from the run state and leaves value or error there. ZAMKHTC checks
// a bit string or packs a hexadecimal string in the caller's buffer, issuing messages and setting
// the length to 0 when it is invalid.
int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

bool allDecimal(std::string_view digits) {
  for (char c : digits)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// Decimal digits through the run time's conversion, from a 10-character field.
int64_t decimal(std::string_view digits) {
  if (digits.empty())
    return 0;
  char field[10];
  std::memset(field, ' ', sizeof field);
  // Right-justifies the digits; more than 10 would start before the field, so callers check the
  // length through limited() first.
  std::memcpy(field + 10 - digits.size(), digits.data(), digits.size());
  int32_t value = 0;
  currentRun()->pli->ORXPCCAA(field, 10, value);
  return value;
}

// Up to max_digits decimal digits, with max_digits of them not above limit (as
// text).
bool limited(std::string_view digits, size_t max_digits, std::string_view limit) {
  // Comparing as text matches numeric order only at equal length, which is why shorter numbers
  // skip it. For K, 2097151 passes and 2097152, which times 1024 is 2147483648, does not.
  return allDecimal(digits) && digits.size() <= max_digits &&
         (digits.size() < max_digits || digits <= limit);
}

} // namespace

extern "C" {

void ZAMKCVB() {
  MACRO_RUN_STATE &r = *currentRun();
  std::string_view text(r.cv_field, static_cast<size_t>(r.cv_width > 0 ? r.cv_width : 0));
  while (!text.empty() && text.front() == '0')
    text.remove_prefix(1);
  // Nothing left means the field was empty or all zeros. A zero with a suffix, such as 0K, goes on
  // with no digits and also gives 0.
  if (text.empty()) {
    r.cv_value = 0;
    r.cv_width = 1;
    return;
  }
  char last = text.back();
  if (last >= 'a' && last <= 'z')
    last = static_cast<char>(last - 'a' + 'A');
  const std::string_view digits = text.substr(0, text.size() - 1);
  int64_t value = 0;
  bool ok = true;
  switch (last) {
  case 'X': {
    ok = digits.size() <= 8;
    uint32_t bits = 0;
    for (char c : digits) {
      const int d = hexDigit(c);
      ok = ok && d >= 0;
      bits = bits << 4 | static_cast<uint32_t>(d < 0 ? 0 : d);
    }
    // Eight digits fill the sign bit too: FFFFFFFFX is -1.
    value = static_cast<int32_t>(bits);
    break;
  }
  case 'K':
    ok = limited(digits, 7, "2097151");
    value = ok ? decimal(digits) * 1024 : 0;
    break;
  case 'M':
    ok = limited(digits, 4, "2047");
    value = ok ? decimal(digits) * 1048576 : 0;
    break;
  case 'G':
    ok = digits.empty() || digits == "0" || digits == "1";
    value = digits == "1" ? 1073741824 : 0;
    break;
  default:
    ok = last >= '0' && last <= '9' && limited(text, 10, "2147483647");
    value = ok ? decimal(text) : 0;
    break;
  }
  if (!ok) {
    // The value and width stay as they were here, unlike the limit case below; the error field is
    // set on failure but not cleared on success.
    r.cv_error = CV_INVALID;
    return;
  }
  if ((value < 0 ? -value : value) > r.fixed_limit) {
    r.cv_value = 0;
    r.cv_width = 1;
    r.cv_error = CV_INVALID;
    return;
  }
  r.cv_value = static_cast<int32_t>(value);
}

void ZAMKHTC(char *text, int32_t *length, char suffix) {
  const int32_t n = *length;
  if (n <= 0)
    return;
  if (suffix == 'B' || suffix == 'b') {
    for (int32_t i = 0; i < n; ++i)
      if (text[i] != '0' && text[i] != '1') {
        report(8765);
        *length = 0;
        return;
      }
    return;
  }
  if (suffix != 'X' && suffix != 'x')
    return;
  const bool odd = n % 2 != 0;
  const char aside = text[n - 1];
  const int32_t pairs = n / 2;
  bool invalid = false;
  for (int32_t i = 0; i < pairs && !invalid; ++i) {
    const int high = hexDigit(text[2 * i]);
    const int low = hexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      invalid = true;
      break;
    }
    // Packing in place works because byte i is written after pairs up to i have been read.
    text[i] = static_cast<char>(high << 4 | low);
  }
  if (invalid)
    report(8610);
  int32_t result = invalid ? 0 : pairs;
  if (odd) {
    report(8609);
    if (!invalid) {
      const int high = hexDigit(aside);
      if (high < 0) {
        report(8610);
        result = 0;
      } else {
        // A last single digit becomes the high half of a byte: C1F gives the bytes C1 and F0,
        // length 2, with message 8609.
        text[result++] = static_cast<char>(high << 4);
      }
    }
  }
  *length = result;
}

} // extern "C"
