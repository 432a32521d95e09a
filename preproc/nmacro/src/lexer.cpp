// The lexer: reads the characters of the current unit and builds the next
// token in the token ring.
#include "nmac_run.h"

#include <cctype>
#include <cstring>
#include <string>

namespace nmac {
namespace {

// Splits the source characters into tokens, one per ORXNLXB call, each built in a slot of the
// token ring. One character is kept pending in RunState with its class; advance() replaces it, and
// a finisher stops with the first character it did not use still pending. scan() picks the
// finisher by class and by the character after, and the spelling collects in a shared text buffer
// until it is interned. An unknown character that is used like a not or an or symbol changes the
// run's class table. previous_text links tokens that touch without a blank.
enum : uint8_t {
  CLASS_INVALID = 0,
  // The lexer's own table gives no character this class or CLASS_NOT; they come from the caller's
  // table or from invalidCharacter().
  CLASS_OR = 1,
  CLASS_NOT = 2,
  // Accepted in names and at their start; it comes from the caller's table, as the own table does
  // not assign it.
  CLASS_EXTRA = 3,
  CLASS_DOUBLE_BYTE = 8,
  CLASS_UNDERSCORE = 27,
  CLASS_BLANK = 38,
  CLASS_FURTHER_INVALID = 43,
};

// Letters take 9 to 23 and digits 24 to 26; isLetter() and isDigit() test these ranges, so other
// classes must stay outside them. A character not listed keeps 0, the bar '|' among them.
struct ClassTable {
  uint8_t c[256] = {};
  ClassTable() {
    const char *letters9 = "CFHJLOPRTVWY";
    for (const char *p = letters9; *p; ++p)
      c[static_cast<uint8_t>(*p)] = 9;
    const std::pair<char, uint8_t> letters[] = {
        {'A', 10}, {'B', 11}, {'D', 12}, {'E', 13}, {'G', 14}, {'I', 15}, {'K', 16},
        {'M', 17}, {'N', 18}, {'Q', 19}, {'S', 20}, {'U', 21}, {'X', 22}, {'Z', 23}};
    for (const auto &[ch, cls] : letters)
      c[static_cast<uint8_t>(ch)] = cls;
    // Lower-case letters copy the class of their upper-case form, so both letter groups have to be
    // set before this.
    for (int ch = 'A'; ch <= 'Z'; ++ch)
      c[ch - 'A' + 'a'] = c[ch];
    // The blank in this literal is skipped; its class 38 comes from the list below.
    for (const char ch : std::string_view("0125678 9"))
      if (ch != ' ')
        c[static_cast<uint8_t>(ch)] = 24;
    c['3'] = 25;
    c['4'] = 26;
    const std::pair<char, uint8_t> others[] = {
        {'+', 4},  {'-', 5},  {'*', 6},   {'/', 7},   {'_', 27}, {'>', 28}, {'<', 29},
        {'=', 30}, {'&', 31}, {'(', 32},  {')', 33},  {'.', 34}, {',', 35}, {';', 36},
        {':', 37}, {' ', 38}, {'\t', 38}, {'\'', 39}, {'%', 41}, {'"', 42}};
    for (const auto &[ch, cls] : others)
      c[static_cast<uint8_t>(ch)] = cls;
  }
};

bool isLetter(uint8_t cls) { return cls >= 9 && cls <= 23; }
bool isDigit(uint8_t cls) { return cls >= 24 && cls <= 26; }
bool isNameChar(uint8_t cls) {
  return isLetter(cls) || isDigit(cls) || cls == CLASS_UNDERSCORE || cls == CLASS_EXTRA;
}

// ---- Character reader

void advance() {
  RunState &s = run();
  char c;
  // A new record is fetched when the current one is used up, so a token can run over a record's
  // end. At end of input the character is 0 with CLASS_EOF, further calls repeat that, and
  // lex_char_position keeps its last value.
  if (s.chars && s.chars < s.chars_end) {
    s.lex_char_at = s.chars;
    c = *s.chars++;
  } else {
    if (s.end_of_input) {
      s.lex_char = 0;
      s.lex_class = CLASS_EOF;
      return;
    }
    c = NEXT_SOURCE_RECORD();
    // The new record's first character is already taken, so its address is one before s.chars.
    s.lex_char_at = s.chars ? s.chars - 1 : nullptr;
    if (s.end_of_input) {
      s.lex_char = 0;
      s.lex_class = CLASS_EOF;
      return;
    }
  }
  s.lex_char = c;
  s.lex_class = s.class_table[static_cast<uint8_t>(c)];
  s.lex_char_position = s.position;
}

// The next character of the current record, or -1.
int peek() {
  const RunState &s = run();
  // The next record is not looked at: a '/' that ends one record and a '*' that begins the next do
  // not open a comment.
  return s.chars && s.chars < s.chars_end ? static_cast<uint8_t>(*s.chars) : -1;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// ---- Token text buffer: 16-bit length and the characters

struct Text {
  // The length sits in the first two bytes of token_text and the characters behind it. All Text
  // objects share this one buffer, so clear() discards the spelling collected before.
  int16_t &length() { return *reinterpret_cast<int16_t *>(run().token_text); }
  char *chars() { return run().token_text + 2; }
  void clear() { length() = 0; }
  void appendRaw(char c) {
    // When the buffer is full, the marker replaces the length. The finishers report it with 3926,
    // and view() falls back on 32765 characters.
    if (length() >= 32765) {
      length() = kOverlongText;
      return;
    }
    chars()[length()++] = c;
  }
  void append(char c) {
    // Folding lets names match the upper-case keyword list; string contents go through appendRaw()
    // and keep their case.
    const uint8_t *fold = run().fold_table;
    appendRaw(fold ? static_cast<char>(fold[static_cast<uint8_t>(c)]) : c);
  }
  bool overlong() { return length() == kOverlongText; }
  std::string_view view() { return {chars(), static_cast<size_t>(overlong() ? 32765 : length())}; }
};

const int16_t *intern(std::string_view text) {
  return INTERN_IN_TABLE(run().name_table, text.data(), static_cast<int32_t>(text.size()));
}

// Take the character into the text and read the next.
void take(Text &text) {
  text.append(run().lex_char);
  advance();
}

// An invalid character at a token start or in a name. Answers true when it was
// made an operator symbol (it stays pending), false when it was skipped.
bool invalidCharacter() {
  RunState &s = run();
  const auto c = static_cast<uint8_t>(s.lex_char);
  const int next = peek();
  if (s.lex_class == CLASS_DOUBLE_BYTE) {
    // There is no double-byte conversion table: the pair is an invalid character.
    addIntegerInsert(c);
    QUEUE_MESSAGE(3550);
    // The second byte is dropped only when it is in the same record, so the first character of the
    // next record is not lost.
    if (next >= 0)
      advance();
    advance();
    return false;
  }
  if (next == '=' || next == '>' || next == '<') {
    // In '^=' an unknown '^' becomes a not symbol. The change goes into the run's table, so it
    // holds from here on and the message is not repeated for that character.
    s.class_table[c] = CLASS_NOT;
    s.lex_class = CLASS_NOT;
    QUEUE_MESSAGE(3557);
    return true;
  }
  if (next == c) {
    // An unknown character written twice, such as '||', becomes the or symbol in the same way. A
    // lone one is reported and skipped.
    s.class_table[c] = CLASS_OR;
    s.lex_class = CLASS_OR;
    QUEUE_MESSAGE(3556);
    return true;
  }
  addIntegerInsert(c);
  QUEUE_MESSAGE(3550);
  advance();
  return false;
}

void report3255(const int16_t *own) {
  RunState &s = run();
  if (!s.previous_text)
    return;
  addNameInsert(s.previous_text);
  addNameInsert(own);
  QUEUE_MESSAGE(3255);
}

// ---- Finishers

void finishIdentifier(LEX_TOKEN &token, Text &text) {
  RunState &s = run();
  if (text.overlong())
    QUEUE_MESSAGE(3926);
  std::string name(text.view());
  const int m = s.identifier_precision;
  // A long name keeps its beginning and its end. With m = 7, ABCDEFGHIJ becomes ABCD and HIJ, that
  // is ABCDHIJ. Zero means no limit.
  if (m > 0 && static_cast<int>(name.size()) > m) {
    name = name.substr(0, static_cast<size_t>((m + 1) / 2)) +
           name.substr(name.size() - static_cast<size_t>(m / 2));
    // The insert is given the interned text because name is a local string.
    addStringInsert(intern(name) ? reinterpret_cast<const char *>(intern(name) + 1) : "",
                    static_cast<int32_t>(name.size()));
    QUEUE_MESSAGE(3546);
  }
  token.kind = LEX_IDENTIFIER;
  const int16_t found = findKeyword(name.data(), static_cast<int32_t>(name.size()));
  if (found) {
    // A short form keeps its own spelling but gets the long form's number: DCL has the text DCL
    // and the value VOC_DECLARE.
    token.value = KEYWORD_LOOKUP(name.data(), static_cast<int32_t>(name.size()));
    token.text = vocabularyText(found);
  } else {
    token.text = INTERN_NAME(name.data(), static_cast<int32_t>(name.size()));
  }
  report3255(token.text);
}

void identifier(LEX_TOKEN &token, Text &text) {
  RunState &s = run();
  if (s.lex_class == CLASS_UNDERSCORE)
    QUEUE_MESSAGE(3553);
  for (;;) {
    if (isNameChar(s.lex_class)) {
      take(text);
    } else if (s.lex_class == CLASS_INVALID || s.lex_class == CLASS_FURTHER_INVALID ||
               s.lex_class == CLASS_DOUBLE_BYTE) {
      // A character turned into an operator symbol ends the name and stays pending. A skipped one
      // does not end it, so AB and CD on either side join into ABCD.
      if (invalidCharacter())
        break;
    } else {
      break;
    }
  }
  finishIdentifier(token, text);
  const char c = s.lex_char;
  // Set after finishIdentifier() has reported the token before, so the next token finds this name
  // only if it touches it.
  s.previous_text =
      s.lex_class != CLASS_EOF && (c == '.' || c == '\'' || c == '"') ? token.text : nullptr;
}

// Digits of a number: underscores are dropped (3652).
int digits(Text &text, std::string &kept) {
  RunState &s = run();
  int count = 0;
  for (;;) {
    if (isDigit(s.lex_class)) {
      kept += s.lex_char;
      take(text);
      ++count;
    } else if (s.lex_class == CLASS_UNDERSCORE) {
      // 1_000 gives the text 1000 and a count of 4; underscore_ok only silences the message.
      if (!s.underscore_ok)
        QUEUE_MESSAGE(3652);
      advance();
    } else {
      return count;
    }
  }
}

// Collects the spelling first, in a fixed order of digits, fraction, exponent and letters, and
// then derives kind, precision and scale from the digit counts. Exceeded limits are reported but
// the token is still built. The scale is stored with 128 added: 1.25 gets precision 3 and scale
// 130.
void number(LEX_TOKEN &token, Text &text) {
  RunState &s = run();
  std::string integer_part;
  std::string fraction;
  digits(text, integer_part);
  bool point = false;
  if (s.lex_char == '.') {
    point = true;
    take(text);
    digits(text, fraction);
  }
  bool exponent = false;
  int exponent_digits = 0;
  char precision_letter = 0;
  const char letter = upper(s.lex_char);
  const bool exponent_letter = letter == 'E' || letter == 'D' || letter == 'Q' || letter == 'S';
  if (s.lex_class != CLASS_EOF && exponent_letter) {
    const int next = peek();
    const bool starts = next >= 0 && (std::isdigit(next) != 0 || next == '+' || next == '-');
    // E begins an exponent even with nothing behind it; D, Q and S need a digit or sign next in
    // the record, so 1D is the number 1 followed by the name D.
    if (starts || letter == 'E') {
      exponent = true;
      if (letter != 'E')
        precision_letter = letter;
      take(text);
      if (s.lex_char == '+' || s.lex_char == '-')
        take(text);
      std::string exponent_text;
      exponent_digits = digits(text, exponent_text);
      if (exponent_digits == 0) {
        QUEUE_MESSAGE(3522);
        // The missing digit is supplied: 1E becomes 1E0 and 1E+ becomes 1E+0.
        text.append('0');
        exponent_digits = 1;
      }
    }
  }
  bool binary = false;
  if (s.lex_class != CLASS_EOF && upper(s.lex_char) == 'B') {
    binary = true;
    take(text);
  }
  // The precision letter may also follow the exponent, as in 1E5D, unless it already served as the
  // exponent letter.
  if (exponent && s.lex_class != CLASS_EOF && !precision_letter) {
    const char suffix = upper(s.lex_char);
    if (suffix == 'D' || suffix == 'Q' || suffix == 'S') {
      precision_letter = suffix;
      take(text);
    }
  }
  bool imaginary = false;
  if (s.lex_class != CLASS_EOF && upper(s.lex_char) == 'I') {
    imaginary = true;
    take(text);
  }
  if (text.overlong())
    QUEUE_MESSAGE(3926);

  const int whole = static_cast<int>(integer_part.size());
  const int fractional = static_cast<int>(fraction.size());
  int total = whole + fractional;
  LexArith arith{1, LEX_DECIMAL, 0, 128};
  int16_t kind = LEX_REAL;
  if (exponent) {
    arith.base = 2;
    const int limit = binary ? 64 : 18;
    // The first message of each pair is for a whole part that fits but goes over the limit with
    // its fraction, the second for a whole part that is too long by itself.
    if (total > limit)
      QUEUE_MESSAGE(whole <= limit ? (binary ? 3287 : 3288) : (binary ? 3923 : 3925));
    if (exponent_digits > (binary ? 5 : 4))
      QUEUE_MESSAGE(binary ? 3922 : 3924);
    if (binary && (integer_part + fraction).find_first_not_of("01") != std::string::npos)
      QUEUE_MESSAGE(3548);
    int precision = total < limit ? total : limit;
    if (precision_letter) {
      QUEUE_MESSAGE(3651);
      const int decimal[] = {16, 18, 6};
      const int bin[] = {53, 64, 21};
      const int which = precision_letter == 'D' ? 0 : precision_letter == 'Q' ? 1 : 2;
      precision = binary ? bin[which] : decimal[which];
    }
    arith.flags = binary ? 0 : LEX_DECIMAL;
    // D, with 16 decimal digits, gets LEX_LONG alone, Q with 18 also LEX_EXTENDED, and S with 6
    // neither. The binary figures 53, 64 and 21 fall out the same way.
    if (precision > (binary ? 21 : 6))
      arith.flags |= LEX_LONG;
    if (precision > (binary ? 53 : 16))
      arith.flags |= LEX_EXTENDED;
    arith.precision = static_cast<uint8_t>(precision);
  } else if (binary) {
    arith.base = 0;
    arith.flags = 0;
    if ((integer_part + fraction).find_first_not_of("01") != std::string::npos)
      QUEUE_MESSAGE(3548);
    if (total > 31) {
      QUEUE_MESSAGE(whole <= 31 ? 3285 : 3920);
      total = 31;
    }
    arith.precision = static_cast<uint8_t>(total);
    // 101.1B has 4 digits, one of them in the fraction: precision 4, scale 129.
    arith.scale = static_cast<uint8_t>(128 + (fractional < total ? fractional : total));
  } else if (!point) {
    int count = whole;
    std::string kept = integer_part;
    if (count > 15) {
      QUEUE_MESSAGE(3921);
      count = 15;
      kept.resize(15);
      // The buffer loses as many characters from its end as there are surplus digits, before the
      // spelling is interned.
      text.length() = static_cast<int16_t>(text.length() - (whole - 15));
    }
    // At equal length, text order is numeric order, so 2147483647 is LEX_INTEGER and 2147483648 is
    // LEX_REAL. Leading zeros count as digits here.
    kind = count < 10 || (count == 10 && kept <= "2147483647") ? LEX_INTEGER : LEX_REAL;
    arith.precision = static_cast<uint8_t>(count);
  } else {
    if (total > 15)
      QUEUE_MESSAGE(whole <= 15 ? 3286 : 3921);
    const int precision = total < 15 ? total : 15;
    const int scale = fractional < precision ? fractional : precision;
    arith.precision = static_cast<uint8_t>(precision);
    arith.scale = static_cast<uint8_t>(128 + scale);
  }
  if (imaginary) {
    // Overrides the kind chosen above, while precision and scale stay.
    kind = LEX_IMAG;
    arith.flags |= LEX_IMAGINARY;
  }
  token.kind = kind;
  token.arith = arith;
  token.text = intern(text.view());
  run().previous_text = nullptr;
}

void checkExtent(const LEX_TOKEN &token) {
  const int32_t end = run().lex_char_position;
  if (positionFile(end) != positionFile(token.position)) {
    QUEUE_MESSAGE(3254);
  } else if (positionLine(end) != positionLine(token.position)) {
    addIntegerInsert(positionLine(end) - positionLine(token.position) + 1);
    QUEUE_MESSAGE(3021);
  }
}

const int16_t *internBytes(const std::string &bytes) { return intern(bytes); }

// A string suffix: A, E, X, B, B3, B4, BX, G, GX, M, XN, XU.
std::string suffix(Text &text) {
  RunState &s = run();
  if (s.lex_class == CLASS_EOF)
    return {};
  const char first = upper(s.lex_char);
  if (std::string_view("AEXBGM").find(first) == std::string_view::npos)
    return {};
  std::string form(1, first);
  take(text);
  if (s.lex_class == CLASS_EOF)
    return form;
  const char second = upper(s.lex_char);
  // A second letter is taken in these pairs only: in 'x'BY the form is B and the Y stays pending
  // for the next token.
  if ((first == 'B' && (second == '3' || second == '4' || second == 'X')) ||
      (first == 'G' && second == 'X') || (first == 'X' && (second == 'N' || second == 'U'))) {
    form += second;
    take(text);
  }
  return form;
}

void string(LEX_TOKEN &token, Text &text) {
  RunState &s = run();
  const char delimiter = s.lex_char;
  // value collects the contents, text the spelling with delimiters and suffix: 'it''s' has the
  // value it's.
  std::string value;
  take(text);
  for (;;) {
    if (s.lex_class == CLASS_EOF) {
      QUEUE_MESSAGE(3961);
      // An unclosed string has used up the input, so the token is the end of the unit and not a
      // constant.
      token.kind = LEX_EOF;
      token.text = intern(text.view());
      s.previous_text = nullptr;
      return;
    }
    if (s.lex_char == delimiter) {
      take(text);
      if (s.lex_class != CLASS_EOF && s.lex_char == delimiter) {
        value += delimiter;
        take(text);
        continue;
      }
      break;
    }
    value += s.lex_char;
    text.appendRaw(s.lex_char);
    advance();
  }
  checkExtent(token);
  const std::string form = suffix(text);
  token.text = intern(text.view());
  if (text.overlong()) {
    QUEUE_MESSAGE(3926);
    // The branches below then build an empty constant. Without this the size might not fit the
    // 16-bit token value.
    value.clear();
  }
  // Both checks only report; the digits are packed all the same. group is the number of digits in
  // a unit, 2 for X and 4 for GX.
  auto packHex = [&](int32_t bad_count_message, int group) {
    std::string bytes((value.size() + 1) / 2, '\0');
    if (value.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      QUEUE_MESSAGE(3551);
    if (value.size() % static_cast<size_t>(group) != 0)
      QUEUE_MESSAGE(bad_count_message);
    const PackedBits packed = PACK_BITS_4(value.data(), static_cast<int32_t>(value.size()),
                                          reinterpret_cast<uint8_t *>(bytes.data()));
    // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2.
    bytes.resize(static_cast<size_t>((packed.bits + 7) / 8));
    return bytes;
  };
  if (form.empty() || form == "A" || form == "E" || form == "M") {
    token.kind = LEX_STRING;
    token.value = static_cast<int16_t>(value.size());
    token.string_value = internBytes(value);
  } else if (form == "X") {
    const std::string bytes = packHex(3628, 2);
    token.kind = LEX_STRING;
    token.value = static_cast<int16_t>(bytes.size());
    token.string_value = internBytes(bytes);
  } else if (form[0] == 'B') {
    std::string bytes(value.size() / 2 + 1, '\0');
    auto *target = reinterpret_cast<uint8_t *>(bytes.data());
    const auto length = static_cast<int32_t>(value.size());
    PackedBits packed;
    if (form == "B") {
      bytes.assign(value.size() / 8 + 1, '\0');
      // assign() can replace the buffer, so the pointer is taken again.
      target = reinterpret_cast<uint8_t *>(bytes.data());
      packed = PACK_BITS_1(value.data(), length, target);
      if (packed.invalid)
        QUEUE_MESSAGE(3549);
    } else if (form == "B3") {
      bytes.assign(value.size() * 3 / 8 + 1, '\0');
      target = reinterpret_cast<uint8_t *>(bytes.data());
      packed = PACK_BITS_3(value.data(), length, target);
      if (packed.invalid)
        QUEUE_MESSAGE(3519);
    } else {
      packed = PACK_BITS_4(value.data(), length, target);
      if (packed.invalid)
        QUEUE_MESSAGE(3551);
    }
    bytes.resize(static_cast<size_t>((packed.bits + 7) / 8));
    token.kind = LEX_BIT_STR;
    // Counts bits, whereas LEX_STRING counts bytes.
    token.value = static_cast<int16_t>(packed.bits);
    token.string_value = internBytes(bytes);
  } else if (form == "G") {
    // Without double-byte content a G string is malformed.
    QUEUE_MESSAGE(3977);
    token.kind = LEX_GRAPHIC_STR;
    token.string_value = internBytes({});
  } else if (form == "GX") {
    const std::string bytes = packHex(3544, 4);
    token.kind = LEX_GRAPHIC_STR;
    // Counted in two-byte units, so four bytes give 2.
    token.value = static_cast<int16_t>(bytes.size() / 2);
    token.string_value = internBytes(bytes);
  } else {
    QUEUE_MESSAGE(3654);
    if (value.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      QUEUE_MESSAGE(3551);
    if (value.size() > 8)
      QUEUE_MESSAGE(3920);
    // At most eight digits go in, which fill the 32 bits; an invalid digit is passed over. '1F'XN
    // gives 1 * 16 + 15 = 31.
    uint32_t natural = 0;
    for (size_t i = 0; i < value.size() && i < 8; ++i)
      if (hexDigitValue(value[i]) >= 0)
        natural = natural * 16 + static_cast<uint32_t>(hexDigitValue(value[i]));
    token.kind = LEX_NATURAL;
    token.value = 4;
    token.natural = natural;
  }
  if (token.kind == LEX_STRING || token.kind == LEX_BIT_STR)
    report3255(token.text);
  // Read after suffix() has taken its letters, so a letter, digit or period pending here starts a
  // token that touches this string.
  const uint8_t next = s.lex_class;
  s.previous_text = (isLetter(next) || isDigit(next) || s.lex_char == '.') && next != CLASS_EOF
                        ? token.text
                        : nullptr;
}

// A comment after "/*": ends at the first "*/".
bool comment() {
  RunState &s = run();
  const int32_t start = s.lex_char_position;
  advance(); // the '*'
  for (;;) {
    if (s.lex_class == CLASS_EOF) {
      QUEUE_MESSAGE(3960);
      return false;
    }
    const char c = s.lex_char;
    advance();
    if (c == '*' && s.lex_class != CLASS_EOF && s.lex_char == '/') {
      if (positionFile(s.lex_char_position) != positionFile(start))
        QUEUE_MESSAGE(3253);
      advance();
      return true;
    }
  }
}

// Takes the pending character when it is NEXT; answers whether it was.
bool follows(Text &text, char next) {
  RunState &s = run();
  // Unlike peek(), this sees the character advance() has fetched, so an operator may continue in
  // the next record.
  if (s.lex_class != CLASS_EOF && s.lex_char == next) {
    take(text);
    return true;
  }
  return false;
}
bool followsClass(Text &text, uint8_t cls) {
  RunState &s = run();
  if (s.lex_class == cls) {
    take(text);
    return true;
  }
  return false;
}

int16_t operatorKind(Text &text) {
  RunState &s = run();
  const uint8_t cls = s.lex_class;
  const char c = s.lex_char;
  take(text);
  // The or and not symbols are recognised by class, because the class table decides which
  // characters they are.
  if (cls == CLASS_OR) {
    if (followsClass(text, CLASS_OR))
      return follows(text, '=') ? LEX_DBL_VRULE_EQUALS : LEX_DBL_VRULE;
    return follows(text, '=') ? LEX_VRULE_EQUALS : LEX_VRULE;
  }
  if (cls == CLASS_NOT) {
    // Not greater means less or equal, and not less means greater or equal.
    if (follows(text, '>'))
      return LEX_LE;
    if (follows(text, '<'))
      return LEX_GE;
    if (follows(text, '='))
      return LEX_NE;
    return LEX_NOT;
  }
  // The longer operator is tried first and characters are taken as they match, so "**=" is built
  // in three steps.
  switch (c) {
  case ')':
    return LEX_RPAREN;
  case ',':
    return LEX_COMMA;
  case ';':
    return LEX_SEMICOLON;
  case '%':
    return LEX_PERCENT;
  case '(':
    return follows(text, ':') ? LEX_LPAREN_COLON : LEX_LPAREN;
  case ':':
    if (follows(text, ')'))
      return LEX_COLON_RPAREN;
    return follows(text, ':') ? LEX_DBL_COLON : LEX_COLON;
  case '=':
    return follows(text, '>') ? LEX_EQUALS_GT : LEX_EQUALS;
  case '>':
    return follows(text, '=') ? LEX_GE : LEX_GT;
  case '<':
    if (follows(text, '='))
      return LEX_LE;
    return follows(text, '>') ? LEX_LT_GT : LEX_LT;
  case '&':
    return follows(text, '=') ? LEX_AND_EQUALS : LEX_AND;
  case '+':
    return follows(text, '=') ? LEX_PLUS_EQUALS : LEX_PLUS;
  case '-':
    if (follows(text, '>'))
      return LEX_LCTR;
    return follows(text, '=') ? LEX_MINUS_EQUALS : LEX_MINUS;
  case '*':
    if (follows(text, '*'))
      return follows(text, '=') ? LEX_DBL_STAR_EQUALS : LEX_DBL_STAR;
    return follows(text, '=') ? LEX_STAR_EQUALS : LEX_STAR;
  case '/':
    return follows(text, '=') ? LEX_SLASH_EQUALS : LEX_SLASH;
  case '.':
    return LEX_PERIOD;
  default:
    return LEX_UNDEFINED;
  }
}

void scan(LEX_TOKEN &token) {
  RunState &s = run();
  Text text;
  for (;;) {
    while (s.lex_class == CLASS_BLANK)
      advance();
    // Set anew after blanks, comments and skipped characters, so position and text belong to the
    // token itself.
    token.position = s.lex_char_position;
    text.clear();
    const uint8_t cls = s.lex_class;
    if (cls == CLASS_EOF) {
      token.kind = LEX_EOF;
      s.previous_text = nullptr;
      return;
    }
    if (isLetter(cls) || cls == CLASS_EXTRA || cls == CLASS_UNDERSCORE)
      return identifier(token, text);
    const int next = peek();
    // A period begins a number only with a digit next in the same record; otherwise it goes on to
    // become LEX_PERIOD.
    if (isDigit(cls) ||
        (s.lex_char == '.' && next >= 0 && isDigit(s.class_table[static_cast<uint8_t>(next)])))
      return number(token, text);
    if (s.lex_char == '\'' || s.lex_char == '"')
      return string(token, text);
    if (s.lex_char == '/' && next == '*') {
      advance();
      if (!comment()) {
        token.kind = LEX_EOF;
        s.previous_text = nullptr;
        return;
      }
      continue;
    }
    if (cls == CLASS_INVALID || cls == CLASS_FURTHER_INVALID || cls == CLASS_DOUBLE_BYTE) {
      // The answer is not needed: the loop starts over, and a reclassified character is met again
      // with its new class and reaches operatorKind(), while a skipped one is gone.
      invalidCharacter();
      continue;
    }
    // No class from 44 up is handled here, though ORing the caller's table into the own one can
    // produce such a value.
    if (cls >= 44)
      LOGIC_ERROR("ORXNLXB");
    const int16_t kind = operatorKind(text);
    if (kind == LEX_UNDEFINED)
      LOGIC_ERROR("ORXNLXB");
    token.kind = kind;
    token.text = intern(text.view());
    s.previous_text = nullptr;
    return;
  }
}

} // namespace

const uint8_t *lexerClassTable() {
  // One constant table for all runs; reclassified characters go into the copy held by the run.
  static const ClassTable table;
  return table.c;
}

LEX_TOKEN *ORXNLXB() {
  RunState &s = run();
  LEX_TOKEN *token;
  // Ring positions count from 1, so slot n is ring[n - 1] and 0 means that no token has been built
  // yet.
  if (s.ring_current == 0) {
    s.ring_current = s.ring_fill = 1;
    token = &s.ring[0];
  } else if (++s.ring_fill > kRingEntries) {
    // A full ring starts over with an error token in the first slot, and no character is read for
    // it. The token that was there is overwritten, so pointers to it no longer show the old one.
    s.ring_current = s.ring_fill = 1;
    token = &s.ring[0];
    *token = LEX_TOKEN{};
    token->kind = LEX_IN_ERROR;
    return token;
  } else {
    token = &s.ring[s.ring_fill - 1];
  }
  *token = LEX_TOKEN{};
  // scan() expects a pending character, so the first call has to read one; later calls find the
  // one left by the token before.
  if (!s.lex_primed) {
    s.lex_primed = true;
    advance();
  }
  scan(*token);
  return token;
}

} // namespace nmac
