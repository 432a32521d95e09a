// Reader and lexer states kept in the instance.
#ifndef PLISCAN_LEXER_STATE_H
#define PLISCAN_LEXER_STATE_H

#include "tessel.h"

enum : int { CH_END = -1, CH_PROCESS = 281, CH_TEXT_END = 1000, CH_LINE_END = 1001 };

struct CharRec {
  int ch = CH_END;
  EDIT_LINE *line = nullptr;
  int column = 0;
  int atCursor = 0;
};

struct ReaderState {
  EDIT_LINE *line = nullptr; // line being read; null at the end
  bool started = false;      // the line's text has been fetched
  bool ended = false;        // after mode 3 until the next start
  int pos = 0;               // 0-based index of the next character
  int length = 0;
  char text[2500] = {};
  int left = 1, right = 32000;
  int leftMargin = 1, rightMargin = 32000; // the instance's, as last copied
  bool processLine = false;
  bool textEndSent = false;
  EDIT_LINE *cursorLine = nullptr;
  int cursorColumn = 0;
};

struct LexerState {
  CharRec window[3];
  bool primed = false;
};

#endif
