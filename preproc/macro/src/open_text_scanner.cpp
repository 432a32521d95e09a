// ZAMKELEX's open-text half: source text outside % statements goes to the output records, active
// variables are replaced by their values (CHARACTER values rescanned), and the scan stops where a
// % statement begins.
#include "macro_dictionary.h"
#include "macro_numbers.h"
#include "macro_procedures.h"
#include "macro_run.h"
#include "macro_scanner.h"
#include "macro_storage.h"
#include "macro_values.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pp::macro {
namespace {

constexpr int NONE = -1;
constexpr int32_t FIXED_PART = 256;

enum Class : uint8_t {
  C_BLANK = 4,
  C_DIGIT = 6,
  C_DQUOTE = 7,
  C_LETTER = 13,
  C_PERCENT = 18,
  C_APOSTROPHE = 19,
  C_UNDERSCORE = 26,
};

MACRO_RUN_STATE &run() { return *currentRun(); }
MACRO_DRIVER_STATE &drv() { return currentRun()->driver; }
OPEN_CODE_SCANNER &scn() { return currentRun()->scanner; }

uint8_t classOf(int c) {
  const uint8_t *table = drv().char_tables[5];
  return table ? table[static_cast<uint8_t>(c)] : 3;
}
bool namePart(int c) {
  const uint8_t k = classOf(c);
  return k == C_LETTER || k == C_DIGIT || k == C_UNDERSCORE;
}

bool writing() { return !scn().no_output && !drv().label_search; }

char *outputRecord() { return drv().ring[drv().ring_slot - 1]; }

// The output record takes the position of the source record its first character comes from.
void claimSlot() {
  MACRO_DRIVER_STATE &d = drv();
  if (!d.slot_started && writing()) {
    d.ring_position[d.ring_slot - 1] = d.current_position;
    d.slot_started = 1;
  }
}

// Text of an invocation being collected goes to its collector.
void collect(char c) {
  OPEN_CODE_SCANNER &s = scn();
  if (s.collector_length >= s.collector_room) {
    int32_t more = 256;
    ZAMKUEXT(s.collector, &more);
    s.collector_room += more;
  }
  *reinterpret_cast<char *>(ZAMKUTR(s.collector, s.collector_length++)) = c;
}

void put(char c) {
  if (scn().collector != 0) {
    collect(c);
    return;
  }
  if (!writing())
    return;
  MACRO_DRIVER_STATE &d = drv();
  if (d.out_cursor >= d.out_end)
    ZAMKCRDO();
  claimSlot();
  outputRecord()[d.out_cursor++] = c;
}
void put(const char *text, int32_t length) {
  for (int32_t i = 0; i < length; ++i)
    put(text[i]);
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

// The rescan buffer: a stack whose top is the next character.
char &rescanSlot(int32_t index) {
  OPEN_CODE_SCANNER &s = scn();
  if (index < FIXED_PART)
    return s.rescan[index];
  return *reinterpret_cast<char *>(ZAMKUTR(s.rescan_overflow, index - FIXED_PART));
}

// Makes room for COUNT more characters: the overflow table is got at the first character past
// the fixed part and doubled whenever it is full.
void rescanRoom(int32_t count) {
  OPEN_CODE_SCANNER &s = scn();
  const int64_t needed = int64_t{s.rescan_count} + count - FIXED_PART;
  if (needed <= 0)
    return;
  if (s.rescan_overflow == 0) {
    int32_t size = 1024;
    s.rescan_overflow = ZAMKUALB(&size, 0, KIND_OTHER);
    s.rescan_overflow_room = size;
  }
  while (needed > s.rescan_overflow_room) {
    int32_t more = std::max(s.rescan_overflow_room, 1024);
    ZAMKUEXT(s.rescan_overflow, &more);
    s.rescan_overflow_room += more;
  }
}

// Puts TEXT on the stack, its first character on top, in at most two copies: a value that names
// itself is pushed whole at each level of its rescan.
void rescanPush(const char *text, int32_t length) {
  if (length <= 0)
    return;
  rescanRoom(length);
  OPEN_CODE_SCANNER &s = scn();
  const int32_t from = s.rescan_count;
  const int32_t fixed = std::clamp(FIXED_PART - from, 0, length);
  std::reverse_copy(text + length - fixed, text + length, s.rescan + from);
  if (fixed < length) {
    char *overflow = reinterpret_cast<char *>(ZAMKUTR(s.rescan_overflow, 0));
    std::reverse_copy(text, text + length - fixed, overflow + (from + fixed - FIXED_PART));
  }
  s.rescan_count = from + length;
}

void releaseOverflow() {
  OPEN_CODE_SCANNER &s = scn();
  if (s.rescan_overflow != 0) {
    const int16_t table = s.rescan_overflow;
    s.rescan_overflow = 0;
    s.rescan_overflow_room = 0;
    ZAMKUFLB(table);
  }
}

void emptyRescan() {
  OPEN_CODE_SCANNER &s = scn();
  s.rescan_count = 0;
  s.rescanning = 0;
  s.replacement_depth = 0;
  releaseOverflow();
}

// The characters ahead of the scan: the rescan text while any is pending, else the record.
bool fromRescan() { return scn().rescan_count > 0; }
int peek(int32_t k) {
  OPEN_CODE_SCANNER &s = scn();
  if (s.rescan_count > 0)
    return k < s.rescan_count ? static_cast<uint8_t>(rescanSlot(s.rescan_count - 1 - k)) : NONE;
  MACRO_DRIVER_STATE &d = drv();
  return d.cursor + k < d.end ? static_cast<uint8_t>(d.current[d.cursor + k]) : NONE;
}
void advance() {
  OPEN_CODE_SCANNER &s = scn();
  if (s.rescan_count > 0) {
    --s.rescan_count; // the rescan ends when the scan next looks for a character
    return;
  }
  ++drv().cursor;
}

// A FIXED value as replacement text: 8 positions with blanks in the normal DEFAULT mode under
// FIXED(DECIMAL), else the bare digits.
int32_t fixedText(int32_t value, char *field) {
  MACRO_RUN_STATE &r = run();
  const bool eight = r.language_mode == 0 && r.fixed_decimal;
  r.cv_value = value;
  r.cv_field = field;
  r.cv_width = static_cast<int16_t>(eight ? 8 : 11);
  ZAMKCVD();
  int32_t from = 0;
  if (!eight)
    while (from < r.cv_width && field[from] == ' ')
      ++from;
  std::memmove(field, field + from, static_cast<size_t>(r.cv_width - from));
  return r.cv_width - from;
}

DICT_REQUEST lookUpName(int16_t dictionary, const char *name, int32_t length) {
  DICT_REQUEST request{};
  request.table = dictionary;
  request.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES;
  request.name_length = length;
  std::memcpy(request.name, name, static_cast<size_t>(length));
  ZAMKUDIC(&request);
  return request;
}

bool scanName(bool question = false);
void invoke(const char *name, int32_t length, bool question, const DICT_REQUEST &found,
            bool &crossed);

// Replaces NAME when it is an active FIXED or CHARACTER variable, or runs it when it names an
// active macro procedure (after "?" also an inactive one); false to write it unchanged.
bool replaced(const char *name, int32_t length, bool question, bool &crossed) {
  const int16_t dictionary = question ? run().global_dictionary : currentDictionary();
  if (dictionary == 0)
    return false;
  DICT_REQUEST request = lookUpName(dictionary, name, length);
  // A macro procedure's name lives in the global dictionary until open code refers to it; its
  // entry-name label in open code's dictionary does not hide it.
  const bool label_only = !(request.function & DF_NOT_FOUND) &&
                          (request.attributes[0] & DK_LABEL) &&
                          !(request.attributes[0] & (DK_FIXED | DK_CHARACTER));
  if (((request.function & DF_NOT_FOUND) || label_only) && dictionary != run().global_dictionary &&
      run().global_dictionary != 0) {
    const DICT_REQUEST global = lookUpName(run().global_dictionary, name, length);
    if (!(global.function & DF_NOT_FOUND) && (global.attributes[0] & DK_PROCEDURE))
      request = global;
  }
  if (request.function & DF_NOT_FOUND)
    return false;
  const uint8_t kind = request.attributes[0];
  if ((kind & DK_PROCEDURE) && !(kind & (DK_FIXED | DK_CHARACTER))) {
    if (run().language_mode == 2 || !writing() || scn().open_text_unit)
      return false;
    if (!question && (request.attributes[1] & 0x10))
      return false; // inactive
    invoke(name, length, question, request, crossed);
    return true;
  }
  if (question)
    return false;
  if (kind & (DK_DIMENSION | DK_LABEL | DK_BUILTIN | DK_PARAMETER | DK_PROCEDURE) ||
      !(kind & (DK_FIXED | DK_CHARACTER)))
    return false;
  const auto [table, status] = variableStorage(dictionary, request.entry);
  if (table == 0)
    return false;
  const uint8_t marks = *ZAMKUTR(table, status);
  if (marks & VS_INACTIVE)
    return false;
  if (kind & DK_FIXED) {
    char field[24];
    put(field, fixedText(load<int32_t>(ZAMKUTR(table, status + 2)), field));
    return true;
  }
  MOVE_REQUEST move{};
  move.options = MO_OWN_TABLE;
  move.source_kind =
      static_cast<uint8_t>(MS_VARIABLE | (table == run().static_storage ? MS_IN_STATIC : 0));
  move.source = status + 2;
  // A short value is copied to the stack, not to a table of its own: a chain of replacements
  // copies one at each of its (up to 4096) steps.
  char short_value[512];
  const int32_t value_length = load<int32_t>(ZAMKUTR(table, status + 2));
  const bool on_stack =
      value_length > 0 && value_length <= static_cast<int32_t>(sizeof short_value);
  if (on_stack)
    move.target_address = reinterpret_cast<uint8_t *>(short_value);
  ZAMKUCTT(&move);
  if (move.count <= 0)
    return true; // an empty value replaces the name by nothing
  const auto text_table = static_cast<int16_t>(move.target & 0xFFFF);
  const char *text =
      on_stack ? short_value : reinterpret_cast<const char *>(ZAMKUTR(text_table, 0));
  if (marks & VS_NO_RESCAN)
    put(text, move.count);
  else
    pushForRescan(text, move.count);
  if (!on_stack)
    ZAMKUFLB(text_table);
  return true;
}

// A name from the current character on; replaced or written unchanged. A name of more than 100
// characters is never replaced. A source name runs on into the next record; answers whether it
// did.
bool scanName(bool question) {
  MACRO_DRIVER_STATE &d = drv();
  char original[TOKEN_TEXT_WIDTH];
  int32_t count = 0;
  const bool rescanned = fromRescan();
  bool crossed = false;
  for (;;) {
    int c = peek(0);
    if (c == NONE && !rescanned && !d.end_of_input) {
      if (count > 0)
        claimSlot(); // the pending name belongs to this output record
      ZAMKREAD();
      ZAMKRDPT();
      scn().statement_in_record = 0;
      crossed = true;
      if (d.end_of_input)
        break;
      c = peek(0);
    }
    if (c == NONE || !namePart(c) || fromRescan() != rescanned)
      break;
    if (count < TOKEN_TEXT_WIDTH) {
      original[count] = static_cast<char>(c);
    } else {
      if (count == TOKEN_TEXT_WIDTH) {
        if (question)
          put('?');
        put(original, count);
      }
      put(static_cast<char>(c));
    }
    ++count;
    advance();
    if (rescanned && !fromRescan())
      break;
  }
  if (count > TOKEN_TEXT_WIDTH)
    return crossed;
  char folded[TOKEN_TEXT_WIDTH];
  ZAMKFOLD(folded, original, count);
  if (drv().label_search || !replaced(folded, count, question, crossed)) {
    if (question)
      put('?');
    put(original, count);
  }
  return crossed;
}

// The input ended while a forward %GOTO searched its label.
void endLabelSearch() {
  MACRO_DRIVER_STATE &d = drv();
  if (!d.label_search)
    return;
  d.label_search = 0;
  const OPEN_CODE_PARSER &p = currentRun()->parser;
  report(9048, p.searched_label, p.searched_length);
}

enum class CommentEnd { same_record, later_record, input };

// Copies a comment from its /* up to and including its */, across records when it is source text;
// a comment in replacement text ends with that text.
CommentEnd copyComment() {
  MACRO_DRIVER_STATE &d = drv();
  const bool rescanned = fromRescan();
  bool later = false;
  for (int previous = 0, n = 0;; ++n) {
    const int x = peek(0);
    if (x == NONE) {
      if (rescanned)
        return CommentEnd::same_record;
      // The output record stays open: the comment goes on in the next record.
      ZAMKREAD();
      ZAMKRDPT();
      scn().statement_in_record = 0;
      if (d.end_of_input) {
        finishStatementRecord();
        report(9311);
        flushRing();
        return CommentEnd::input;
      }
      later = true;
      continue;
    }
    put(static_cast<char>(x));
    advance();
    if (n >= 3 && previous == '*' && x == '/')
      return later ? CommentEnd::later_record : CommentEnd::same_record;
    previous = x;
    if (rescanned && !fromRescan())
      return CommentEnd::same_record;
  }
}

// The next character of an invocation, reading on into the next record (the output record stays
// open); NONE at the end of the input.
int invocationChar(bool &crossed) {
  MACRO_DRIVER_STATE &d = drv();
  for (;;) {
    const int c = peek(0);
    if (c != NONE || d.end_of_input)
      return c;
    ZAMKREAD();
    ZAMKRDPT();
    scn().statement_in_record = 0;
    crossed = true;
  }
}

// Copies a string from its opening quote, unchanged; false when the input ends inside it.
bool collectString(bool &crossed) {
  const int quote = peek(0);
  put(static_cast<char>(quote));
  advance();
  for (;;) {
    const int c = invocationChar(crossed);
    if (c == NONE) {
      report(9047);
      return false;
    }
    put(static_cast<char>(c));
    advance();
    if (c == quote) {
      if (peek(0) != quote)
        return true;
      put(static_cast<char>(c));
      advance();
    }
  }
}

// Collects the name at the cursor as text, not looked up.
void collectNameText(bool &crossed) {
  for (int c = invocationChar(crossed); c != NONE && namePart(c); c = invocationChar(crossed)) {
    put(static_cast<char>(c));
    advance();
  }
}

enum class Collected { complete, name_alone, input };

// Collects up to the ")" that closes the list at the cursor (STATEMENT: up to the next ";"
// outside parentheses, which is consumed). Names inside parentheses are replaced and invoked.
Collected collectArguments(bool statement, bool &crossed) {
  int depth = 0;
  for (;;) {
    const int c = invocationChar(crossed);
    if (c == NONE)
      return Collected::input;
    if (statement && c == ';' && depth == 0) {
      advance();
      return Collected::complete;
    }
    const uint8_t k = classOf(c);
    if (k == C_APOSTROPHE || k == C_DQUOTE) {
      if (!collectString(crossed))
        return Collected::input;
      continue;
    }
    if (c == '/' && peek(1) == '*') {
      if (copyComment() == CommentEnd::input)
        return Collected::input;
      continue;
    }
    if (k == C_LETTER || k == C_UNDERSCORE) {
      if (depth > 0)
        crossed |= scanName();
      else
        collectNameText(crossed);
      continue;
    }
    if (c == '?' && depth > 0 &&
        (classOf(peek(1)) == C_LETTER || classOf(peek(1)) == C_UNDERSCORE)) {
      advance();
      crossed |= scanName(true);
      continue;
    }
    if (k == C_DIGIT) { // a number and the letters after it are no name
      while (invocationChar(crossed) != NONE && namePart(peek(0))) {
        put(static_cast<char>(peek(0)));
        advance();
      }
      continue;
    }
    put(static_cast<char>(c));
    advance();
    if (c == '(')
      ++depth;
    else if (c == ')' && depth > 0 && --depth == 0 && !statement)
      return Collected::complete;
  }
}

// After the name of a procedure with parameters: blanks and comments, then "(" opens the list.
// Any other character ends the invocation at its name; what followed the name goes back.
Collected collectReference(int32_t &open_at, bool &crossed) {
  MACRO_DRIVER_STATE &d = drv();
  OPEN_CODE_SCANNER &s = scn();
  const int32_t after_name = s.collector_length;
  const bool from_rescan = fromRescan();
  const int32_t cursor = d.cursor;
  for (;;) {
    const int c = invocationChar(crossed);
    if (c == NONE)
      break;
    if (c == '/' && peek(1) == '*') {
      if (copyComment() == CommentEnd::input)
        return Collected::input;
      continue;
    }
    if (classOf(c) == C_BLANK) {
      if (!fromRescan() &&
          std::all_of(d.current + d.cursor, d.current + d.end, [](char x) { return x == ' '; })) {
        d.cursor = d.end; // the blanks that end a record are not given back
        continue;
      }
      put(static_cast<char>(c));
      advance();
      continue;
    }
    if (c == '(') {
      open_at = s.collector_length;
      return collectArguments(false, crossed);
    }
    break;
  }
  // Given back: within the same source record the cursor goes back; otherwise the blanks and
  // comments are written out as open text writes them.
  const int32_t given = s.collector_length - after_name;
  s.collector_length = after_name;
  if (given == 0)
    return Collected::name_alone;
  const char *text = reinterpret_cast<const char *>(ZAMKUTR(s.collector, after_name));
  if (!crossed && !from_rescan && !fromRescan()) {
    d.cursor = cursor;
  } else {
    // Read again after the result, which goes on top of it.
    rescanPush(text, given);
  }
  return Collected::name_alone;
}

void takeResult(const INVOCATION_RESULT &result, bool no_rescan) {
  if (result.fixed) {
    char field[24];
    const int32_t n = fixedText(result.value, field);
    pushForRescan(field, n);
    return;
  }
  if (result.table == 0)
    return;
  const char *text = reinterpret_cast<const char *>(ZAMKUTR(result.table, 0));
  if (result.length > 0) {
    if (no_rescan)
      put(text, result.length);
    else
      pushForRescan(text, result.length);
  }
  ZAMKUFLB(result.table);
}

// An invocation's collector; the one it was collected into is kept and given back.
struct Collector {
  int16_t table;
  int32_t length;
  int32_t room;
};
Collector openCollector() {
  OPEN_CODE_SCANNER &s = scn();
  const Collector outer{s.collector, s.collector_length, s.collector_room};
  int32_t size = 244;
  s.collector = ZAMKUALB(&size, 0, KIND_OTHER);
  s.collector_room = size;
  s.collector_length = 0;
  return outer;
}
void closeCollector(const Collector &outer) {
  OPEN_CODE_SCANNER &s = scn();
  s.collector = outer.table;
  s.collector_length = outer.length;
  s.collector_room = outer.room;
}

// Collects the invocation of the procedure NAME (the cursor after it), runs it through the
// interpreter and puts its result in its place. CROSSED is set when it read on into another
// record.
void invoke(const char *name, int32_t length, bool question, const DICT_REQUEST &found,
            bool &crossed) {
  MACRO_RUN_STATE &r = run();
  OPEN_CODE_SCANNER &s = scn();
  MACRO_DRIVER_STATE &d = drv();
  const bool nested = s.collector != 0;
  // Known only by name: the library may have it. If not, the name and the text up to its ";"
  // are dropped.
  if (findProcedure(name, length) == 0 && (compileFromLibrary(name, length) & 0x80)) {
    const Collector outer = openCollector();
    collectArguments(true, crossed);
    ZAMKUFLB(s.collector);
    closeCollector(outer);
    return;
  }
  if (nested) {
    r.nesting_level += 2;
    if (r.nesting_level > 3000) {
      r.nesting_level -= 2;
      report(9315);
      return;
    }
  } else {
    s.invocation_line = d.current_position & 0xFFFFF;
    std::memcpy(s.invocation_name, name, static_cast<size_t>(length));
    s.invocation_name_length = length;
  }
  const Collector outer = openCollector();
  auto close = [&] {
    closeCollector(outer);
    if (nested)
      r.nesting_level -= 2;
  };
  collect(question ? '?' : ' ');
  for (int32_t i = 0; i < length; ++i)
    collect(name[i]);
  const bool statement = question || (found.attributes[2] & DA2_STATEMENT_FORM);
  int32_t open_at = -1;
  Collected end = Collected::name_alone;
  if (statement) {
    end = collectArguments(true, crossed);
    const char *text = reinterpret_cast<const char *>(ZAMKUTR(s.collector, 0));
    for (int32_t i = 1 + length; i < s.collector_length && end == Collected::complete; ++i)
      if (text[i] != ' ') {
        if (text[i] == '(')
          open_at = i;
        break;
      }
  } else if (!(found.attributes[2] & DA2_NO_PARAMETERS)) {
    end = collectReference(open_at, crossed);
  }
  if (end == Collected::input) {
    const bool name_only = s.collector_length == 1 + length;
    if (!name_only) {
      const int16_t table = s.collector;
      close();
      ZAMKUFLB(table);
      const std::string line = std::to_string(scn().invocation_line);
      ZAMK_ERROR_REQUEST request{};
      request.number = 9004;
      request.inserts[0] = line.data();
      request.lengths[0] = static_cast<uint8_t>(line.size());
      request.inserts[1] = scn().invocation_name;
      request.lengths[1] = static_cast<uint8_t>(scn().invocation_name_length);
      ZAMKERRS(&request);
      report(9301);
      return;
    }
  }
  collect(';');
  int32_t cut = s.collector_length;
  ZAMKUTRC(s.collector, &cut);
  const int16_t table = s.collector;
  const int32_t text_length = s.collector_length;
  close();
  INVOCATION_RESULT result = runInvocationText(table, text_length, open_at);
  takeResult(result, found.attributes[1] & 0x20);
}

// Open-text automaton states.
enum State { TEXT = 1, APOS = 4, APOS_SEEN = 5, NUMBER = 6, DQUOTE = 9, DQUOTE_SEEN = 10 };

} // namespace

bool pushForRescan(const char *text, int32_t length) {
  OPEN_CODE_SCANNER &s = scn();
  s.replacement_depth = s.rescanning ? s.replacement_depth + 1 : 1;
  if (s.replacement_depth > drv().rescan_limit) {
    report(9044);
    put(text, length);
    while (s.rescan_count > 0)
      put(rescanSlot(--s.rescan_count));
    emptyRescan();
    return false;
  }
  rescanPush(text, length);
  s.rescanning = s.rescan_count > 0;
  return true;
}

void finishStatementRecord() {
  MACRO_DRIVER_STATE &d = drv();
  const char *record = outputRecord();
  const int32_t from = d.left_margin - 1;
  const bool written = std::any_of(record + from, record + std::max(from, d.out_cursor),
                                   [](char c) { return c != ' '; });
  if (written) {
    passOn();
  } else {
    d.out_cursor = d.left_margin - 1;
    d.slot_started = 0;
  }
}

OpenTextEnd scanOpenText() {
  OPEN_CODE_SCANNER &s = scn();
  MACRO_DRIVER_STATE &d = drv();
  if (d.end_of_input)
    return OpenTextEnd::input;
  emptyRescan();
  padTo(d.cursor);
  bool record_start = d.cursor <= d.left_margin - 1;
  State state = TEXT;
  for (;;) {
    if (s.rescanning && s.rescan_count == 0) {
      // Replacement text ending inside a string gets its closing quote.
      if (state == APOS || state == DQUOTE) {
        report(8759);
        put(state == APOS ? '\'' : '"');
      }
      state = TEXT;
      emptyRescan();
    }
    const bool rescanned = fromRescan();
    if (!rescanned) {
      if (record_start && state != APOS && state != DQUOTE && statementStartsRecord()) {
        padTo(d.cursor);
        s.in_statement = 1;
        s.statement_in_record = 1;
        return OpenTextEnd::statement;
      }
      record_start = false;
    }
    if (peek(0) == NONE && d.end_of_input) { // a name ran into the end of the input
      finishStatementRecord();
      flushRing();
      return OpenTextEnd::input;
    }
    if (peek(0) == NONE) {
      const char last = d.end > 0 ? d.current[d.end - 1] : ' ';
      const bool open = state == APOS || state == DQUOTE || state == NUMBER || state == APOS_SEEN ||
                        state == DQUOTE_SEEN || continuesRecord(last);
      // A record skipped whole makes no output record.
      if (!open && (s.statement_in_record || !writing()))
        finishStatementRecord();
      else if (!open)
        passOn();
      ZAMKREAD();
      ZAMKRDPT();
      s.statement_in_record = 0;
      if (d.end_of_input) {
        if (open)
          finishStatementRecord();
        if (state == APOS || state == DQUOTE)
          report(9047);
        flushRing();
        endLabelSearch();
        return OpenTextEnd::input;
      }
      record_start = true;
      continue;
    }
    const int c = peek(0);
    auto take = [&] {
      put(static_cast<char>(c));
      advance();
    };
    const uint8_t k = classOf(c);
    const bool in_string = state == APOS || state == DQUOTE;
    if (!in_string && c == '/' && peek(1) == '*') {
      const CommentEnd end = copyComment();
      if (end == CommentEnd::input)
        return OpenTextEnd::input;
      state = TEXT;
      record_start = end == CommentEnd::later_record;
      continue;
    }
    switch (state) {
    case APOS:
      state = k == C_APOSTROPHE ? APOS_SEEN : APOS;
      take();
      continue;
    case DQUOTE:
      state = k == C_DQUOTE ? DQUOTE_SEEN : DQUOTE;
      take();
      continue;
    case NUMBER:
    case APOS_SEEN:
    case DQUOTE_SEEN:
      if (k == C_LETTER || k == C_DIGIT || (state == NUMBER && k == C_UNDERSCORE)) {
        state = NUMBER;
        take();
        continue;
      }
      if (state == APOS_SEEN && k == C_APOSTROPHE) {
        state = APOS;
        take();
        continue;
      }
      if (state == DQUOTE_SEEN && k == C_DQUOTE) {
        state = DQUOTE;
        take();
        continue;
      }
      state = TEXT;
      break;
    default:
      break;
    }
    // State 1: text. A % in replacement text is an ordinary character.
    if (k == C_PERCENT && !rescanned) {
      if (peek(1) == '%') {
        advance();
        advance();
        continue;
      }
      padTo(d.cursor);
      s.in_statement = 1;
      s.statement_in_record = 1;
      return OpenTextEnd::statement;
    }
    if (s.open_text_unit && k != C_BLANK && !rescanned)
      return OpenTextEnd::unit;
    if (k == C_LETTER || k == C_UNDERSCORE) {
      record_start = scanName();
      continue;
    }
    if (c == '?' && writing() &&
        (classOf(peek(1)) == C_LETTER || classOf(peek(1)) == C_UNDERSCORE)) {
      advance();
      record_start = scanName(true);
      continue;
    }
    if (k == C_BLANK && !rescanned && d.out_cursor >= d.out_end &&
        std::all_of(d.current + d.cursor, d.current + d.end, [](char x) { return x == ' '; })) {
      d.cursor = d.end; // a run of blanks to the record's end does not start a new record
      continue;
    }
    if (k == C_DIGIT)
      state = NUMBER;
    else if (k == C_APOSTROPHE)
      state = APOS;
    else if (k == C_DQUOTE)
      state = DQUOTE;
    take();
  }
}

} // namespace pp::macro
