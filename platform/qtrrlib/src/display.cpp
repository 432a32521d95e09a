// The display service: the text of one item, to _qtrDebugBuf or standard
// output.
#include "qtrrlib.h"
#include "runtime_state.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

char *_qtrDebugBuf = nullptr;

namespace {

constexpr int kFloat = 1;
constexpr int kText = 2;
constexpr int kBinary = 3;
constexpr int kDbcs = 4;

// Sign position, d.ddd...E, exponent sign position, exponent digits (two, or
// three when a double needs them). Blank sign positions mean plus.
std::string floatText(double value, int digits, char point) {
  if (digits < 1)
    digits = 1;
  if (digits > 40)
    digits = 40;
  const char sign = std::signbit(value) ? '-' : ' ';
  if (std::isnan(value) || std::isinf(value))
    return std::string(1, sign) + (std::isnan(value) ? "NAN" : "INF");
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, std::fabs(value));
  std::string text = buffer; // d.dddE+xx
  if (text.size() > 1)
    text[1] = point;
  const size_t e = text.find('E');
  if (e == std::string::npos || e + 1 >= text.size())
    return std::string(1, sign) + text;
  text[e + 1] = text[e + 1] == '-' ? '-' : ' ';
  return std::string(1, sign) + text;
}

// At least DIGITS digits, more when the value needs them; "-" first when
// negative.
std::string binaryText(const void *address, int digits) {
  int64_t value = 0;
  std::memcpy(&value, address, sizeof value);
  const bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digitsText;
  while (magnitude != 0) {
    digitsText.insert(digitsText.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  }
  if (digits > 40)
    digits = 40;
  if (static_cast<int>(digitsText.size()) < digits)
    digitsText.insert(0, static_cast<size_t>(digits) - digitsText.size(), '0');
  if (digitsText.empty())
    digitsText = "0";
  return negative ? "-" + digitsText : digitsText;
}

std::string itemText(const void *control, const CobDisplayItem &item) {
  const int32_t length = item.length < 0 ? 0 : item.length;
  switch (item.kind) {
  case kFloat: {
    const char point = control && static_cast<const char *>(control)[6]
                           ? static_cast<const char *>(control)[6]
                           : '.';
    if (length == 4) {
      float f = 0;
      std::memcpy(&f, item.address, sizeof f);
      return floatText(f, item.digits, point);
    }
    double d = 0;
    if (length >= 8)
      std::memcpy(&d, item.address, sizeof d);
    return floatText(d, item.digits, point);
  }
  case kText:
  case kDbcs:
    return length > 0
               ? std::string(static_cast<const char *>(item.address), static_cast<size_t>(length))
               : std::string();
  case kBinary:
    return length >= 8 ? binaryText(item.address, item.digits) : std::string();
  default:
    return std::string();
  }
}

} // namespace

extern "C" void _qtrcDisplay(const void *control, const CobDisplayItem *item) {
  QTR_ENTER("_qtrcDisplay");
  if (!item)
    return;
  const std::string text = itemText(control, *item);
  if (_qtrDebugBuf) {
    std::memcpy(_qtrDebugBuf, text.data(), text.size());
    _qtrDebugBuf[text.size()] = '\0';
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
