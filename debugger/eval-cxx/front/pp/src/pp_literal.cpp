// Conversion of integer, floating and character constants.
#include "pp/pp_literal.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

// Turns the spelling of a numeric or character constant into a typed value, adding numbered
// messages to the caller's list instead of stopping. Numbers split by spelling: a decimal point or
// exponent sends them to the floating path, the rest are read digit by digit, then typed by
// suffix, size and base. Most malformed input still yields a value; only an unusable number
// becomes Bad. Floating values are parsed as long double first, then narrowed, so range checks
// lean on the wider format asserted here.
static_assert(LDBL_MANT_DIG == 64, "80-bit long double expected");

namespace orx::pp {
namespace {

// A digit's value; 99 (above every base) for any other character.
int digitValue(char c) {
  int d = ppHexDigit(c);
  return d < 0 ? 99 : d;
}

// Created on first use and kept for the whole run, so parsing expects `.` as the decimal point
// whatever locale the process has set.
locale_t cLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Hexadecimal is ruled out first because `e` is a digit there: 0x1e is the integer 30, while 1e5
// is floating.
bool isFloatSpelling(std::string_view s) {
  if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    return false;
  for (char c : s)
    if (c == '.' || c == 'e' || c == 'E')
      return true;
  return false;
}

PpNumber convertFloat(std::string_view s, PpLiteralMessages &messages) {
  PpNumber n;
  std::string text(s);
  size_t end = text.size();
  n.type = PpNumType::Double;
  if (end && (text[end - 1] == 'f' || text[end - 1] == 'F')) {
    n.type = PpNumType::Float;
    --end;
  } else if (end && (text[end - 1] == 'l' || text[end - 1] == 'L')) {
    n.type = PpNumType::LongDouble;
    --end;
  }
  std::string body = text.substr(0, end);
  char *stop = nullptr;
  // strtold_l sets errno on a range error but never clears it, so an old ERANGE would otherwise be
  // reported against this constant.
  errno = 0;
  long double v = strtold_l(body.c_str(), &stop, cLocale());
  bool range = errno == ERANGE;
  if (stop != body.c_str() + body.size() || body.empty()) {
    messages.emplace_back(41, text);
    n.type = PpNumType::Bad;
    return n;
  }
  if (n.type == PpNumType::Float) {
    float f = static_cast<float>(v);
    // Narrowing is checked by hand: 1e40f is finite as long double but infinite as float, and a
    // nonzero value may shrink to 0. Both give message 33.
    range = range || (std::isinf(f) && !std::isinf(v)) || (f == 0 && v != 0);
    n.real = f;
  } else if (n.type == PpNumType::Double) {
    double d = static_cast<double>(v);
    range = range || (std::isinf(d) && !std::isinf(v)) || (d == 0 && v != 0);
    n.real = d;
  } else {
    n.real = v;
  }
  if (range)
    messages.emplace_back(33, text);
  return n;
}

} // namespace

bool ppIsUnsigned(PpNumType t) {
  return t == PpNumType::UInt || t == PpNumType::ULong || t == PpNumType::ULongLong;
}
bool ppIs64(PpNumType t) { return t == PpNumType::LongLong || t == PpNumType::ULongLong; }
int ppHexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool ppIsFloating(PpNumType t) {
  return t == PpNumType::Float || t == PpNumType::Double || t == PpNumType::LongDouble;
}

PpNumber ppConvertNumber(std::string_view s, bool longLong, PpLiteralMessages &messages) {
  if (isFloatSpelling(s))
    return convertFloat(s, messages);
  PpNumber n;
  std::string text(s);
  size_t i = 0;
  int base = 10;
  if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    i = 2;
  } else if (s.size() > 1 && s[0] == '0') {
    base = 8;
  }
  uint64_t value = 0;
  bool overflow = false;
  size_t digitsStart = i;
  bool badOctal = false;
  for (; i < s.size(); ++i) {
    int d = digitValue(s[i]);
    if (base != 16 && d > 9)
      break;
    if (d >= base) {
      // An 8 or 9 in an octal number is reported by its 1-based position and left out of the
      // value: 0189 gives 49 for positions 3 and 4, then one 48, and the value 1.
      if (base == 8 && d <= 9) {
        messages.emplace_back(49, std::to_string(i + 1));
        badOctal = true;
        continue;
      }
      break;
    }
    // Tests before multiplying, since the product itself would wrap unnoticed. The flag stays set
    // while value goes on modulo 2^64, which keeps its low 32 bits right for the truncation below.
    if (value > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
      overflow = true;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (badOctal) {
    messages.emplace_back(48, text);
  }
  if (base == 16 && i == digitsStart) {
    messages.emplace_back(42, text);
    n.type = PpNumType::Bad;
    return n;
  }
  // Suffix: any order of one u and one l or ll.
  std::string_view suffix = s.substr(i);
  int us = 0;
  int ls = 0;
  bool badSuffix = false;
  for (size_t k = 0; k < suffix.size(); ++k) {
    char c = suffix[k];
    if ((c == 'u' || c == 'U') && us == 0) {
      us = 1;
    } else if ((c == 'l' || c == 'L') && ls == 0) {
      ls = 1;
      // Both letters of `ll` must have the same case; in `lL` the second letter makes the suffix
      // bad.
      if (k + 1 < suffix.size() && suffix[k + 1] == c) {
        ls = 2;
        ++k;
      }
    } else {
      badSuffix = true;
      break;
    }
  }
  if (ls == 2 && !longLong)
    badSuffix = true;
  // Only reports: value and type still come from the part understood, so 12abc is Int 12 with
  // message 44. After a bad octal digit, 48 has already been given.
  if (badSuffix && !badOctal) {
    messages.emplace_back(base == 16 ? 42 : (base == 8 ? 48 : 44), text);
  }
  const uint64_t max32 = 0xffffffffu;
  if (ls == 2) {
    if (overflow)
      messages.emplace_back(59, text);
    n.value = value;
    n.type = (us || value > static_cast<uint64_t>(INT64_MAX)) ? PpNumType::ULongLong
                                                              : PpNumType::LongLong;
    return n;
  }
  if (overflow || value > max32) {
    messages.emplace_back(59, text);
    // Without `ll` only the low 32 bits survive: 4294967296 becomes 0 with type ULong.
    n.value = value & max32;
    n.type = us || ls ? PpNumType::ULong : (base == 10 ? PpNumType::ULong : PpNumType::UInt);
    return n;
  }
  n.value = value;
  bool fitsSigned = value <= 0x7fffffffu;
  // Base matters once a plain constant passes 0x7fffffff: 2147483648 is ULong, but 0x80000000 is
  // UInt.
  if (us)
    n.type = ls ? PpNumType::ULong : PpNumType::UInt;
  else if (ls)
    n.type = fitsSigned ? PpNumType::Long : PpNumType::ULong;
  else if (fitsSigned)
    n.type = PpNumType::Int;
  else
    n.type = base == 10 ? PpNumType::ULong : PpNumType::UInt;
  return n;
}

PpNumber ppConvertChar(std::string_view s, PpLiteralMessages &messages) {
  PpNumber n;
  bool wide = !s.empty() && s[0] == 'L';
  size_t i = wide ? 2 : 1;
  size_t end = s.size();
  if (end > i && s[end - 1] == '\'')
    --end;
  const uint64_t limit = wide ? 0xffff : 0xff;
  std::vector<uint64_t> elems;
  while (i < end) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c != '\\' || i + 1 >= end) {
      if (c == '\\')
        messages.emplace_back(40, "\\");
      elems.push_back(c);
      ++i;
      continue;
    }
    size_t start = i;
    char e = s[++i];
    uint64_t v = 0;
    bool overflow = false;
    if (e == 'x') {
      ++i;
      while (i < end && digitValue(s[i]) < 16) {
        // Checked before each further digit, so a long escape that wraps back to a small value is
        // still reported.
        if (v > 0xffffffffu)
          overflow = true;
        v = v * 16 + static_cast<uint64_t>(digitValue(s[i]));
        ++i;
      }
    } else if (e >= '0' && e <= '7') {
      int count = 0;
      // At most three octal digits belong to the escape: '\1234' is the element 83 followed by
      // '4'.
      while (i < end && count < 3 && s[i] >= '0' && s[i] <= '7') {
        v = v * 8 + static_cast<uint64_t>(s[i] - '0');
        ++i;
        ++count;
      }
    } else {
      switch (e) {
      case 'n':
        v = '\n';
        break;
      case 't':
        v = '\t';
        break;
      case 'v':
        v = '\v';
        break;
      case 'b':
        v = '\b';
        break;
      case 'r':
        v = '\r';
        break;
      case 'f':
        v = '\f';
        break;
      case 'a':
        v = 7;
        break;
      default:
        v = static_cast<unsigned char>(e);
        break;
      }
      ++i;
    }
    if (v > limit || overflow) {
      messages.emplace_back(20, std::string(s.substr(start, i - start)));
      // Masking keeps each element within its width, so narrow ones cannot overlap when packed
      // below.
      v &= limit;
    }
    elems.push_back(v);
  }
  n.type = PpNumType::Int;
  if (elems.empty()) {
    messages.emplace_back(1, std::string(s));
    return n;
  }
  if (wide) {
    if (elems.size() > 1)
      messages.emplace_back(61, std::string(s));
    // The last element wins: L'ab' is 98, with message 61.
    n.value = elems.back();
    return n;
  }
  if (elems.size() > 4) {
    messages.emplace_back(3, std::string(s));
    return n;
  }
  if (elems.size() > 1)
    messages.emplace_back(2, std::string(s));
  uint64_t v = 0;
  // The first character ends up highest: 'ab' is 0x6162. Nothing is sign-extended, so '\xff' is
  // 255.
  for (uint64_t e : elems)
    v = (v << 8) | e;
  n.value = v & 0xffffffffu;
  return n;
}

} // namespace orx::pp
