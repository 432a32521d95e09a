// ZAMKELEX's statement half: the tokens of a % statement from the current record onwards.
#include "macro_numbers.h"
#include "macro_run.h"
#include "macro_scanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pp::macro {
namespace {

// Splits a % statement into tokens, one for each ZAMKELEX call, with the result left in the
// scanner's token. Characters come from readRaw, which crosses record ends, and pass through next,
// which serves the pushback queue first and turns comments into blanks. The class of a token's
// first character picks the routine that scans it. Scanning often reads one character too far, so
// the queue must survive from one call to the next. Two flags also carry over: raw_mode makes the
// next call take text whole up to ";", and a cleared in_statement sends it to scanOpenText first.
constexpr int END = -1;

// These are codes looked up in char_tables[4], so they have to agree with that table. A first
// character that is no letter, underscore, digit or quote goes to scanSpecial.
enum Class : uint8_t {
  C_OTHER = 3,
  C_BLANK = 4,
  C_DIGIT = 6,
  C_DQUOTE = 7,
  C_LETTER = 13,
  C_APOSTROPHE = 19,
  C_UNDERSCORE = 26,
};

MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }
OPEN_CODE_SCANNER &scn() { return currentRun()->scanner; }

// END must not get here: the cast would turn -1 into 255 and look up that byte's class. isLetter
// and isDigit therefore test for it first, and loops using isNamePart do the same.
uint8_t classOf(int c) {
  const uint8_t *table = drv().char_tables[4];
  return table ? table[static_cast<uint8_t>(c)] : static_cast<uint8_t>(C_OTHER);
}
bool isNamePart(int c) {
  const uint8_t k = classOf(c);
  return k == C_LETTER || k == C_DIGIT || k == C_UNDERSCORE;
}
bool isLetter(int c) { return c != END && classOf(c) == C_LETTER; }
bool isDigit(int c) { return c != END && classOf(c) == C_DIGIT; }

char upper(int c) {
  char out;
  const char in = static_cast<char>(c);
  ZAMKFOLD(&out, &in, 1);
  return out;
}

// While false_branch is set, tokens are still formed and only the reports guarded by this test are
// dropped. An unclosed comment or string is reported regardless.
bool quiet() { return scn().false_branch != 0; }

// The next character of the record or of the limited text; END at the end of input.
int readRaw() {
  OPEN_CODE_SCANNER &s = scn();
  MACRO_DRIVER_STATE &d = drv();
  // A positive limit confines reading to the current record: no other record is fetched, and the
  // bound is RECORD_WIDTH instead of d.end. With a limit of 5, the sixth read sets limit_reached
  // and gives END.
  if (s.limit > 0) {
    if (s.consumed >= s.limit || d.cursor >= RECORD_WIDTH) {
      s.limit_reached = 1;
      return END;
    }
    ++s.consumed;
    return static_cast<uint8_t>(d.current[d.cursor++]);
  }
  while (d.cursor >= d.end) {
    if (d.end_of_input)
      return END;
    // The old record has to be finished before ZAMKREAD, which can overwrite d.current.
    finishStatementRecord();
    ZAMKREAD();
    ZAMKRDPT();
    if (d.end_of_input) {
      flushRing();
      return END;
    }
  }
  ++s.consumed;
  // The cast keeps byte 0xFF at 255, distinct from END.
  return static_cast<uint8_t>(d.current[d.cursor++]);
}

// A character read too far goes back in front of those queued: it came before them (the
// character after a '/' that the comment test read is queued before the '/' is given back).
void pushBack(int c) {
  // END is ignored, so callers may return a look-ahead without testing it. Several characters must
  // be given back last one first: pushing "b" and then "a" makes the queue read "ab".
  OPEN_CODE_SCANNER &s = scn();
  if (c == END || s.pushback_count >= static_cast<int32_t>(sizeof s.pushback))
    return;
  std::memmove(s.pushback + 1, s.pushback, static_cast<size_t>(s.pushback_count++));
  s.pushback[0] = static_cast<char>(c);
}

// The statement reader: queued characters first; a comment is one blank.
int next(bool in_string) {
  OPEN_CODE_SCANNER &s = scn();
  if (s.pushback_count > 0) {
    const int c = static_cast<uint8_t>(s.pushback[0]);
    std::memmove(s.pushback, s.pushback + 1, static_cast<size_t>(--s.pushback_count));
    return c;
  }
  const int c = readRaw();
  if (in_string || c != '/')
    return c;
  const int after = readRaw();
  if (after != '*') {
    pushBack(after);
    return c;
  }
  for (int previous = 0;;) {
    const int k = readRaw();
    if (k == END) {
      report(9311);
      return END;
    }
    if (previous == '*' && k == '/')
      return ' ';
    previous = k;
  }
}

void growString(int32_t needed) {
  OPEN_CODE_SCANNER &s = scn();
  if (needed <= s.string_room)
    return;
  // Half the room again once that is more than 1,000 bytes, so that a long string is
  // copied a bounded number of times over.
  const int64_t grown =
      s.string_room == 0 ? 256 : int64_t{s.string_room} + std::max<int32_t>(1000, s.string_room / 2);
  // Successive rooms are 256, 1256, 2256 and 3384. The sum is formed in 64 bits and capped, so it
  // cannot overflow int32_t.
  const int32_t room = static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX));
  char *bigger = static_cast<char *>(getStorage(std::max(room, needed)));
  if (s.string_buffer) {
    std::memcpy(bigger, s.string_buffer, static_cast<size_t>(s.token.string_length));
    freeStorage(s.string_buffer, s.string_room);
  }
  s.string_buffer = bigger;
  s.string_room = std::max(room, needed);
}

void storeSymbol(const SymbolMatch &m) {
  OPEN_CODE_TOKEN &t = scn().token;
  t.code = m.code;
  t.variant = m.variant;
  t.row = m.row;
  if (m.code == scn().plus_code)
    t.sign_variant = m.variant;
  // The flag takes effect on the next ZAMKELEX call, which reads what follows this symbol as raw
  // text.
  if (m.code == scn().include_code)
    scn().raw_mode = 1;
}

// The character after a token waits for the next call unless it is a blank.
void lookAhead(int c) {
  // A blank can be dropped because it only separates tokens, and ZAMKELEX skips blanks before the
  // next one.
  if (c != ' ')
    pushBack(c);
}

void scanName(int c) {
  OPEN_CODE_TOKEN &t = scn().token;
  int32_t count = 0;
  char text[TOKEN_TEXT_WIDTH];
  for (; c != END && isNamePart(c); c = next(false)) {
    if (count < TOKEN_TEXT_WIDTH)
      text[count] = static_cast<char>(c);
    // Counting goes on past the width so that a name too long can be told from one that just fits;
    // the excess characters are consumed but not kept.
    ++count;
  }
  const int32_t kept = std::min<int32_t>(count, TOKEN_TEXT_WIDTH);
  ZAMKFOLD(t.text, text, kept);
  t.length = kept;
  if (count > TOKEN_TEXT_WIDTH && !quiet())
    report(8614, t.text, kept);
  t.code = TK_IDENTIFIER;
  // The first argument of lookupSymbol selects a group: the length for names of up to 10
  // characters, 17 for single symbols and 18 for pairs. A match replaces TK_IDENTIFIER.
  if (kept <= 10 && !scn().keywords_off) {
    const SymbolMatch m = lookupSymbol(kept, t.text, kept);
    if (m.row)
      storeSymbol(m);
  }
  lookAhead(c);
}

// State 4 takes digits and A to F, 20 follows a suffix X, K, M or G, and 5 means malformed; the
// scan ends in 6 for bad or 7 for good. hex_pending stays set from a hex letter until an X
// confirms it. Thus "1FX" and "10K" pass, while "1FK", "1K2" and "12AB" become TK_INVALID.
void scanNumber(int c) {
  OPEN_CODE_TOKEN &t = scn().token;
  int32_t count = 0;
  auto store = [&](int k) {
    // A lone leading zero is overwritten by the next digit or hex letter, so "007" is kept as "7",
    // while "0K" keeps its zero.
    if (count == 1 && t.text[0] == '0' && ((k >= '0' && k <= '9') || (k >= 'A' && k <= 'F'))) {
      t.text[0] = static_cast<char>(k);
      return;
    }
    if (count < TOKEN_TEXT_WIDTH)
      t.text[count] = static_cast<char>(k);
    ++count;
  };
  bool hex_pending = false;
  int state = 4;
  while (state == 4 || state == 20 || state == 5) {
    if (state == 4 && isDigit(c)) {
      store(c);
    } else if (state == 4 && isLetter(c)) {
      const char u = upper(c);
      if (u >= 'A' && u <= 'F') {
        store(u);
        hex_pending = true;
      } else if (u == 'X') {
        hex_pending = false;
        store(u);
        state = 20;
      } else if ((u == 'K' || u == 'M' || u == 'G') && !hex_pending) {
        store(u);
        state = 20;
      } else {
        store(u);
        state = 5;
      }
    } else if ((state == 20 || state == 5) && (isDigit(c) || isLetter(c))) {
      store(upper(c));
      state = 5;
    } else {
      state = state == 5 ? 6 : 7;
      break;
    }
    c = next(false);
  }
  const int32_t kept = std::min<int32_t>(count, TOKEN_TEXT_WIDTH);
  t.length = kept;
  lookAhead(c);
  const bool bad = state == 6 || hex_pending;
  if (bad) {
    if (hex_pending || !quiet())
      report(8338, t.text, kept);
    t.code = TK_INVALID;
    return;
  }
  MACRO_RUN_STATE &r = run();
  // ZAMKCVB takes its operand and returns its result through these run fields, so the error and
  // value are cleared before the call.
  r.cv_field = t.text;
  r.cv_width = static_cast<int16_t>(kept);
  r.cv_error = 0;
  r.cv_value = 0;
  ZAMKCVB();
  t.value = r.cv_value;
  if (r.cv_error == 0) {
    // A constant that fails conversion still counts as a number when language_mode is 0 and
    // fixed_decimal is set, with report 9003 instead of 8612.
    t.code = TK_NUMBER;
  } else if (r.language_mode == 0 && r.fixed_decimal) {
    t.code = TK_NUMBER;
    if (!quiet())
      report(9003, t.text, kept);
  } else {
    t.code = TK_INVALID;
    if (!quiet())
      report(8612, t.text, kept);
  }
}

void scanString(int quote) {
  OPEN_CODE_SCANNER &s = scn();
  OPEN_CODE_TOKEN &t = s.token;
  t.string_length = 0;
  int c = next(true);
  for (;;) {
    if (c == END) {
      report(9047);
      break;
    }
    if (c == quote) {
      // A doubled quote stands for one: 'it''s' gives a string_length of 4. After a single quote,
      // c already holds the following character, which the suffix test below needs.
      c = next(true);
      if (c != quote)
        break;
    } else if (c == ';' && !quiet()) {
      report(8009);
    }
    growString(t.string_length + 1);
    s.string_buffer[t.string_length++] = static_cast<char>(c);
    c = next(true);
  }
  // Set only now because growString may have moved the buffer. The token merely points into it, so
  // the next string overwrites the text; an empty string read before any buffer exists leaves this
  // null.
  t.string_text = s.string_buffer;
  t.code = TK_STRING;
  t.length = std::min<int32_t>(t.string_length, TOKEN_TEXT_WIDTH);
  if (c == 'X' || c == 'x' || c == 'B' || c == 'b') {
    if (t.string_length > 0)
      ZAMKHTC(s.string_buffer, &t.string_length, static_cast<char>(c));
    // Computed again because ZAMKHTC is given the address of string_length and can change it.
    t.length = std::min<int32_t>(t.string_length, TOKEN_TEXT_WIDTH);
    c = next(false);
  }
  if (c != END)
    lookAhead(c);
}

// %ELSE: blanks, four letters and no name character after them.
bool percentElse() {
  int c = next(false);
  while (c == ' ')
    c = next(false);
  char read[5];
  int n = 0;
  static constexpr char word[] = "ELSE";
  bool match = true;
  for (; n < 4; ++n) {
    if (c == END || upper(c) != word[n]) {
      match = false;
      break;
    }
    read[n] = static_cast<char>(c);
    c = next(false);
  }
  if (match && (c == END || !isNamePart(c))) {
    lookAhead(c);
    return true;
  }
  // The letters go back in reverse order. For "ELSIF" the "I" mismatches, and pushing I, S, L, E
  // makes the queue read "ELSI". For "ELSEX" five characters return, so the queue needs at least
  // that much room.
  pushBack(c);
  for (int i = n - 1; i >= 0; --i)
    pushBack(static_cast<uint8_t>(read[i]));
  return false;
}

// Answers false when the character is no symbol and scanning starts again.
bool scanSpecial(int c) {
  OPEN_CODE_SCANNER &s = scn();
  OPEN_CODE_TOKEN &t = s.token;
  const int first = compilerSymbol(c, true);
  int second = END;
  // Nothing is read beyond ";", which leaves the text after the statement untouched for
  // scanOpenText.
  if (first != ';') {
    second = next(false);
    const int mapped = compilerSymbol(second, false);
    if (mapped != END) {
      const char pair[2] = {static_cast<char>(first), static_cast<char>(mapped)};
      const SymbolMatch m = lookupSymbol(18, pair, 2);
      if (m.row) {
        t.text[0] = pair[0];
        t.text[1] = pair[1];
        t.length = 2;
        storeSymbol(m);
        return true;
      }
    }
  }
  const char one = static_cast<char>(first);
  const SymbolMatch m = lookupSymbol(17, &one, 1);
  if (!m.row) {
    if (!quiet())
      report(8611);
    // The character goes back as it was read, not as mapped, because it will be mapped afresh as a
    // possible first character.
    if (second != END)
      pushBack(second);
    return false;
  }
  t.text[0] = one;
  t.length = 1;
  storeSymbol(m);
  if (m.code == s.semicolon_code) {
    s.in_statement = 0;
    return true;
  }
  if (m.code == s.colon_code)
    t.colon_line = drv().current_position & 0xFFFFF;
  if (m.code == s.percent_code) {
    // This has to precede percentElse, which reads on from the queue and would otherwise miss the
    // character.
    if (second != END)
      pushBack(second);
    if (percentElse()) {
      t.code = TK_PERCENT_ELSE;
      t.variant = 0;
      t.row = 0;
    }
    return true;
  }
  lookAhead(second);
  return true;
}

// Raw statement text up to the next ";", which is read again as the next token.
bool scanRaw() {
  OPEN_CODE_SCANNER &s = scn();
  OPEN_CODE_TOKEN &t = s.token;
  int c = next(false);
  while (c == ' ')
    c = next(false);
  // With ";" or ":" first there is no raw text; false lets ZAMKELEX scan that character as an
  // ordinary token.
  if (c == ';' || c == ':') {
    s.raw_mode = 0;
    pushBack(c);
    return false;
  }
  int32_t length = 0;
  for (; c != ';'; c = next(false)) {
    if (c == END) {
      // Text collected so far is abandoned when the input ends before the ";".
      s.raw_mode = 0;
      t.code = TK_END_OF_INPUT;
      return true;
    }
    if (length + 1 > s.raw_room) {
      const int32_t room = s.raw_room + 256;
      char *bigger = static_cast<char *>(getStorage(room));
      if (s.raw_buffer) {
        std::memcpy(bigger, s.raw_buffer, static_cast<size_t>(length));
        freeStorage(s.raw_buffer, s.raw_room);
      }
      s.raw_buffer = bigger;
      s.raw_room = room;
    }
    s.raw_buffer[length++] = static_cast<char>(c);
  }
  while (length > 0 && s.raw_buffer[length - 1] == ' ')
    --length;
  s.raw_mode = 0;
  // The next call then reads the ";" through scanSpecial, which closes the statement.
  pushBack(';');
  t.code = TK_RAW_TEXT;
  t.raw_text = s.raw_buffer;
  t.raw_length = length;
  t.length = std::min<int32_t>(length, TOKEN_TEXT_WIDTH);
  return true;
}

} // namespace

// The rooms are zeroed last because freeStorage needs them as sizes; zero makes the next string
// start again with a new buffer. A second call finds null pointers and frees nothing.
void releaseScannerStorage() {
  OPEN_CODE_SCANNER &s = scn();
  if (s.string_buffer) {
    char *address = s.string_buffer;
    s.string_buffer = nullptr;
    s.token.string_text = nullptr;
    freeStorage(address, s.string_room);
  }
  if (s.raw_buffer) {
    char *address = s.raw_buffer;
    s.raw_buffer = nullptr;
    s.token.raw_text = nullptr;
    freeStorage(address, s.raw_room);
  }
  s.string_room = 0;
  s.raw_room = 0;
}

int compilerSymbol(int c, bool not_too) {
  const PP_OPTION_BLOCK *o = currentRun()->control ? currentRun()->control->option_block : nullptr;
  if (c < 0 || !o || !o->class_table)
    return c;
  // Only the low three bits decide: an entry of 9 gives 9 & 7 = 1 and so "|". scanSpecial passes
  // not_too as true for the first character of a symbol only, so a second one is never turned into
  // "^".
  const uint8_t low = o->class_table[static_cast<uint8_t>(c)] & 7;
  if (low == 1)
    return '|';
  if (low == 2 && not_too)
    return '^';
  return c;
}

} // namespace pp::macro

using namespace pp::macro;

extern "C" void ZAMKELEX(int32_t limit) {
  OPEN_CODE_SCANNER &s = scn();
  OPEN_CODE_TOKEN &t = s.token;
  t.code = 0;
  t.variant = 0;
  t.row = 0;
  t.length = 0;
  std::memset(t.text, ' ', sizeof t.text);
  s.limit = limit;
  s.consumed = 0;
  s.limit_reached = 0;
  if (s.raw_mode && scanRaw())
    return;
  // A limited call never looks for open text; it scans tokens straight from the current record.
  if (!s.in_statement && limit == 0) {
    switch (scanOpenText()) {
    case OpenTextEnd::input:
      t.code = TK_END_OF_INPUT;
      return;
    case OpenTextEnd::unit:
      t.code = TK_OPEN_TEXT;
      return;
    case OpenTextEnd::statement:
      break;
    }
  }
  for (;;) {
    int c = next(false);
    while (c == ' ')
      c = next(false);
    if (c == END) {
      t.code = TK_END_OF_INPUT;
      return;
    }
    const uint8_t k = classOf(c);
    if (k == C_LETTER || k == C_UNDERSCORE) {
      scanName(c);
      return;
    }
    if (k == C_DIGIT) {
      scanNumber(c);
      return;
    }
    if (k == C_APOSTROPHE || k == C_DQUOTE) {
      scanString(c);
      return;
    }
    // On false the character was no symbol and has been consumed, so the loop moves on to the next
    // one.
    if (scanSpecial(c))
      return;
  }
}
