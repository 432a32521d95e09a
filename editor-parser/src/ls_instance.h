// The parser's per-view instance and the operations its parts share.
#ifndef PLISCAN_LS_INSTANCE_H
#define PLISCAN_LS_INSTANCE_H

#include "ls_defs.h"
#include "tessel.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct KeywordEntry {
  std::string name;
  uint8_t group = 0;
  uint32_t levels = 0;
};

struct HelpTopicEntry {
  std::string name;
  char topic[20] = {};
};

struct TokenStream;
struct LexerState;
struct ReaderState;
struct ClassState;
struct StyleCache;
struct HelpLibrary;

struct LS_INSTANCE {
  LS_INSTANCE();
  ~LS_INSTANCE();
  LS_INSTANCE(const LS_INSTANCE &) = delete;
  LS_INSTANCE &operator=(const LS_INSTANCE &) = delete;

  EDIT_HANDLE *editor = nullptr;
  std::unique_ptr<TokenStream> tokenStream;
  std::unique_ptr<LexerState> lexer;
  std::unique_ptr<ReaderState> reader;
  std::unique_ptr<ClassState> classState;
  uint32_t classSpace = 0, classComment = 0, classCode = 0, classError = 0, classFlow = 0,
           classCommentOnly = 0, classProc = 0, classInclude = 0, classPercent = 0,
           classExtension = 0, classExec = 0;
  uint32_t keepClassMask = 0xFFFFFFFFu;
  std::optional<std::string> savedOptions;
  char orChars[20] = {};
  char notChars[20] = {};
  char nameChars[20] = {};
  char includeExts[7][4] = {};
  uint32_t languageLevels = 0;
  int leftMargin = 1, rightMargin = 32000, ccColumn = 0;
  EDIT_LINE *scanStart = nullptr;
  int helpLibraryLoaded = 0;
  std::unique_ptr<HelpLibrary> helpLibrary;
  std::string helpLibraryName;
  int helpRequested = 0, helpShown = 0;
  int fullScan = 0;
  int autoIndentOn = 1, syntaxAssistOn = 1, colouringOn = 1;
  int autoIndentMenuId = 0, syntaxAssistMenuId = 0, colouringMenuId = 0;
  int openIncludeRequested = 0;
  int inInitialList = 0;
  uint16_t maxTokens = 500;
  uint8_t scanContinues = 0;
  int scanLimitLine = 0;
  std::vector<HelpTopicEntry> helpTopicTable;
  std::vector<KeywordEntry> keywordTable;
  std::vector<AI_ENTRY> indentTable;
  std::deque<std::string> indentNames; // owns the names indentTable points to
  std::unique_ptr<StyleCache> styleCache;
};

// The neighbours of a line within the document text: show lines are skipped.
inline EDIT_LINE *previousDocumentLine(EDIT_HANDLE *editor, EDIT_LINE *line) {
  do
    line = EditPreviousLine(editor, line);
  while (line && EditIsShowLine(line));
  return line;
}
inline EDIT_LINE *nextDocumentLine(EDIT_LINE *line) {
  do
    line = line->next;
  while (line && EditIsShowLine(line));
  return line;
}

// Messages: the format's blanks separate the inserts.
void reportMessage(LS_INSTANCE &inst, int number, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void reportMessage(LS_INSTANCE &inst, int number);

// Options of GLOBAL.OPTIONS.PLI.
void parseOptions(LS_INSTANCE &inst, const std::string &value);
void mapClasses(LS_INSTANCE &inst, const char *value);

// Parser data file and keyword tables.
constexpr size_t kTableCapacity = 1100;
int loadParserData(EDIT_HANDLE *editor, LS_INSTANCE &inst);
int rewriteParserData(EDIT_HANDLE *editor, LS_INSTANCE &inst);
int keywordClass(const LS_INSTANCE &inst, const char *name, int group, int ifEnabled,
                 int ifOtherLevel, int ifAbsent);
int isKeyword(const LS_INSTANCE &inst, const char *name, int group);
int isKeywordAtLevel(const LS_INSTANCE &inst, const char *name, int group, uint32_t levels);
const char *helpTopic(const LS_INSTANCE &inst, const char *name);
const AI_ENTRY *indentEntry(const LS_INSTANCE &inst, const std::string &name);

// Style letters and line classes.
enum : int { STYLE_SET = 7, STYLE_FLUSH = 8, STYLE_SET_WRAP = 11 };
void styleChar(int mode, LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line, int column,
               char letter);
// A token's letters: as many as its text has, from (LINE, COLUMN) on, and on the lines after
// it up to LAST, its last character's (null: LINE), at the left margin.
void styleSpan(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line, int column, char letter,
               const char *text, EDIT_LINE *last);
uint32_t lineClassBits(const LS_INSTANCE &inst, char letter);

// Source reader and lexer.
struct LexToken {
  int kind = 0;
  EDIT_LINE *line = nullptr;
  int column = 0;
  EDIT_LINE *lastLine = nullptr; // the line of its last character
  const char *text = nullptr;
  int atCursor = 0;
};
enum : int { LEX_START = 2, LEX_REST_OF_LINE = 3, LEX_MARGINS = 4, LEX_CURSOR = 5, LEX_NEXT = 6 };
int lexer(int mode, LS_INSTANCE &inst, EDIT_HANDLE *editor, LexToken &token);
int operatorWidth(int kind);

// Auto-indent.
int indentNewLine(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line);
int indentExistingLine(LS_INSTANCE &inst, EDIT_HANDLE *editor, EDIT_LINE *line);

// Help library.
int loadHelpLibrary(LS_INSTANCE &inst);
int callHelpLibrary(LS_INSTANCE &inst, const char *topic, const char *language);

#endif
