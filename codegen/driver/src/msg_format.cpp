// Our own expansion of catalog texts: typed arguments, never a raw printf.
#include "driver/messages.h"

#include <cstdio>

namespace {

// Expands printf-style texts from a list of typed arguments, without handing the text itself to
// printf. msg_format reads one conversion at a time into a Spec, takes the next argument and sends
// the result through pad. The type stored in the argument decides how it is read, not the
// conversion letter, so a string that meets %d is printed as a string. Unknown conversions and
// missing arguments print nothing.
struct Spec {
  bool left = false;
  bool zero = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  int width = 0;
  // -1 means no precision was given; 0 is a real value that cuts a string to nothing.
  int precision = -1;
  char conv = 0;
};

std::string pad(std::string body, const Spec &spec, bool numeric) {
  if (static_cast<int>(body.size()) >= spec.width)
    return body;
  size_t fill = spec.width - body.size();
  if (spec.left)
    return body + std::string(fill, ' ');
  if (spec.zero && numeric && spec.precision < 0) {
    // Zeros go between the sign and the digits: -5 in width 5 becomes "-0005".
    size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    return body.substr(0, sign) + std::string(fill, '0') + body.substr(sign);
  }
  return std::string(fill, ' ') + body;
}

std::string number_text(int64_t v, const Spec &spec) {
  char buf[64];
  switch (spec.conv) {
  case 'u':
    // The unsigned and hex forms keep only the low 32 bits, so -1 prints as 4294967295; %d prints
    // all 64 bits.
    std::snprintf(buf, sizeof buf, "%llu", (unsigned long long)(uint32_t)v);
    break;
  case 'x':
    std::snprintf(buf, sizeof buf, spec.alt ? "%#llx" : "%llx", (unsigned long long)(uint32_t)v);
    break;
  case 'X':
    std::snprintf(buf, sizeof buf, spec.alt ? "%#llX" : "%llX", (unsigned long long)(uint32_t)v);
    break;
  case 'c':
    buf[0] = static_cast<char>(v);
    buf[1] = 0;
    return buf;
  default:
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    if (v >= 0 && spec.plus)
      return std::string("+") + buf;
    if (v >= 0 && spec.space)
      return std::string(" ") + buf;
  }
  return buf;
}

} // namespace

std::string msg_format(std::string_view format, const MsgInsert *args, int count) {
  std::string out;
  int next = 0;
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Spec spec;
    for (; i < format.size(); ++i) {
      char f = format[i];
      if (f == '-')
        spec.left = true;
      else if (f == '0')
        spec.zero = true;
      else if (f == '+')
        spec.plus = true;
      else if (f == ' ')
        spec.space = true;
      else if (f == '#')
        spec.alt = true;
      else
        break;
    }
    // The bound stops the width at 9999 at most, so a long run of digits cannot overflow the int.
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && spec.width < 1000)
      spec.width = spec.width * 10 + (format[i++] - '0');
    if (i < format.size() && format[i] == '.') {
      ++i;
      spec.precision = 0;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9' && spec.precision < 100000)
        spec.precision = spec.precision * 10 + (format[i++] - '0');
    }
    // Length modifiers are skipped because the argument carries its own type: %lld and %d act
    // alike.
    while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'z'))
      ++i;
    if (i >= format.size())
      break;
    spec.conv = format[i++];
    // Tested before an argument is taken, so an unknown conversion does not shift the arguments of
    // later ones.
    if (std::string_view("sdiuxXc").find(spec.conv) == std::string_view::npos)
      continue; // unknown conversions print nothing
    if (next >= count)
      continue; // no matching argument: nothing
    const MsgInsert &arg = args[next++];
    if (auto *text = std::get_if<std::string>(&arg)) {
      std::string body = *text;
      if (spec.conv == 's' && spec.precision >= 0 && body.size() > size_t(spec.precision))
        body.resize(spec.precision);
      out += pad(body, spec, false);
      continue;
    }
    int64_t v = std::get<int64_t>(arg);
    if (spec.conv == 's') {
      // A number under %s ignores precision and is padded with spaces, even if the 0 flag is set.
      out += pad(std::to_string(v), spec, false);
      continue;
    }
    out += pad(number_text(v, spec), spec, spec.conv != 'c');
  }
  return out;
}
