// ZAMKIBIF: the built-in function items at run time; ZAMKMKYS, the MACKEYS text.
#include "macro_activation.h"
#include "macro_builtins.h"
#include "macro_code.h"
#include "macro_dictionary.h"
#include "macro_interpreter.h"
#include "macro_numbers.h"
#include "macro_procedures.h"
#include "macro_storage.h"
#include "pp_pli_services.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

using namespace pp::macro;

namespace {

// Runs the built-in function items: the opcode selects the function, its operands are read from
// the item at the cursor, and the result goes into the temporary whose offset the item holds. A
// Call object accompanies each item, gathering the error state while arguments are read and
// applying it when the result is stored, so arguments have to be read before the result is
// written. The helpers above the entries shape text and convert numbers. ZAMKMKYS joins the
// invocation's keyword arguments into one text, which the MACKEYS item returns.
MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_INSTRUCTION current() { return {run().cursor.address}; }
uint8_t *record(int32_t at = 0) { return ZAMKUTR(run().activation, at); }

// One call's working state: the name for messages, the error flag, the result.
class Call {
public:
  explicit Call(const char *name) : name_(name) {}

  // A string argument's text; an unset temporary sets the error flag.
  std::string text(int32_t at) {
    const VALUE_DESCRIPTOR operand = current().operand(at);
    if (unsetOperand(operand))
      error_ = true;
    return operandText(operand);
  }
  // Unlike text, this leaves the error flag alone when the operand gives no value.
  int32_t number(int32_t at) {
    int32_t value = 0;
    fixedOperand(current().operand(at), value);
    return value;
  }
  // Reports with the built-in's name as the insert. The result is not marked in error by this;
  // that takes fail as well.
  void say(int32_t message) { report(message, name_.data(), static_cast<int32_t>(name_.size())); }
  void fail() { error_ = true; }

  void fixedResult(int32_t temporary, int32_t value) {
    // A result in error is stored as 1 and marked through the last argument.
    storeFixed(temporary, error_ ? 1 : value, error_);
  }
  // A CHARACTER result, cut to the substring that follows at SUBSTRING (0: none).
  void textResult(int32_t temporary, std::string value, int32_t substring = 0) {
    if (substring) {
      int32_t at = substring, start = 0, length = 0;
      const bool valid = substringOf(at, start, length);
      // For ABCDE a substring (3,2) ends at 3 + 2 - 1 = 4 and gives CD, while (4,3) ends at 6,
      // past the 5 characters, and is reported. The sum is taken in 64 bits so it cannot overflow.
      // An empty value stays empty without a message.
      if (!value.empty() &&
          (!valid || int64_t{start} + length - 1 > static_cast<int64_t>(value.size()))) {
        say(8722);
        error_ = true;
      } else if (valid && !value.empty()) {
        value = value.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
      }
    }
    // Lengths are kept as 32-bit signed numbers elsewhere, so a longer text ends the run.
    if (value.size() > static_cast<size_t>(INT32_MAX))
      terminate(9400);
    storeText(temporary, error_ ? std::string() : value, error_);
  }

private:
  std::string name_;
  bool error_ = false;
};

const char *nameOf(uint8_t code) {
  for (const BIF_ROW &row : BIF_NAME_TABLE)
    if (row.code == code) {
      // The buffer is reused by the next call on the same thread. That is enough here, because
      // Call copies the name into its own string.
      static thread_local char name[16];
      std::memcpy(name, row.name, 15);
      name[15] = 0;
      // Table names are padded with blanks, which are cut from the end.
      for (int i = 14; i >= 0 && name[i] == ' '; --i)
        name[i] = 0;
      return name;
    }
  return "";
}

// Fills with zeros to the width but does not cut: 7 with width 4 gives 0007, and 12345 keeps all
// five digits.
std::string digits(int32_t value, int width) {
  char field[16];
  std::snprintf(field, sizeof field, "%0*d", width, static_cast<int>(value));
  return field;
}

// Apostrophes inside are doubled, so it's becomes 'it''s'.
std::string quoted(const std::string &s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'')
      out += c;
  }
  return out + "'";
}

std::string commented(std::string s) {
  for (size_t i = 1; i + 1 < s.size(); ++i)
    if (s[i] == '*') {
      if (s[i - 1] == '/')
        s[i] = '>';
      else if (s[i + 1] == '/')
        s[i] = '<';
    }
  return "/*" + s + "*/";
}

// FIXED of a text: decimal digits, or with a final X (hexadecimal), K, M or G.
bool fixedOf(const std::string &t, int32_t &value) {
  // Number of sign characters, 0 or 1, to be stepped over.
  const size_t p = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  // An empty text or a sign alone is not a number.
  if (t.size() <= p)
    return false;
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
  const bool hex = last == 'X';
  const bool scaled = last == 'K' || last == 'M' || last == 'G';
  const size_t end = hex || scaled ? t.size() - 1 : t.size();
  for (size_t i = p; i < end; ++i) {
    const char c = t[i];
    // The letters A to F count as digits only when the text ends in X, so 1AX passes and 1A does
    // not.
    if (!(std::isdigit(static_cast<unsigned char>(c)) ||
          (hex && std::isxdigit(static_cast<unsigned char>(c)))))
      return false;
  }
  MACRO_RUN_STATE &r = run();
  // The sign is left out of the field and applied to the result afterwards. The string has to live
  // until ZAMKCVB has run, since cv_field points into it.
  std::string literal = t.substr(p, std::min<size_t>(t.size() - p, 100));
  r.cv_field = literal.data();
  r.cv_width = static_cast<int16_t>(literal.size());
  // Cleared beforehand, so that an error left by an earlier conversion is not taken for this one.
  r.cv_error = 0;
  ZAMKCVB();
  if (r.cv_error)
    return false;
  value = t[0] == '-' ? -r.cv_value : r.cv_value;
  return true;
}

int32_t indexOf(const std::string &s, const std::string &t, int32_t start) {
  // An empty search string, or one longer than the text, is answered with 0 without a search.
  if (t.empty() || t.size() > s.size())
    return 0;
  return run().pli->ORXPBCIN(s.data(), static_cast<int32_t>(s.size()), t.data(),
                             static_cast<int32_t>(t.size()), start);
}

} // namespace

extern "C" {

// Answers a newly allocated table and the number of characters in it. The caller frees the table.
void ZAMKMKYS(int16_t *table, int32_t *length) {
  std::string text;
  const int32_t index = argumentIndexAt();
  // The index holds a count and then one 4-byte record offset for each argument, so the entry for
  // k = 2 is at index + 12.
  const int32_t count = load<int32_t>(record(index));
  std::vector<std::string> given;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t entry = load<int32_t>(record(index + 4 + 4 * k));
    const int32_t name_length = record(entry)[KW_NAME_LENGTH];
    const std::string name(reinterpret_cast<const char *>(record(entry)),
                           static_cast<size_t>(name_length));
    // Entries without a name and the VBLTRC entry are left out of the text.
    if (name_length == 0 || name == "VBLTRC")
      continue;
    const int32_t position = load<int32_t>(record(entry + KW_POSITION));
    const int32_t n = load<int32_t>(record(entry + KW_LENGTH));
    // Positions count from 1: position 1 is the byte at AR_FIXED_SIZE in the activation record.
    given.emplace_back(reinterpret_cast<const char *>(record(AR_FIXED_SIZE + position - 1)),
                       static_cast<size_t>(n));
  }
  for (size_t i = 0; i < given.size(); ++i) {
    text += given[i];
    // A blank separates two arguments unless the first is empty or ends in a parenthesis: A(1), B
    // and C(2) give A(1)B C(2).
    if (i + 1 < given.size() && !given[i].empty() && given[i].back() != ')')
      text += ' ';
  }
  // At least one byte is asked for, so a table is allocated even when there are no arguments. The
  // length answered is then 0.
  int32_t size = std::max<int32_t>(static_cast<int32_t>(text.size()), 1);
  *table = ZAMKUALB(&size, 0, KIND_STR);
  std::memcpy(ZAMKUTR(*table, 0), text.data(), text.size());
  *length = static_cast<int32_t>(text.size());
}

void ZAMKIBIF() {
  MACRO_RUN_STATE &r = run();
  MACRO_DRIVER_STATE &d = r.driver;
  const uint8_t code = current().opcode();
  Call call(nameOf(code));
  // Stores a text for the items that take no arguments, with the optional substring that may
  // follow the item.
  const auto no_argument = [&](const std::string &value) {
    const bool substring = current().at[BS_FLAGS] & BS_SUBSTRING_FOLLOWS;
    call.textResult(current().get<int32_t>(BS_RESULT), value, substring ? BS_SUBSTRING : 0);
  };
  // Stores a FIXED result for the same kind of item; the column and the return code use it too,
  // not just the margins.
  const auto margin = [&](int32_t value) {
    call.fixedResult(current().get<int32_t>(BR_RESULT), value);
  };
  switch (code) {
  case 0xC4: // MACCOL
    margin(r.interpreter.invocation_column);
    break;
  case 0xB8: // MACLMAR
  case 0xC0: // MACGLMAR
    margin(d.left_margin);
    break;
  case 0xB9: // MACRMAR
  case 0xC1: // MACGRMAR
    margin(d.right_margin);
    break;
  case 0xD2: // MACRETCODE
    margin(load<int16_t>(record(AR_LAST_RETURN_CODE)));
    break;
  case 0xC5: // SYSPARM, MACPARM
    // The lambdas refer to call itself, so replacing it here changes the name that a message from
    // no_argument shows.
    call = Call("SYSPARM");
    no_argument(std::string(d.sysparm, static_cast<size_t>(d.sysparm_length)));
    break;
  case 0xC2: // MACCONC
    no_argument("%");
    break;
  case 0xBF: // MACINDEX
    // The sign of the stored number is dropped and zeros are filled in, so -7 gives 0007.
    no_argument(digits(std::abs(load<int16_t>(record(AR_INVOCATION))), 4).substr(0, 4));
    break;
  case 0xB2: // MACNAME
    no_argument(
        std::string(r.current_name, static_cast<size_t>(std::min(r.current_name_length, 100))));
    break;
  case 0xB7: // MACTIME
    // compile_date holds 17 characters: MACDATE takes the first 8, MACTIME the 6 after them, and
    // COMPILEDATE the whole field.
    no_argument(std::string(d.compile_date + 8, 6));
    break;
  case 0xB6: // MACDATE
    no_argument(std::string(d.compile_date, 8));
    break;
  case 0x74: // COMPILEDATE
    no_argument(std::string(d.compile_date, 17));
    break;
  case 0xA4: // COMPILETIME
    no_argument(compileTime());
    break;
  case 0xD3: { // MACECHO
    const int32_t n = load<int32_t>(record(AR_ECHO_LENGTH));
    const int32_t at = load<int32_t>(record(AR_ECHO_OFFSET));
    // The stored length is one more than the text answered: 12 gives 11 characters, and 1 or less
    // gives an empty text.
    no_argument(
        n > 1 ? std::string(reinterpret_cast<const char *>(record(at)), static_cast<size_t>(n - 1))
              : std::string());
    break;
  }
  case 0xB3: { // MACLABEL
    const int32_t n = load<int32_t>(record(AR_LABEL_LENGTH));
    // A negative length is taken as 0, since as an unsigned size it would be huge.
    no_argument(std::string(reinterpret_cast<const char *>(record(AR_FIXED_SIZE + 1)),
                            static_cast<size_t>(std::max(n, 0))));
    break;
  }
  case 0xC6: { // MACKEYS
    int16_t table = 0;
    int32_t length = 0;
    ZAMKMKYS(&table, &length);
    // The text is copied before its table is freed.
    const std::string keys(reinterpret_cast<const char *>(ZAMKUTR(table, 0)),
                           static_cast<size_t>(length));
    ZAMKUFLB(table);
    no_argument(keys);
    break;
  }
  case 0xA3: // COUNTER
    no_argument(nextCounter());
    break;
  case 0xC8: // SYSRULESMOD
    no_argument("");
    break;
  case 0xC9: // SYSTEM, SYSENVLIST
    // Two names share this code, so the language mode decides which one messages show.
    call = Call(r.language_mode == 0 ? "SYSTEM" : "SYSENVLIST");
    no_argument(systemWords(d.system));
    break;
  case 0xC7: // SYSVERSION
    // The text is 31 characters long: 22 from the version field and 9 blanks.
    no_argument(std::string(d.version, 22) + std::string(9, ' '));
    break;
  case 0xA1: { // COLLATE
    std::string table(256, ' ');
    for (int i = 0; i < 256; ++i)
      table[static_cast<size_t>(i)] =
          static_cast<char>(d.collating_sequence ? d.collating_sequence[i] : i);
    no_argument(table);
    break;
  }
  case 0xB5: { // LENGTH
    const std::string s = call.text(B1_ARGUMENT);
    call.fixedResult(current().get<int32_t>(B1_RESULT), static_cast<int32_t>(s.size()));
    break;
  }
  case 0xBA: // QUOTE
    call.textResult(current().get<int32_t>(B1_RESULT), quoted(call.text(B1_ARGUMENT)));
    break;
  case 0xBB: // COMMENT
    call.textResult(current().get<int32_t>(B1_RESULT), commented(call.text(B1_ARGUMENT)));
    break;
  case 0xBE: { // FIXED
    const std::string s = call.text(B1_ARGUMENT);
    int32_t value = 0;
    // A text that is no number is reported, and fixedResult then stores 1 marked in error.
    if (!fixedOf(s, value)) {
      call.say(8667);
      call.fail();
    }
    call.fixedResult(current().get<int32_t>(B1_RESULT), value);
    break;
  }
  case 0xCA: { // SYSENVQUERY
    const std::string s = call.text(B1_ARGUMENT);
    int32_t found = 0;
    // Names of fewer than 2 or more than 8 characters are answered with 0 without a search.
    if (s.size() >= 2 && s.size() <= 8) {
      std::string upper = s;
      for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // The blanks on both sides make the search match whole words, so part of a longer word is
      // not found.
      found = systemWords(d.system).find(" " + upper + " ") != std::string::npos ? 1 : 0;
    }
    call.fixedResult(current().get<int32_t>(B1_RESULT), found);
    break;
  }
  case 0xBD: { // CHAR
    const bool given = current().at[CH_FLAGS] & CH_WIDTH_GIVEN;
    const int32_t n = call.number(CH_VALUE);
    int32_t w = given ? call.number(CH_WIDTH) : -1;
    // A width outside 0 to 15 is reported, and the number is then formatted as if no width had
    // been given; -1 stands for that.
    if (given && (w < 0 || w > 15)) {
      call.say(8301);
      w = -1;
    }
    call.textResult(current().get<int32_t>(CH_RESULT), charText(n, w));
    break;
  }
  case 0xBC: { // REPEAT
    const std::string s = call.text(RP_STRING);
    // The count is of additional copies: AB with 2 gives ABABAB, and with 0 gives AB once. A
    // negative count is reported and taken as 0.
    int64_t n = call.number(RP_COUNT);
    if (n < 0) {
      call.say(8301);
      n = 0;
    }
    // Tested in 64 bits before any memory is reserved, so too large a result ends the run here.
    if (static_cast<int64_t>(s.size()) * (n + 1) > INT32_MAX)
      terminate(9400);
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n + 1));
    for (int64_t i = 0; i <= n; ++i)
      out += s;
    call.textResult(current().get<int32_t>(RP_RESULT), out);
    break;
  }
  case 0xC3: { // INDEX
    const std::string s = call.text(IX_STRING);
    const std::string t = call.text(IX_SECOND);
    const int64_t start = call.number(IX_START);
    int32_t found = 0;
    // A start one past the end is accepted. Anything further out, or below 1, is reported and
    // gives 0.
    if (start < 1 || start > static_cast<int64_t>(s.size()) + 1)
      call.say(8302);
    else
      found = indexOf(s, t, static_cast<int32_t>(start));
    call.fixedResult(current().get<int32_t>(IX_RESULT), found);
    break;
  }
  case 0xD0: { // VERIFY
    const std::string s = call.text(IX_STRING);
    const std::string set = call.text(IX_SECOND);
    const int64_t start = call.number(IX_START);
    int32_t found = 0;
    if (start < 1 || start > static_cast<int64_t>(s.size()) + 1) {
      call.say(8302);
    } else if (!s.empty() && start <= static_cast<int64_t>(s.size())) {
      std::array<uint8_t, 256> table;
      // Characters of the set get 0 and the others 1, so what the search looks for is a character
      // outside the set.
      table.fill(1);
      for (char c : set)
        table[static_cast<uint8_t>(c)] = 0;
      found = r.pli->ORXPBCVE(s.data(), static_cast<int32_t>(s.size()), static_cast<int32_t>(start),
                              1, table.data());
    }
    call.fixedResult(current().get<int32_t>(IX_RESULT), found);
    break;
  }
  case 0xA2: { // SUBSTR
    const std::string s = call.text(SU_STRING);
    const int64_t length = static_cast<int64_t>(s.size());
    const int64_t i = call.number(SU_START);
    // Without a length the rest of the string is taken: ABCDE from 3 gives 5 - 3 + 1 = 3
    // characters, CDE.
    int64_t j =
        (current().at[SU_FLAGS] & SU_LENGTH_GIVEN) ? call.number(SU_LENGTH) : length - i + 1;
    // A length of 0 gives an empty text whatever the start is, and no message. This includes a
    // start one past the end with no length given.
    if (j != 0) {
      // The first condition that holds chooses the message, so a bad start is reported before a
      // bad length. The result is then an empty text that is not marked in error by this.
      const int32_t message = i < 1                ? 8634
                              : i > length         ? 8635
                              : j < 0              ? 8636
                              : i + j - 1 > length ? 8638
                                                   : 0;
      if (message) {
        call.say(message);
        j = 0;
      }
    }
    call.textResult(current().get<int32_t>(SU_RESULT),
                    j == 0 ? std::string()
                           : s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j)));
    break;
  }
  case 0xD1: { // TRANSLATE, TRANS
    const int32_t count = std::clamp<int32_t>(current().at[TR_COUNT], 1, 3);
    std::string s = call.text(TR_ARGUMENTS);
    // With one argument the function changes the letters a to z to upper case.
    if (count == 1) {
      for (char &c : s)
        if (c >= 'a' && c <= 'z')
          c = static_cast<char>(c - 'a' + 'A');
    } else {
      const std::string to = call.text(TR_ARGUMENTS + int32_t{MI_OPERAND});
      std::string from;
      if (count == 3) {
        from = call.text(TR_ARGUMENTS + 2 * MI_OPERAND);
      } else {
        // With two arguments the third defaults to the 256 character codes in order, so a
        // character's code picks its replacement from the second argument.
        for (int k = 0; k < 256; ++k)
          from += static_cast<char>(k);
      }
      uint8_t table[256];
      r.pli->ORXPBCTD(0, from.data(), static_cast<int32_t>(from.size() & 0x7FFF), to.data(),
                      static_cast<int32_t>(to.size() & 0x7FFF), table, ' ');
      if (!s.empty())
        r.pli->ORXPBCTM(s.data(), static_cast<int32_t>(s.size() & 0x7FFF), table);
    }
    call.textResult(current().get<int32_t>(TR_RESULT), s);
    break;
  }
  case 0xCB:   // DIM
  case 0xCC:   // LBOUND
  case 0xCD: { // HBOUND
    const int32_t entry = current().get<int32_t>(DM_ENTRY);
    int32_t dimension = call.number(DM_DIMENSION);
    const int16_t dictionary = load<int16_t>(procedureEntry(r.current_pass) + PT_DICTIONARY);
    const uint8_t *e = ZAMKUTR(dictionary, entry);
    const ArrayShape shape = arrayShape(dictionary, entry);
    int32_t value = 1;
    // For bounds given as a star the variable's name is reported, not the built-in's, and the
    // answer is 1.
    if (shape.star) {
      report(8724, reinterpret_cast<const char *>(e + DE_NAME),
             std::min<int32_t>(e[DE_NAME_LENGTH], 100));
    } else {
      // A dimension that the array does not have is reported and replaced by the first.
      if (dimension < 1 || dimension > shape.count) {
        call.say(8750);
        dimension = 1;
      }
      // An entry without dimensions counts as having the bounds 1 to 1.
      const int32_t lower = shape.count ? shape.lower[dimension - 1] : 1;
      const int32_t upper = shape.count ? shape.upper[dimension - 1] : 1;
      // For bounds -2 to 5, DIM gives 5 + 2 + 1 = 8, LBOUND gives -2 and HBOUND gives 5.
      value = code == 0xCB ? upper - lower + 1 : code == 0xCC ? lower : upper;
    }
    call.fixedResult(current().get<int32_t>(DM_RESULT), value);
    break;
  }
  case 0xCE:   // MIN
  case 0xCF: { // MAX
    const int16_t n = current().get<int16_t>(MM_COUNT);
    // The first argument is the starting value for the comparison; with no arguments the result is
    // 0.
    int32_t best = n > 0 ? call.number(MM_ARGUMENTS) : 0;
    for (int16_t i = 1; i < n; ++i) {
      const int32_t v = call.number(MM_ARGUMENTS + MI_OPERAND * i);
      if (code == 0xCE ? v < best : v > best)
        best = v;
    }
    call.fixedResult(current().get<int32_t>(MM_RESULT), best);
    break;
  }
  case 0xD4: { // MACKEY, PARMSET, MACPARMSET
    const int32_t data = current().get<int32_t>(MK_DATA);
    const uint8_t *storage = ZAMKUTR(r.activation_storage, data);
    // The parameter counts as given when it is not marked as defaulted and its bound field is not
    // 0.
    const bool given = !(storage[0] & PV_DEFAULTED) && load<int32_t>(storage + PV_BOUND) != 0;
    call.fixedResult(current().get<int32_t>(MK_RESULT), given ? 1 : 0);
    break;
  }
  default:
    break; // NUMBER, MACARGS and unknown codes store nothing
  }
}

} // extern "C"
