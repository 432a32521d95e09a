// The data of string literal spellings: escapes, multibyte characters, wide units and counted
// strings.
#include "fe/fe_token.h"
#include "pp/pp_literal.h"

#include <windows.h>

#include <cstdio>

namespace orx::fe {
namespace {


// The ANSI code page and whether its characters can take more than one byte.
struct CodePage {
  // These defaults serve when multibyte handling is off: every byte is then a character of its
  // own.
  UINT page = CP_ACP;
  bool multibyte = false;
};

CodePage ansiCodePage() {
  CodePage cp;
  // The real number is needed, not CP_ACP, because later code compares the page with CP_UTF8. If
  // GetCPInfo fails, the page is treated as single-byte.
  cp.page = GetACP();
  CPINFO info{};
  cp.multibyte = GetCPInfo(cp.page, &info) && info.MaxCharSize > 1;
  return cp;
}

// Bytes of the multibyte character at S[I] (at least 1, never past END).
size_t charLength(const CodePage &cp, std::string_view s, size_t i, size_t end) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = 1;
  if (!cp.multibyte || b < 0x80)
    return 1;
  // The length comes from the lead byte alone: 0xe2 announces three bytes. Bytes that fit no
  // pattern count as one.
  if (cp.page == CP_UTF8) {
    if ((b & 0xe0) == 0xc0)
      n = 2;
    else if ((b & 0xf0) == 0xe0)
      n = 3;
    else if ((b & 0xf8) == 0xf0)
      n = 4;
  } else if (IsDBCSLeadByteEx(cp.page, b)) {
    n = 2;
  }
  // A character cut off by the end of the literal is taken byte by byte.
  return i + n <= end ? n : 1;
}

// One escape sequence starting after the backslash at S[I]; I ends on its last character.
uint32_t escapeValue(std::string_view s, size_t &i, size_t end, bool &overflow) {
  const char e = s[i];
  switch (e) {
  case 'n':
    return '\n';
  case 't':
    return '\t';
  case 'a':
    return '\a';
  case 'b':
    return '\b';
  case 'f':
    return '\f';
  case 'v':
    return '\v';
  case 'r':
    return '\r';
  case 'x': {
    uint64_t v = 0;
    while (i + 1 < end && orx::pp::ppHexDigit(s[i + 1]) >= 0) {
      // Takes as many digits as follow. The 64-bit value leaves room to notice the ninth
      // significant digit: \x123456789 sets OVERFLOW and leaves 0x23456789. Without any digit the
      // result is 0.
      v = v * 16 + static_cast<uint64_t>(orx::pp::ppHexDigit(s[++i]));
      if (v > 0xffffffffu) {
        overflow = true;
        v &= 0xffffffffu;
      }
    }
    return static_cast<uint32_t>(v);
  }
  default:
    break;
  }
  if (e >= '0' && e <= '7') {
    uint32_t v = static_cast<uint32_t>(e - '0');
    // At most three octal digits belong to the escape: \1234 is the value 83 followed by the
    // character 4.
    for (int n = 1; n < 3 && i + 1 < end && s[i + 1] >= '0' && s[i + 1] <= '7'; ++n)
      v = v * 8 + static_cast<uint32_t>(s[++i] - '0');
    return v;
  }
  // Quotes, the backslash and unknown escapes stand for themselves. The cast keeps bytes from 0x80
  // up from being sign-extended.
  return static_cast<unsigned char>(e);
}

// Stores the low 16 bits: 0x0041 becomes 41 00, or 00 41 with BIGENDIAN.
void putUnit(std::string &out, uint32_t unit, bool bigEndian) {
  const char lo = static_cast<char>(unit & 0xff);
  const char hi = static_cast<char>((unit >> 8) & 0xff);
  out += bigEndian ? hi : lo;
  out += bigEndian ? lo : hi;
}

// The 16-bit unit of one multibyte character, and whether it converts back unchanged.
uint32_t wideUnit(const CodePage &cp, std::string_view bytes, bool &roundTrips) {
  // Two units, so that a surrogate pair is returned as n == 2 and can be told from a single
  // character.
  WCHAR w[2] = {0, 0};
  const int n = MultiByteToWideChar(cp.page, MB_ERR_INVALID_CHARS, bytes.data(),
                                    static_cast<int>(bytes.size()), w, 2);
  if (n != 1) {
    // no character of the page, or one beyond 16 bits: the byte stands for itself
    roundTrips = false;
    return static_cast<unsigned char>(bytes[0]);
  }
  char back[8];
  BOOL usedDefault = FALSE;
  // For UTF-8 the API accepts no pointer for the default-character flag and would fail with one.
  const int m = WideCharToMultiByte(cp.page, 0, w, 1, back, sizeof back, nullptr,
                                    cp.page == CP_UTF8 ? nullptr : &usedDefault);
  roundTrips = m == static_cast<int>(bytes.size()) && !usedDefault &&
               std::string_view(back, static_cast<size_t>(m)) == bytes;
  return w[0];
}

} // namespace

// Returns the bytes without a terminator, two for each wide unit: L"ab" gives 61 00 62 00 in
// little-endian order.
std::string feStringLiteralData(std::string_view s, const FeLiteralOptions &options, bool *pascal,
                                orx::pp::PpLiteralMessages &messages) {
  std::string out;
  if (pascal)
    *pascal = false;
  const size_t open = s.find('"');
  if (open == std::string_view::npos)
    return out;
  const bool wide = open > 0 && s[0] == 'L';
  const uint32_t limit = wide ? 0xffff : 0xff;
  // A missing closing quote is tolerated, and a lone opening quote is not mistaken for one.
  const size_t end = s.size() > open + 1 && s.back() == '"' ? s.size() - 1 : s.size();
  const CodePage cp = options.multibyte ? ansiCodePage() : CodePage{};
  size_t i = open + 1;
  const bool counted =
      !wide && options.countedStrings && i + 1 < end && s[i] == '\\' && s[i + 1] == 'p';
  if (counted) {
    i += 2;
    out += '\0'; // the length byte
  }
  for (; i < end; ++i) {
    if (s[i] == '\\' && i + 1 < end) {
      const size_t start = i;
      bool overflow = false;
      ++i;
      uint32_t v = escapeValue(s, i, end, overflow);
      // OVERFLOW is tested as well because the wrapped value can look harmless: \x100000041
      // arrives here as 0x41.
      if (v > limit || overflow) {
        messages.emplace_back(20, std::string(s.substr(start, i + 1 - start)));
        v &= limit;
      }
      if (wide)
        putUnit(out, v, options.bigEndian);
      else
        out += static_cast<char>(v);
      continue;
    }
    const size_t n = charLength(cp, s, i, end);
    const std::string_view ch = s.substr(i, n);
    // The loop's own increment steps over the last byte.
    i += n - 1;
    if (!wide) {
      out += ch; // copied whole
      continue;
    }
    if (!options.multibyte) {
      putUnit(out, static_cast<unsigned char>(ch[0]), options.bigEndian);
      continue;
    }
    bool roundTrips = true;
    const uint32_t unit = wideUnit(cp, ch, roundTrips);
    if (!roundTrips) {
      char value[16];
      std::snprintf(value, sizeof value, "%u", static_cast<unsigned>(unit));
      messages.emplace_back(46, value);
    }
    putUnit(out, unit, options.bigEndian);
  }
  if (counted) {
    size_t count = out.size() - 1; // bytes after the length byte
    // The count has one byte, so the data is cut to 255 characters plus that byte. A short "\pabc"
    // gives 03 61 62 63.
    if (count > 255) {
      messages.emplace_back(81, std::string(s));
      count = 255;
      out.resize(256);
    }
    out[0] = static_cast<char>(count);
    if (pascal)
      *pascal = true;
  }
  return out;
}

int64_t feWideCharValue(std::string_view s, const FeLiteralOptions &options,
                        orx::pp::PpLiteralMessages &messages) {
  const size_t open = s.find('\'');
  const size_t close = s.size() > open + 1 && s.back() == '\'' ? s.size() - 1 : s.size();
  if (open == std::string_view::npos)
    return 0;
  // the characters between the quotes, decoded as a wide string's
  std::string spelling = "L\"";
  // A double quote inside the constant stays data, because the end of the literal is taken from
  // its last character and not searched for.
  spelling.append(s.substr(open + 1, close - open - 1));
  spelling += '"';
  FeLiteralOptions plain = options;
  plain.bigEndian = false; // the value, not its storage
  plain.countedStrings = false;
  const std::string units = feStringLiteralData(spelling, plain, nullptr, messages);
  // Less than one unit means an empty constant, which is reported and gives 0.
  if (units.size() < 2) {
    messages.emplace_back(1, std::string(s));
    return 0;
  }
  if (units.size() > 2)
    messages.emplace_back(61, std::string(s));
  // The last unit gives the value, low byte first: L'ab' is reported and yields 0x62.
  const auto lo = static_cast<unsigned char>(units[units.size() - 2]);
  const auto hi = static_cast<unsigned char>(units[units.size() - 1]);
  return lo | (hi << 8);
}

} // namespace orx::fe
