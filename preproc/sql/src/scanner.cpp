// The token scanner over the option string and the source records, the significant-token reader
// of declarations, and number text.
#include "sqlpp_state.hpp"

#include <cstring>

namespace sqlpp {

namespace {

char current(const SQLPP_STATE &s) { return *s.cursor; }

uint8_t classOf(const SQLPP_STATE &s, char c) {
  // Without a table every character is of class 0, so just the letters, digits and underscore form
  // words.
  const uint8_t *table = s.control->option_block->class_table;
  return table ? table[static_cast<uint8_t>(c)] : 0;
}

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// count includes the terminator: an empty token has count 1, and storing A gives the text "A" and
// count 2. Characters beyond the 63rd are dropped, though take still moves past them.
void store(SQLPP_STATE &s, char c) {
  if (s.token.count < 64) {
    s.token.text[s.token.count - 1] = c;
    ++s.token.count;
    s.token.text[s.token.count - 1] = '\0';
  }
}

// Takes the current character into the token and moves on.
void take(SQLPP_STATE &s) {
  store(s, current(s));
  advance(s);
}

// The next character of the same record, or NUL.
char peek(const SQLPP_STATE &s) {
  // Stopping at the record's end means that a two-character token split over two records is read
  // as two single characters.
  return s.cursor + 1 < s.record_start + s.record_length ? s.cursor[1] : '\0';
}

} // namespace

void nextToken(SQLPP_STATE &s) {
  SQLPP_TOKEN &t = s.token;
  // previous passes over blanks and comments: with a comment between P: and PROC it is still
  // TK_COLON when PROC is read, which procedureHook relies on.
  if (!s.in_comment && t.kind != TK_COMMENT_CLOSE && t.kind != TK_BLANKS && t.kind != TK_CONTROL)
    t.previous = t.kind;
  t.count = 1;
  t.text[0] = '\0';
  for (;;) {
    t.kind = TK_END;
    if (atEnd(s))
      return;
    s.token_cursor = s.cursor;
    s.token_record = s.reading;
    const char c = current(s);
    const bool quoted = s.in_squote || s.in_dquote;
    if (letter(c) || c == '_' || classOf(s, c) == 3 ||
        (s.options.dbcs && static_cast<uint8_t>(c) >= 0x80 && classOf(s, c) == 8)) {
      t.kind = TK_IDENT;
      // The word is not known yet, so the place is noted for each one starting with E;
      // replaceStatement needs it if this turns out to be EXEC.
      if (!quoted && !s.in_comment && !(s.flags & (RUN_INSIDE_EXEC | RUN_OPTION_SCANNING)) &&
          (c == 'E' || c == 'e')) {
        s.exec_cursor = s.cursor;
        s.exec_record = s.reading;
        s.exec_line = s.line;
        s.exec_file = s.file;
      }
      const SourceRecord *record = s.reading;
      const uint8_t *fold = s.control->option_block->fold_table;
      // A word does not run over into the next record; advance may have changed s.reading, hence
      // the comparison.
      while (!atEnd(s) && s.reading == record) {
        const char d = current(s);
        const bool pair = s.options.dbcs && static_cast<uint8_t>(d) >= 0x80 && classOf(s, d) == 8;
        if (!(letter(d) || digit(d) || d == '_' || classOf(s, d) == 3 || pair))
          break;
        if (digit(d) || d == '_' || classOf(s, d) == 3)
          t.kind = TK_IDENT_MIXED;
        // The second byte is taken without a look at its class, as it may have the value of a
        // delimiter.
        if (pair) {
          take(s);
          if (!atEnd(s) && s.reading == record)
            take(s);
          continue;
        }
        // Case is folded in host text alone; strings, comments, SQL statements and options keep
        // theirs.
        store(s, !quoted && !s.in_comment && !(s.flags & (RUN_OPTION_SCANNING | RUN_INSIDE_EXEC)) &&
                         fold
                     ? static_cast<char>(fold[static_cast<uint8_t>(d)])
                     : d);
        advance(s);
      }
      if (t.count == 2 && classOf(s, t.text[0]) == 3)
        t.kind = TK_OTHER;
      return;
    }
    // Digits alone: 12.5 comes out as number, point, number.
    if (digit(c)) {
      t.kind = TK_NUMBER;
      const SourceRecord *record = s.reading;
      while (!atEnd(s) && s.reading == record && digit(current(s)))
        take(s);
      return;
    }
    if (c == ' ') {
      const SourceRecord *record = s.reading;
      if (!s.blank_mode) {
        advance(s);
        continue;
      }
      t.kind = TK_BLANKS;
      while (!atEnd(s) && s.reading == record && current(s) == ' ')
        take(s);
      return;
    }
    if (c > 0 && c < 32) {
      if (!s.blank_mode) {
        advance(s);
        continue;
      }
      t.kind = TK_CONTROL;
      take(s);
      return;
    }
    // Looked up before take, which may already move into another record.
    const char next = peek(s);
    if (c == '/' && next == '*' && !s.in_comment) {
      t.kind = TK_COMMENT_OPEN;
      take(s);
      take(s);
      if (!quoted)
        s.in_comment = true;
      return;
    }
    if (c == '*' && next == '/') {
      t.kind = TK_COMMENT_CLOSE;
      // Inside a statement's string the pair would close the comment the statement is copied
      // into: the stored record gets "*<", the SQL text keeps the pair.
      if (quoted && (s.flags & RUN_INSIDE_EXEC) && (s.flags & RUN_STORED_READING))
        const_cast<char *>(s.cursor)[1] = '<';
      // The slash is stored as a constant because the record may hold "<" by now; the token keeps
      // the real pair either way.
      take(s);
      store(s, '/');
      advance(s);
      s.in_comment = false;
      return;
    }
    if (c == '-' && next == '>') {
      t.kind = TK_ARROW;
      take(s);
      take(s);
      return;
    }
    if (c == '-' && next == '-' && !quoted && !s.in_comment) {
      // The rest of the line.
      t.kind = TK_LINE_COMMENT;
      const SourceRecord *record = s.reading;
      const bool defuse = (s.flags & RUN_INSIDE_EXEC) && (s.flags & RUN_STORED_READING);
      // The whole rest of the record is passed although the token keeps 63 characters at most, so
      // a comment end further on is defused too.
      while (!atEnd(s) && s.reading == record) {
        if (defuse && current(s) == '*' && peek(s) == '/')
          const_cast<char *>(s.cursor)[1] = '<';
        take(s);
      }
      return;
    }
    if (c == s.not_char) {
      t.kind = TK_NOT;
      take(s);
      if (next == '>' || next == '<' || next == '=')
        take(s);
      return;
    }
    if (c == s.or_char || c == '&') {
      t.kind = TK_OPERATOR;
      take(s);
      if (next == c)
        take(s);
      return;
    }
    switch (c) {
    case '\\':
      t.kind = TK_BACKSLASH;
      break;
    case '/':
    case '*':
    case '+':
      t.kind = TK_OPERATOR;
      break;
    case '=':
      t.kind = TK_OPERATOR;
      take(s);
      if (next == '>' || next == '<')
        take(s);
      return;
    case '>':
    case '<':
      t.kind = TK_OPERATOR;
      take(s);
      if (next == '=')
        take(s);
      return;
    case ';':
      t.kind = TK_SEMICOLON;
      break;
    case '-':
      t.kind = TK_MINUS;
      break;
    case ':':
      t.kind = TK_COLON;
      break;
    case '.':
      t.kind = TK_POINT;
      break;
    case ',':
      t.kind = TK_COMMA;
      break;
    case '(':
      t.kind = TK_LPAREN;
      break;
    case ')':
      t.kind = TK_RPAREN;
      break;
    case '%':
      t.kind = TK_PERCENT;
      break;
    case '"':
      t.kind = TK_DQUOTE;
      // The other kind of quote is plain text inside a string. A doubled quote turns the state off
      // and on again, so 'it''s' ends outside the string.
      if (!s.in_comment && !s.in_squote)
        s.in_dquote = !s.in_dquote;
      break;
    case '\'':
      t.kind = TK_QUOTE;
      if (!s.in_comment && !s.in_dquote)
        s.in_squote = !s.in_squote;
      break;
    case '\0':
      t.kind = TK_NUL;
      advance(s);
      return;
    default:
      t.kind = TK_OTHER;
      break;
    }
    take(s);
    return;
  }
}

// A word leaves its upper-case form in name_buffer and punctuation empties it; a string or the end
// of input leaves it as it was.
void nextSignificantDecl(SQLPP_STATE &s) {
  for (;;) {
    nextToken(s);
    const SQLPP_TOKEN &t = s.token;
    if (t.kind == TK_END)
      return;
    if (t.identifier()) {
      s.name_buffer = upperCase(t.view());
      return;
    }
    if (t.kind == TK_COMMENT_OPEN) {
      std::string words;
      while (!atEnd(s)) {
        nextToken(s);
        if (s.token.kind == TK_COMMENT_CLOSE)
          break;
        if (s.token.kind != TK_BLANKS && s.token.kind != TK_CONTROL)
          words += upperCase(s.token.view());
      }
      s.in_comment = false;
      if (s.token.kind != TK_COMMENT_CLOSE) {
        issueCode(s, -11);
        return;
      }
      // The words were joined without blanks, so a comment holding %ATTR FOR BIT DATA matches and
      // is returned as if the program had the word BITDATA.
      if (words == "%ATTRFORBITDATA") {
        s.token.kind = TK_IDENT;
        std::strcpy(s.token.text, "BITDATA");
        // Seven letters and the terminator.
        s.token.count = 8;
        s.name_buffer = "BITDATA";
        return;
      }
      continue;
    }
    if (t.kind == TK_BLANKS || t.kind == TK_CONTROL)
      continue;
    if (t.kind == TK_QUOTE || t.kind == TK_DQUOTE) {
      const uint8_t quote = t.kind;
      const bool blank_mode = s.blank_mode;
      // Blanks belong to the string and would otherwise be skipped, so message -10 shows the text
      // as written; the old mode comes back afterwards.
      s.blank_mode = true;
      std::string collected;
      for (;;) {
        nextToken(s);
        if (s.token.kind == TK_END || s.token.kind == quote)
          break;
        if (collected.size() < 70)
          collected += s.token.view();
      }
      s.blank_mode = blank_mode;
      if (s.token.kind == TK_END)
        issueCode(s, -10, collected.substr(0, 70));
      return;
    }
    s.name_buffer.clear();
    return;
  }
}

std::string numberText(SQLPP_STATE &s, int32_t value) {
  char buffer[15];
  // The digits end at buffer + 14: a result that starts at buffer + 11 has a length of 3.
  const char *first = s.pli->ORXPCI2C(value, buffer);
  return std::string(first, buffer + 14 - first);
}

} // namespace sqlpp
