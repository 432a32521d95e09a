// Listing-control statements: %PAGE, %SKIP, %PRINT, %NOPRINT, %PUSH, %POP, %CONTROL, %OPTION,
// %TEST and %NOTEST, recognised when their record becomes current and applied when the scanner
// asks for the next record.
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_run.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace pp::macro {
namespace {

MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }

enum TokenKind : uint8_t { T_END, T_NAME, T_NUMBER, T_STRING, T_CHAR, T_INVALID = 6 };

struct Token {
  // The text is a view into the record, not a copy, and holds only while the record is unchanged.
  // At the end it is empty, so isChar fails on it for every character.
  TokenKind kind = T_END;
  std::string_view text;
};

// Reads the record from a zero-based index up to, not including, the end. All its state is in
// these few members, so a copy can look ahead without moving the original.
class Tokenizer {
public:
  Tokenizer(const char *record, int32_t from, int32_t end)
      : record_(record), at_(from), end_(end) {}

  Token next() {
    // The first table sorts a starting character into name, digit, quote or single character (1 to
    // 4); in the second a nonzero entry ends a name.
    const uint8_t *start_table = drv().char_tables[0];
    const uint8_t *name_table = drv().char_tables[1];
    for (;;) {
      while (at_ < end_ && record_[at_] == ' ')
        ++at_;
      if (at_ + 1 < end_ && record_[at_] == '/' && record_[at_ + 1] == '*') {
        const int32_t close = find("*/", at_ + 2);
        if (close < 0) {
          open_comment_ = true;
          at_ = end_;
          return {};
        }
        at_ = close + 2;
        continue;
      }
      break;
    }
    if (at_ >= end_)
      return {};
    const int32_t start = at_;
    const uint8_t c = static_cast<uint8_t>(record_[at_]);
    switch (start_table[c]) {
    case 1:
      while (++at_ < end_ && name_table[static_cast<uint8_t>(record_[at_])] == 0) {
      }
      // Names and numbers of 64 characters or more are still read to their end, but come back as
      // invalid.
      return token(at_ - start >= 64 ? T_INVALID : T_NAME, start);
    case 2:
      while (++at_ < end_ && record_[at_] >= '0' && record_[at_] <= '9') {
      }
      return token(at_ - start >= 64 ? T_INVALID : T_NUMBER, start);
    case 3:
      // A doubled quote stays inside the string. The token keeps its outer quotes and both of the
      // doubled ones: 'It''s' gives a text of 7 characters.
      for (++at_; at_ < end_; ++at_)
        if (record_[at_] == '\'') {
          if (at_ + 1 < end_ && record_[at_ + 1] == '\'') {
            ++at_;
            continue;
          }
          ++at_;
          return token(T_STRING, start);
        }
      // The string runs to the right margin without a closing quote; a statement's string cannot
      // continue on the next record.
      return token(T_INVALID, start);
    case 4:
      ++at_;
      return token(T_CHAR, start);
    default:
      // Steps over the unknown character, so loops that read until the end always get there.
      ++at_;
      return token(T_INVALID, start);
    }
  }

  bool openComment() const { return open_comment_; }
  int32_t position() const { return at_; }

private:
  // Call it only when the position already stands behind the token's last character.
  Token token(TokenKind kind, int32_t start) const {
    return {kind, std::string_view(record_ + start, static_cast<size_t>(at_ - start))};
  }
  // Answers an index into the record, not into the searched part, or -1.
  int32_t find(std::string_view what, int32_t from) const {
    const std::string_view rest(record_ + from, static_cast<size_t>(std::max(end_ - from, 0)));
    const size_t at = rest.find(what);
    return at == std::string_view::npos ? -1 : from + static_cast<int32_t>(at);
  }

  const char *record_;
  int32_t at_;
  int32_t end_;
  bool open_comment_ = false;
};

bool isChar(const Token &t, char c) { return t.text.size() == 1 && t.text[0] == c; }

std::string folded(std::string_view text) {
  std::string out(text.size(), ' ');
  ZAMKFOLD(out.data(), text.data(), static_cast<int32_t>(text.size()));
  return out;
}

// Fills in the statement and takes tokens from the caller's tokenizer; both are references, so the
// caller goes on reading where the operands stopped.
class Recogniser {
public:
  Recogniser(LISTING_STATEMENT &statement, Tokenizer &tokens) : s_(statement), tokens_(tokens) {}

  // The error flag stays on the statement. ZAMKRCTL tests it to hold back follow-up messages on
  // the same record, while the kind remains set and the statement is still applied.
  void error(int32_t number, const char *insert = nullptr, const char *second = nullptr) {
    s_.flags |= LS_ERROR;
    ZAMK_ERROR_REQUEST request{};
    request.number = number;
    if (insert) {
      request.inserts[0] = insert;
      request.lengths[0] = static_cast<uint8_t>(std::strlen(insert));
    }
    if (second) {
      request.inserts[1] = second;
      request.lengths[1] = static_cast<uint8_t>(std::strlen(second));
    }
    ZAMKERRS(&request);
  }

  // The token after the keyword; answers the first token after the operands.
  Token operands(const std::string &name, Token t) {
    // The tests run left to right and stop at the first failure, so a missing parenthesis leaves
    // the following tokens unread. The value is only checked, not kept.
    if (name == "CONTROL") {
      s_.kind = LS_CONTROL;
      Token value;
      if (!isChar(t, '(') ||
          (value = tokens_.next(), value.kind != T_NAME || (folded(value.text) != "FORMAT" &&
                                                            folded(value.text) != "NOFORMAT")) ||
          !isChar(tokens_.next(), ')')) {
        error(8328, "CONTROL");
        return tokens_.next();
      }
      return tokens_.next();
    }
    if (name == "PAGE") {
      s_.kind = LS_PAGE;
      // No operand: the token already read is the one after the statement, so it goes back unread.
      if (!isChar(t, '('))
        return t;
      const Token title = tokens_.next();
      if (title.kind != T_STRING) {
        error(8330);
        // In %PAGE() the closing parenthesis is taken here, so the semicolon behind it draws no
        // second message.
        return isChar(title, ')') ? tokens_.next() : title;
      }
      // A string token has at least its two quotes, so the subtraction cannot go below zero.
      std::string_view text = title.text.substr(1, title.text.size() - 2);
      if (text.size() > 72) {
        // The title is cut to 72 characters and still used.
        error(8337, "72", "72");
        text = text.substr(0, 72);
      }
      s_.title_length = static_cast<int16_t>(text.size());
      std::memcpy(s_.title, text.data(), text.size());
      s_.has_title = 1;
      const Token close = tokens_.next();
      if (!isChar(close, ')')) {
        error(8332);
        return close;
      }
      return tokens_.next();
    }
    if (name == "SKIP") {
      s_.kind = LS_SKIP;
      // One line is the default: it holds for %SKIP without an operand and stays in force when the
      // count is unusable.
      s_.skip = 1;
      if (!isChar(t, '('))
        return t;
      const Token count = tokens_.next();
      // At most 8 digits, so the value built below is no more than 99999999 and fits 32 bits.
      if (count.kind != T_NUMBER || count.text.size() > 8) {
        error(8336);
        return isChar(count, ')') ? tokens_.next() : count;
      }
      int32_t value = 0;
      for (const char c : count.text)
        value = value * 10 + (c - '0');
      // Compared before it is stored: a 16-bit count would wrap.
      if (value > 999) {
        error(8335);
        value = 999;
      }
      const Token close = tokens_.next();
      if (!isChar(close, ')')) {
        error(8336);
        // Without the closing parenthesis the count is not used: %SKIP(5; skips one line.
        s_.skip = 1;
        return close;
      }
      s_.skip = static_cast<int16_t>(value);
      return tokens_.next();
    }
    if (name == "OPTION") {
      s_.kind = LS_OPTION;
      // Operands of %OPTION are passed over unread up to a colon, a semicolon or the end of the
      // record.
      while (t.kind != T_END && !isChar(t, ':') && !isChar(t, ';'))
        t = tokens_.next();
      return t;
    }
    // These take no operand, so the token after the keyword is handed straight back. A name that
    // matches nothing leaves the kind at LS_NONE.
    if (name == "TEST" || name == "NOTEST")
      s_.kind = LS_TEST;
    else if (name == "NOPRINT")
      s_.kind = LS_PRINT_STATE, s_.flags |= LS_NOPRINT;
    else if (name == "PRINT")
      s_.kind = LS_PRINT_STATE, s_.flags |= LS_PRINT;
    else if (name == "PUSH")
      s_.kind = LS_PRINT_STATE, s_.flags |= LS_PUSH;
    else if (name == "POP")
      s_.kind = LS_PRINT_STATE, s_.flags |= LS_POP;
    return t;
  }

private:
  LISTING_STATEMENT &s_;
  Tokenizer &tokens_;
};

bool knownKeyword(const std::string &name) {
  static constexpr std::string_view names[] = {"CONTROL", "NOTEST", "NOPRINT", "OPTION", "POP",
                                               "PAGE",    "PUSH",   "PRINT",   "SKIP",   "TEST"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A keyword the open code has declared is the user's name, not a listing-control statement.
bool declaredInOpenCode(const std::string &name) {
  // Only the first pass with a dictionary can hold such a declaration; otherwise the keyword keeps
  // its listing meaning.
  MACRO_RUN_STATE &r = *currentRun();
  if (r.current_pass != 1 || r.pass_table == 0)
    return false;
  const int16_t dictionary = load<int16_t>(ZAMKUTR(r.pass_table, PT_DICTIONARY));
  if (dictionary == 0)
    return false;
  DICT_REQUEST request{};
  request.table = dictionary;
  // The function field is also the answer: ZAMKUDIC sets the not-found bit in it, which is tested
  // afterwards.
  request.function = DF_LOOKUP_ONLY | DF_NO_XREF;
  request.name_length = static_cast<int32_t>(name.size());
  std::memcpy(request.name, name.data(), name.size());
  ZAMKUDIC(&request);
  return !(request.function & DF_NOT_FOUND);
}

void listStatement() {
  MACRO_DRIVER_STATE &d = drv();
  if (d.listing_on)
    listSourceLine();
}

// PRINT, PAGE, SKIP, PUSH, POP and OPTION records are not listed themselves; TEST and CONTROL
// records are. OPTION falls to the default and has no effect here.
void apply(LISTING_STATEMENT &s) {
  MACRO_DRIVER_STATE &d = drv();
  switch (s.kind) {
  case LS_PRINT_STATE:
    if (s.flags & LS_PUSH) {
      // At a depth of 255 the state is not saved; a POP on an empty stack likewise leaves the
      // print state as it is.
      if (d.push_depth < 255)
        d.pushed[d.push_depth++] = d.print_state;
    } else if (s.flags & LS_POP) {
      if (d.push_depth > 0)
        d.print_state = d.listing_on = d.pushed[--d.push_depth];
    } else {
      // The two fields change together here and in POP, so PUSH can save either one for both.
      d.print_state = d.listing_on = (s.flags & LS_PRINT) ? 1 : 0;
    }
    break;
  case LS_PAGE:
    // The title is kept even while nothing is listed, and heads later pages until another title
    // replaces it.
    if (s.has_title) {
      d.title_length = s.title_length;
      std::memcpy(d.title, s.title, sizeof d.title);
    }
    if (d.listing_on && d.source) {
      ++d.pending_ejects;
      d.eject_only = 1;
      printRoutine();
      d.eject_only = 0;
      d.pending_skips = 0;
    }
    break;
  case LS_SKIP:
    // Skips wait for the next listed line: without SOURCE there is none to put them before.
    if (d.listing_on && d.source)
      d.pending_skips = static_cast<int16_t>(std::min(d.pending_skips + s.skip, 32767));
    break;
  case LS_TEST:
  case LS_CONTROL:
    listStatement();
    break;
  default:
    break;
  }
}

} // namespace

} // namespace pp::macro

using namespace pp::macro;

extern "C" {

// The statement is cleared first, so each early return leaves LS_NONE and the record is treated as
// ordinary text.
void ZAMKRCTL() {
  MACRO_DRIVER_STATE &d = drv();
  LISTING_STATEMENT &s = d.statement;
  s = LISTING_STATEMENT{};
  // Margins are 1-based columns. Left margin 2 becomes index 1, while right margin 72 serves
  // unchanged as the exclusive end, so index 71 is the last one looked at.
  const int32_t left = d.left_margin - 1;
  int32_t at = left;
  while (at < d.right_margin && d.current[at] == ' ')
    ++at;
  if (at >= d.right_margin || d.current[at] != '%')
    return;
  Tokenizer tokens(d.current, at + 1, d.right_margin);
  const Token keyword = tokens.next();
  // The shortest keyword is POP and the longest are CONTROL and NOPRINT; checking the length first
  // spares folding other names.
  if (keyword.kind != T_NAME || keyword.text.size() < 3 || keyword.text.size() > 7)
    return;
  const std::string name = folded(keyword.text);
  if (!knownKeyword(name) || declaredInOpenCode(name))
    return;
  // A label named like a keyword is the user's: look at the token after it before any message.
  {
    // Works on a copy, so the operands are still read from the token behind the keyword.
    Tokenizer peek = tokens;
    if (isChar(peek.next(), ':'))
      return;
  }
  Recogniser recogniser(s, tokens);
  Token t = recogniser.operands(name, tokens.next());
  if (s.kind == LS_NONE)
    return;
  // A colon after correct operands also makes this something other than a listing statement, so
  // all that was recognised is withdrawn.
  if (isChar(t, ':') && !(s.flags & LS_ERROR)) {
    s = LISTING_STATEMENT{};
    return;
  }
  if (!isChar(t, ';') && !(s.flags & LS_ERROR) && !tokens.openComment())
    recogniser.error(8371);
  // With an open comment the rest of the record is used up, so there is nothing behind the
  // statement to check.
  if (tokens.openComment()) {
    recogniser.error(8363);
    return;
  }
  // Only blanks and complete comments may follow.
  Tokenizer rest(d.current, isChar(t, ';') ? tokens.position() : d.right_margin, d.right_margin);
  // If the statement did not end in a semicolon, this tokenizer starts at the margin and finds
  // nothing, which avoids a second message.
  const Token extra = rest.next();
  if (rest.openComment())
    recogniser.error(8363);
  else if (extra.kind != T_END && !(s.flags & LS_ERROR))
    recogniser.error(8372);
}

// Applies one control record after another and returns with an ordinary record current or at the
// end of input.
void ZAMKRDPT() {
  MACRO_DRIVER_STATE &d = drv();
  while (d.statement.kind != LS_NONE && !d.end_of_input) {
    // Taken out and cleared before the next read, so the loop ends unless that read recognises
    // another statement.
    LISTING_STATEMENT s = d.statement;
    d.statement = LISTING_STATEMENT{};
    apply(s);
    // The control record passes through to the output slot unless a label is being searched for.
    // Slots are numbered from 1.
    if (!d.label_search) {
      std::memcpy(d.ring[d.ring_slot - 1], d.current, RECORD_WIDTH);
      ZAMKWUT1();
    }
    ZAMKREAD();
  }
  if (d.end_of_input || d.end == 0)
    return;
  // The ordinary record's columns outside the margins: into this slot while nothing is written
  // to it, else into the next one.
  if (d.outer_kept) {
    d.outer_kept = 0; // the slot keeps the including record's columns
  } else if (!d.slot_started) {
    // With margins 2 and 72 this copies index 0 and everything from index 72; the text between the
    // margins is left alone.
    char *slot = d.ring[d.ring_slot - 1];
    std::memcpy(slot, d.current, static_cast<size_t>(d.left_margin - 1));
    std::memcpy(slot + d.right_margin, d.current + d.right_margin,
                static_cast<size_t>(RECORD_WIDTH - d.right_margin));
  } else {
    // This slot already has text, so the columns stay in the record and the flag asks for them
    // with the next slot.
    d.outer_columns = 1;
  }
}

} // extern "C"
