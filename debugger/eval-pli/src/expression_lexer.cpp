// The expression lexer's state machine, its finishers and the text store.
#include "expression_lexer.hpp"

#include "pli_eval.hpp"

#include "orxws20.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace plieval {

namespace {

// take() hands out this code with class c_endclass once the text is used up. The default class
// table gives the byte 0x1A the same class, so with that table a 0x1A inside the text also ends
// the scan.
constexpr uint8_t kEnd = 0x1A;
constexpr size_t kMaxText = 4095;
// Marks an overflow: add() refuses characters once length_ is 4095, so a length of 4096 cannot
// arise by counting. It then stays until the token ends, and the finishers test it before they
// read text_.
constexpr size_t kOverflow = 4096;
// Each content character is also added to the token text, so the 4095 limit on the text is met
// long before this one.
constexpr size_t kMaxContent = 32768;

// Character classes.
enum : uint8_t {
  // The numeric order matters. isLetter() and isDelimiter() test ranges of these values, and
  // classOf() takes c_dquote as the highest known class, so a new class has to fit those ranges
  // and that limit.
  c_invalid = 0,
  c_or = 1,
  c_not = 2,
  c_extra = 3,
  c_plus = 4,
  c_minus = 5,
  c_star = 6,
  c_slash = 7,
  c_dbcs = 8,
  c_letter = 9,
  c_b = 10,
  c_d = 11,
  c_e = 12,
  c_g = 13,
  c_i = 14,
  c_k = 15,
  c_m = 16,
  c_n = 17,
  c_q = 18,
  c_s = 19,
  c_u = 20,
  c_x = 21,
  c_z = 22,
  c_digit = 23,
  c_four = 24,
  c_underscore = 25,
  c_gt = 26,
  c_lt = 27,
  c_equals = 28,
  c_and = 29,
  c_lparen = 30,
  c_rparen = 31,
  c_period = 32,
  c_comma = 33,
  c_semicolon = 34,
  c_colon = 35,
  c_blank = 36,
  c_quote = 37,
  c_endclass = 38,
  c_percent = 39,
  c_dquote = 40,
};

bool isLetter(uint8_t c) { return c == c_extra || (c >= c_letter && c <= c_z); }
// The digit 4 has a class of its own because B4 is a literal suffix; everywhere else it has to
// count as a digit.
bool isDigit(uint8_t c) { return c == c_digit || c == c_four; }
bool isQuote(uint8_t c) { return c == c_quote || c == c_dquote; }
// Leaves out letters, digits, the period, the blank, quotes and the invalid class. A number or
// suffixed literal that runs into a character outside this set, other than a blank or an invalid
// one, is yielded as held_marked.
bool isDelimiter(uint8_t c) {
  return c == c_or || c == c_not || (c >= c_plus && c <= c_dbcs) ||
         (c >= c_underscore && c <= c_rparen) || (c >= c_comma && c <= c_colon) ||
         c == c_endclass || c == c_percent;
}

// Bytes not set here stay 0, which is c_invalid. No byte gets c_or, c_not, c_extra or c_dbcs, so
// tokens built on those classes need a table passed through TXT_LEX_TABLES.
const std::array<uint8_t, 256> kDefaultClasses = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) {
    t[c] = c_letter;
    t[c + 32] = c_letter;
  }
  const struct {
    char letter;
    uint8_t cls;
  } letters[] = {{'B', c_b}, {'D', c_d}, {'E', c_e}, {'G', c_g}, {'I', c_i}, {'K', c_k}, {'M', c_m},
                 {'N', c_n}, {'Q', c_q}, {'S', c_s}, {'U', c_u}, {'X', c_x}, {'Z', c_z}};
  // These letters can be a suffix or an exponent letter, so they replace the plain c_letter set
  // above and this loop has to run after that one. Both cases get the same class.
  for (const auto &l : letters) {
    t[static_cast<uint8_t>(l.letter)] = l.cls;
    t[static_cast<uint8_t>(l.letter + 32)] = l.cls;
  }
  for (int c = '0'; c <= '9'; ++c)
    t[c] = c_digit;
  t['4'] = c_four;
  const struct {
    char ch;
    uint8_t cls;
  } others[] = {{'+', c_plus},       {'-', c_minus},     {'*', c_star},   {'/', c_slash},
                {'_', c_underscore}, {'>', c_gt},        {'<', c_lt},     {'=', c_equals},
                {'&', c_and},        {'(', c_lparen},    {')', c_rparen}, {'.', c_period},
                {',', c_comma},      {';', c_semicolon}, {':', c_colon},  {' ', c_blank},
                {'\'', c_quote},     {'%', c_percent},   {'"', c_dquote}};
  for (const auto &o : others)
    t[static_cast<uint8_t>(o.ch)] = o.cls;
  t[kEnd] = c_endclass;
  return t;
}();

// Folds a to z into upper case and leaves other bytes alone. The finishers compare suffixes with
// 'B', 'I' and 'X', so a replacement table has to fold those letters too.
const std::array<uint8_t, 256> kDefaultTranslation = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return t;
}();

// The intern chain: record = next record, 2-byte length, characters.
struct InternRecord {
  // The text starts with its length, low byte first, and runs on past the two declared bytes into
  // the space TXT_INTERN allocates behind the record.
  InternRecord *next;
  uint8_t text[2];
};
InternRecord *internHead = nullptr;
// The pool generation the chain belongs to. When it differs from poolGeneration(), TXT_INTERN
// drops the head without following it.
uint32_t internGeneration = 0;

// Takes both cases because literal content is stored untranslated; -1 means the byte is no hex
// digit.
int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// How a token ends after its finisher.
enum End { held, eaten, held_marked };

// A state machine with one character of lookahead. A token often ends only when the next character
// has been read, so that character is kept in held_ and the following next() starts from it. Scan
// position, mark and lookahead live on between calls, so one object serves one text at a time.
class Lexer {
public:
  // Null selects the default table. The pointers are kept, not copied, so a caller's tables have
  // to outlive the scan and hold 256 entries.
  void tables(const uint8_t *translation, const uint8_t *classes) {
    translation_ = translation != nullptr ? translation : kDefaultTranslation.data();
    classes_ = classes != nullptr ? classes : kDefaultClasses.data();
    dbcs_ = ORXPCGAT();
  }

  // Has to run before the first next() for a text. The text is borrowed and must stay in place
  // until the scan ends; the tables are left as they were.
  void init(const uint8_t *text, size_t length) {
    cursor_ = text;
    end_ = text + length; // one past the last character
    mark_ = nullptr;
    // State 1 reads a fresh character, so the held pair set below is replaced before it is
    // examined.
    start_state_ = 1;
    held_ = kEnd;
    held_class_ = c_endclass;
  }

  void next(TXT_TOKEN *token);

private:
  // The end of the input is always the end, whatever a program's class
  // table makes of 0x1A; a class the machine does not know is invalid.
  void take() {
    if (cursor_ < end_) {
      ch_ = *cursor_++;
      cls_ = classOf(ch_);
    } else {
      ch_ = kEnd;
      cls_ = c_endclass;
    }
  }
  uint8_t classOf(uint8_t b) const {
    return classes_[b] <= c_dquote ? classes_[b] : uint8_t{c_invalid};
  }
  void add(uint8_t c) {
    // One slot of text_ stays free, and later calls for the same token come back here and keep the
    // overflow mark.
    if (length_ >= kMaxText) {
      length_ = kOverflow;
      return;
    }
    text_[length_++] = c;
  }
  bool overflowed() const { return length_ == kOverflow; }
  // Adds a character of a literal's content to the text and the content.
  void addContent(uint8_t c) {
    // Both copies get the raw byte, since translation would change the value of the literal. On
    // overflow the content is left alone too, as the finisher replaces the whole literal.
    if (length_ >= kMaxText) {
      length_ = kOverflow;
      return;
    }
    text_[length_++] = c;
    if (content_length_ < kMaxContent)
      content_[content_length_++] = c;
  }
  void skipLoneBlank() {
    // Applies when exactly one byte is left and it is a blank. It is called after a double-byte
    // pair, so a single trailing blank behind the pair is dropped and the next take() meets the
    // end.
    if (end_ - cursor_ == 1 && classes_[*cursor_] == c_blank)
      ++cursor_;
  }

  void yield(TXT_TOKEN *token, uint16_t kind, End how);
  void operatorToken(TXT_TOKEN *token, uint16_t kind, End how);
  void finish(TXT_TOKEN *token, uint16_t kind, End how);
  void storeText(TXT_TOKEN *token, const uint8_t *chars, size_t length);

  void finishName(TXT_TOKEN *token);
  void finishInteger(TXT_TOKEN *token);
  void finishFixed(TXT_TOKEN *token, bool binary);
  void finishFloat(TXT_TOKEN *token);
  void finishNatural(TXT_TOKEN *token);
  void finishString(TXT_TOKEN *token);
  void finishBits(TXT_TOKEN *token);
  void finishGraphic(TXT_TOKEN *token);
  void finishMixed(TXT_TOKEN *token);
  void setContent(TXT_TOKEN *token, const uint8_t *bytes, size_t length);
  void emptyLiteral(TXT_TOKEN *token, const char *text, uint16_t kind);
  bool checkMark() {
    // mark_ is set when the previous token ended directly against this one. For 12AB the integer
    // 12 is yielded as held_marked, and the name AB then reports 1014. Finishers for numbers do
    // not call this, nor do operators.
    if (mark_ != nullptr) {
      REPORT_MESSAGE(1014);
      return true;
    }
    return false;
  }

  // Double-byte character handling; false when the current character is to
  // be examined again in the current state.
  bool doubleByteStart(int &state);

  const uint8_t *translation_ = kDefaultTranslation.data();
  const uint8_t *classes_ = kDefaultClasses.data();
  const uint8_t *dbcs_ = nullptr;
  const uint8_t *cursor_ = nullptr;
  const uint8_t *end_ = nullptr;
  // Text of the previous token if that one ended as held_marked, otherwise null. yield() replaces
  // it for each token it ends.
  const uint8_t *mark_ = nullptr;
  // Either 1, read a new character first, or 2, go on with held_ and held_class_.
  int start_state_ = 1;
  uint8_t held_ = kEnd, held_class_ = c_endclass;
  uint8_t ch_ = 0, cls_ = 0;
  // Set when the token holds a double-byte character, or when a name contained one that was
  // replaced by its single-byte form. The finishers use it to refuse a literal or to choose how a
  // name is cut.
  bool double_byte_ = false;
  size_t length_ = 0;
  uint8_t text_[kMaxText + 1] = {};
  size_t content_length_ = 0;
  uint8_t content_[kMaxContent] = {};
  // point_ is the 1-based place of the decimal point in text_, and suffix_ the 0-based index of
  // the first letter after the digits; 0 means none. For 12.5E3 they are 3 and 4.
  size_t point_ = 0, suffix_ = 0;
};

Lexer lexer;

void Lexer::storeText(TXT_TOKEN *token, const uint8_t *chars, size_t length) {
  token->text = TXT_INTERN(chars, length);
}

void Lexer::yield(TXT_TOKEN *token, uint16_t kind, End how) {
  token->kind = kind;
  // An eaten token has used up its last character or the blank behind it, so the next call reads
  // on. Otherwise the current character belongs to the next token and is saved with its class.
  if (how == eaten) {
    start_state_ = 1;
  } else {
    start_state_ = 2;
    held_ = ch_;
    held_class_ = cls_;
  }
  mark_ = how == held_marked ? token->text : nullptr;
}

// Operators are not interned: the length, low byte first, and the characters go into the token
// itself. token->text then points into that same token, so it is valid only while the token stays
// where it is and is not refilled.
void Lexer::operatorToken(TXT_TOKEN *token, uint16_t kind, End how) {
  const auto length = static_cast<uint16_t>(length_);
  token->last.short_text[0] = static_cast<uint8_t>(length);
  token->last.short_text[1] = static_cast<uint8_t>(length >> 8);
  token->last.short_text[2] = length_ > 0 ? text_[0] : 0;
  token->last.short_text[3] = length_ > 1 ? text_[1] : 0;
  token->text = token->last.short_text;
  yield(token, kind, how);
}

// Stands in for a literal that was refused, so the caller still receives a token of the expected
// kind, with value length 0. The null passed on is never read because the length is 0.
void Lexer::emptyLiteral(TXT_TOKEN *token, const char *text, uint16_t kind) {
  storeText(token, reinterpret_cast<const uint8_t *>(text), std::strlen(text));
  token->kind = kind;
  token->value_length = 0;
  setContent(token, nullptr, 0);
}

void Lexer::setContent(TXT_TOKEN *token, const uint8_t *bytes, size_t length) {
  // Skips the two length bytes of the interned record. The content is therefore bare bytes, and
  // its length has to be taken from value_length.
  token->last.content = TXT_INTERN(bytes, length) + 2;
}

void Lexer::finishName(TXT_TOKEN *token) {
  // An overflowed name still has its first 4095 characters in text_, so it is shortened like any
  // other long name instead of being replaced.
  size_t length = overflowed() ? kMaxText : length_;
  std::string text(reinterpret_cast<const char *>(text_), length);
  if (length > 31) {
    REPORT_MESSAGE(1013);
    // Names with double-byte characters are cut at the end, and never through a pair: with 30
    // single bytes followed by a pair, 30 are kept, since the pair would reach 32.
    if (double_byte_) {
      size_t keep = 0;
      while (keep < text.size()) {
        const size_t step = classes_[static_cast<uint8_t>(text[keep])] == c_dbcs ? 2 : 1;
        if (keep + step > 31)
          break;
        keep += step;
      }
      text.resize(keep);
    } else {
      // Keeps the first 16 and the last 15 characters, 31 in all. A name of 40 keeps characters 1
      // to 16 and 26 to 40, so long names that differ only in the middle become equal.
      text = text.substr(0, 16) + text.substr(text.size() - 15);
    }
  }
  checkMark();
  storeText(token, reinterpret_cast<const uint8_t *>(text.data()), text.size());
  token->kind = LEX_IDENTIFIER;
}

void Lexer::finishInteger(TXT_TOKEN *token) {
  std::string text(reinterpret_cast<const char *>(text_), overflowed() ? 0 : length_);
  uint16_t kind = LEX_REAL;
  // Without usable digits the token becomes the constant 0, so the caller can go on after the
  // message.
  if (overflowed()) {
    REPORT_MESSAGE(1026);
    text = "0";
    kind = LEX_INTEGER;
  } else if (text.size() > 31) {
    REPORT_MESSAGE(1029);
    text.resize(31);
  } else if (text.size() <= 9 || (text.size() == 10 && text <= "2147483647")) {
    // Up to 2147483647 the kind is LEX_INTEGER. Comparing as text works because both sides have
    // ten digits; 2147483648 stays LEX_REAL. Leading zeros count, so eleven digits are LEX_REAL
    // whatever their value.
    kind = LEX_INTEGER;
  }
  storeText(token, reinterpret_cast<const uint8_t *>(text.data()), text.size());
  // Type, flags, precision and scale. The scale is stored with 128 added, so 128 means scale 0.
  const uint8_t attributes[4] = {PLI_TYPE_FIXED_DEC, PLI_FLAG_DECIMAL,
                                 static_cast<uint8_t>(text.size()), 128};
  std::memcpy(token->last.attributes, attributes, 4);
  token->kind = kind;
}

// Decimal (digits, point, I) and binary (digits, point, B, I) fixed numbers.
void Lexer::finishFixed(TXT_TOKEN *token, bool binary) {
  if (overflowed()) {
    REPORT_MESSAGE(1026);
    storeText(token, reinterpret_cast<const uint8_t *>("0"), 1);
    const uint8_t attributes[4] = {PLI_TYPE_FIXED_DEC, PLI_FLAG_DECIMAL, 1, 128};
    std::memcpy(token->last.attributes, attributes, 4);
    token->kind = LEX_INTEGER;
    return;
  }
  std::string text(reinterpret_cast<const char *>(text_), length_);
  const bool imaginary = text.back() == 'I';
  // s is the number of characters before the suffix letters. 12.5 has no suffix and gives s = 4;
  // 1.01B gives s = 4 from suffix_.
  size_t s = suffix_ != 0 ? suffix_ : (binary ? text.size() - 1 : text.size());
  if (!binary && suffix_ == 0)
    s = imaginary ? text.size() - 1 : text.size();
  std::string digits = text.substr(0, s);
  const std::string tail = text.substr(s); // B, BI, I or nothing
  const size_t p = point_;
  // The point takes up one character of s. For 12.5, s = 4 and p = 3 give precision 3 and scale 1;
  // for 12. they give precision 2 and scale 0.
  size_t precision = p != 0 ? s - 1 : s;
  size_t scale = p != 0 ? s - p : 0;
  if (precision > 31) {
    precision = 31;
    // The point lies among the characters kept, so 32 characters hold 31 digits. With p = 6 there
    // are 5 digits before the point, and the scale becomes 26.
    if (p >= 1 && p <= 30) {
      REPORT_MESSAGE(binary ? 1020 : 1019);
      digits.resize(32);
      scale = 32 - p;
    } else {
      REPORT_MESSAGE(p == 31 ? (binary ? 1020 : 1019) : (binary ? 1027 : 1029));
      digits.resize(31);
      scale = 0;
    }
  }
  if (binary) {
    bool bad = false;
    // Digits other than 0 and 1 become 0 and the number is kept: 12B turns into 10B. The message
    // comes once, however many digits were changed.
    for (char &c : digits) {
      if (c != '0' && c != '1' && c != '.') {
        c = '0';
        bad = true;
      }
    }
    if (bad)
      REPORT_MESSAGE(1021);
  }
  // The suffix was split off before the cut, so a shortened number still ends in its B or I.
  text = digits + tail;
  storeText(token, reinterpret_cast<const uint8_t *>(text.data()), text.size());
  uint8_t flags = binary ? (precision > 15 ? PLI_FLAG_LONG : 0) : PLI_FLAG_DECIMAL;
  if (imaginary)
    flags |= PLI_FLAG_COMPLEX;
  const uint8_t attributes[4] = {binary ? PLI_TYPE_FIXED_BIN : PLI_TYPE_FIXED_DEC, flags,
                                 static_cast<uint8_t>(precision),
                                 static_cast<uint8_t>(scale + 128)};
  std::memcpy(token->last.attributes, attributes, 4);
  token->kind = imaginary ? LEX_IMAG : LEX_REAL;
}

void Lexer::finishFloat(TXT_TOKEN *token) {
  if (overflowed()) {
    REPORT_MESSAGE(1026);
    storeText(token, reinterpret_cast<const uint8_t *>("0"), 1);
    const uint8_t attributes[4] = {PLI_TYPE_FIXED_DEC, PLI_FLAG_DECIMAL, 1, 128};
    std::memcpy(token->last.attributes, attributes, 4);
    token->kind = LEX_INTEGER;
    return;
  }
  std::string text(reinterpret_cast<const char *>(text_), length_);
  const size_t s = suffix_;
  std::string mantissa = text.substr(0, s);
  const char letter = text[s];
  std::string rest = text.substr(s + 1);
  const bool imaginary = !rest.empty() && rest.back() == 'I';
  if (imaginary)
    rest.pop_back();
  const bool binary = !rest.empty() && rest.back() == 'B';
  if (binary)
    rest.pop_back();
  std::string sign;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    sign = rest.substr(0, 1);
    rest.erase(0, 1);
  }
  const size_t p = point_ != 0 && point_ <= s ? point_ : 0;
  size_t m = p != 0 ? s - 1 : s;
  // The most mantissa digits kept: 64 for binary and 18 for decimal.
  const size_t limit = binary ? 64 : 18;
  if (m > limit) {
    m = limit;
    // A point among the kept characters needs one place more. A decimal mantissa of 20 digits with
    // its point in third place keeps 19 characters, which are 18 digits and the point.
    const bool early = p >= 1 && p <= limit - 1;
    mantissa.resize(early ? limit + 1 : limit);
    const bool point_within = p >= 1 && p <= limit;
    REPORT_MESSAGE(binary ? (point_within ? 1022 : 1030) : (point_within ? 1023 : 1033));
  }
  if (binary) {
    bool bad = false;
    for (char &c : mantissa) {
      if (c != '0' && c != '1' && c != '.') {
        c = '0';
        bad = true;
      }
    }
    if (bad)
      REPORT_MESSAGE(1021);
  }
  // Exponent digits are counted as written, leading zeros included. 1E12345 has five, so it
  // reports 1032 and becomes 1E0; a sign would be kept.
  if (rest.size() > (binary ? 5u : 4u)) {
    REPORT_MESSAGE(binary ? 1031 : 1032);
    rest = "0";
  }
  text = mantissa + letter + sign + rest + (binary ? "B" : "") + (imaginary ? "I" : "");
  storeText(token, reinterpret_cast<const uint8_t *>(text.data()), text.size());
  size_t precision = m;
  uint8_t flags = binary ? 0 : PLI_FLAG_DECIMAL;
  // S, D and Q fix the precision whatever the number of digits, while E takes the count of
  // mantissa digits. 1.5E0 gets 2, and 1.5D0 gets 16 and the long flag.
  if (binary) {
    precision = letter == 'S' ? 21 : letter == 'D' ? 53 : letter == 'Q' ? 64 : m;
    if (precision > 21)
      flags |= PLI_FLAG_LONG;
    if (precision > 53)
      flags |= PLI_FLAG_EXTENDED;
  } else {
    precision = letter == 'S' ? 6 : letter == 'D' ? 16 : letter == 'Q' ? 18 : m;
    if (precision > 6)
      flags |= PLI_FLAG_LONG;
    // The flags add up: a precision above 16 carries both the long and the extended flag.
    if (precision > 16)
      flags |= PLI_FLAG_EXTENDED;
  }
  if (imaginary)
    flags |= PLI_FLAG_COMPLEX;
  const uint8_t attributes[4] = {PLI_TYPE_FLOAT, flags, static_cast<uint8_t>(precision), 128};
  std::memcpy(token->last.attributes, attributes, 4);
  token->kind = imaginary ? LEX_IMAG : LEX_REAL;
}

void Lexer::finishNatural(TXT_TOKEN *token) {
  token->kind = LEX_NATURAL;
  token->last.content = nullptr;
  // The value stays 0 on each of the early returns below, so a refused literal still gives a
  // defined number.
  token->last.natural = 0;
  if (overflowed() || double_byte_) {
    REPORT_MESSAGE(overflowed() ? 1026 : 1025);
    storeText(token, reinterpret_cast<const uint8_t *>("0"), 1);
    return;
  }
  storeText(token, text_, length_);
  uint8_t packed[kMaxContent / 2 + 1];
  bool error = false;
  const size_t digits = TXT_PACK_HEX(content_, content_length_, packed, &error);
  if (error) {
    REPORT_MESSAGE(1015);
    return;
  }
  // Eight hex digits fill the 32 bits. Checking here also keeps the shifts below at 24 or less.
  if (digits > 8) {
    REPORT_MESSAGE(1027);
    return;
  }
  // The packed digits are left-justified, so an odd count leaves an empty low half in the last
  // byte. For 1A3 the bytes are 1A 30, the value 0x1A30, and the shift by 4 makes it 0x1A3.
  const size_t bytes = (digits + 1) / 2;
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i)
    value |= uint32_t{packed[i]} << (8 * (bytes - 1 - i));
  if (digits % 2 != 0)
    value >>= 4;
  token->last.natural = value;
}

void Lexer::finishString(TXT_TOKEN *token) {
  token->kind = LEX_STRING;
  if (overflowed() || double_byte_) {
    REPORT_MESSAGE(overflowed() ? 1026 : 1025);
    emptyLiteral(token, "''", LEX_STRING);
    return;
  }
  storeText(token, text_, length_);
  // The text ends in its closing quote or in a suffix letter, so an X here is the suffix and never
  // part of the content.
  if (text_[length_ - 1] == 'X') {
    uint8_t packed[kMaxContent / 2 + 1];
    bool error = false;
    const size_t digits = TXT_PACK_HEX(content_, content_length_, packed, &error);
    // An odd count is reported but still used: ABC packs into AB C0, two bytes. Characters that
    // are no hex digits are left out and reported as 1015.
    if (digits % 2 != 0)
      REPORT_MESSAGE(1016);
    if (error)
      REPORT_MESSAGE(1015);
    const size_t bytes = (digits + 1) / 2;
    token->value_length = static_cast<uint16_t>(bytes);
    setContent(token, packed, bytes);
  } else {
    // A doubled quote is in the content once, so 'it''s' has length 4 although its text has 7
    // characters.
    token->value_length = static_cast<uint16_t>(content_length_);
    setContent(token, content_, content_length_);
  }
  checkMark();
}

void Lexer::finishBits(TXT_TOKEN *token) {
  token->kind = LEX_BIT_STR;
  if (overflowed() || double_byte_) {
    REPORT_MESSAGE(overflowed() ? 1026 : 1025);
    emptyLiteral(token, "''", LEX_BIT_STR);
    return;
  }
  storeText(token, text_, length_);
  uint8_t packed[kMaxContent / 2 + 1];
  bool error = false;
  const uint8_t last = text_[length_ - 1];
  // For B the length is the count of binary digits: '101'B gives 3 bits in the byte A0. The other
  // suffixes, B4 and BX, take hex digits of 4 bits each, so 'F'B4 gives 4 bits in the byte F0.
  if (last == 'B') {
    const size_t bits = TXT_PACK_BITS(content_, content_length_, packed, &error);
    if (error)
      REPORT_MESSAGE(1018);
    token->value_length = static_cast<uint16_t>(bits);
    setContent(token, packed, (bits + 7) / 8);
  } else {
    const size_t digits = TXT_PACK_HEX(content_, content_length_, packed, &error);
    if (error)
      REPORT_MESSAGE(1015);
    // The text limit keeps this below 16384, so it fits 16 bits.
    token->value_length = static_cast<uint16_t>(4 * digits);
    setContent(token, packed, (digits + 1) / 2);
  }
  checkMark();
}

void Lexer::finishGraphic(TXT_TOKEN *token) {
  token->kind = LEX_GRAPHIC_STR;
  if (overflowed()) {
    REPORT_MESSAGE(1026);
    emptyLiteral(token, "''G", LEX_GRAPHIC_STR);
    return;
  }
  // In the hex form four digits make one graphic character and value_length counts characters:
  // eight digits give 4 bytes and length 2. Double-byte characters are refused here, since the
  // content has to be hex digits.
  if (text_[length_ - 1] == 'X') {
    if (double_byte_) {
      REPORT_MESSAGE(1025);
      emptyLiteral(token, "''G", LEX_GRAPHIC_STR);
      return;
    }
    storeText(token, text_, length_);
    uint8_t packed[kMaxContent / 2 + 1];
    bool error = false;
    const size_t digits = TXT_PACK_HEX(content_, content_length_, packed, &error);
    if (digits % 4 != 0)
      REPORT_MESSAGE(1017);
    if (error)
      REPORT_MESSAGE(1015);
    const size_t bytes = (digits + 1) / 2;
    token->value_length = static_cast<uint16_t>((bytes + 1) / 2);
    setContent(token, packed, bytes);
  } else {
    // Without an X the content has to consist of whole pairs whose first bytes are of the
    // double-byte class. One single-byte character, a doubled quote included, turns the literal
    // into an empty one.
    bool pure = content_length_ % 2 == 0 && (content_length_ == 0 || double_byte_);
    for (size_t i = 0; pure && i < content_length_; i += 2)
      pure = classes_[content_[i]] == c_dbcs;
    if (!pure) {
      REPORT_MESSAGE(1028);
      emptyLiteral(token, "''G", LEX_GRAPHIC_STR);
      return;
    }
    storeText(token, text_, length_);
    token->value_length = static_cast<uint16_t>(content_length_ / 2);
    setContent(token, content_, content_length_);
  }
  checkMark();
}

void Lexer::finishMixed(TXT_TOKEN *token) {
  token->kind = LEX_STRING;
  // Single and double-byte characters may be mixed here, so double_byte_ is not checked, and the
  // length counts bytes.
  if (overflowed()) {
    REPORT_MESSAGE(1026);
    emptyLiteral(token, "''", LEX_STRING);
    return;
  }
  storeText(token, text_, length_);
  token->value_length = static_cast<uint16_t>(content_length_);
  setContent(token, content_, content_length_);
}

// These select a finisher and are not token kinds. The finisher sets the kind itself, which can
// depend on the value: f_integer may give LEX_INTEGER or LEX_REAL.
enum Finisher : uint16_t {
  f_name = 100,
  f_integer,
  f_decimal,
  f_binary,
  f_float,
  f_natural,
  f_string,
  f_bits,
  f_graphic,
  f_mixed
};

void Lexer::finish(TXT_TOKEN *token, uint16_t finisher, End how) {
  switch (finisher) {
  case f_name:
    finishName(token);
    break;
  case f_integer:
    finishInteger(token);
    break;
  case f_decimal:
    finishFixed(token, false);
    break;
  case f_binary:
    finishFixed(token, true);
    break;
  case f_float:
    finishFloat(token);
    break;
  case f_natural:
    finishNatural(token);
    break;
  case f_string:
    finishString(token);
    break;
  case f_bits:
    finishBits(token);
    break;
  case f_graphic:
    finishGraphic(token);
    break;
  default:
    finishMixed(token);
    break;
  }
  // This has to come after the finisher. checkMark() needs the mark left by the previous token,
  // and yield() overwrites it with the text of this one.
  yield(token, token->kind, how);
}

bool Lexer::doubleByteStart(int &state) {
  const bool in_name = state == 33;
  // The second byte of the pair is missing, so the lone first byte is reported and dropped.
  if (cursor_ >= end_) {
    REPORT_MESSAGE(1008);
    take();
    return true;
  }
  const uint8_t first = ch_;
  // The table holds one byte for each pair, 256 per first byte from 0x80 on, so first 0x81 and
  // partner 0x40 read entry 320. A result of 0 means that the pair has no single-byte form.
  const uint8_t partner = *cursor_++;
  const uint8_t single =
      first >= 0x80 && dbcs_ != nullptr ? dbcs_[(first - 0x80) * 256 + partner] : 0;
  const uint8_t single_class = single != 0 ? classOf(single) : uint8_t{c_invalid};
  // A pair without a usable single-byte form is a name character in its own right. Both bytes are
  // added untranslated, and the token becomes a name if it was not one yet.
  if (single_class == c_invalid || single_class == c_dbcs) {
    double_byte_ = true;
    add(first);
    add(partner);
    state = 33;
    skipLoneBlank();
    take();
    return true;
  }
  if (in_name)
    double_byte_ = true;
  // The single-byte form takes the place of the pair and is examined again as if it had been
  // written. Digits and the underscore are accepted only inside a name, not as the start of a
  // token.
  if (isLetter(single_class) ||
      (in_name && (isDigit(single_class) || single_class == c_underscore))) {
    ch_ = single;
    cls_ = single_class;
    skipLoneBlank();
    return false;
  }
  // The first byte is dropped and the scan goes on with the second as a character of its own.
  REPORT_MESSAGE(1024);
  ch_ = partner;
  cls_ = classOf(partner);
  return false;
}

void Lexer::next(TXT_TOKEN *token) {
  *token = TXT_TOKEN{};
  // point_, suffix_ and content_length_ are not cleared here; the states that begin a number or a
  // literal do that.
  length_ = 0;
  double_byte_ = false;
  int state = start_state_;
  ch_ = held_;
  cls_ = held_class_;
  // The rows of the operator states: the second character that makes a
  // two-character operator, and what the single one is.
  for (;;) {
    // Keeps the class of the character under examination. take() changes cls_, but the tests that
    // choose the next state after it still need the old class. Looping without take() examines the
    // same character in another state.
    const uint8_t c = cls_;
    switch (state) {
    case 1:
      take();
      state = 2;
      break;
    case 2:
    case 3:
      if (c == c_blank) {
        state = 3;
        do
          take();
        while (cls_ == c_blank);
      } else {
        // Needed after a comment as well: the slash that opened it was added to the text before
        // the star was seen, and would otherwise begin the next token.
        length_ = 0;
        state = 4;
      }
      break;
    case 4: {
      auto addTo = [&](int to) {
        add(translation_[ch_]);
        take();
        state = to;
      };
      if (isLetter(c)) {
        addTo(33);
      } else if (isDigit(c)) {
        addTo(35);
      } else {
        switch (c) {
        case c_or:
          addTo(17);
          break;
        case c_not:
          addTo(21);
          break;
        case c_plus:
          addTo(13);
          break;
        case c_minus:
          addTo(14);
          break;
        case c_star:
          addTo(15);
          break;
        case c_slash:
          addTo(5);
          break;
        case c_gt:
          addTo(19);
          break;
        case c_lt:
          addTo(20);
          break;
        case c_equals:
          addTo(9);
          break;
        case c_and:
          addTo(12);
          break;
        case c_lparen:
          addTo(10);
          break;
        case c_colon:
          addTo(11);
          break;
        case c_period:
          addTo(36);
          break;
        case c_rparen:
        case c_comma:
        case c_semicolon:
          // These three never begin a longer operator, so they end without reading ahead.
          add(translation_[ch_]);
          operatorToken(token,
                        c == c_rparen  ? LEX_RPAREN
                        : c == c_comma ? LEX_COMMA
                                       : LEX_SEMICOLON,
                        eaten);
          return;
        case c_quote:
        case c_dquote:
          // The opening quote goes to the text but not to the content. The two kinds of quote use
          // separate states, so one kind can stand inside the other without doubling.
          content_length_ = 0;
          add(translation_[ch_]);
          take();
          state = c == c_quote ? 22 : 24;
          break;
        case c_dbcs:
          // The result is not needed: the loop examines whatever character is current next, be it
          // a new one or the replacement.
          doubleByteStart(state);
          break;
        case c_underscore:
          REPORT_MESSAGE(1007);
          take();
          break;
        case c_blank:
          state = 3;
          do
            take();
          while (cls_ == c_blank);
          break;
        case c_endclass:
          // The end character stays held, so further calls return LEX_EOF again until init()
          // starts a new text.
          token->kind = LEX_EOF;
          token->text = nullptr;
          start_state_ = 2;
          held_ = ch_;
          held_class_ = cls_;
          mark_ = nullptr;
          return;
        default: // class 0, %
          REPORT_MESSAGE(1008);
          take();
          break;
        }
      }
      break;
    }
    case 5:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: {
      struct Pair {
        uint8_t cls;
        uint16_t kind; // a kind to yield with the character added, or a state
        bool to_state;
      };
      // Indexed by state, so the empty rows keep the numbering in step. 0xFF fills unused pairs
      // and can never match, because classOf() gives nothing above c_dquote.
      static const struct Row {
        uint16_t single;
        Pair pairs[3];
      } rows[22] = {
          {},
          {},
          {},
          {},
          {},
          {LEX_SLASH, {{c_equals, LEX_SLASH_EQUALS, false}, {c_star, 6, true}, {0xFF, 0, false}}},
          {},
          {},
          {},
          {LEX_EQUALS, {{c_gt, LEX_EQUALS_GT, false}, {0xFF, 0, false}, {0xFF, 0, false}}},
          {LEX_LPAREN, {{c_colon, LEX_LPAREN_COLON, false}, {0xFF, 0, false}, {0xFF, 0, false}}},
          {LEX_COLON,
           {{c_rparen, LEX_COLON_RPAREN, false},
            {c_colon, LEX_DBL_COLON, false},
            {0xFF, 0, false}}},
          {LEX_AND, {{c_equals, LEX_AND_EQUALS, false}, {0xFF, 0, false}, {0xFF, 0, false}}},
          {LEX_PLUS, {{c_equals, LEX_PLUS_EQUALS, false}, {0xFF, 0, false}, {0xFF, 0, false}}},
          {LEX_MINUS,
           {{c_gt, LEX_LCTR, false}, {c_equals, LEX_MINUS_EQUALS, false}, {0xFF, 0, false}}},
          {LEX_STAR, {{c_star, 16, true}, {c_equals, LEX_STAR_EQUALS, false}, {0xFF, 0, false}}},
          {LEX_DBL_STAR,
           {{c_equals, LEX_DBL_STAR_EQUALS, false}, {0xFF, 0, false}, {0xFF, 0, false}}},
          {LEX_VRULE, {{c_or, 18, true}, {c_equals, LEX_VRULE_EQUALS, false}, {0xFF, 0, false}}},
          {LEX_DBL_VRULE,
           {{c_equals, LEX_DBL_VRULE_EQUALS, false}, {0xFF, 0, false}, {0xFF, 0, false}}},
          {LEX_GT, {{c_equals, LEX_GE, false}, {0xFF, 0, false}, {0xFF, 0, false}}},
          {LEX_LT, {{c_equals, LEX_LE, false}, {0xFF, 0, false}, {0xFF, 0, false}}},
          {LEX_NOT, {{c_gt, LEX_LE, false}, {c_lt, LEX_GE, false}, {c_equals, LEX_NE, false}}},
      };
      const Row &row = rows[state];
      const Pair *pair = nullptr;
      for (const Pair &p : row.pairs)
        if (p.cls == c)
          pair = &p;
      // The star is not added to the text, and the comment yields no token; the scan goes on to
      // the token behind it.
      if (pair != nullptr && state == 5 && pair->to_state) {
        take(); // a comment begins
        state = 6;
      } else if (pair != nullptr && pair->to_state) {
        // Two characters that may still grow: ** goes to state 16 and a doubled c_or to state 18,
        // where an equals sign makes a longer operator.
        add(translation_[ch_]);
        take();
        state = pair->kind;
      } else if (pair != nullptr) {
        add(translation_[ch_]);
        operatorToken(token, pair->kind, eaten);
        return;
      } else if (state == 15 && c == c_slash) {
        // A comment end without a beginning. State 1 reads past the slash, and the star is cleared
        // from the text before the next token.
        REPORT_MESSAGE(1011);
        state = 1;
      } else if (c == c_blank) {
        operatorToken(token, row.single, eaten);
        return;
      } else if (c == c_invalid) {
        // The state stays the same, so an operator continues across an invalid character: < and =
        // with one between them still make LEX_LE.
        REPORT_MESSAGE(1008);
        take();
      } else {
        operatorToken(token, row.single, held);
        return;
      }
      break;
    }
    case 6:
    case 7:
      // An unclosed comment takes the rest of the text with it, and the token is the end of the
      // input.
      if (c == c_endclass) {
        REPORT_MESSAGE(1009);
        token->kind = LEX_EOF;
        token->text = nullptr;
        start_state_ = 2;
        held_ = kEnd;
        held_class_ = c_endclass;
        mark_ = nullptr;
        return;
      }
      // The second byte of a pair is skipped unseen, as it may have the code of a star or a slash.
      if (c == c_dbcs) {
        if (cursor_ < end_) {
          ++cursor_;
          skipLoneBlank();
        }
        take();
      } else if (c == c_star) {
        take();
        state = 7;
      } else if (state == 7 && c == c_slash) {
        take();
        state = 2;
      } else {
        take();
        state = 6;
      }
      break;
    case 22:
    case 24: {
      const uint8_t quote = state == 22 ? c_quote : c_dquote;
      if (c == quote) {
        // This may be the closing quote or the first of a doubled one, so the content gets nothing
        // yet; the next state decides.
        add(translation_[ch_]);
        take();
        state = state + 1;
      } else if (c == c_dbcs) {
        if (cursor_ >= end_) {
          addContent(ch_);
          take();
        } else {
          // The pair is taken as a unit, so a second byte with the code of a quote does not end
          // the literal. It is stored whole or not at all, and one that does not fit marks the
          // overflow.
          double_byte_ = true;
          const uint8_t first = ch_;
          const uint8_t partner = *cursor_++;
          if (length_ + 2 <= kMaxText - 1) {
            text_[length_++] = first;
            text_[length_++] = partner;
            if (content_length_ + 2 <= kMaxContent) {
              content_[content_length_++] = first;
              content_[content_length_++] = partner;
            }
          } else {
            length_ = kOverflow;
          }
          skipLoneBlank();
          take();
        }
      } else if (c == c_endclass) {
        // The characters collected so far are given up: the result is the end of the input, not a
        // shortened literal.
        REPORT_MESSAGE(1010);
        token->kind = LEX_EOF;
        token->text = nullptr;
        start_state_ = 2;
        held_ = kEnd;
        held_class_ = c_endclass;
        mark_ = nullptr;
        return;
      } else {
        addContent(ch_);
        take();
      }
      break;
    }
    case 23:
    case 25: {
      const uint8_t quote = state == 23 ? c_quote : c_dquote;
      if (c == quote) {
        // A second quote directly behind the first stands for one quote in the value, and the
        // literal goes on in the state it came from.
        addContent(ch_);
        take();
        state = state - 1;
      } else if (c == c_b || c == c_g || c == c_m || c == c_x) {
        add(translation_[ch_]);
        take();
        state = c == c_b ? 28 : c == c_g ? 26 : c == c_m ? 27 : 29;
      } else if (c == c_blank) {
        finish(token, f_string, eaten);
        return;
      } else if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        // Something that could belong to the literal touches it, so the token is marked and a name
        // that follows reports 1014.
        take();
      } else if (isLetter(c) || isDigit(c) || c == c_period) {
        finish(token, f_string, held_marked);
        return;
      } else {
        finish(token, f_string, held);
        return;
      }
      break;
    }
    case 26:
    case 27:
    case 28:
    case 29: {
      const uint16_t finisher = state == 26   ? f_graphic
                                : state == 27 ? f_mixed
                                : state == 28 ? f_bits
                                              : f_string;
      // The suffixes with a second part: GX after G, BX and B4 after B, and XN after X. M has
      // none.
      const bool next_letter = (state == 26 && c == c_x) ||
                               (state == 28 && (c == c_x || c == c_four)) ||
                               (state == 29 && c == c_n);
      if (next_letter) {
        add(translation_[ch_]);
        take();
        state = state == 26 ? 32 : state == 28 ? 31 : 30;
      } else if (c == c_blank) {
        finish(token, finisher, eaten);
        return;
      } else if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        take();
      } else if (isLetter(c) || isDigit(c) || c == c_period || isQuote(c)) {
        finish(token, finisher, held_marked);
        return;
      } else {
        finish(token, finisher, held);
        return;
      }
      break;
    }
    case 30:
    case 31:
    case 32:
    case 43:
    case 44:
    case 45: {
      const uint16_t finisher = state == 30   ? f_natural
                                : state == 31 ? f_bits
                                : state == 32 ? f_graphic
                                : state == 43 ? f_decimal
                                : state == 44 ? f_binary
                                              : f_float;
      if (c == c_blank) {
        finish(token, finisher, eaten);
        return;
      }
      if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        take();
        break;
      }
      // The literal or number is complete here and no character can extend it; what follows only
      // decides whether the token is marked.
      finish(token, finisher, isDelimiter(c) ? held : held_marked);
      return;
    }
    case 33:
      if (isLetter(c) || isDigit(c) || c == c_underscore) {
        add(translation_[ch_]);
        take();
      } else if (c == c_dbcs) {
        doubleByteStart(state);
      } else if (c == c_period || isQuote(c)) {
        finish(token, f_name, held_marked);
        return;
      } else if (c == c_blank) {
        finish(token, f_name, eaten);
        return;
      } else if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        take();
      } else {
        finish(token, f_name, held);
        return;
      }
      break;
    case 35:
      // The first digit is already in the text; clearing here keeps the places of an earlier
      // number out of this one.
      point_ = 0;
      suffix_ = 0;
      state = 38;
      break;
    case 36:
      // A period followed by a digit begins a number such as .5; otherwise it is a token of its
      // own.
      if (isDigit(c)) {
        state = 37;
      } else if (c == c_blank) {
        operatorToken(token, LEX_PERIOD, eaten);
        return;
      } else if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        take();
      } else {
        operatorToken(token, LEX_PERIOD, held);
        return;
      }
      break;
    case 37:
      // The point is the first character of the text.
      point_ = 1;
      suffix_ = 0;
      add(translation_[ch_]);
      take();
      state = 40;
      break;
    case 38:
    case 40: {
      // State 38 has seen digits only and state 40 has also seen the point. This decides whether a
      // point is still allowed and which finisher runs.
      const bool integer = state == 38;
      auto addTo = [&](int to) {
        add(translation_[ch_]);
        take();
        state = to;
      };
      if (isDigit(c)) {
        addTo(state);
      } else if (c == c_d || c == c_e || c == c_q || (!integer && c == c_s)) {
        addTo(50);
      } else if (c == c_s) {
        addTo(48);
      } else if (c == c_b) {
        addTo(46);
      } else if (c == c_i) {
        addTo(47);
      } else if (integer && c == c_period) {
        addTo(39);
      } else if (c == c_underscore) {
        // Underscores between digits are dropped, so 1_000 is stored as 1000 and they do not count
        // towards the precision.
        take();
      } else if (c == c_blank) {
        finish(token, integer ? f_integer : f_decimal, eaten);
        return;
      } else if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        take();
      } else if (isLetter(c) || isQuote(c) || (!integer && c == c_period)) {
        finish(token, integer ? f_integer : f_decimal, held_marked);
        return;
      } else {
        finish(token, integer ? f_integer : f_decimal, held);
        return;
      }
      break;
    }
    case 39:
      // The point was added just before, so the length is its 1-based place: 3 for 12.5.
      point_ = length_;
      state = 40;
      break;
    case 41:
    case 42:
      if (c == c_i) {
        add(translation_[ch_]);
        take();
        state = state == 41 ? 44 : 45;
      } else if (c == c_underscore) {
        take();
      } else if (c == c_blank) {
        finish(token, state == 41 ? f_binary : f_float, eaten);
        return;
      } else if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        take();
      } else {
        finish(token, state == 41 ? f_binary : f_float, isDelimiter(c) ? held : held_marked);
        return;
      }
      break;
    case 46:
    case 47:
    case 48:
    case 50:
      // The index of the letter just added. After an overflow it is meaningless, but the finishers
      // return before they use it.
      suffix_ = length_ - 1;
      state = state == 46 ? 41 : state == 47 ? 43 : state == 48 ? 49 : 51;
      break;
    case 49:
    case 51:
    case 52:
      // One sign is allowed, directly behind the letter; state 52 no longer accepts another.
      if (state != 52 && (c == c_plus || c == c_minus)) {
        add(translation_[ch_]);
        take();
        state = 52;
      } else if (isDigit(c)) {
        add(translation_[ch_]);
        take();
        state = 53;
      } else if (c == c_underscore) {
        take();
      } else if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        take();
      } else {
        // An exponent letter without digits gets a 0, so 1E followed by a blank is stored as 1E0.
        // Nothing is taken, and state 53 examines the same character again.
        REPORT_MESSAGE(1012);
        add('0');
        state = 53;
      }
      break;
    case 53:
      if (isDigit(c)) {
        add(translation_[ch_]);
        take();
      } else if (c == c_b) {
        add(translation_[ch_]);
        take();
        state = 42;
      } else if (c == c_i) {
        add(translation_[ch_]);
        take();
        state = 45;
      } else if (c == c_underscore) {
        take();
      } else if (c == c_blank) {
        finish(token, f_float, eaten);
        return;
      } else if (c == c_invalid) {
        REPORT_MESSAGE(1008);
        take();
      } else if (isLetter(c) || c == c_period || isQuote(c)) {
        finish(token, f_float, held_marked);
        return;
      } else {
        finish(token, f_float, held);
        return;
      }
      break;
    default: // no such state: the input ends
      token->kind = LEX_EOF;
      token->text = nullptr;
      return;
    }
  }
}

} // namespace

const uint8_t *defaultClassTable() { return kDefaultClasses.data(); }
const uint8_t *defaultTranslationTable() { return kDefaultTranslation.data(); }

// Returns the length-prefixed text of a record. Equal bytes give the same pointer within one pool
// generation, so the record is shared and must not be changed. The bytes may be binary, and
// characters may be null if the length is 0.
const uint8_t *TXT_INTERN(const void *characters, size_t length) {
  if (internGeneration != poolGeneration()) {
    internHead = nullptr;
    internGeneration = poolGeneration();
  }
  // The length prefix has two bytes, so anything longer is cut to 65535.
  length = std::min<size_t>(length, 0xFFFF);
  for (InternRecord *r = internHead; r != nullptr; r = r->next)
    if (textLength(r->text) == length &&
        (length == 0 || std::memcmp(r->text + 2, characters, length) == 0))
      return r->text;
  auto *record =
      static_cast<InternRecord *>(GET_STG_KEPT(offsetof(InternRecord, text) + 2 + length));
  record->text[0] = static_cast<uint8_t>(length);
  record->text[1] = static_cast<uint8_t>(length >> 8);
  if (length != 0)
    std::memcpy(record->text + 2, characters, length);
  record->next = internHead;
  internHead = record;
  return record->text;
}

// Packs from the high bit down and returns the number of bits: 1010_1 gives 5 and the byte A8.
// Underscores are skipped silently, other characters are skipped and set the error. Bytes are
// cleared when first used, so the destination needs no preparation but must hold (bits + 7) / 8
// bytes.
size_t TXT_PACK_BITS(const uint8_t *digits, size_t count, uint8_t *destination, bool *error) {
  size_t bits = 0;
  *error = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t c = digits[i];
    if (c == '_')
      continue;
    if (c != '0' && c != '1') {
      *error = true;
      continue;
    }
    if (bits % 8 == 0)
      destination[bits / 8] = 0;
    if (c == '1')
      destination[bits / 8] |= static_cast<uint8_t>(0x80 >> (bits % 8));
    ++bits;
  }
  return bits;
}

// Returns the number of digits, not bytes. The first digit of a pair goes to the high half, so an
// odd count leaves the last low half 0: 1A3 gives 3 and the bytes 1A 30. Underscores and wrong
// characters are treated as in TXT_PACK_BITS.
size_t TXT_PACK_HEX(const uint8_t *digits, size_t count, uint8_t *destination, bool *error) {
  size_t used = 0;
  *error = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t c = digits[i];
    if (c == '_')
      continue;
    const int value = hexValue(c);
    if (value < 0) {
      *error = true;
      continue;
    }
    if (used % 2 == 0)
      destination[used / 2] = static_cast<uint8_t>(value << 4);
    else
      destination[used / 2] |= static_cast<uint8_t>(value);
    ++used;
  }
  return used;
}

void TXT_LEX_TABLES(const uint8_t *translation, const uint8_t *classes) {
  lexer.tables(translation, classes);
}

// Restarts the one shared lexer, so a scan still in progress on another text is lost. Tables
// chosen before stay in force.
void TXT_LEX_INIT(const void *text, size_t length) {
  lexer.init(static_cast<const uint8_t *>(text), length);
}

void TXT_NEXT_LEXEME(TXT_TOKEN *token) { lexer.next(token); }

} // namespace plieval
