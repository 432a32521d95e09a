// The source reader (lines within the margins) and the PL/I lexer.
#include "ascii.h"
#include "lexer_state.h"
#include "ls_instance.h"

#include <cstring>

namespace {

char gTokenText[256]; // shared by all instances: valid until the next token

bool inSet(const char *set, int c) {
  return c > 0 && c < 256 && std::memchr(set, c, std::strlen(set)) != nullptr;
}

bool isProcessLine(const char *text, int length) {
  if (length < 1 || (text[0] != '*' && text[0] != '%'))
    return false;
  int i = 1;
  while (i < length && text[i] == ' ')
    ++i;
  static const char kWord[] = "PROCESS";
  for (int k = 0; k < 7; ++k, ++i)
    if (i >= length || upper(static_cast<unsigned char>(text[i])) != kWord[k])
      return false;
  return i >= length || !(isLetter(static_cast<unsigned char>(text[i])) ||
                          isDigit(static_cast<unsigned char>(text[i])));
}

void style(LS_INSTANCE &inst, EDIT_HANDLE *ed, EDIT_LINE *line, int column, char letter) {
  styleChar(STYLE_SET, inst, ed, line, column, letter);
}

// Fetches a line's text and styles what lies outside its margins.
void startLine(LS_INSTANCE &inst, EDIT_HANDLE *ed, ReaderState &r) {
  while (r.line && EditIsShowLine(r.line))
    r.line = r.line->next;
  if (!r.line)
    return;
  uint16_t length = 0;
  const char *text = nullptr;
  if (EditQueryText(ed, r.line, &length, &text) != 0 || !text)
    length = 0;
  r.length = std::min<int>(length, 2499);
  if (r.length)
    std::memcpy(r.text, text, static_cast<size_t>(r.length));
  r.text[r.length] = 0;
  r.started = true;
  r.textEndSent = false;
  r.processLine = isProcessLine(r.text, r.length);
  r.left = r.processLine ? 1 : r.leftMargin;
  r.right = r.processLine ? 72 : r.rightMargin;
  int cc = r.processLine ? 0 : inst.ccColumn;
  if (cc >= 1 && cc <= r.length) {
    char c = r.text[cc - 1];
    bool plain = c == ' ' || c == '+' || c == '-' || c == '0' || c == '1';
    style(inst, ed, r.line, cc, plain ? '?' : 'E');
  }
  if (r.pos == 0)
    for (int col = 1; col < r.left && col <= r.length; ++col)
      if (col != cc)
        style(inst, ed, r.line, col, '?');
  if (r.pos < r.left - 1)
    r.pos = r.left - 1;
}

CharRec readChar(LS_INSTANCE &inst, EDIT_HANDLE *ed, ReaderState &r) {
  CharRec c;
  if (r.ended)
    return c;
  while (r.line) {
    if (!r.started) {
      startLine(inst, ed, r);
      if (!r.line)
        break;
    }
    c.line = r.line;
    int column = r.pos + 1;
    if (column <= r.right && r.pos < r.length) {
      c.ch = static_cast<unsigned char>(r.text[r.pos]);
      if (r.processLine && r.pos == 0)
        c.ch = CH_PROCESS;
      c.column = column;
      c.atCursor = r.line == r.cursorLine && column == r.cursorColumn;
      ++r.pos;
      return c;
    }
    if (column <= r.right && !r.textEndSent) {
      r.textEndSent = true;
      c.ch = CH_TEXT_END;
      c.column = column;
      return c;
    }
    for (int col = column; col <= r.length; ++col)
      style(inst, ed, r.line, col, '?');
    c.ch = CH_LINE_END;
    c.column = r.length + 1;
    r.line = r.line->next;
    r.started = false;
    r.pos = 0;
    return c;
  }
  c.line = nullptr;
  c.ch = CH_END;
  return c;
}

ReaderState &reader(LS_INSTANCE &inst) {
  if (!inst.reader) {
    inst.reader = std::make_unique<ReaderState>();
    inst.reader->leftMargin = inst.leftMargin;
    inst.reader->rightMargin = inst.rightMargin;
  }
  return *inst.reader;
}

LexerState &lexState(LS_INSTANCE &inst) {
  if (!inst.lexer)
    inst.lexer = std::make_unique<LexerState>();
  return *inst.lexer;
}

class Lexer {
public:
  Lexer(LS_INSTANCE &inst, EDIT_HANDLE *ed)
      : inst_(inst), ed_(ed), r_(reader(inst)), l_(lexState(inst)) {
    if (!l_.primed) {
      for (CharRec &c : l_.window)
        c = readChar(inst_, ed_, r_);
      l_.primed = true;
    }
  }

  int next(LexToken &tok) {
    length_ = 0;
    gTokenText[0] = 0;
    tok.text = nullptr;
    while (true) {
      CharRec &c = cur();
      tok.line = c.line;
      tok.column = c.column;
      tok.atCursor = c.atCursor;
      int ch = c.ch;
      if (ch == CH_END)
        return finish(tok, TOK_END, false);
      if (ch == ' ') {
        mark('_');
        advance();
        continue;
      }
      if (ch == CH_TEXT_END || ch == CH_LINE_END) {
        advance();
        continue;
      }
      if (isLetter(ch) || ch == '_' || inSet(inst_.nameChars, ch))
        return name(tok);
      if (ch == '%' || ch == CH_PROCESS) {
        mark('Q');
        advance(tok);
        return finish(tok, ch, false);
      }
      if (ch == '/' && nxt().ch == '*') {
        comment();
        continue;
      }
      if (ch == '\'' || ch == '"')
        return string(tok);
      if (isDigit(ch) || (ch == '.' && isDigit(nxt().ch)))
        return number(tok);
      if (int kind = operatorPair(tok))
        return finish(tok, kind, false);
      if (inSet(inst_.notChars, ch))
        return single(tok, 'S', TOK_NOT);
      if (inSet(inst_.orChars, ch))
        return single(tok, 'S', '|');
      if (ch < 256 && std::strchr("()=+-/*<>;&.,:", ch) && ch != 0)
        return single(tok, 'S', ch);
      if (ch == '?')
        return single(tok, 'R', '?');
      mark('E');
      advance();
    }
  }

  int restOfLine() {
    EDIT_LINE *line = cur().line;
    for (CharRec &c : l_.window)
      if (c.line == line && c.ch >= 0 && c.ch < CH_TEXT_END)
        style(inst_, ed_, line, c.column, 'C');
    if (line && r_.line == line && r_.started)
      for (int col = r_.pos + 1; col <= std::min(r_.length, r_.right); ++col)
        style(inst_, ed_, line, col, 'C');
    r_.ended = true;
    for (CharRec &c : l_.window)
      c = CharRec{};
    return CH_LINE_END;
  }

private:
  CharRec &cur() { return l_.window[0]; }
  CharRec &nxt() { return l_.window[1]; }
  CharRec &third() { return l_.window[2]; }
  void advance() {
    if (cur().ch >= 0 && cur().ch < CH_TEXT_END)
      lastLine_ = cur().line;
    l_.window[0] = l_.window[1];
    l_.window[1] = l_.window[2];
    l_.window[2] = readChar(inst_, ed_, r_);
  }
  void advance(LexToken &tok) {
    if (cur().atCursor)
      tok.atCursor = 1;
    advance();
  }
  void mark(char letter) {
    if (cur().line && cur().ch >= 0 && cur().ch != CH_TEXT_END && cur().ch != CH_LINE_END)
      style(inst_, ed_, cur().line, cur().column, letter);
  }
  void collect(int ch) {
    if (length_ < 255)
      gTokenText[length_++] = static_cast<char>(ch);
    gTokenText[length_] = 0;
  }
  int finish(LexToken &tok, int kind, bool withText) {
    tok.kind = kind;
    tok.lastLine = kind == TOK_END ? nullptr : lastLine_;
    tok.text = withText ? gTokenText : nullptr;
    return kind;
  }
  int single(LexToken &tok, char letter, int kind) {
    mark(letter);
    advance(tok);
    return finish(tok, kind, false);
  }
  static bool textChar(int ch) { return ch >= 0 && ch < 256; }

  int name(LexToken &tok) {
    while (textChar(cur().ch) && (isLetter(cur().ch) || isDigit(cur().ch) || cur().ch == '_' ||
                                  inSet(inst_.nameChars, cur().ch))) {
      collect(upper(cur().ch));
      advance(tok);
    }
    return finish(tok, TOK_NAME, true);
  }

  void comment() {
    mark('C');
    advance();
    mark('C');
    advance();
    while (cur().ch != CH_END) {
      if (cur().ch == '*' && nxt().ch == '/') {
        mark('C');
        advance();
        mark('C');
        advance();
        return;
      }
      mark('C');
      advance();
    }
  }

  int string(LexToken &tok) {
    int quote = cur().ch;
    auto take = [&] {
      if (length_ >= 254) {
        reportMessage(inst_, 45, "%d %d", 255, EditQueryLineNumber(ed_, cur().line));
        length_ = 0;
      }
      collect(cur().ch);
      mark('L');
      advance(tok);
    };
    take();
    while (cur().ch != CH_END) {
      if (cur().ch == CH_TEXT_END || cur().ch == CH_LINE_END) {
        advance();
        continue;
      }
      if (cur().ch == quote) {
        if (nxt().ch == quote) {
          take();
          take();
          continue;
        }
        take();
        break;
      }
      take();
    }
    int a = textChar(cur().ch) ? upper(cur().ch) : 0;
    int b = textChar(nxt().ch) ? upper(nxt().ch) : 0;
    int kind = TOK_STRING;
    int consume = 0;
    if (a == 'B') {
      kind = TOK_BITSTRING;
      consume = (b == 'X' || b == '4') ? 2 : 1;
    } else if (a == 'X' && b == 'N') {
      kind = TOK_NUMBER;
      consume = 2;
    } else if (a == 'G' && b == 'X') {
      consume = 2;
    } else if (a == 'X' || a == 'G' || a == 'M' || a == 'Z') {
      consume = 1;
    }
    for (int i = 0; i < consume; ++i)
      take();
    return finish(tok, kind, true);
  }

  void digits() {
    while (textChar(cur().ch) && (isDigit(cur().ch) || cur().ch == '_')) {
      collect(cur().ch);
      advance();
    }
  }

  int number(LexToken &tok) {
    auto take = [&] {
      collect(cur().ch);
      advance(tok);
    };
    digits();
    int u = textChar(cur().ch) ? upper(cur().ch) : 0;
    if (u == 'K' || u == 'M') {
      take();
      return finish(tok, TOK_SIZE, true);
    }
    if (cur().ch == '.') {
      take();
      digits();
    }
    u = textChar(cur().ch) ? upper(cur().ch) : 0;
    if (u == 'D' || u == 'E' || u == 'Q' || u == 'S') {
      take();
      if (cur().ch == '+' || cur().ch == '-')
        take();
      digits();
    }
    if (textChar(cur().ch) && upper(cur().ch) == 'B')
      take();
    if (textChar(cur().ch) && upper(cur().ch) == 'I')
      take();
    return finish(tok, TOK_NUMBER, true);
  }

  // "|" for OR characters and '~' standing for NOT, before the table lookup.
  int canonical(int ch) const {
    if (inSet(inst_.orChars, ch))
      return '|';
    if (inSet(inst_.notChars, ch))
      return kNot;
    return ch;
  }

  int operatorPair(LexToken &tok) {
    struct Row {
      int first, second, third, kind;
    };
    static constexpr Row kRows[] = {
        {'|', '|', '=', 296}, {'*', '*', '=', 297}, {'*', '*', 0, 265}, {'-', '>', 0, 277},
        {'|', '|', 0, 262},   {kNot, '>', 0, 272},  {'<', '=', 0, 272}, {kNot, '<', 0, 267},
        {'>', '=', 0, 267},   {kNot, '=', 0, 273},  {'=', '>', 0, 287}, {'(', ':', 0, 288},
        {':', ')', 0, 289},   {'+', '=', 0, 290},   {'-', '=', 0, 291}, {'*', '=', 0, 292},
        {'/', '=', 0, 293},   {'|', '=', 0, 294},   {'&', '=', 0, 295},
    };
    if (!textChar(cur().ch) || !textChar(nxt().ch))
      return 0;
    int a = canonical(cur().ch);
    int b = canonical(nxt().ch);
    for (const Row &row : kRows) {
      if (row.first != a || row.second != b)
        continue;
      if (row.third && third().ch != row.third)
        continue;
      int width = row.third ? 3 : 2;
      for (int i = 0; i < width; ++i) {
        mark('S');
        advance(tok);
      }
      return row.kind;
    }
    return 0;
  }

  static constexpr int kNot = 0x1000;

  LS_INSTANCE &inst_;
  EDIT_HANDLE *ed_;
  ReaderState &r_;
  LexerState &l_;
  int length_ = 0;
  EDIT_LINE *lastLine_ = nullptr; // of the last character consumed
};

} // namespace

int operatorWidth(int kind) {
  switch (kind) {
  case 296:
  case 297:
    return 3;
  case 265:
  case 277:
  case 262:
  case 272:
  case 267:
  case 273:
  case 287:
  case 288:
  case 289:
  case 290:
  case 291:
  case 292:
  case 293:
  case 294:
  case 295:
    return 2;
  default:
    return 1;
  }
}

int lexer(int mode, LS_INSTANCE &inst, EDIT_HANDLE *editor, LexToken &token) {
  switch (mode) {
  case LEX_START: {
    ReaderState &r = reader(inst);
    r.line = token.line ? token.line : editor->view->anchor->first;
    r.started = false;
    r.ended = false;
    r.pos = token.column > 1 ? token.column - 1 : 0;
    lexState(inst).primed = false;
    return 0;
  }
  case LEX_REST_OF_LINE:
    return Lexer(inst, editor).restOfLine();
  case LEX_MARGINS:
    reader(inst).leftMargin = inst.leftMargin;
    reader(inst).rightMargin = inst.rightMargin;
    return 0;
  case LEX_CURSOR: {
    ReaderState &r = reader(inst);
    uint16_t column = 0;
    EDIT_LINE *line = nullptr;
    if (EditQueryCursor(editor, &line, &column) != 0) {
      r.cursorLine = nullptr;
      r.cursorColumn = 0;
      return 1;
    }
    r.cursorLine = line;
    r.cursorColumn = column;
    return 0;
  }
  case LEX_NEXT:
    return Lexer(inst, editor).next(token);
  default:
    return 0;
  }
}
