// The picture compiler's entries: currency string, repetition factors, case
// folding, character pictures and the replacement currency character.
#include "orxws20.h"
#include "picture_compiler.h"

#include <array>
#include <cstring>
#include <string_view>

namespace pli::picture {

// Takes picture text from the exported entries through one pipeline: EBCDIC input is turned into
// ASCII, the currency string is cut out, repetition factors are expanded, letters are folded, and
// the result goes to the character or the numeric compiler. Descriptors for EBCDIC data are
// adjusted afterwards, because compilation itself works on ASCII. The entries with a replacement
// currency character rewrite the text to use '$' beforehand and patch the finished codes. A
// picture that is rejected leaves the caller's descriptor unwritten.
void raise(int detail) { ORXPERRC(PLI_ERROR, kSubcode, detail); }

namespace {

constexpr int kMaxText = 512;
constexpr int kMaxExpanded = 511;
constexpr int kMaxCurrency = 30;

// A bounded stack buffer of characters.
template <int N> struct Text {
  std::array<char, N> data{};
  int size = 0;
  bool push(char c) {
    if (size >= N)
      return false;
    data[static_cast<size_t>(size++)] = c;
    return true;
  }
  std::string_view view() const { return {data.data(), static_cast<size_t>(size)}; }
};

struct Split {
  Text<kMaxText> p;
  Text<kMaxCurrency> currency;
  bool has_currency = false;
  bool ok = true;
};

// Takes the currency string out of the text; ">" stands in P where it was.
void splitCurrency(std::string_view text, Split &out) {
  size_t i = 0;
  // Stops before the last character, so text of blanks only keeps one blank and is not taken for
  // an empty picture.
  while (i + 1 < text.size() && text[i] == ' ')
    ++i;
  auto fail = [&out] {
    raise(16);
    out.ok = false;
  };
  bool inside = false;
  bool first_inside = false;
  bool after_close = false; // in the run of > B / . , V after a closing >
  bool free_copy = false;
  if (i < text.size()) {
    if (text[i] == '<') {
      inside = first_inside = out.has_currency = true;
      ++i;
    } else if (text[i] == '>') {
      fail();
      return;
    }
  }
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (inside) {
      // With 30 characters stored, the closing '>' is the only one still accepted.
      if (out.currency.size > kMaxCurrency - 1 && !(c == '>' && !first_inside)) {
        fail();
        return;
      }
      // A '>' right after the opening '<' is text, not the end: <>>9 yields the currency string
      // ">" and the picture >9.
      bool literal = first_inside && c == '>';
      first_inside = false;
      if (literal) {
        // Inside the string '<' is an escape for '<' or '>', so <A<>B> yields A>B.
        out.currency.push(c);
      } else if (c == '<') {
        if (i + 1 >= text.size() || (text[i + 1] != '<' && text[i + 1] != '>')) {
          fail();
          return;
        }
        out.currency.push(text[++i]);
      } else if (c == '>') {
        inside = false;
        after_close = true;
        out.p.push('>');
      } else {
        out.currency.push(c);
      }
      continue;
    }
    if (free_copy) {
      out.p.push(c);
      continue;
    }
    if (after_close) {
      if (c == '<') {
        fail();
        return;
      }
      // The first character outside this set ends the run, and from there on the text is copied
      // unexamined, '<' and '>' included; the grammar judges them later.
      if (std::string_view(">B/.,V").find(c) == std::string_view::npos)
        free_copy = true;
      out.p.push(c);
      continue;
    }
    if (c == '<') {
      inside = first_inside = out.has_currency = true;
    } else if (c == '>') {
      fail();
      return;
    } else {
      out.p.push(c);
    }
  }
}

// Expands repetition factors; false after a raised detail.
bool expand(std::string_view p, Text<kMaxExpanded> &out) {
  size_t i = 0;
  while (i < p.size()) {
    char c = p[i];
    // The rest is copied as it stands, because the parentheses of F(2) enclose a scaling factor
    // and must not be expanded as a repetition.
    if (c == 'F' || c == 'f') {
      if (!out.push('F')) {
        raise(15);
        return false;
      }
      for (++i; i < p.size(); ++i)
        if (!out.push(p[i])) {
          raise(15);
          return false;
        }
      return true;
    }
    if (c != '(') {
      if (!out.push(c)) {
        raise(15);
        return false;
      }
      ++i;
      continue;
    }
    ++i;
    while (i < p.size() && p[i] == ' ')
      ++i;
    long count = 0;
    int significant = 0;
    size_t digits = 0;
    while (i < p.size() && p[i] >= '0' && p[i] <= '9') {
      if (count != 0 || p[i] != '0')
        ++significant;
      // Limiting accumulation to six significant digits keeps count from overflowing; longer
      // numbers are rejected below by their digit count.
      if (significant <= 6)
        count = count * 10 + (p[i] - '0');
      ++digits;
      ++i;
    }
    while (i < p.size() && p[i] == ' ')
      ++i;
    // A factor needs a number, a closing parenthesis and a character to repeat, so (3) at the end
    // of the text gives detail 2.
    if (digits == 0 || i >= p.size() || p[i] != ')' || i + 1 >= p.size()) {
      raise(2);
      return false;
    }
    if (significant > 5 || count > kMaxExpanded) {
      raise(15);
      return false;
    }
    char repeated = p[i + 1];
    i += 2;
    // (3)9 becomes 999, and a count of 0 drops the character altogether.
    for (long k = 0; k < count; ++k)
      if (!out.push(repeated)) {
        raise(15);
        return false;
      }
  }
  return true;
}

// Builds the kind-12 record of a character picture.
bool compileCharacter(std::string_view p, uint8_t *desc) {
  // All characters are checked before the first write, so a rejected picture leaves desc alone.
  for (char c : p)
    if (c != 'A' && c != '9' && c != 'X') {
      raise(4);
      return false;
    }
  auto n = static_cast<uint16_t>(p.size());
  desc[0] = 12;
  desc[1] = 0;
  // Copied bytewise since desc need not be aligned. A9X is stored with the count 3 twice, then the
  // codes 0, 4, 8.
  std::memcpy(desc + 2, &n, 2);
  std::memcpy(desc + 4, &n, 2);
  for (size_t k = 0; k < p.size(); ++k)
    desc[6 + k] = p[k] == 'A' ? 0 : p[k] == '9' ? 4 : 8;
  return true;
}

// Compiles ASCII picture text into desc; true when a descriptor was written.
bool compileAscii(std::string_view text, uint8_t *desc, int32_t max_precision) {
  if (text.size() > kMaxText) {
    raise(15);
    text = text.substr(0, kMaxText);
  }
  Split split;
  splitCurrency(text, split);
  if (!split.ok)
    return false;
  Text<kMaxExpanded> p;
  if (!expand(split.p.view(), p))
    return false;
  // Folding waits until the currency string is out of the text, so its letters keep their case.
  // When a '>' is present, folding begins there and lowercase letters ahead of it stay as they
  // are.
  size_t fold_from = p.view().find('>');
  if (fold_from == std::string_view::npos)
    fold_from = 0;
  for (size_t k = fold_from; k < static_cast<size_t>(p.size); ++k)
    if (p.data[k] >= 'a' && p.data[k] <= 'z')
      p.data[k] = static_cast<char>(p.data[k] - 'a' + 'A');
  std::string_view pv = p.view();
  // Reached by empty text and also by a picture such as (0)9 that expands to nothing.
  if (pv.empty()) {
    raise(10);
    return false;
  }
  if (pv.find('=') != std::string_view::npos) {
    raise(2);
    return false;
  }
  // One A or X makes it a character picture; 999 alone is numeric. Letters in the currency string
  // have no say, as they were removed earlier.
  if (pv.find_first_of("AX") != std::string_view::npos) {
    if (split.has_currency) {
      raise(2);
      return false;
    }
    return compileCharacter(pv, desc);
  }
  return compileNumeric(pv, split.currency.view(), max_precision, desc);
}

// The currency string of a numeric descriptor: its characters and count.
uint8_t *currencyChars(uint8_t *desc, int &count) {
  count = 0;
  // The kind is tested first because in a character descriptor byte 8 is already one of the
  // picture's codes.
  if ((desc[0] != 5 && desc[0] != 7) || desc[4] < 2 || desc[8] != 0x94)
    return nullptr;
  count = desc[9];
  return desc + 10;
}

void markEbcdic(uint8_t *desc, bool translate_currency) {
  // The flag is set for character and numeric descriptors alike; the currency text, ASCII until
  // now, is then translated in place.
  desc[1] |= 0x20;
  int count = 0;
  uint8_t *chars = currencyChars(desc, count);
  if (translate_currency && chars != nullptr)
    pliAsciiToEbcdic(chars, chars, count);
}

// EBCDIC text as ASCII in a stack buffer (the codes are a one-to-one mapping).
std::string_view toAscii(const char *text, int32_t length, std::array<char, kMaxText> &buffer) {
  size_t n = length < 0 ? 0 : static_cast<size_t>(length);
  if (n > kMaxText) {
    raise(15);
    n = kMaxText;
  }
  pliEbcdicToAscii(buffer.data(), text, static_cast<int32_t>(n));
  return {buffer.data(), n};
}

std::string_view asciiText(const char *text, int32_t length) {
  return {text, length < 0 ? 0 : static_cast<size_t>(length)};
}

// The replacement currency character: c stands for "$" and "$" is refused.
void compileWithCurrency(std::string_view text, uint8_t *desc, int32_t max_precision, char c,
                         uint8_t stored, bool ebcdic_data, bool translate_currency) {
  size_t n = text.size() & 0x7FFF;
  std::string_view searched = text.substr(0, std::min(n, text.size()));
  // With a '<' present, or with neither '$' nor c in the text, no replacement takes place and no
  // extra byte is stored.
  bool plain = (searched.find('$') == std::string_view::npos &&
                searched.find(c) == std::string_view::npos) ||
               searched.find('<') != std::string_view::npos;
  std::array<char, kMaxText> copy{};
  if (!plain) {
    size_t m = std::min(text.size(), copy.size());
    // c is compared first, so passing '$' itself as c leaves it usable. Otherwise a '$' turns into
    // a zero byte, which both compilers reject.
    for (size_t k = 0; k < m; ++k)
      copy[k] = text[k] == c ? '$' : text[k] == '$' ? '\0' : text[k];
    if (text.size() > kMaxText) {
      raise(15);
    }
    text = {copy.data(), m};
  }
  if (!compileAscii(text, desc, max_precision))
    return;
  if (ebcdic_data)
    markEbcdic(desc, translate_currency);
  if (plain || (desc[0] != 5 && desc[0] != 7))
    return;
  int count = desc[4];
  // The replacement character sits directly behind the codes and is not included in desc[4], so
  // desc needs one byte more than usual.
  desc[8 + count] = stored;
  for (int k = 0; k < count; ++k) {
    uint8_t &code = desc[8 + k];
    if (k == 0 && code == 0x94) {
      // Together with the loop's own step this passes over the marker, the length byte and the
      // text, whose bytes could look like codes.
      k += 1 + desc[9];
      continue;
    }
    if (code == 0x10 || code == 0x14) {
      ++k;
      continue;
    }
    // The three forms of '$', 0x54, 0x58 and 0x5C, become 0x55, 0x59 and 0x5D to refer to the
    // stored character.
    if (code == 0x54 || code == 0x58 || code == 0x5C)
      ++code;
  }
}

} // namespace
} // namespace pli::picture

using namespace pli::picture;

extern "C" {

void ORXPBPIC(const char *text, int32_t length, void *desc, int32_t max_precision) {
  compileAscii(asciiText(text, length), static_cast<uint8_t *>(desc), max_precision);
}

void ORXPBPHC(const char *text, int32_t length, void *desc, int32_t max_precision) {
  auto *d = static_cast<uint8_t *>(desc);
  if (compileAscii(asciiText(text, length), d, max_precision))
    markEbcdic(d, true);
}

// The currency string turns into ASCII along with the rest of the text, so markEbcdic has to
// translate it back.
void ORXPBPEC(const char *text, int32_t length, void *desc, int32_t max_precision) {
  std::array<char, 512> buffer{};
  auto *d = static_cast<uint8_t *>(desc);
  if (compileAscii(toAscii(text, length, buffer), d, max_precision))
    markEbcdic(d, true);
}

void ORXPBPID(const char *text, int32_t length, void *desc, int32_t max_precision, char c) {
  compileWithCurrency(asciiText(text, length), static_cast<uint8_t *>(desc), max_precision, c,
                      static_cast<uint8_t>(c), false, false);
}

// The text is ASCII but the data EBCDIC: c is matched as given and stored in translated form.
void ORXPBPHD(const char *text, int32_t length, void *desc, int32_t max_precision, char c) {
  uint8_t stored = 0;
  pliAsciiToEbcdic(&stored, &c, 1);
  compileWithCurrency(asciiText(text, length), static_cast<uint8_t *>(desc), max_precision, c,
                      stored, true, true);
}

// Here c arrives in EBCDIC: its ASCII form is used to search the converted text, while the
// original byte is what gets stored.
void ORXPBPED(const char *text, int32_t length, void *desc, int32_t max_precision, char c) {
  std::array<char, 512> buffer{};
  char ascii_c = 0;
  pliEbcdicToAscii(&ascii_c, &c, 1);
  compileWithCurrency(toAscii(text, length, buffer), static_cast<uint8_t *>(desc), max_precision,
                      ascii_c, static_cast<uint8_t>(c), true, true);
}

// Character pictures keep a two-byte length, as they can reach 511 characters; numeric ones keep
// theirs in a single byte.
int32_t ORXPBPSZ(const void *desc) {
  const auto *d = static_cast<const uint8_t *>(desc);
  if (d[0] == 12) {
    int16_t n = 0;
    std::memcpy(&n, d + 2, 2);
    return n;
  }
  return d[5];
}

} // extern "C"
