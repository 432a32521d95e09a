// Identifier encoding of external names.
#include "tov_identifier_encoding.h"

#include "fe/fe_strbuf.h"
#include "tov/tov_state.h"

namespace orx::fe {

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAlnum(unsigned char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

FeStrBuf &tovEncodeIdentifier(FeStrBuf &buf, const char *text) {
  static const char kHex[] = "0123456789abcdef";
  if (!text || !*text)
    return buf;
  if (isDigit(static_cast<unsigned char>(*text)))
    buf.append("WKR__");
  const bool dollars = tovState().host.dollarsInIdentifiers;
  for (const char *p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (isAlnum(c) || c == '_' || (c == '$' && dollars)) {
      buf.appendChar(*p);
      continue;
    }
    const char code[] = {'_', 'x', kHex[c >> 4], kHex[c & 0xf], '_', '\0'};
    buf.append(code);
  }
  return buf;
}

} // namespace orx::fe
