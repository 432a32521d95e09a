// The plain functions that some table entries name instead of receiver
// operations.
#include "fe/fe_option_receiver.h"
#include "pp/pp_literal.h"

#include <cctype>
#include <cstring>
#include <string>

namespace orx::fe {

namespace {

const char *orEmpty(const char *text) { return text ? text : ""; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }


bool startsName(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool continuesName(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

void feMaxerrAction(FeOptionReceiver &receiver, const char *text) {
  const char *p = orEmpty(text);
  long n = 0;
  bool digits = false;
  // The count is 16 bits wide: a larger one is a bad value rather than a cut
  // one.
  while (isDigit(*p) && n <= 0xffff) {
    n = n * 10 + (*p++ - '0');
    digits = true;
  }
  int severity = 4;
  bool ok = digits && n > 0 && n <= 0xffff;
  if (ok && *p == ':') {
    static const char kLetters[] = "iwes";
    const char *hit = p[1] ? std::strchr(kLetters, p[1]) : nullptr;
    if (hit && p[2] == '\0')
      severity = static_cast<int>(hit - kLetters);
    else
      ok = false;
  } else if (ok && *p != '\0') {
    ok = false;
  }
  if (!ok) {
    receiver.reportBadValue(orEmpty(text), "maxerr");
    return;
  }
  FeOptionArg arg;
  arg.value = static_cast<int32_t>(n);
  arg.value2 = severity;
  receiver.optMaxerrValue(arg);
}

void feMaxmemAction(FeOptionReceiver &receiver, const char *text) {
  const char *p = orEmpty(text);
  bool negative = *p == '-';
  if (negative)
    ++p;
  long long v = 0;
  bool digits = false;
  while (isDigit(*p) && v <= 0x7fffffffLL) {
    v = v * 10 + (*p++ - '0');
    digits = true;
  }
  if (negative)
    v = -v;
  if (!digits || *p != '\0' || v < -1 || v > 0x7fffffffLL) {
    receiver.reportBadValue(orEmpty(text), "maxmem");
    return;
  }
  FeOptionArg arg;
  arg.value = static_cast<int32_t>(v);
  receiver.optMaxmemValue(arg);
}

void feUnrollAction(FeOptionReceiver &receiver, const char *text) {
  const char *p = orEmpty(text);
  if (p[0] < '1' || p[0] > '8' || p[1] != '\0') {
    receiver.reportBadValue(p, "unroll");
    return;
  }
  FeOptionArg arg;
  arg.value = p[0] - '0';
  receiver.optUnrollValue(arg);
}

void feInitautoAction(FeOptionReceiver &receiver, const char *text) {
  const char *p = orEmpty(text);
  int hi = orx::pp::ppHexDigit(p[0]);
  int lo = hi < 0 ? -1 : orx::pp::ppHexDigit(p[1]);
  if (hi < 0 || lo < 0 || p[2] != '\0') {
    receiver.reportBadValue(p, "initauto");
    return;
  }
  FeOptionArg arg;
  arg.value = hi * 16 + lo;
  receiver.optInitautoValue(arg);
}

void feParseLinkageNames(FeOptionReceiver &receiver, const char *text,
                         int32_t value, const char *optionName) {
  const char *p = orEmpty(text);
  if (*p == '\0') {
    receiver.reportNeedsValue(optionName);
    return;
  }
  while (*p) {
    if (!startsName(*p)) {
      receiver.reportBadValue(p, optionName);
      return;
    }
    const char *start = p;
    while (continuesName(*p))
      ++p;
    std::string name(start, p);
    FeOptionArg arg;
    arg.text = name.c_str();
    arg.value = value;
    receiver.optLinkageName(arg);
    if (*p == ':') {
      ++p;
      if (*p == '\0') {
        receiver.reportBadValue(p - 1, optionName);
        return;
      }
    } else if (*p) {
      receiver.reportBadValue(p, optionName);
      return;
    }
  }
}

} // namespace orx::fe
