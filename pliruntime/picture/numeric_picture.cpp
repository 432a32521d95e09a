// The numeric picture grammar: checks the expanded picture and fills the
// numeric PICTURE descriptor (kind, precision, scale, codes and field flags).
#include "orxws20.h"
#include "picture_compiler.h"

#include <array>
#include <cstring>

namespace pli::picture {
namespace {

// Compiles a numeric picture in two passes over the same text. Parser goes first, once for the
// fixed-point field or mantissa and once more for an exponent; it counts digit positions and
// notes, in a role table shared by both fields and indexed by text position, how each element is
// used. compileNumeric then walks the text again and picks code bytes from that table and from
// neighbouring characters, so the parse has to be complete before coding starts. The descriptor is
// filled last, after the checks that can reject the picture.
constexpr size_t kMaxCodes = 600;

// Suppress, Floating and FloatingAfter are the roles that change a code later; elsewhere the
// letter itself decides. Z in ZZ9 is Suppress, while the last Z of ZZVZ is Digit.
enum class Role : uint8_t {
  Digit,         // 9 Y T I R and Z/* written as plain digits
  Suppress,      // Z or * keeping its own code
  StaticSymbol,  // sign or currency symbol, static
  Floating,      // floating character before the V
  FloatingAfter, // floating character after the V: a plain digit
  Other,         // CR DB V E K
};

bool isSign(char c) { return c == 'S' || c == '+' || c == '-'; }
bool isCurrency(char c) { return c == '$' || c == '>'; }
bool isSymbol(char c) { return isSign(c) || isCurrency(c); }
bool isInsertion(char c) { return c == 'B' || c == '/' || c == '.' || c == ','; }
bool isFixedDigit(char c) { return c == '9' || c == 'Y' || c == 'T' || c == 'I' || c == 'R'; }
bool isOverpunch(char c) { return c == 'T' || c == 'I' || c == 'R'; }
bool isFirstElement(char c) {
  return std::string_view("9VZ*Y$>+-STIR").find(c) != std::string_view::npos;
}

// Base codes lie 12 apart to leave room for two variants of each: base + 4 inside a floating or
// suppressed run, base + 8 for static use. For '$' these are 0x54, 0x58 and 0x5C, and the next
// base is 0x60.
uint8_t groupCode(char c) {
  switch (c) {
  case 'S':
    return 0x30;
  case '+':
    return 0x3C;
  case '-':
    return 0x48;
  case '$':
    return 0x54;
  case '/':
    return 0x60;
  case '.':
    return 0x6C;
  case ',':
    return 0x78;
  default:
    return 0x88; // '>'
  }
}

// One element of P: its first character position and its text.
struct Element {
  size_t pos = 0;
  char c = 0; // 'C' for CR, 'D' for DB
  bool pair = false;
};

// digits counts positions on both sides of the V and after_v those to its right, so 9V99 gives 3
// and 2.
struct Field {
  int digits = 0;
  int after_v = 0;
  bool has_v = false;
};

class Parser {
public:
  Parser(std::string_view p, std::array<Role, 512> &roles) : p_(p), roles_(roles) {}

  // Next non-insertion element at or after i; c 0 at the end, '?' for an invalid one.
  Element peek(size_t i) const {
    // Insertion characters carry no meaning for the grammar, so a run such as $,$$9 is seen as
    // unbroken. They get their codes in the second pass.
    while (i < p_.size() && isInsertion(p_[i]) && !(p_[i] == 'B' && i > 0 && p_[i - 1] == 'D'))
      ++i;
    Element e;
    e.pos = i;
    if (i >= p_.size())
      return e;
    char c = p_[i];
    if (c == 'C' || c == 'D') {
      char want = c == 'C' ? 'R' : 'B';
      if (i + 1 < p_.size() && p_[i + 1] == want) {
        e.c = c;
        e.pair = true;
      } else {
        e.c = '?';
      }
      return e;
    }
    // An unknown character becomes '?', which matches no branch in field and so ends there as
    // detail 2.
    if (std::string_view("9YZ*EKTIRSV+-$>F").find(c) == std::string_view::npos)
      e.c = '?';
    else
      e.c = c;
    return e;
  }
  size_t after(const Element &e) const { return e.pos + (e.pair ? 2 : 1); }

  // Parses one field from i; returns 0 or the detail; i ends at E, K, F or the end.
  int field(size_t &i, Field &f) {
    char sign_kind = 0, currency_kind = 0; // static leading symbols
    int signs = 0, currencies = 0, overpunch = 0;
    char suppress = 0;       // Z or * of the field
    char floating = 0;       // character of a floating run
    bool run_to_end = false; // the rest of the digit positions belong to one run
    bool digit_part = false;
    bool only_y_or_suppress = true; // of the digit part so far
    bool suppress_after_v = false;
    // Overpunched digits are counted ahead of the parse because one anywhere in the field excludes
    // a separate sign, even a leading one. The R of CR is not such a digit, and the scan stops at
    // E or K so that mantissa and exponent are counted apart.
    for (size_t k = i; k < p_.size(); ++k)
      if (isOverpunch(p_[k]) && !(p_[k] == 'R' && k > 0 && p_[k - 1] == 'C'))
        ++overpunch;
      else if (p_[k] == 'E' || p_[k] == 'K' || p_[k] == 'F')
        break;
    if (overpunch > 1)
      return 6;

    auto take_v = [&](const Element &e) {
      if (f.has_v)
        return false;
      f.has_v = true;
      roles_[e.pos] = Role::Other;
      return true;
    };
    auto digit = [&] {
      ++f.digits;
      if (f.has_v)
        ++f.after_v;
    };

    Element e = peek(i);
    // Leading symbols, static or the start of a floating run.
    for (int n = 0; n < 2 && isSymbol(e.c); ++n) {
      // Looks past one V, so that $V$ is recognized as a floating run and not as a static symbol.
      Element next = peek(after(e));
      if (next.c == 'V')
        next = peek(after(next));
      bool sign = isSign(e.c);
      if ((sign && signs) || (!sign && currencies))
        return 2;
      if (next.c == e.c) {
        if ((sign && sign_kind) || (!sign && currency_kind))
          return 2;
        floating = e.c;
        (sign ? signs : currencies) = 1;
        bool first = true;
        // The first character of a floating run only holds the place of the symbol and adds no
        // digit: $$$9 has 3 digits, two from the run and one from the 9. One V may lie within the
        // run.
        while (e.c == floating || (e.c == 'V' && !f.has_v)) {
          if (e.c == 'V') {
            take_v(e);
            Element n2 = peek(after(e));
            // Once the run has continued past the V it must reach the last digit position, so
            // $$V$9 is refused with detail 2.
            if (n2.c == floating)
              run_to_end = true;
          } else {
            roles_[e.pos] = Role::Floating;
            if (!first)
              digit();
            first = false;
          }
          i = after(e);
          e = peek(i);
        }
        break;
      }
      // A static symbol leaves the loop running, which lets one sign and one currency symbol lead
      // in either order, as in S$99 or a static S before a floating $$$9.
      roles_[e.pos] = Role::StaticSymbol;
      (sign ? sign_kind : currency_kind) = e.c;
      (sign ? signs : currencies) = 1;
      i = after(e);
      e = peek(i);
    }
    if (overpunch && (signs || sign_kind))
      return 2;
    // V first: a run of Z, * or one floating character to the last digit position.
    if (!floating && e.c == 'V') {
      Element next = peek(after(e));
      Element next2 = peek(after(next));
      // A single symbol after the V is not a run; it takes two equal ones, and none of that kind
      // may have appeared before. Here every character counts as a digit, the first included: V$$$
      // has 3 digits, all after the V.
      bool run =
          next.c == 'Z' || next.c == '*' ||
          (isSymbol(next.c) && next2.c == next.c && !(isSign(next.c) ? sign_kind : currency_kind));
      if (run) {
        take_v(e);
        char c = next.c;
        i = after(e);
        e = peek(i);
        while (e.c == c) {
          roles_[e.pos] = isSymbol(c) ? Role::FloatingAfter : Role::Digit;
          digit();
          i = after(e);
          e = peek(i);
        }
        run_to_end = true;
      }
    }
    // Zero suppression.
    if (!floating && !run_to_end && (e.c == 'Z' || e.c == '*')) {
      suppress = e.c;
      while (e.c == suppress || (e.c == 'V' && !f.has_v)) {
        if (e.c == 'V') {
          take_v(e);
          Element next = peek(after(e));
          if (next.c == suppress)
            suppress_after_v = true;
        } else {
          // Z and * keep their own code only left of the V; to its right they are coded like a 9.
          roles_[e.pos] = f.has_v ? Role::Digit : Role::Suppress;
          digit();
        }
        i = after(e);
        e = peek(i);
      }
      if (suppress_after_v)
        run_to_end = true;
    }
    // Digit positions.
    while (!run_to_end) {
      if (isFixedDigit(e.c)) {
        roles_[e.pos] = Role::Digit;
        digit_part = true;
        if (e.c != 'Y')
          only_y_or_suppress = false;
      } else if (e.c == 'Z' || e.c == '*') {
        // A Z or * behind other digits is accepted only while those digits are all Y, and it must
        // match an earlier suppression character. YZ passes, 9Z and ZY* fail.
        if (floating || (suppress && e.c != suppress) || !only_y_or_suppress || !digit_part)
          return 2;
        suppress = e.c;
        roles_[e.pos] = Role::Digit;
        if (f.has_v)
          suppress_after_v = true;
      } else if (e.c == 'V') {
        if (!take_v(e))
          return 2;
        i = after(e);
        e = peek(i);
        continue;
      } else {
        break;
      }
      digit();
      i = after(e);
      e = peek(i);
    }
    // Trailing symbols.
    int trailing_sign = 0, trailing_currency = 0;
    while (true) {
      if (isSign(e.c) || e.c == 'C' || e.c == 'D') {
        // CR and DB count as signs, so they too are excluded by a leading sign or an overpunched
        // digit.
        if (trailing_sign || signs || sign_kind || overpunch)
          return 2;
        trailing_sign = 1;
        roles_[e.pos] = isSign(e.c) ? Role::StaticSymbol : Role::Other;
      } else if (isCurrency(e.c)) {
        if (trailing_currency || currencies || currency_kind)
          return 2;
        trailing_currency = 1;
        roles_[e.pos] = Role::StaticSymbol;
      } else {
        break;
      }
      i = after(e);
      e = peek(i);
    }
    bool field_end = e.c == 0 || e.c == 'E' || e.c == 'K' || e.c == 'F';
    // Without digits the detail depends on where parsing stopped: a lone $ ends cleanly and gives
    // 7, whereas leftover text gives 2.
    if (f.digits == 0)
      return field_end ? 7 : 2;
    if (!field_end)
      return 2;
    return 0;
  }

private:
  std::string_view p_;
  std::array<Role, 512> &roles_;
};

// Field flags of the characters [from, to) whose codes are codes[cfrom, cto).
uint8_t fieldFlags(std::string_view p, size_t from, size_t to, const uint8_t *codes, size_t cfrom,
                   size_t cto) {
  uint8_t flags = 0;
  for (size_t k = cfrom; k < cto; ++k) {
    uint8_t c = codes[k];
    // The byte after an exponent code is a digit count and must not be read as a code.
    if (c == 0x10 || c == 0x14) {
      ++k;
      continue;
    }
    if (c == 0x30 || c == 0x34)
      flags |= 0x40;
    else if (c == 0x3C || c == 0x40)
      flags |= 0x20;
    else if (c == 0x48 || c == 0x4C)
      flags |= 0x10;
    else if (c == 0x54 || c == 0x58 || c == 0x88 || c == 0x8C)
      flags |= 0x08;
  }
  // This part reads the text and not the codes, since a Z after the V and a 9 share code 0x00 and
  // could not be told apart. ZZVZ therefore still counts as having no fixed digit.
  bool star = false, blank = false, fixed = false;
  for (size_t k = from; k < to; ++k) {
    char c = p[k];
    star |= c == '*';
    blank |= c == 'B';
    fixed |= c == '9' || c == 'I' || c == 'T' || c == 'Y' ||
             (c == 'R' && !(k > from && p[k - 1] == 'C'));
  }
  if (!fixed && !(star && blank))
    flags |= 0x04;
  if (star)
    flags |= 0x02;
  return flags;
}

// Tells whether a run ends at the preceding character; the end of the text counts as an end too.
bool isFixedNext(std::string_view p, size_t k) {
  return k >= p.size() || std::string_view("9VYTIR").find(p[k]) != std::string_view::npos;
}

} // namespace

bool compileNumeric(std::string_view p, std::string_view currency, int max_precision,
                    uint8_t *desc) {
  // Details 15, 1, 12 and 11 are raised without a return: if raise comes back, compilation carries
  // on and still yields a descriptor. Details passed to fail end it.
  if (p.size() > 255)
    raise(15);
  bool floating_point = p.find_first_of("EK") != std::string_view::npos;
  std::array<Role, 512> roles{};
  roles.fill(Role::Other);
  Parser parser(p, roles);
  Element first = parser.peek(0);
  auto fail = [](int detail) {
    raise(detail);
    return false;
  };
  if (first.c == 0)
    return fail(2);
  Field mantissa, exponent;
  size_t i = 0;
  size_t field_end = p.size();
  size_t exp_start = p.size();
  int scale = 0;
  if (floating_point) {
    // These tests come before the field parse so that CR, DB or F together with an exponent
    // reports 14 and not a general syntax detail.
    std::string_view rest = p.substr(first.pos);
    if (first.c == 'F' || first.c == 'C' || first.c == 'D' ||
        rest.find("CR") != std::string_view::npos || rest.find("DB") != std::string_view::npos ||
        rest.find('F') != std::string_view::npos)
      return fail(14);
    if (first.c == 'E')
      return fail(7);
  }
  if (!isFirstElement(first.c))
    return fail(2);
  if (int d = parser.field(i, mantissa))
    return fail(d);
  field_end = i;
  if (!floating_point) {
    if (mantissa.digits > max_precision)
      return fail(8);
    Element e = parser.peek(i);
    field_end = e.pos;
    if (e.c == 'F') {
      size_t k = e.pos + 1;
      if (k >= p.size() || p[k] != '(')
        return fail(3);
      ++k;
      bool negative = false;
      if (k < p.size() && (p[k] == '+' || p[k] == '-'))
        negative = p[k++] == '-';
      long value = 0;
      int significant = 0, digits = 0;
      for (; k < p.size() && p[k] >= '0' && p[k] <= '9'; ++k, ++digits) {
        // Leading zeros are not significant. Accumulation stops after six significant digits,
        // which keeps value within 999999 however long the factor is.
        if (value != 0 || p[k] != '0')
          ++significant;
        if (significant <= 6)
          value = value * 10 + (p[k] - '0');
      }
      if (digits == 0 || k >= p.size() || p[k] != ')')
        return fail(3);
      if (k + 1 != p.size())
        return fail(2);
      if (negative)
        value = -value;
      // An out-of-range factor is clamped after the raise, so F(200) continues as 127 and F(-200)
      // as -128.
      if (significant > 5 || value > 127 || value < -128) {
        raise(1);
        value = value < 0 ? -128 : 127;
      }
      scale = static_cast<int>(value);
    } else if (e.c != 0) {
      return fail(2);
    }
  } else {
    if (mantissa.digits > 18)
      return fail(9);
    Element e = parser.peek(i);
    if (e.c != 'E' && e.c != 'K')
      return fail(2);
    field_end = e.pos;
    exp_start = e.pos + 1;
    if (p.find('V', exp_start) != std::string_view::npos)
      return fail(13);
    Element next = parser.peek(exp_start);
    // An exponent letter with nothing but insertion characters behind it goes on with an exponent
    // of 0 digits.
    if (next.c == 0) {
      raise(12);
    } else {
      if (!isFirstElement(next.c))
        return fail(2);
      size_t j = exp_start;
      if (int d = parser.field(j, exponent))
        return fail(d);
      // field also stops at E or K, so a second exponent letter has to be caught here.
      if (parser.peek(j).c != 0)
        return fail(2);
      if (exponent.digits > 4)
        raise(11);
    }
  }

  // Codes.
  std::array<uint8_t, kMaxCodes> codes{};
  size_t n = 0;
  if (!currency.empty()) {
    codes[n++] = 0x94;
    codes[n++] = static_cast<uint8_t>(currency.size());
    for (char c : currency)
      codes[n++] = static_cast<uint8_t>(c);
  }
  // The backward scan for B below must not enter the currency text, where an ASCII comma is 0x2C,
  // the same byte as the code of B.
  size_t code_start = n;
  size_t mantissa_codes_end = 0;
  // A scaling factor gets no codes; it shows up only in the scale byte.
  size_t code_end_chars = floating_point ? p.size() : field_end;
  // One pass of the loop stores at most two bytes, for E or K, hence the margin of 2.
  for (size_t k = 0; k < code_end_chars && n + 2 < kMaxCodes; ++k) {
    char c = p[k];
    if (c == 'C' && k + 1 < p.size() && p[k + 1] == 'R') {
      codes[n++] = 0x24;
      ++k;
      continue;
    }
    if (c == 'D' && k + 1 < p.size() && p[k + 1] == 'B') {
      codes[n++] = 0x28;
      ++k;
      continue;
    }
    switch (c) {
    case '9':
      codes[n++] = 0x00;
      break;
    case 'Y':
      codes[n++] = 0x04;
      break;
    case 'Z':
    case '*':
      codes[n++] = roles[k] == Role::Suppress ? (c == 'Z' ? 0x08 : 0x0C) : 0x00;
      break;
    case 'T':
      codes[n++] = 0x18;
      break;
    case 'I':
      codes[n++] = 0x1C;
      break;
    case 'R':
      codes[n++] = 0x20;
      break;
    case 'V':
      codes[n++] = 0x84;
      break;
    case 'B':
      codes[n++] = 0x2C;
      break;
    case 'E':
    case 'K':
      // Marks where the mantissa's codes end. The exponent's codes start 2 further on, behind the
      // letter's code and its digit count.
      mantissa_codes_end = n;
      codes[n++] = c == 'E' ? 0x10 : 0x14;
      codes[n++] = static_cast<uint8_t>(exponent.digits);
      break;
    case '/':
    case '.':
    case ',': {
      uint8_t g = groupCode(c);
      // Blanks take on no state of their own, so the character before them decides whether an
      // insertion belongs to a run.
      size_t b = n;
      while (b > code_start && codes[b - 1] == 0x2C)
        --b;
      uint8_t last = b > code_start ? codes[b - 1] : 0xFF;
      bool after_float = last == 0x08 || last == 0x0C || last == 0x34 || last == 0x40 ||
                         last == 0x4C || last == 0x58 || last == 0x64 || last == 0x70 ||
                         last == 0x7C || last == 0x8C;
      // In $$,$$9 the comma follows 0x58 and is not followed by a fixed digit, giving 0x7C; in
      // ZZ,999 it ends the run and gives 0x78; in 9,9 it is static, 0x80.
      codes[n++] = after_float ? (isFixedNext(p, k + 1) ? g : g + 4) : g + 8;
      break;
    }
    default: { // sign or currency symbol
      uint8_t g = groupCode(c);
      // The last floating character directly before a fixed digit or V gets the base code, the
      // others base + 4: $$$9 becomes 58 58 54 00.
      if (roles[k] == Role::FloatingAfter)
        codes[n++] = 0x00;
      else if (roles[k] == Role::Floating)
        codes[n++] = isFixedNext(p, k + 1) ? g : g + 4;
      else
        codes[n++] = g + 8;
    }
    }
  }
  int length = 0;
  // V and K take no place in the edited value, while E does, and CR counts as two characters
  // although it has one code.
  for (size_t k = 0; k < code_end_chars; ++k)
    if (p[k] != 'V' && p[k] != 'K')
      ++length;
  // The currency text replaces a single '>': with three characters, >99 has length 3 + 3 - 1 = 5.
  if (!currency.empty())
    length += static_cast<int>(currency.size()) - 1;

  desc[0] = floating_point ? 7 : 5;
  desc[1] = floating_point && mantissa.digits >= 7 ? 0x06 : 0x04;
  desc[2] = static_cast<uint8_t>(mantissa.digits);
  // The scale is stored with a bias of 128: 9V99 gives 130, and 99F(2) gives 126.
  desc[3] = static_cast<uint8_t>(mantissa.after_v - scale + 128);
  desc[4] = static_cast<uint8_t>(n);
  desc[5] = static_cast<uint8_t>(length);
  if (floating_point) {
    desc[6] = fieldFlags(p, 0, field_end, codes.data(), code_start, mantissa_codes_end);
    desc[7] = fieldFlags(p, exp_start, p.size(), codes.data(), mantissa_codes_end + 2, n);
  } else {
    desc[6] = fieldFlags(p, 0, field_end, codes.data(), code_start, n);
    desc[7] = 0;
  }
  // The caller's buffer must hold 8 + n bytes.
  std::memcpy(desc + 8, codes.data(), n);
  return true;
}

} // namespace pli::picture
