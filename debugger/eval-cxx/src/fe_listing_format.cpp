// Caption formats of the listing, read without printf.
#include "fe_listing_format.h"

#include "fe/fe_message_text.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kFieldLimit = 512; // widths and precisions beyond it are cut

struct Spec {
  bool left = false;
  bool zero = false;
  bool plus = false;
  bool space = false;
  // -1 means not given, which differs from 0: a precision of 0 cuts a string to nothing.
  int width = -1;
  int precision = -1;
  char conversion = 0;
};

int readNumber(const char *&p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') {
    // The value stops growing once it reaches the limit, so a long run of digits cannot overflow,
    // yet the remaining digits are still passed over. "99999" stops at 999 and gives 512.
    if (n < kFieldLimit)
      n = n * 10 + (*p - '0');
    ++p;
  }
  return n < kFieldLimit ? n : kFieldLimit;
}

std::string pad(std::string text, const Spec &s) {
  if (s.width < 0 || text.size() >= static_cast<size_t>(s.width))
    return text;
  const size_t fill = static_cast<size_t>(s.width) - text.size();
  if (s.left)
    return text + std::string(fill, ' ');
  // Zeros go between the sign and the digits: "-42" in a width of 6 becomes "-00042". Strings and
  // characters are filled with blanks, and the left flag, tested before, wins over zero.
  if (s.zero && s.conversion != 's' && s.conversion != 'c') {
    const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ');
    return text.substr(0, sign) + std::string(fill, '0') + text.substr(sign);
  }
  return std::string(fill, ' ') + text;
}

std::string number(long value, const Spec &s) {
  char buffer[64];
  if (s.conversion == 'x')
    std::snprintf(buffer, sizeof buffer, "%lx", static_cast<unsigned long>(value));
  else if (s.conversion == 'u')
    std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(value));
  else
    std::snprintf(buffer, sizeof buffer, "%ld", value);
  std::string text = buffer;
  if (s.conversion == 'd' && value >= 0 && (s.plus || s.space))
    text.insert(text.begin(), s.plus ? '+' : ' ');
  if (s.precision >= 0) {
    const bool negative = !text.empty() && text[0] == '-';
    // The minus sign is not counted as a digit, so -5 with precision 3 becomes "-005".
    const size_t digits = text.size() - (negative ? 1 : 0);
    if (digits < static_cast<size_t>(s.precision))
      text.insert(negative ? 1 : 0, static_cast<size_t>(s.precision) - digits, '0');
  }
  return text;
}

std::string convert(const FeListingArg &arg, const Spec &s) {
  if (s.conversion == 's') {
    std::string text = std::holds_alternative<std::string>(arg)
                           ? std::get<std::string>(arg)
                           : std::to_string(std::get<long>(arg));
    // Precision is an upper limit for strings: "%7.7s" prints exactly seven characters, cut or
    // padded.
    if (s.precision >= 0 && text.size() > static_cast<size_t>(s.precision))
      text.resize(static_cast<size_t>(s.precision));
    return text;
  }
  if (s.conversion == 'c') {
    if (std::holds_alternative<long>(arg))
      return std::string(1, static_cast<char>(std::get<long>(arg)));
    const std::string &t = std::get<std::string>(arg);
    return t.substr(0, 1);
  }
  // Tested before the number is read, since std::get<long> throws when the value holds a string.
  if (std::holds_alternative<std::string>(arg))
    return std::get<std::string>(arg);
  return number(std::get<long>(arg), s);
}

} // namespace

std::string feListingFormat(const char *format, const std::vector<FeListingArg> &args) {
  std::string out;
  if (!format)
    return out;
  size_t next = 0;
  for (const char *p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    const char *start = p++;
    Spec s;
    size_t index = next;
    bool positional = false;
    if (*p >= '1' && *p <= '9') {
      // Digits name a value only when '$' follows, so they are read through a copy. "%2$s" takes
      // the value at index 1; in "%20s" p has not moved and the digits are read again as the
      // width.
      const char *q = p;
      const int n = readNumber(q);
      if (*q == '$') {
        index = static_cast<size_t>(n - 1);
        positional = true;
        p = q + 1;
      }
    }
    for (;; ++p) {
      if (*p == '-')
        s.left = true;
      else if (*p == '0')
        s.zero = true;
      else if (*p == '+')
        s.plus = true;
      else if (*p == ' ')
        s.space = true;
      else if (*p != '#')
        break;
    }
    if (*p >= '0' && *p <= '9')
      s.width = readNumber(p);
    if (*p == '.') {
      ++p;
      s.precision = readNumber(p);
    }
    // Length letters have no effect here, because a numeric value is held as long in any case.
    while (*p == 'l' || *p == 'h' || *p == 'z')
      ++p;
    // When this character is not a known conversion, the text before it is copied and p stays on
    // it. The next round then copies it as ordinary text, or ends if it is the terminator.
    const char c = *p;
    if (c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 's' || c == 'c') {
      s.conversion = c == 'i' ? 'd' : c;
      ++p;
      // A value named by position does not move the count, so later plain conversions go on from
      // where they were.
      if (!positional)
        ++next;
      // With too few values the conversion is still consumed but prints nothing, not even its
      // padding.
      if (index < args.size())
        out += pad(convert(args[index], s), s);
      continue;
    }
    // Not a conversion read here: copied as it stands.
    out.append(start, static_cast<size_t>(p - start));
  }
  return out;
}

std::string feListingCaption(int number, const std::vector<FeListingArg> &args) {
  return feListingFormat(orx::fe::feMessageText(number), args);
}
