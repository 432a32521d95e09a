// ZAMKELEX's open-text half: source text outside % statements goes to the output records, and
// the scan stops where a % statement begins.
#include "macro_run.h"
#include "macro_scanner.h"

#include <algorithm>
#include <cstring>

namespace pp::macro {
namespace {

enum Class : uint8_t {
  C_BLANK = 4,
  C_DIGIT = 6,
  C_DQUOTE = 7,
  C_LETTER = 13,
  C_PERCENT = 18,
  C_APOSTROPHE = 19,
  C_UNDERSCORE = 26,
};

MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }
OPEN_CODE_SCANNER &scn() { return currentRun()->scanner; }

uint8_t classOf(char c) {
  const uint8_t *table = drv().char_tables[5];
  return table ? table[static_cast<uint8_t>(c)] : 3;
}

bool writing() { return !scn().no_output && !drv().label_search; }

char *outputRecord() { return drv().ring[drv().ring_slot - 1]; }

void put(char c) {
  if (!writing())
    return;
  MACRO_DRIVER_STATE &d = drv();
  if (d.out_cursor >= d.out_end)
    ZAMKCRDO();
  outputRecord()[d.out_cursor++] = c;
}

// Blanks the rest of the output record and passes it on.
void passOn() {
  MACRO_DRIVER_STATE &d = drv();
  if (d.out_cursor < d.out_end)
    std::memset(outputRecord() + d.out_cursor, ' ', static_cast<size_t>(d.out_end - d.out_cursor));
  ZAMKCRDO();
}

// The text after a statement keeps its column.
void padTo(int32_t column) {
  MACRO_DRIVER_STATE &d = drv();
  while (d.out_cursor < std::min(column, d.out_end))
    outputRecord()[d.out_cursor++] = ' ';
}

// A record whose first non-blank character is a single % continues with a statement.
bool statementStartsRecord() {
  MACRO_DRIVER_STATE &d = drv();
  int32_t at = d.cursor;
  while (at < d.end && d.current[at] == ' ')
    ++at;
  if (at >= d.end || d.current[at] != '%' || (at + 1 < d.end && d.current[at + 1] == '%'))
    return false;
  d.cursor = at;
  return true;
}

bool continuesRecord(char last) { return std::strchr("^|&:><-*", last) != nullptr; }

// Open-text automaton states.
enum State {
  TEXT = 1,
  NAME = 2,
  APOS = 4,
  APOS_SEEN = 5,
  NUMBER = 6,
  DQUOTE = 9,
  DQUOTE_SEEN = 10
};

} // namespace

void finishStatementRecord() {
  MACRO_DRIVER_STATE &d = drv();
  const char *record = outputRecord();
  const int32_t from = d.left_margin - 1;
  const bool written = std::any_of(record + from, record + std::max(from, d.out_cursor),
                                   [](char c) { return c != ' '; });
  if (written)
    passOn();
  else
    d.out_cursor = d.left_margin - 1;
}

bool scanOpenText() {
  OPEN_CODE_SCANNER &s = scn();
  MACRO_DRIVER_STATE &d = drv();
  if (d.end_of_input)
    return false;
  padTo(d.cursor);
  bool record_start = d.cursor <= d.left_margin - 1;
  State state = TEXT;
  bool in_comment = false;
  for (;;) {
    if (record_start && !in_comment && state != APOS && state != DQUOTE &&
        statementStartsRecord()) {
      padTo(d.cursor);
      s.in_statement = 1;
      s.statement_in_record = 1;
      return true;
    }
    record_start = false;
    if (d.cursor >= d.end) {
      const char last = d.end > 0 ? d.current[d.end - 1] : ' ';
      const bool open = in_comment || state == NAME || state == APOS || state == DQUOTE ||
                        state == NUMBER || state == APOS_SEEN || state == DQUOTE_SEEN ||
                        continuesRecord(last);
      if (!open && s.statement_in_record)
        finishStatementRecord();
      else if (!open)
        passOn();
      ZAMKREAD();
      ZAMKRDPT();
      s.statement_in_record = 0;
      if (d.end_of_input) {
        if (open)
          finishStatementRecord();
        if (in_comment)
          report(9311);
        else if (state == APOS || state == DQUOTE)
          report(9047);
        flushRing();
        return false;
      }
      record_start = true;
      continue;
    }
    const char c = d.current[d.cursor];
    if (in_comment) {
      put(c);
      ++d.cursor;
      if (c == '/' && d.cursor >= 2 && d.current[d.cursor - 2] == '*')
        in_comment = false;
      continue;
    }
    const uint8_t k = classOf(c);
    const bool in_string = state == APOS || state == DQUOTE;
    if (!in_string && c == '/' && d.cursor + 1 < d.end && d.current[d.cursor + 1] == '*') {
      put(c);
      put('*');
      d.cursor += 2;
      in_comment = true;
      state = TEXT;
      continue;
    }
    switch (state) {
    case APOS:
      state = k == C_APOSTROPHE ? APOS_SEEN : APOS;
      put(c);
      ++d.cursor;
      continue;
    case DQUOTE:
      state = k == C_DQUOTE ? DQUOTE_SEEN : DQUOTE;
      put(c);
      ++d.cursor;
      continue;
    case NAME:
      if (k == C_LETTER || k == C_DIGIT || k == C_UNDERSCORE) {
        put(c);
        ++d.cursor;
        continue;
      }
      state = TEXT;
      break;
    case NUMBER:
    case APOS_SEEN:
    case DQUOTE_SEEN:
      if (k == C_LETTER || k == C_DIGIT || (state == NUMBER && k == C_UNDERSCORE)) {
        state = NUMBER;
        put(c);
        ++d.cursor;
        continue;
      }
      if (state == APOS_SEEN && k == C_APOSTROPHE) {
        state = APOS;
        put(c);
        ++d.cursor;
        continue;
      }
      if (state == DQUOTE_SEEN && k == C_DQUOTE) {
        state = DQUOTE;
        put(c);
        ++d.cursor;
        continue;
      }
      state = TEXT;
      break;
    default:
      break;
    }
    // State 1: text.
    if (k == C_PERCENT) {
      if (d.cursor + 1 < d.end && d.current[d.cursor + 1] == '%') {
        d.cursor += 2;
        continue;
      }
      padTo(d.cursor);
      s.in_statement = 1;
      s.statement_in_record = 1;
      return true;
    }
    if (k == C_LETTER || k == C_UNDERSCORE)
      state = NAME;
    else if (k == C_DIGIT)
      state = NUMBER;
    else if (k == C_APOSTROPHE)
      state = APOS;
    else if (k == C_DQUOTE)
      state = DQUOTE;
    put(c);
    ++d.cursor;
  }
}

} // namespace pp::macro
