// The statement scanner: start point, statements, dispatch, colouring and help.
#include "scanner.h"
#include "lexer_state.h"
#include "parse_common.h"

#include <cstring>

namespace {

// Scans a program statement by statement, classifies its tokens, and colours them from those
// classes. setScanStart picks the start point and must run before scan, which relies on the token
// stream it creates. scan then gathers tokens through streamNext up to a ";", and hands the array
// to dispatchProgram, colour and showHelpAtCursor. Preprocessor statements met on the way take the
// same path inside streamNext, so they are finished before the program statement around them. Both
// dispatchers try parsers in turn, and where none accepts the text they mark it as an error.
LS_TOKEN stored(const LexToken &lt) {
  LS_TOKEN t;
  t.kind = lt.kind;
  t.elementClass = lt.kind;
  t.line = lt.line;
  t.column = lt.column;
  t.lastLine = lt.lastLine;
  // Only these kinds carry their text; for the others colour takes the width from operatorWidth.
  if (lt.text && (lt.kind == TOK_NAME || lt.kind == TOK_STRING || lt.kind == TOK_BITSTRING ||
                  lt.kind == TOK_NUMBER || lt.kind == TOK_SIZE))
    t.text = std::string(lt.text);
  t.atCursor = lt.atCursor;
  return t;
}

// The closing token takes up the last index of the array, so loops over real tokens stop before
// it, and colour skips it by its kind 0.
void terminate(TokenArray &t) { t.push_back(LS_TOKEN{}); }

// Letters for a class: program statements, then preprocessor statements; 0 keeps the lexer's.
char styleLetter(const LS_TOKEN &tok, bool preprocessor) {
  int c = tok.elementClass;
  if (c == EC_ERROR)
    return 'E';
  // This test comes after the error test, so a number inside a rejected statement still shows as
  // an error.
  if (tok.kind == TOK_NUMBER || tok.kind == TOK_SIZE)
    return 'N';
  if (c == EC_KEYWORD && tok.kind == TOK_STRING)
    return 'K';
  if (tok.kind != TOK_NAME)
    return 0;
  switch (c) {
  case EC_BUILTIN:
    return 'B';
  case EC_FLOW:
    return preprocessor ? 'Q' : 'F';
  case EC_IDENTIFIER:
    return 'A';
  case EC_KEYWORD:
    return preprocessor ? 'Q' : 'K';
  case EC_PROCKEYWORD:
    return preprocessor ? 'Q' : 'P';
  case EC_EXTENSION:
    return 'G';
  case EC_EXEC:
    return preprocessor ? 0 : 'T';
  case EC_EXECTEXT:
    return preprocessor ? 0 : 'X';
  case EC_INCLUDE:
    return preprocessor ? 'I' : 0;
  case EC_PROCNAME:
    return preprocessor ? 0 : 'U';
  default:
    return 0;
  }
}

void colour(LS_INSTANCE &inst, EDIT_HANDLE *ed, const TokenArray &t, bool preprocessor) {
  for (const LS_TOKEN &tok : t) {
    if (tok.kind == 0 || !tok.line)
      continue;
    char letter = styleLetter(tok, preprocessor);
    if (!letter)
      continue;
    if (tok.text) {
      styleSpan(inst, ed, tok.line, tok.column, letter, tok.text->c_str(), tok.lastLine);
    } else {
      int width = operatorWidth(tok.kind);
      // styleSpan uses only the length of this string, so any filler of the operator's width would
      // do.
      styleSpan(inst, ed, tok.line, tok.column, letter, std::string(width, letter).c_str(),
                tok.lastLine);
    }
  }
}

// Marks from the farthest token a parser reached up to and including the next ";". With farthest
// 3, a ";" at 4 and the closing token at 5, tokens 3 and 4 become errors. `end` only tells whether
// dispatch stopped early; at or past the closing token nothing is marked.
void markErrors(TokenArray &t, int from, int end) {
  int last = static_cast<int>(t.size()) - 1;
  if (end >= last)
    return;
  for (int q = std::max(from, 0); q < last; ++q) {
    t[static_cast<size_t>(q)].elementClass = EC_ERROR;
    if (t[static_cast<size_t>(q)].kind == ';')
      break;
  }
}

void showHelpAtCursor(LS_INSTANCE &inst, const TokenArray &t) {
  if (!inst.helpRequested)
    return;
  if (!inst.helpLibraryLoaded) {
    reportMessage(inst, 43);
    return;
  }
  for (const LS_TOKEN &tok : t) {
    if (tok.kind == 0 || !tok.atCursor)
      continue;
    const char *key = nullptr;
    // Token kinds stand among the classes here because stored() starts each class as the kind, and
    // a constant that no parser reclassified still has it.
    switch (tok.elementClass) {
    case TOK_NUMBER:
    case TOK_STRING:
      key = helpTopic(inst, "CONSTANT");
      break;
    case EC_BUILTIN:
    case EC_ERROR:
    case EC_FLOW:
    case EC_KEYWORD:
    case EC_PROCKEYWORD:
    case EC_INCLUDE:
      key = tok.text ? helpTopic(inst, tok.text->c_str()) : nullptr;
      break;
    case EC_IDENTIFIER:
      key = "identifier";
      break;
    default:
      break;
    }
    // The first token at the cursor decides. Without a topic of its own it opens the general page,
    // and helpShown then keeps scan from opening that page again at the end.
    callHelpLibrary(inst, key ? key : "PL/I Language", "PLI");
    inst.helpShown = 1;
    return;
  }
}

bool wordIs(const LS_TOKEN &tok, const char *w) {
  return tok.kind == TOK_NAME && tok.text && *tok.text == w;
}

// The tries every dispatch ends with: a keyword statement, an assignment, a null statement.
int generalStatement(LS_INSTANCE &inst, TokenArray &t, int j, int &next, int &farthest) {
  // A null statement is tried last and needs the ";" at j itself. When all three tries fail, the
  // result is 0 and the caller stops its loop.
  Parse ps(inst, t);
  if (ps.isName(j) && parseKeywordStatement(inst, t, j, next, farthest))
    return 1;
  if (parseAssignment(inst, t, j, next, farthest))
    return 1;
  if (!ps.is(j, ';'))
    return 0;
  next = j + 1;
  farthest = std::max(farthest, j);
  return 1;
}

// The preprocessor statements of a token array.
void dispatchPreprocessor(LS_INSTANCE &inst, TokenArray &t) {
  Parse ps(inst, t);
  int n = ps.last();
  int i = 0;
  int farthest = -1;
  while (i < n) {
    farthest = std::max(farthest, i - 1);
    int next = i;
    int k = ps.kind(i);
    // The lexer gets LEX_MARGINS only after the statement has been parsed, and before
    // preprocessorStatement reads the token behind its ";".
    if (k == TOK_PROCESS && ps.isWord(i + 1, "PROCESS")) {
      if (!parseProcess(inst, t, i, next, farthest))
        break;
      LexToken margins;
      lexer(LEX_MARGINS, inst, inst.editor, margins);
      i = next;
      continue;
    }
    if (k == '?') {
      int failed = 0;
      int p = ps.parseReference(i + 1, failed);
      if (failed) {
        raise(farthest, p);
        break;
      }
      i = ps.is(p, ';') ? p + 1 : p;
      continue;
    }
    // A token that starts no preprocessor statement is marked and stepped over alone, so the loop
    // still moves forward.
    if (k != '%') {
      ps.setClass(i, EC_ERROR);
      i = i + 1;
      continue;
    }
    // j is the keyword behind any labels. parseProcedure is the exception below: it gets i + 1,
    // where the labels begin.
    int j = skipPrefixes(inst, t, i + 1, EC_IDENTIFIER);
    auto word = [&](const char *w) { return ps.isWord(j, w); };
    int ok = 0;
    if (word("IF"))
      ok = parsePpIf(inst, t, j, next, farthest);
    else if (word("ELSE"))
      ok = parsePpElse(inst, t, j, next, farthest);
    else if (word("INCLUDE"))
      ok = parseInclude(inst, t, j, next, farthest);
    else if (word("DO"))
      ok = parseDo(inst, t, j, next, DO_STATEMENT, farthest);
    else if (word("DCL") || word("DECLARE"))
      ok = parseDeclare(inst, t, j, next, DM_NAMES | DM_KEYWORD | DM_TAKE_SEMICOLON, farthest);
    else if (word("PROC") || word("PROCEDURE") || word("MACRO"))
      ok = parseProcedure(inst, t, i + 1, next, farthest);
    else if (word("OPTION"))
      ok = parseOption(inst, t, j, next, farthest);
    else if ((word("PAGE") || word("PUSH") || word("POP") || word("PRINT") || word("NOPRINT")) &&
             ps.is(j + 1, ';')) {
      ps.setClass(j, EC_KEYWORD);
      next = j + 2;
      ok = 1;
    } else if (word("SKIP"))
      ok = parseSkip(inst, t, j, next, farthest);
    else if (word("CONTROL"))
      ok = parseControl(inst, t, j, next, farthest);
    else if (word("NOTE") || word("LINE"))
      ok = parseNote(inst, t, j, next, farthest);
    // PL/I keywords are not reserved, so a statement whose own parser turned it down may still be
    // an assignment to a variable of that name.
    if (!ok)
      ok = generalStatement(inst, t, j, next, farthest);
    if (!ok)
      break;
    i = next;
  }
  if (i < n)
    markErrors(t, farthest, i);
}

void preprocessorStatement(LS_INSTANCE &inst, EDIT_HANDLE *ed, LexToken &tok, bool &included) {
  TokenArray t;
  // Two places are held back, for the ";" and the closing token. With maxTokens 100, up to 98
  // tokens are stored, then the ";" as the 99th and the closing token as the 100th.
  size_t room = inst.maxTokens - 2u;
  bool semicolon = false;
  while (tok.kind != TOK_END) {
    if (tok.kind == ';') {
      // setScanStart accepts only a ";" styled 'S', so with 'R' this one is not taken as a place
      // to restart a scan.
      styleChar(STYLE_SET, inst, ed, tok.line, tok.column, 'R');
      t.push_back(stored(tok));
      semicolon = true;
      break;
    }
    if (t.size() >= room) {
      reportMessage(inst, 44, "%d %d", inst.maxTokens, EditQueryLineNumber(ed, tok.line));
      break;
    }
    t.push_back(stored(tok));
    lexer(LEX_NEXT, inst, ed, tok);
  }
  terminate(t);
  dispatchPreprocessor(inst, t);
  colour(inst, ed, t, true);
  showHelpAtCursor(inst, t);
  // The token after the ";" is read only now: *PROCESS may have moved the reader.
  if (semicolon)
    lexer(LEX_NEXT, inst, ed, tok);
  // t[0] is the "%", so the keyword is looked for at 1; the size counts the closing token as well.
  included = t.size() > 2 && wordIs(t[1], "INCLUDE");
  if (included) {
    // The token already read is parked, and a TOK_INCLUDED at the position of the INCLUDE word
    // takes its place. The program statement around it thus keeps a token where the included text
    // belongs.
    TokenStream &ts = *inst.tokenStream;
    ts.pending = tok;
    ts.hasPending = true;
    tok = LexToken{};
    tok.kind = TOK_INCLUDED;
    tok.line = t[1].line;
    tok.column = t[1].column;
    tok.atCursor = t[1].atCursor;
  }
}

// The next program token; preprocessor statements are handled on the way.
int streamNext(LS_INSTANCE &inst, EDIT_HANDLE *ed, LexToken &tok) {
  TokenStream &ts = *inst.tokenStream;
  // A parked token goes through the loop below like a fresh one, so "%INCLUDE A; %INCLUDE B;"
  // gives two TOK_INCLUDED tokens in a row.
  if (ts.hasPending) {
    tok = ts.pending;
    ts.hasPending = false;
  } else {
    lexer(LEX_NEXT, inst, ed, tok);
  }
  while (tok.kind == '%' || tok.kind == '?' || tok.kind == TOK_PROCESS) {
    bool included = false;
    preprocessorStatement(inst, ed, tok, included);
    if (included)
      break;
  }
  return tok.kind;
}

void dispatchProgram(LS_INSTANCE &inst, TokenArray &t) {
  Parse ps(inst, t);
  int n = ps.last();
  int i = 0;
  int farthest = -1;
  while (i < n) {
    // farthest starts afresh for each statement, so an error is placed by the parsers tried on
    // this statement and not by earlier ones.
    farthest = i - 1;
    int next = i;
    int ok = 0;
    // These forms are tried at i, before prefixes are skipped. DCL needs its semicolon here; if
    // that fails, the general tries come next, and only then the looser DCL attempt at the end of
    // the loop.
    if (ps.isWord(i, "WHEN"))
      ok = parseWhen(inst, t, i, next, farthest);
    else if (ps.isWord(i, "OTHER") || ps.isWord(i, "OTHERWISE"))
      ok = parseOtherwise(inst, t, i, next, farthest);
    else if (ps.isWord(i, "DCL") || ps.isWord(i, "DECLARE"))
      ok = parseDeclare(inst, t, i, next, DM_NAMES | DM_KEYWORD | DM_NEED_SEMICOLON, farthest);
    else if (ps.is(i, TOK_NUMBER))
      ok = parseDeclare(inst, t, i, next, DM_NAMES | DM_TAKE_SEMICOLON, farthest);
    if (ok) {
      i = next;
      continue;
    }
    int j = skipPrefixes(inst, t, i, EC_IDENTIFIER);
    auto word = [&](const char *w) { return ps.isWord(j, w); };
    // As in the preprocessor, parseProcedure is given the index before the labels, here i, while
    // the other parsers start at the keyword j.
    if (word("IF"))
      ok = parseIf(inst, t, j, next, farthest);
    else if (word("ELSE"))
      ok = parseElse(inst, t, j, next, farthest);
    else if (word("ON"))
      ok = parseOn(inst, t, j, next, farthest);
    else if (word("DO"))
      ok = parseDo(inst, t, j, next, DO_STATEMENT, farthest);
    else if (word("FORMAT"))
      ok = parseFormatStatement(inst, t, j, next, farthest);
    else if (word("GET") || word("PUT"))
      ok = parseGetPut(inst, t, j, next, farthest);
    else if (word("OPEN"))
      ok = parseOpen(inst, t, j, next, farthest);
    else if (word("PROC") || word("PROCEDURE") || word("ENTRY"))
      ok = parseProcedure(inst, t, i, next, farthest);
    else if (word("PACKAGE"))
      ok = parsePackage(inst, t, j, next, farthest);
    else if (word("DFT") || word("DEFAULT"))
      ok = parseDefault(inst, t, j, next, farthest);
    else if (word("DEFINE"))
      ok = parseDefine(inst, t, j, next, farthest);
    else if (word("NOTE"))
      ok = parseNote(inst, t, j, next, farthest);
    // An included file where a statement would begin counts as a whole statement and needs no ";"
    // after it.
    if (!ok && ps.is(j, TOK_INCLUDED)) {
      next = j + 1;
      farthest = std::max(farthest, j);
      ok = 1;
    }
    // EXEC is taken as a statement only with a name behind it; otherwise it is left to the general
    // tries.
    if (!ok && word("EXEC") && ps.isName(j + 1))
      ok = parseExec(inst, t, j, next, farthest);
    if (!ok)
      ok = generalStatement(inst, t, j, next, farthest);
    if (!ok && (word("DCL") || word("DECLARE")))
      ok = parseDeclare(inst, t, j, next, DM_NAMES | DM_KEYWORD | DM_TAKE_SEMICOLON, farthest);
    if (!ok)
      break;
    i = next;
  }
  if (i < n)
    markErrors(t, farthest, i);
}

} // namespace

// Returns the index of the first token after all prefixes, or `index` itself when there are none.
// In "(SIZE): L1: X = 1;" the condition prefix fills 0 to 3 and the label 4 and 5, so the result
// is 6.
int skipPrefixes(LS_INSTANCE &inst, TokenArray &t, int index, int labelClass) {
  Parse ps(inst, t);
  int p = index;
  // Condition prefixes: "(" names ")" ":"; checked before anything is classified.
  while (ps.is(p, '(')) {
    int q = p + 1;
    std::vector<int> names;
    bool ok = true;
    while (ok) {
      if (!ps.isName(q)) {
        ok = false;
        break;
      }
      names.push_back(q);
      ++q;
      // A condition may carry its own parenthesised list, which is skipped by counting depth. If
      // the tokens run out first, the whole group is not a prefix.
      if (ps.is(q, '(')) {
        int depth = 0;
        do {
          depth += ps.is(q, '(') - ps.is(q, ')');
          ++q;
        } while (depth > 0 && q < ps.last());
        if (depth > 0)
          ok = false;
      }
      if (!ps.is(q, ','))
        break;
      ++q;
    }
    if (!ok || !ps.is(q, ')') || !ps.is(q + 1, ':'))
      break;
    for (int nm : names)
      ps.classify(nm, KG_CON, EC_KEYWORD, EC_EXTENSION, EC_ERROR);
    p = q + 2;
  }
  // Labels: a name, optionally "(" numbers ")", then ":".
  while (ps.isName(p)) {
    int q = p + 1;
    if (ps.is(q, '(')) {
      ++q;
      // Only numbers, signs and commas may stand in a label's subscript: L(1,-2): is a label,
      // while A(I) stops the loop.
      while (ps.is(q, TOK_NUMBER) || ps.is(q, ',') || ps.is(q, '-') || ps.is(q, '+'))
        ++q;
      if (!ps.is(q, ')'))
        break;
      ++q;
    }
    if (!ps.is(q, ':'))
      break;
    ps.setClass(p, labelClass);
    p = q + 1;
  }
  return p;
}

void setScanStart(LS_INSTANCE &inst, EDIT_HANDLE *ed, EDIT_LINE *line) {
  if (!inst.tokenStream)
    inst.tokenStream = std::make_unique<TokenStream>();
  // A token parked by an earlier scan must not come out as the first one of this scan.
  inst.tokenStream->hasPending = false;
  EDIT_LINE *first = ed->view->anchor->first;
  LexToken start;
  start.line = first;
  start.column = 1;
  if (inst.fullScan || !line) {
    inst.scanStart = first;
    // The limit lies beyond any usual line number, so flushSlot does not end a full scan early at
    // unchanged lines.
    inst.scanLimitLine = 2000000000;
    lexer(LEX_START, inst, ed, start);
    return;
  }
  // Lines before this limit cannot stop the scan; flushSlot moves it further as styles turn out to
  // differ.
  inst.scanLimitLine = EditQueryLineNumber(ed, line) + 1;
  // Walks back from the line before the given one to the nearest ";" that ended a program
  // statement. A line that cannot be read is reported and passed over.
  for (EDIT_LINE *l = previousDocumentLine(ed, line); l; l = previousDocumentLine(ed, l)) {
    char styles[2500] = {};
    uint16_t styleLength = 0;
    if (EditQueryStyle(ed, l, &styleLength, styles, sizeof styles) != 0) {
      reportMessage(inst, 37, "%d", EditQueryLineNumber(ed, l));
      continue;
    }
    uint16_t textLength = 0;
    const char *text = nullptr;
    if (EditQueryText(ed, l, &textLength, &text) != 0 || !text) {
      reportMessage(inst, 38, "%d", EditQueryLineNumber(ed, l));
      continue;
    }
    // Taking the smallest of the three keeps c inside both the text and its styles.
    int n = std::min<int>({textLength, static_cast<int>(std::strlen(styles)), 2499});
    for (int c = n - 1; c >= 0; --c) {
      if (text[c] != ';' || styles[c] != 'S')
        continue;
      start.line = l;
      // Columns count from 1, so index c becomes c + 1. The lexer starts on the ";" itself, and
      // reading it here leaves the next token as the first one scan gets.
      start.column = c + 1;
      inst.scanStart = l;
      lexer(LEX_START, inst, ed, start);
      LexToken semicolon;
      lexer(LEX_NEXT, inst, ed, semicolon);
      // A different token is only reported; the start point stays.
      if (semicolon.kind != ';')
        reportMessage(inst, 39, "%d %d %d %c", EditQueryLineNumber(ed, l), c + 1, semicolon.kind,
                      semicolon.kind > 32 && semicolon.kind < 127 ? semicolon.kind : '?');
      return;
    }
  }
  inst.scanStart = first;
  lexer(LEX_START, inst, ed, start);
}

int scan(LS_INSTANCE &inst, EDIT_HANDLE *ed, EDIT_LINE *, const char *) {
  TokenArray t;
  t.reserve(static_cast<size_t>(inst.maxTokens) + 1);
  inst.scanContinues = 1;
  LexToken &tok = inst.tokenStream->current;
  streamNext(inst, ed, tok);
  EDIT_LINE *lastLine = tok.line;
  bool readNext = false; // the token after a ";" is read after its statement
  // scanContinues is cleared by flushSlot while letters are being written, but tested only between
  // statements, so one already begun is always completed.
  while (inst.scanContinues) {
    if (readNext) {
      streamNext(inst, ed, tok);
      if (tok.line)
        lastLine = tok.line;
      readNext = false;
    }
    if (tok.kind == TOK_END)
      break;
    t.clear();
    while (tok.kind != TOK_END) {
      // An overlong statement is cut here and dispatched as it is. The current token has not been
      // stored, so it begins the next array.
      if (t.size() >= inst.maxTokens) {
        reportMessage(inst, 40, "%d %d", inst.maxTokens, EditQueryLineNumber(ed, tok.line));
        break;
      }
      t.push_back(stored(tok));
      if (tok.kind == ';') {
        readNext = true;
        break;
      }
      streamNext(inst, ed, tok);
      if (tok.line)
        lastLine = tok.line;
    }
    terminate(t);
    dispatchProgram(inst, t);
    colour(inst, ed, t, false);
    showHelpAtCursor(inst, t);
  }
  // Up to five lines may still be waiting in the style cache, so they are written before lexdrop
  // goes over the lines.
  styleChar(STYLE_FLUSH, inst, ed, nullptr, 0, 0);
  EDIT_VIEW *view = ed->view;
  if (view->flags & EDIT_VIEW_LEXDROP) {
    // A scan that stopped early goes only as far as the last line it read a token from.
    EDIT_LINE *stop = tok.kind == TOK_END ? view->last : lastLine;
    for (EDIT_LINE *l = inst.scanStart; l; l = l->next) {
      lexdrop(view, l);
      if (l == stop)
        break;
    }
  }
  if (inst.helpRequested && inst.helpLibraryLoaded && !inst.helpShown)
    callHelpLibrary(inst, "PL/I Language", "PLI");
  return 0;
}
