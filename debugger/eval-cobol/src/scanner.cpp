// The expression scanner: bytes to tokens. Double-byte characters are known
// from the process code set, read once without changing the process locale.
#include "cob_eval.hpp"

#include <array>
#include <cctype>
#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace {

// The values from c_e to c_z must stay together, since letter_class tests them as a range. Zero is
// left free for cls() to report the end of the text.
enum : int {
  c_digit = 1,
  c_letter = 2,
  c_blank = 3,
  c_plus = 4,
  c_minus = 5,
  c_star = 6,
  c_slash = 7,
  c_equal = 8,
  c_comma = 9,
  c_semicolon = 10,
  c_period = 11,
  c_apostrophe = 12,
  c_quote = 13,
  c_lparen = 14,
  c_rparen = 15,
  c_greater = 16,
  c_less = 17,
  c_colon = 18,
  c_e = 19,
  c_g = 20,
  c_h = 21,
  c_n = 22,
  c_x = 23,
  c_z = 24,
  c_question = 25,
  c_percent = 26,
  c_bang = 27,
  c_cr = 28,
  c_dbcs = 29,
  c_lf = 30,
  c_other = 31,
};

// One table shared by all scanners. It is filled when a scanner is constructed while ready is
// false.
struct Classes {
  std::array<uint8_t, 256> of{};
  bool pairs = false; // a class-29 byte is read with the byte after it
  bool ready = false;
};

Classes &classes() {
  static Classes table;
  return table;
}

void make_classes() {
  Classes &t = classes();
  // The order matters: everything starts as c_other, then the letters are set, and then the
  // letters with a meaning of their own overwrite the general class. Adding 32 reaches the
  // lower-case letter.
  t.of.fill(c_other);
  for (int b = '0'; b <= '9'; ++b)
    t.of[b] = c_digit;
  for (int b = 'A'; b <= 'Z'; ++b)
    t.of[b] = t.of[b + 32] = c_letter;
  const std::pair<char, int> special[] = {{'E', c_e}, {'G', c_g}, {'H', c_h},
                                          {'N', c_n}, {'X', c_x}, {'Z', c_z}};
  for (auto [letter, cls] : special)
    t.of[static_cast<unsigned char>(letter)] = t.of[static_cast<unsigned char>(letter + 32)] = cls;
  const std::pair<char, int> marks[] = {
      {' ', c_blank}, {'+', c_plus},     {'-', c_minus},     {'*', c_star},    {'/', c_slash},
      {'=', c_equal}, {',', c_comma},    {';', c_semicolon}, {'.', c_period},  {'\'', c_apostrophe},
      {'"', c_quote}, {'(', c_lparen},   {')', c_rparen},    {'>', c_greater}, {'<', c_less},
      {':', c_colon}, {'?', c_question}, {'%', c_percent},   {'!', c_bang},    {'\r', c_cr},
      {'\n', c_lf}};
  for (auto [mark, cls] : marks)
    t.of[static_cast<unsigned char>(mark)] = cls;
  t.pairs = false;
  // Without a query the name is empty, matches none of the sets below, and no byte counts as
  // double-byte.
  const std::string set = cob_code_set_query ? cob_code_set_query() : std::string();
  static const char *const lead_sets[] = {"ORX-932", "ORX-942", "ORX-949", "ORX-938", "ORX-936",
                                          "ORX-943", "ORX-948", "ORX-950", "ORX-1381"};
  static const char *const euc_sets[] = {"ORX-eucJP", "ORX-eucKR", "ORX-eucTW", "ORX-eucCN"};
  for (const char *name : lead_sets)
    if (set == name) {
      // The lead-byte ranges the code set query answers.
      const unsigned char ranges[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
      // The ranges are pairs of first and last byte, ended by a zero.
      for (int r = 0; ranges[r] != 0; r += 2)
        for (int b = ranges[r]; b <= ranges[r + 1]; ++b)
          t.of[b] = c_dbcs;
      t.pairs = true;
    }
  // For these sets pairs stays false: both bytes of a character carry the class themselves, so
  // they are stepped over one at a time.
  for (const char *name : euc_sets)
    if (set == name)
      for (int b = 0x80; b <= 0xFF; ++b)
        t.of[b] = b == 0x8E || b == 0x8F ? c_other : c_dbcs;
  t.ready = true;
}

bool letter_class(int c) { return c == c_letter || (c >= c_e && c <= c_z); }
bool hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

std::string cob_process_code_set() {
  locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0))
    return std::string();
  const char *name = nl_langinfo_l(CODESET, locale);
  // The name is copied before the locale is freed, because the returned pointer may belong to it.
  std::string set = name != nullptr ? name : "";
  freelocale(locale);
  return set;
}

// The query can be replaced. A new one takes effect only after cob_reset_scanner_tables, at the
// next scanner constructed.
CobCodeSetQuery cob_code_set_query = cob_process_code_set;

void cob_reset_scanner_tables() { classes().ready = false; }

int cob_code_page() { return 932; }

CobScanner::CobScanner(const std::string &text) : text_(text) {
  if (!classes().ready)
    make_classes();
}

// Returning 0 past the end lets the callers look one or two bytes ahead without checking the
// length. Zero equals none of the classes, so their loops stop there.
int CobScanner::cls(size_t at) const {
  if (at >= text_.size())
    return 0;
  return classes().of[static_cast<unsigned char>(text_[at])];
}

bool CobScanner::lead(size_t at) const { return cls(at) == c_dbcs; }

// Moves to the end of the text, so nothing after an error is scanned and further calls give the
// end token 128.
CobToken CobScanner::reject(uint16_t code, uint16_t diagnostic) {
  CobToken t;
  t.code = code;
  t.diagnostic = diagnostic;
  pos_ = text_.size();
  return t;
}

CobToken CobScanner::next() {
  // Blanks, line ends and comments are skipped in a loop, because any of them may follow another.
  for (;;) {
    if (pos_ >= text_.size())
      return CobToken{128, {}, {}, 0};
    const int c = cls(pos_);
    if (c == c_blank || c == c_lf) {
      ++pos_;
      continue;
    }
    // A carriage return is taken together with the byte after it. At the very end this moves one
    // past the text, which the test above allows for.
    if (c == c_cr) {
      pos_ += 2;
      continue;
    }
    if (c == c_slash && cls(pos_ + 1) == c_star) {
      const size_t close = text_.find("*/", pos_ + 2);
      if (close == std::string::npos)
        return reject(131, 1);
      pos_ = close + 2;
      continue;
    }
    break;
  }
  const size_t start = pos_;
  const int c = cls(start);
  const int after = cls(start + 1);
  auto single = [&](uint16_t code, size_t length) {
    pos_ = start + length;
    return CobToken{code, text_.substr(start, length), {}, 0};
  };
  const bool quote_after = after == c_apostrophe || after == c_quote;
  switch (c) {
  case c_digit:
    return number_or_name(start);
  case c_period:
    // A point begins a number only when a digit follows: .5 is one token.
    if (cls(start + 1) == c_digit)
      return real(start, start);
    return single(101, 1);
  case c_plus:
  case c_minus:
    // A sign directly before a digit belongs to the number: +5 is a single token with code 122,
    // while + 5 gives 116 and then 165.
    if (after == c_digit)
      return number_or_name(start);
    if (after == c_period && cls(start + 2) == c_digit)
      return real(start, start + 1);
    return single(c == c_plus ? 116 : 117, 1);
  case c_apostrophe:
  case c_quote:
    return quoted(start, start, false);
  // This letter, like X, H, G and N below, introduces a literal only when a quote follows at once.
  // Otherwise it begins a name.
  case c_z:
    if (quote_after)
      return quoted(start, start + 1, true);
    return name(start);
  case c_x:
  case c_h:
    if (quote_after)
      return hex_like(start, c == c_x ? 'X' : 'H');
    return name(start);
  case c_g:
  case c_n:
    if (quote_after)
      return graphic(start);
    return name(start);
  case c_letter:
  case c_e:
  case c_dbcs:
    return name(start);
  case c_star:
    return after == c_star ? single(115, 2) : single(114, 1);
  case c_less:
    return after == c_equal ? single(111, 2) : single(110, 1);
  case c_greater:
    return after == c_equal ? single(109, 2) : single(108, 1);
  case c_colon:
    return after == c_greater ? single(120, 2) : single(102, 1);
  case c_slash:
    return single(118, 1);
  case c_equal:
    return single(107, 1);
  case c_comma:
    return single(106, 1);
  case c_semicolon:
    return single(103, 1);
  case c_lparen:
    return single(104, 1);
  case c_rparen:
    return single(105, 1);
  case c_question:
    return single(113, 1);
  case c_bang:
    return single(119, 1);
  default:
    return reject(156, 2);
  }
}

CobToken CobScanner::number_or_name(size_t start) {
  size_t at = start;
  const bool sign = cls(at) == c_plus || cls(at) == c_minus;
  if (sign)
    ++at;
  while (cls(at) == c_digit)
    ++at;
  const int c = cls(at);
  // A name may begin with digits, so an unsigned run of digits followed by a letter is scanned
  // again from its start as a name.
  if (!sign) {
    if (letter_class(c) || c == c_dbcs)
      return name(start);
    if (c == c_minus) {
      // The hyphen belongs to names: 12-3 is one name, and a subtraction needs blanks, as in 12 -
      // 3. A hyphen with nothing usable behind it is rejected.
      const int n = cls(at + 1);
      if (n == c_digit || letter_class(n) || n == c_minus || n == c_dbcs)
        return name(start);
      return reject(156, 3);
    }
  }
  // 12.5 and 12.E5 are reals. In 12. the point is left for the next token.
  if (c == c_period && (cls(at + 1) == c_digit || cls(at + 1) == c_e))
    return real(start, at);
  pos_ = at;
  if (c == c_blank)
    ++pos_;
  const uint16_t code = !sign ? 165 : text_[start] == '+' ? 122 : 123;
  return CobToken{code, text_.substr(start, at - start), {}, 0};
}

CobToken CobScanner::name(size_t start) {
  size_t at = start;
  for (;;) {
    const int c = cls(at);
    if (c == c_dbcs) {
      // The second byte of a pair is skipped unseen, as it may look like any other character. This
      // can step beyond the end of the text, which is checked after the loop.
      at += classes().pairs ? 2 : 1;
    } else if (c == c_digit || letter_class(c)) {
      ++at;
    } else if (c == c_minus) {
      // Hyphens may repeat inside a name but not end it: A--B passes and A- is rejected.
      while (cls(at) == c_minus)
        ++at;
      const int n = cls(at);
      if (!(n == c_digit || letter_class(n) || n == c_dbcs))
        return reject(156, 4);
    } else {
      break;
    }
  }
  if (at > text_.size())
    return reject(156, 5);
  // The limit counts bytes, so a double-byte character uses up two of the 30.
  if (at - start > 30)
    return reject(156, 6);
  std::string folded = text_.substr(start, at - start);
  // The folding makes names independent of case and lets the parser compare words with capitals
  // only.
  for (char &b : folded)
    if (b >= 'a' && b <= 'z')
      b = static_cast<char>(b - 32);
  pos_ = at;
  return CobToken{164, folded, {}, 0};
}

CobToken CobScanner::real(size_t start, size_t at) {
  // AT is the position of the '.'.
  ++at;
  while (cls(at) == c_digit)
    ++at;
  // The exponent may have a sign but needs a digit: 1.5E+3 passes, 1.5E does not.
  if (cls(at) == c_e) {
    ++at;
    if (cls(at) == c_plus || cls(at) == c_minus)
      ++at;
    if (cls(at) != c_digit)
      return reject(156, 7);
    while (cls(at) == c_digit)
      ++at;
  }
  pos_ = at;
  return CobToken{167, text_.substr(start, at - start), {}, 0};
}

// start is where the token begins and quote where its quote stands, one further on for a Z
// literal. The token keeps the text as written in source and the contents in value.
CobToken CobScanner::quoted(size_t start, size_t quote, bool zero) {
  const char q = text_[quote];
  std::string value;
  size_t at = quote + 1;
  for (;;) {
    if (at >= text_.size())
      return reject(156, 8);
    if (text_[at] == q) {
      // A doubled quote adds one quote to the value and scanning goes on.
      if (at + 1 < text_.size() && text_[at + 1] == q) {
        value += q;
        at += 2;
        continue;
      }
      break;
    }
    value += text_[at++];
  }
  // The zero byte becomes part of the value and counts in its length: Z'AB' has three bytes.
  if (zero)
    value += '\0';
  pos_ = at + 1;
  CobToken t{158, text_.substr(start, pos_ - start), value, 0};
  t.diagnostic = 0;
  return t;
}

// Serves both X and H literals. The contents of an X literal are handed on unchecked, while an H
// literal must be 1 to 8 hex digits.
CobToken CobScanner::hex_like(size_t start, char letter) {
  const char q = text_[start + 1];
  std::string content;
  size_t at = start + 2;
  for (;;) {
    if (at >= text_.size())
      return reject(156, 9);
    if (text_[at] == q)
      break;
    // A line break inside the literal, two bytes long, becomes one blank.
    if (text_[at] == '\r') {
      content += ' ';
      at += 2;
      continue;
    }
    content += text_[at++];
  }
  pos_ = at + 1;
  // The source is put together again with a capital X, whichever case was typed.
  if (letter == 'X')
    return CobToken{159, "X" + std::string(1, q) + content + q, content, 0};
  if (content.empty() || content.size() > 8)
    return reject(156, 10);
  for (char &d : content) {
    if (!hex_digit(d))
      return reject(156, 11);
    d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
  }
  // H'1f' gives 0000001F, always eight digits.
  const std::string padded = std::string(8 - content.size(), '0') + content;
  return CobToken{157, padded, padded, 0};
}

CobToken CobScanner::graphic(size_t start) {
  const char q = text_[start + 1];
  size_t at = start + 2;
  // An empty literal is rejected here too, since its closing quote is not a double-byte character.
  if (!lead(at))
    return reject(156, 12);
  std::string content;
  while (at < text_.size() && lead(at)) {
    const size_t width = classes().pairs ? 2 : 1;
    // The last character has lost its second byte.
    if (at + width > text_.size())
      return reject(156, 13);
    content += text_.substr(at, width);
    at += width;
  }
  // The contents must run up to the same quote that opened them. The even count matters where
  // bytes are taken one at a time, as half a character could otherwise pass.
  if (at >= text_.size() || text_[at] != q || content.size() % 2 != 0)
    return reject(156, 14);
  pos_ = at + 1;
  return CobToken{162, text_.substr(start, pos_ - start), content, 0};
}
