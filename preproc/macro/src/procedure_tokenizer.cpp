// ZAMKDTOK: the tokens of a macro procedure's text, and ZAMKDREC, its record reader.
#include "macro_numbers.h"
#include "macro_procedure_tokens.h"
#include "macro_run.h"
#include "macro_scanner.h"
#include "macro_storage.h"

#include <algorithm>
#include <cstring>

namespace pp::macro {
namespace {

// Text is read a character at a time from the current record and turned into one token per call,
// left in the shared procedure_token state. The reader holds one pushed-back character, which the
// scanners use to look one character ahead. Flags in the same state steer a call: line mode makes
// record ends into tokens, raw mode takes the operand of an INCLUDE unscanned, and a token can be
// delivered a second time. Characters that start no token are reported and passed over.
constexpr int END = -1; // the input ended
// Both markers are negative, so a test for c >= 0 tells a real character from either, and unget
// ignores them.
constexpr int EOL = -2; // a record end that line mode does not cross

enum Class : uint8_t { K_LETTER = 2, K_DIGIT = 6, K_SYMBOL = 25, K_UNDERSCORE = 26 };
enum Suffix : uint8_t { S_DIGIT = 6, S_MULTIPLIER = 8, S_HEX = 9, S_X = 10 };

MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }
PROCEDURE_TOKEN &tok() { return currentRun()->procedure_token; }

uint8_t characterClass(int c) {
  // 11 is none of the values in Class, so these two characters end a word and cannot start a
  // token, whatever the table holds.
  if (c == '?' || c == '.')
    return 11;
  const uint8_t *t = drv().char_tables[6];
  return t ? t[static_cast<uint8_t>(c)] : 11;
}
uint8_t suffixClass(int c) {
  const uint8_t *t = drv().char_tables[7];
  return t ? t[static_cast<uint8_t>(c)] : 11;
}

void say(int32_t number, const char *insert = nullptr, int32_t length = 0) {
  // Only the message is held back; the token delivered is the same with messages on or off.
  if (!tok().messages_off)
    report(number, insert, length);
}

// The next character; a record end reads as a blank, except the ones line mode stops at.
int get() {
  PROCEDURE_TOKEN &t = tok();
  MACRO_DRIVER_STATE &d = drv();
  // There is room for one character only: a second unget before the next get would overwrite the
  // first.
  if (t.pending >= 0) {
    const int c = t.pending;
    t.pending = -1;
    return c;
  }
  if (d.end_of_input)
    return END;
  if (d.cursor >= d.end) {
    if (t.line_mode && t.header_passed && t.code != PK_CONCAT)
      return EOL;
    ZAMKDREC();
    // The first record crossed in line mode sets header_passed, so that record's end still reads
    // as a blank and later ones can return EOL.
    if (t.line_mode)
      t.header_passed = 1;
    // The blank keeps a word at the end of one record from joining the next; inside a string it is
    // stored as part of the text.
    return d.end_of_input ? END : ' ';
  }
  return static_cast<uint8_t>(d.current[d.cursor++]);
}
void unget(int c) {
  if (c >= 0)
    tok().pending = static_cast<int16_t>(c);
}

// Clears subcode and index, so it has to run before deliverEntry, which then replaces the code but
// leaves the lengths alone.
void deliver(int16_t code, int32_t length = 0) {
  PROCEDURE_TOKEN &t = tok();
  t.code = code;
  t.subcode = 0;
  t.index = 0;
  t.length = length;
  t.message_length = length;
}

void endOfLine() {
  deliver(PK_END_OF_LINE);
  // Without reading on, the cursor would stay at the record's end and the next call would deliver
  // the same end of line again.
  ZAMKDREC();
}

void deliverEntry(int16_t index) {
  PROCEDURE_TOKEN &t = tok();
  const PROCEDURE_TOKEN_ENTRY &e = procedureToken(index);
  t.code = e.code;
  t.subcode = e.subcode;
  t.index = index;
  if (e.code == PK_SIGN)
    t.sign_subcode = e.subcode;
  // Makes the next call try rawText before ordinary scanning.
  if (e.code == PK_INCLUDE)
    t.raw_mode = 1;
}

// The string table, grown when full by STEP bytes or by its size, whichever is more: a string
// of a megabyte would otherwise be copied a thousand times over.
void storeText(int32_t at, char c, int32_t step) {
  PROCEDURE_TOKEN &t = tok();
  if (t.string_table == 0) {
    int32_t size = 256;
    t.string_table = ZAMKUALB(&size, 0, KIND_OTHER);
    t.string_room = size;
  }
  // Callers raise AT by one from 0, so a single extension is enough. An empty string never gets
  // here and may leave string_table at 0.
  if (at >= t.string_room) {
    int32_t more = std::max(step, t.string_room);
    ZAMKUEXT(t.string_table, &more);
    t.string_room += more;
  }
  *reinterpret_cast<char *>(ZAMKUTR(t.string_table, at)) = c;
}

// A comment after its "/*": false when line mode ended it at a record end (end of line is then
// delivered) or the input ended.
bool skipComment(bool &ended) {
  for (int previous = 0;;) {
    const int c = get();
    if (c == END) {
      ended = true;
      return false;
    }
    if (c == EOL) {
      say(8739);
      endOfLine();
      return false;
    }
    if (previous == '*' && c == '/')
      return true;
    previous = c;
  }
}

void word(int c) {
  PROCEDURE_TOKEN &t = tok();
  char text[100];
  int32_t count = 0;
  for (; c >= 0; c = get()) {
    const uint8_t k = characterClass(c);
    if (k != K_LETTER && k != K_DIGIT && k != K_UNDERSCORE)
      break;
    if (count < 100)
      text[count] = static_cast<char>(c);
    // Counting goes on past 100 so that the whole word is consumed; only its first 100 characters
    // are kept.
    ++count;
  }
  unget(c);
  const int32_t kept = std::min<int32_t>(count, 100);
  std::memset(t.word, ' ', sizeof t.word);
  ZAMKFOLD(t.word, text, kept);
  if (count > 100)
    say(8614, t.word, kept);
  deliver(PK_IDENTIFIER, kept);
  // The keywords are 2 to 11 letters long. The lookup uses the folded word, so lower case matches
  // too.
  if (!t.keywords_off && kept >= 2 && kept <= 11)
    if (const int16_t index = lookupProcedureToken(kept, t.word, kept))
      deliverEntry(index);
}

void number(int c) {
  PROCEDURE_TOKEN &t = tok();
  char text[100];
  int32_t count = 0;
  auto keep = [&](int k) {
    if (count < 100)
      text[count] = static_cast<char>(k);
    ++count;
  };
  // HEX means that a hexadecimal digit was seen and X is still owed. If F is classed S_HEX, 1FX is
  // valid, while 1F followed by a blank gives PK_ERROR. A multiplier ends the constant, but only
  // while all before it were decimal digits.
  bool hex = false, valid = true;
  for (;;) {
    const uint8_t k = c >= 0 ? suffixClass(c) : 11;
    if (k == S_DIGIT || (k == S_HEX && !hex)) {
      hex = hex || k == S_HEX;
      keep(c);
    } else if (k == S_HEX) {
      keep(c);
    } else if (k == S_X) {
      keep(c);
      hex = false;
      break;
    } else if (k == S_MULTIPLIER && !hex) {
      keep(c);
      break;
    } else {
      unget(c);
      valid = !hex; // a hexadecimal constant ends with X
      break;
    }
    c = get();
  }
  const int32_t kept = std::min<int32_t>(count, 100);
  char folded[100];
  ZAMKFOLD(folded, text, kept);
  MACRO_RUN_STATE &r = run();
  if (valid && count <= 100) {
    r.cv_field = folded;
    r.cv_width = static_cast<int16_t>(kept);
    r.cv_error = 0;
    r.cv_value = 0;
    ZAMKCVB();
    valid = r.cv_error == 0;
  }
  deliver(valid ? PK_NUMBER : PK_ERROR, kept);
  std::memset(t.word, ' ', sizeof t.word);
  std::memcpy(t.word, folded, static_cast<size_t>(kept));
  if (valid) {
    t.value = r.cv_value;
    return;
  }
  say(r.fixed_limit == 99999 ? 9003 : 8612, folded, kept);
}

// A string after its opening mark; false when the input ended (9047) or line mode ended it.
bool string(int quote, bool &ended) {
  PROCEDURE_TOKEN &t = tok();
  int32_t length = 0;
  for (;;) {
    const int c = get();
    if (c == END) {
      say(9047);
      ended = true;
      return false;
    }
    if (c == EOL) {
      say(8757);
      endOfLine();
      return false;
    }
    if (c == quote) {
      // A doubled mark stands for one: 'A''B' stores the three characters A'B.
      const int after = get();
      if (after != quote) {
        unget(after);
        break;
      }
    }
    storeText(length++, static_cast<char>(c), 256);
  }
  const int suffix = get();
  // B counts as a suffix only after an apostrophe; after a double quote it is pushed back and
  // starts the next token. With an empty string the suffix is consumed but nothing is converted.
  const bool form =
      suffix == 'X' || suffix == 'x' || (quote == '\'' && (suffix == 'B' || suffix == 'b'));
  if (form && length > 0) {
    ZAMKHTC(reinterpret_cast<char *>(ZAMKUTR(t.string_table, 0)), &length,
            static_cast<char>(suffix));
  } else if (!form) {
    unget(suffix);
  }
  if (length > 244) {
    int32_t size = length; // trimmed back after a long string
    ZAMKUTRC(t.string_table, &size);
    // The room must follow the trimmed size, or a later string would be stored past the table's
    // end.
    t.string_room = size;
  }
  t.string_length = length;
  deliver(PK_STRING, length);
  return true;
}

// False when the character is no symbol of the table (9309).
bool symbol(int c) {
  const char first = static_cast<char>(compilerSymbol(c, true));
  // The first character must be a symbol by itself before a pair is tried, so a new two-character
  // symbol needs its first character in the table as well.
  const int16_t one = lookupProcedureToken(17, &first, 1);
  if (one == 0) {
    say(9309, &first, 1);
    return false;
  }
  // The longer symbol wins: "<=" is one token, while in "<A" the A is pushed back.
  const int next = get();
  if (next >= 0 && next != ' ' && next != '\t') {
    const char pair[2] = {first, static_cast<char>(compilerSymbol(next, false))};
    if (const int16_t two = lookupProcedureToken(18, pair, 2)) {
      deliver(0, 2);
      deliverEntry(two);
      return true;
    }
  }
  unget(next);
  deliver(0, 1);
  deliverEntry(one);
  return true;
}

// The raw text of an INCLUDE statement up to its ";"; false to scan on normally.
bool rawText() {
  PROCEDURE_TOKEN &t = tok();
  int c = get();
  while (c == ' ' || c == '\t')
    c = get();
  // With no operand, raw mode is switched off and the character found is scanned as an ordinary
  // token.
  if (c == ';' || c == ':' || c < 0) {
    t.raw_mode = 0;
    unget(c);
    return false;
  }
  int32_t length = 0, counted = 0;
  for (; c != ';'; c = get()) {
    if (c == END)
      return false; // dropped: the input ended
    if (c == EOL) {
      endOfLine();
      return true;
    }
    if (c == '/') {
      const int after = get();
      if (after == '*') {
        bool ended = false;
        if (!skipComment(ended) && ended)
          return false;
        continue;
      }
      unget(after);
    }
    // Text past 256 characters is read up to the semicolon but not stored.
    if (length < 256)
      storeText(length++, static_cast<char>(c), 1000);
    // COUNTED stops at the last nonblank, so "AB  ;" stores four characters but delivers a length
    // of 2.
    if (c != ' ')
      counted = length;
  }
  unget(c);
  t.raw_length = counted;
  t.string_length = counted;
  // raw_mode stays set, so this flag is what lets the pushed-back semicolon be scanned normally on
  // the next call.
  t.raw_taken = 1;
  deliver(PK_RAW_TEXT, counted);
  return true;
}

} // namespace
} // namespace pp::macro

using namespace pp::macro;

extern "C" {

void ZAMKDREC() {
  ZAMKREAD();
  ZAMKRDPT();
}

void ZAMKDTOK() {
  PROCEDURE_TOKEN &t = tok();
  MACRO_DRIVER_STATE &d = drv();
  if (t.line_mode && t.header_passed && t.pending < 0 && !d.end_of_input && d.cursor >= d.end &&
      !t.redeliver) {
    endOfLine();
    return;
  }
  if (t.raw_mode && !t.raw_taken && !t.redeliver && !d.end_of_input && rawText())
    return;
  // Supplies a MACRO keyword once without reading any text; a pending redeliver is kept for the
  // following call.
  if (t.macro_first) {
    t.macro_first = 0;
    std::memset(t.word, ' ', sizeof t.word);
    std::memcpy(t.word, "MACRO", 5);
    deliver(PK_IDENTIFIER, 5);
    deliverEntry(lookupProcedureToken(5, "MACRO", 5));
    return;
  }
  // The token state is left untouched, so the caller sees the previous token once more.
  if (t.redeliver) {
    t.redeliver = 0;
    return;
  }
  for (;;) {
    int c = get();
    if (c == END) {
      deliver(PK_END_OF_INPUT);
      return;
    }
    if (c == EOL) {
      endOfLine();
      return;
    }
    if (c == ' ' || c == '\t')
      continue;
    // Comments must be recognized before the symbol lookup, which would otherwise take the slash
    // as a token.
    if (c == '/') {
      const int after = get();
      if (after == '*') {
        bool ended = false;
        if (skipComment(ended))
          continue;
        if (ended)
          deliver(PK_END_OF_INPUT);
        return;
      }
      unget(after);
    }
    const uint8_t k = characterClass(c);
    if (k == K_LETTER || k == K_UNDERSCORE) {
      word(c);
      return;
    }
    if (k == K_DIGIT) {
      number(c);
      return;
    }
    if (c == '\'' || c == '"') {
      bool ended = false;
      if (!string(c, ended) && ended)
        deliver(PK_END_OF_INPUT);
      return;
    }
    if (k == K_SYMBOL) {
      if (symbol(c))
        return;
      continue;
    }
    const char bad = static_cast<char>(c);
    say(8611, &bad, 1);
  }
}

} // extern "C"
