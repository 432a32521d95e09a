// Source records read into storage and replayed, and the token scanner over them.
#include "quil_run.hpp"

#include <algorithm>
#include <cstring>

namespace quil {

namespace {

// Turns source records, or an option string, into tokens. Characters come from a window that
// current reads and nextChar advances; at the window's end nextChar fetches the next record
// according to run.mode. Records read from the compiler are copied and chained, so that the same
// text can be scanned again in replay. scanToken fills token and token_kind and keeps the comment
// and string state in run; nextSignificantToken and nextStatementToken build on it to skip
// comments, collect strings and set keyword. A window must be in place before the first scan.
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Without a table every character has class 0. The scanner uses class 2 for a not sign, 3 for
// further characters allowed in names and 8 for the first byte of a double-byte pair.
uint8_t classOf(const Run &run, unsigned char c) {
  const uint8_t *table = run.control->option_block->class_table;
  return table ? table[c] : 0;
}

char translated(const Run &run, unsigned char c) {
  const uint8_t *table = run.control->option_block->fold_table;
  return static_cast<char>(table ? table[c] : c);
}

bool ended(const Run &run) { return run.end_of_input || run.end_of_include; }

unsigned char current(const Run &run) { return static_cast<unsigned char>(*run.position); }

void append(Run &run, char c) {
  // token_count is one more than the length, as it includes the NUL. After 63 characters the rest
  // of a token is consumed but not stored.
  if (run.token_count < 64) {
    run.token[run.token_count - 1] = c;
    ++run.token_count;
  }
}

// Consumes the current character (appending it) and answers whether another one follows.
bool take(Run &run, bool store = true) {
  // The character must be stored before nextChar, which may move position into another record.
  if (store)
    append(run, static_cast<char>(current(run)));
  nextChar(run);
  return !ended(run);
}

bool inString(const Run &run) { return run.in_squote || run.in_dquote; }

} // namespace

// Gets one record from the compiler, copies it, adds it to the chain and makes it the window.
// Failure to read or to get storage ends the input, after a message.
void readSourceRecord(Run &run) {
  PP_INPUT_REQUEST &r = run.input_request;
  r.length = PP_LEN_INPUT;
  r.function = PP_INPUT_NEXT;
  run.svc_rc = 0;
  pp::callService(run.control, run.control->svc_input, &r, run.svc_rc, run.svc_reason);
  if (run.svc_rc == PP_INPUT_END) {
    run.end_of_input = true;
    return;
  }
  if (run.svc_rc == PP_INPUT_MEMBER_END) {
    // A separate flag from end_of_input, though ended stops the scan for either.
    run.end_of_include = true;
    return;
  }
  if (run.svc_rc != 0) {
    // A read that fails ends the input: reading again would fail again.
    run.return_code = issue(run, MSG_READ_ERROR);
    run.end_of_input = true;
    return;
  }
  const int16_t length = std::max<int16_t>(r.text_length, 0);
  int32_t window =
      r.significant_length >= run.left_index ? r.significant_length : run.left_margin - length;
  // A window of at least one character gives position something to stand on even for an empty
  // record.
  window = std::max(window, 1);
  // The copy covers the whole window and the character after it.
  const int32_t size = std::max({static_cast<int32_t>(run.left_margin),
                                 static_cast<int32_t>(length), run.left_index + window}) +
                       1;
  auto *text = static_cast<char *>(getStorage(run, size));
  if (!text) {
    run.return_code = issue(run, MSG_NO_MEMORY);
    run.end_of_input = true;
    return;
  }
  // Blank fill makes a record shorter than the window read as if it were padded.
  std::memset(text, ' ', static_cast<size_t>(size));
  if (length > 0 && r.text)
    std::memcpy(text, r.text, static_cast<size_t>(length));
  auto *record = static_cast<SOURCE_RECORD *>(getStorage(run, sizeof(SOURCE_RECORD)));
  if (!record) {
    freeStorage(run, text);
    run.return_code = issue(run, MSG_NO_MEMORY);
    run.end_of_input = true;
    return;
  }
  *record = SOURCE_RECORD{nullptr, text,   r.word08, 0, length, r.word12, r.significant_length,
                          r.line,  r.file, size};
  if (run.last_record)
    run.last_record->next = record;
  else
    run.first_record = record;
  run.last_record = record;
  run.current_record = record;
  run.window_start = text + run.left_index;
  run.position = run.window_start;
  run.current_line = record->line;
  run.current_file = record->file;
  run.window_length = window;
  // Listing happens as a record is read, so replaying it does not list it again.
  if (run.opt_source)
    listLine(run, text, length, record->line, record->file);
}

void replayNextRecord(Run &run) {
  // current_record still points at the last record read when replay begins, so replay_started
  // decides whether to begin at the head of the chain.
  SOURCE_RECORD *next = run.replay_started
                            ? (run.current_record ? run.current_record->next : nullptr)
                            : run.first_record;
  if (!next) {
    run.end_of_input = true;
    return;
  }
  run.replay_started = true;
  run.current_record = next;
  run.window_start = next->text + run.left_index;
  run.position = run.window_start;
  run.current_line = next->line;
  run.current_file = next->file;
  // The stored scan length, kept inside the copy.
  run.window_length =
      std::clamp<int32_t>(next->scan_length, 1, next->text_size - 1 - run.left_index);
}

// Moves on by one character and changes windows when needed. Nothing is put between records, so a
// word at the very end of one window joins a word at the start of the next. At the end position
// stays past the window, so ended must be tested before current is read.
void nextChar(Run &run) {
  if (ended(run))
    return;
  ++run.position;
  if (run.position - run.window_start < run.window_length)
    return;
  switch (run.mode) {
  case ReadMode::Options:
    run.end_of_input = true;
    break;
  case ReadMode::Input:
    readSourceRecord(run);
    break;
  case ReadMode::Replay:
    replayNextRecord(run);
    break;
  }
}

// Scans one token. Comment and string text also comes back as ordinary tokens; the state flags
// only change what may open or close.
void scanToken(Run &run) {
  run.token_count = 1;
  run.token[0] = '\0';
  run.token_kind = TK_NONE;
  const bool dbcs = run.opt_dbcs;
  // Goes round again only after skipped blanks or control characters, so TK_NONE on return means
  // that the input has ended.
  while (run.token_kind == TK_NONE && !ended(run)) {
    const unsigned char c = current(run);
    const uint8_t cls = classOf(run, c);
    const auto windowLeft = [&] {
      return run.window_length - static_cast<int32_t>(run.position - run.window_start);
    };
    // A double-byte pair counts only if both bytes are in this window, so it is not put together
    // from two records.
    if ((dbcs && c >= 128 && cls == 8 && windowLeft() >= 2) || isLetter(c) || cls == 3 ||
        c == '_') {
      run.token_kind = TK_IDENT;
      // Notes where a word starting with E begins, as the scan will be past it by the time the
      // word is known.
      if ((c == 'E' || c == 'e') && !run.in_comment && !inString(run) && !run.in_exec) {
        run.exec_record = run.current_record;
        run.exec_position = run.position;
      }
      // Text in comments and strings keeps its characters; names elsewhere go through the fold
      // table.
      const bool raw = run.in_comment || inString(run);
      for (;;) {
        const unsigned char d = current(run);
        const uint8_t dc = classOf(run, d);
        if (dbcs && d >= 128 && dc == 8 && windowLeft() >= 2) {
          if (!take(run) || !take(run))
            break;
          continue;
        }
        if (!(isLetter(d) || isDigit(d) || dc == 3 || d == '_'))
          break;
        // "AB" stays TK_IDENT, while "A1" and "A_B" become TK_IDENT_MIXED.
        if (isDigit(d) || dc == 3 || d == '_')
          run.token_kind = TK_IDENT_MIXED;
        append(run, raw ? static_cast<char>(d) : translated(run, d));
        if (!take(run, false))
          break;
      }
      // A count of 2 is one character, and a class 3 character alone is not a name.
      if (run.token_count == 2 && cls == 3)
        run.token_kind = TK_OTHER;
    } else if (isDigit(c)) {
      run.token_kind = TK_NUMBER;
      while (isDigit(current(run)) && take(run)) {
      }
    } else if (c == ' ') {
      while (!ended(run) && current(run) == ' ')
        take(run, run.keep_blanks);
      // With keep_blanks off the kind stays TK_NONE and the outer loop moves on to the next token.
      if (run.keep_blanks)
        run.token_kind = TK_BLANKS;
    } else if (c == '\\') {
      run.token_kind = TK_BACKSLASH;
      take(run);
    } else if (c == '/') {
      run.token_kind = TK_OPERATOR;
      char *slash = run.position;
      if (take(run) && current(run) == '*' && !inString(run) && !run.in_comment) {
        run.token_kind = TK_COMMENT_OPEN;
        run.in_comment = true;
        run.opened_record = run.current_record;
        run.star_position = run.position;
        take(run);
      }
      (void)slash;
    } else if (c == '*') {
      run.token_kind = TK_OPERATOR;
      run.star_position = run.position;
      if (take(run) && current(run) == '/' && run.in_comment) {
        run.token_kind = TK_COMMENT_CLOSE;
        run.in_comment = false;
        take(run);
      }
    } else if (c == ';') {
      run.token_kind = TK_SEMICOLON;
      take(run);
    } else if (c == '&') {
      run.token_kind = TK_OPERATOR;
      if (take(run) && current(run) == '&')
        take(run);
    } else if (c == '-') {
      run.token_kind = TK_MINUS;
      if (take(run)) {
        if (current(run) == '>') {
          run.token_kind = TK_ARROW;
          take(run);
        } else if (current(run) == '-' && !inString(run) && !run.in_comment) {
          run.token_kind = TK_LINE_COMMENT;
          run.opened_record = run.current_record;
          SOURCE_RECORD *line = run.current_record;
          // The comment lasts until the record changes, which leaves the scan at the start of the
          // next one. An option string has no next record, so there it runs to the end.
          while (!ended(run) && run.current_record == line)
            take(run);
        }
      }
    } else if (cls == 2) {
      run.token_kind = TK_NOT;
      run.not_position = run.position;
      if (take(run) && (current(run) == '>' || current(run) == '<' || current(run) == '='))
        take(run);
    } else if (c == '=') {
      run.token_kind = TK_OPERATOR;
      if (take(run) && (current(run) == '>' || current(run) == '<'))
        take(run);
    } else if (c == '>' || c == '<') {
      run.token_kind = TK_OPERATOR;
      if (take(run) && current(run) == '=')
        take(run);
    } else if (c == ':') {
      run.token_kind = TK_COLON;
      take(run);
    } else if (c >= 1 && c <= 31) {
      if (run.keep_blanks)
        run.token_kind = TK_CONTROL;
      take(run, run.keep_blanks);
    } else if (c == '.' || c == ',' || c == '(' || c == ')') {
      run.token_kind = c == '.'   ? TK_PERIOD
                       : c == ',' ? TK_COMMA
                       : c == '(' ? TK_LPAREN
                                  : TK_RPAREN;
      take(run);
    } else if (c == '\0') {
      run.token_kind = TK_NUL;
      // Not stored, as it would cut the token's text short; the kind alone tells of it.
      take(run, false);
    } else if (c == '"') {
      run.token_kind = TK_DQUOTE;
      // Within the other kind of string or a comment this quote opens nothing, but its kind is
      // still reported.
      if (!run.in_squote && !run.in_comment) {
        run.in_dquote = !run.in_dquote;
        if (run.in_dquote)
          run.opened_record = run.current_record;
      } else {
        run.in_dquote = false;
      }
      take(run);
    } else if (c == '\'') {
      run.token_kind = TK_QUOTE;
      if (!run.in_dquote && !run.in_comment) {
        run.in_squote = !run.in_squote;
        if (run.in_squote)
          run.opened_record = run.current_record;
      } else {
        run.in_squote = false;
      }
      take(run);
    } else {
      run.token_kind = TK_OTHER;
      take(run);
    }
  }
  run.token[run.token_count - 1] = '\0';
}

namespace {

// Copies the token into a 64-character field padded with blanks, the form that keywordIs compares.
void setKeyword(Run &run, bool upper) {
  std::memset(run.keyword, ' ', 64);
  run.keyword[64] = '\0';
  for (int i = 0; i < 63 && run.token[i]; ++i) {
    char c = run.token[i];
    if (upper && c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    run.keyword[i] = c;
  }
}

void blankKeyword(Run &run) {
  std::memset(run.keyword, ' ', 64);
  run.keyword[64] = '\0';
}

// A comment from its opener to its closer.
void skipComment(Run &run) {
  // Goes token by token, with in_comment on, so quotes inside the comment do not start strings.
  while (run.token_kind != TK_COMMENT_CLOSE && !ended(run))
    scanToken(run);
  // The kind is tested rather than the end of input, since a closer may be the very last thing in
  // the source.
  if (run.token_kind != TK_COMMENT_CLOSE)
    run.return_code = issue(run, MSG_NO_CLOSING_COMMENT_END);
}

// A string up to its matching quote, collected into INSERT_BUFFER.
void collectString(Run &run) {
  const uint8_t quote = run.token_kind;
  const bool keep = run.keep_blanks;
  // Blanks belong to the string, so they must come back as tokens here; the caller's setting is
  // restored below.
  run.keep_blanks = true;
  size_t n = 0;
  const auto add = [&] {
    // The collected text includes the quotes and stops at 69 characters; the rest is scanned but
    // dropped.
    for (int i = 0; run.token[i] && n < 69; ++i)
      run.insert_buffer[n++] = run.token[i];
  };
  add();
  bool closed = false;
  while (!ended(run)) {
    scanToken(run);
    add();
    // Compared with the opening kind, so the other quote character is plain text. A doubled quote,
    // as in 'IT''S', closes one string and opens another.
    if (run.token_kind == quote) {
      closed = true;
      break;
    }
  }
  run.insert_buffer[n] = '\0';
  run.keep_blanks = keep;
  if (!closed)
    run.return_code = issue(run, MSG_NO_CLOSING_QUOTE, run.insert_buffer);
}

} // namespace

void nextSignificantToken(Run &run) {
  scanToken(run);
  for (;;) {
    // Cleared for each token, so text is left in the buffer only by a string.
    run.insert_buffer[0] = '\0';
    switch (run.token_kind) {
    case TK_BLANKS:
    case TK_CONTROL:
      scanToken(run);
      continue;
    case TK_COMMENT_OPEN:
      skipComment(run);
      // skipComment stops on the closer itself, so one more scan is needed.
      scanToken(run);
      continue;
    case TK_IDENT:
    case TK_IDENT_MIXED:
      setKeyword(run, true);
      return;
    case TK_QUOTE:
    case TK_DQUOTE:
      collectString(run);
      blankKeyword(run);
      return;
    default:
      blankKeyword(run);
      return;
    }
  }
}

// Unlike nextSignificantToken this hands back blanks and comments as tokens, keeps the keyword's
// case and blanks it for names of kind TK_IDENT_MIXED. After a closed comment token_kind is
// TK_COMMENT_CLOSE.
void nextStatementToken(Run &run) {
  scanToken(run);
  switch (run.token_kind) {
  case TK_COMMENT_OPEN:
    skipComment(run);
    blankKeyword(run);
    break;
  case TK_IDENT:
    setKeyword(run, false);
    break;
  case TK_QUOTE:
  case TK_DQUOTE:
    collectString(run);
    blankKeyword(run);
    break;
  default:
    blankKeyword(run);
    break;
  }
}

bool keywordIs(const Run &run, std::string_view word) {
  if (word.size() > 64 || std::memcmp(run.keyword, word.data(), word.size()) != 0)
    return false;
  // The rest must be blank, so "EXEC" does not match a keyword of "EXECUTE".
  for (size_t i = word.size(); i < 64; ++i)
    if (run.keyword[i] != ' ')
      return false;
  return true;
}

std::string upperCased(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string withoutBlanks(std::string_view text) {
  // Only the ends are trimmed: "  A B " gives "A B", and text of nothing but blanks gives an empty
  // string.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Frees each record's text and then the record. position, window_start and opened_record are not
// reset and may still point into freed storage, so neither a scan nor an unclosed-comment message
// may follow until they are set anew.
void freeRecords(Run &run) {
  for (SOURCE_RECORD *record = run.first_record; record;) {
    SOURCE_RECORD *next = record->next;
    freeStorage(run, record->text);
    freeStorage(run, record);
    record = next;
  }
  run.first_record = run.last_record = run.current_record = nullptr;
}

} // namespace quil
