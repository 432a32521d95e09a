// What every statement parser shares: tokens, classification, recovery and expressions.
#ifndef PLISCAN_PARSE_COMMON_H
#define PLISCAN_PARSE_COMMON_H

#include "ls_instance.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LS_TOKEN {
  int kind = 0;
  int elementClass = 0;
  EDIT_LINE *line = nullptr;
  int column = 0;
  EDIT_LINE *lastLine = nullptr; // the line of its last character; null: its first line
  std::optional<std::string> text;
  int atCursor = 0;
};

// A statement: its tokens followed by one terminating element (kind 0).
using TokenArray = std::vector<LS_TOKEN>;

// Abandoning a parse: caught by the parser that set the recovery point.
struct Abandon {};

class Parse {
public:
  Parse(LS_INSTANCE &inst, TokenArray &tokens) : inst(inst), t(tokens) {}

  LS_INSTANCE &inst;
  TokenArray &t;

  int last() const { return static_cast<int>(t.size()) - 1; } // the terminator
  int kind(int p) const { return p >= 0 && p <= last() ? t[p].kind : 0; }
  bool is(int p, int k) const { return kind(p) == k; }
  bool isName(int p) const { return kind(p) == TOK_NAME; }
  bool isWord(int p, std::string_view w) const { return isName(p) && t[p].text && *t[p].text == w; }
  bool isWordIn(int p, std::initializer_list<std::string_view> words) const {
    for (std::string_view w : words)
      if (isWord(p, w))
        return true;
    return false;
  }
  const char *text(int p) const {
    return p >= 0 && p <= last() && t[p].text ? t[p].text->c_str() : nullptr;
  }
  void setClass(int p, int c) {
    if (p >= 0 && p < last())
      t[p].elementClass = c;
  }
  int classify(int p, int group, int a, int b, int c) {
    int r = keywordClass(inst, text(p), group, a, b, c);
    setClass(p, r);
    return r;
  }
  int keyword(int p, int group) { return classify(p, group, EC_KEYWORD, EC_EXTENSION, EC_ERROR); }
  int flow(int p, int group) { return classify(p, group, EC_FLOW, EC_EXTENSION, EC_ERROR); }
  int proc(int p, int group) { return classify(p, group, EC_PROCKEYWORD, EC_EXTENSION, EC_ERROR); }
  int nameClass(int p, int group) {
    return classify(p, group, EC_BUILTIN, EC_EXTENSION, EC_IDENTIFIER);
  }
  int step(int p) const { return std::min(p + 1, last()); }

  // Abandon unless the token at p is k; step past it.
  void expect(int &p, int k) {
    if (!is(p, k))
      throw Abandon{};
    p = step(p);
  }

  // Items read by `item`, separated by ",", up to the `close` token, which is stepped over.
  template <class Item> void items(int &p, int close, Item item) {
    while (true) {
      item(p);
      if (is(p, ',')) {
        p = step(p);
        continue;
      }
      expect(p, close);
      return;
    }
  }

  // The statement ends at p with ";": next after it, 1; else farthest raised to p, 0.
  int endStatement(int p, int &next, int &farthest) const {
    if (!is(p, ';')) {
      farthest = std::max(farthest, p);
      return 0;
    }
    next = step(p);
    return 1;
  }

  // Levels that advance the position and abandon on error.
  void expression(int &p);
  void reference(int &p);
  void argumentList(int &p);
  void starOrExpression(int &p);

  // Under their own recovery point: `failed` is set when abandoned or when nothing was read.
  int parseReference(int start, int &failed);
  int parseExpression(int start, int &failed);

private:
  void orExpr(int &p);
  void andExpr(int &p);
  void comparison(int &p);
  void concatenation(int &p);
  void sum(int &p);
  void term(int &p);
  void prefixed(int &p);
  void power(int &p);
  bool constantForm(int &p);
  void typeArgumentList(int &p);
};

inline void raise(int &farthest, int p) { farthest = std::max(farthest, p); }

// Statement parsers: 1 when the statement is recognised.
int parseDeclare(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int mode, int &farthest);
void parseInitialItem(Parse &ps, int &p);
int parseDefault(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseDefine(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseDo(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int mode, int &farthest);
int parseIf(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parsePpIf(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseElse(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parsePpElse(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseWhen(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseOtherwise(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseOn(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseGetPut(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseFormatStatement(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseOpen(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseAssignment(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseKeywordStatement(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseProcedure(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parsePackage(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseExec(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseProcess(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseOption(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseControl(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseSkip(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseNote(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);
int parseInclude(LS_INSTANCE &inst, TokenArray &t, int index, int &next, int &farthest);

// Condition prefixes and labels from `index`; returns the first token after them.
int skipPrefixes(LS_INSTANCE &inst, TokenArray &t, int index, int labelClass);

// Mode bits of parseDeclare.
enum : int {
  DM_NAMES = 1,
  DM_KEYWORD = 2,
  DM_SINGLE = 4,
  DM_NEED_SEMICOLON = 8,
  DM_TAKE_SEMICOLON = 16,
  DM_NESTED = 32,
  DM_VALUE_LIST = 64,
};
// Mode bits of parseDo.
enum : int { DO_STATEMENT = 8, DO_IN_DATA_LIST = 128 };

#endif
