// The preprocessor's input services: one preprocessor per library instance,
// driven through these calls (start, reset, text insertion, tokens handed back,
// definitions).
#pragma once

#include "pp/pp_messages.h"
#include "pp/pp_token.h"
#include "pp/preprocessor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orx::pp {

// Seven words: file index, line, column, line again, byte offset, two words of
// the level.
struct PpSourcePosition {
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t line2 = 0;
  uint32_t offset = 0;
  uint32_t word5 = 0;
  uint32_t word6 = 0;
};

// What ppFileInfo answers about a file index.
struct PpFileInfo {
  std::string name;         // the name as the input gave it
  std::string fullPath;     // with WHAT bit 0: the file's full name
  uint32_t includeLine = 0; // the including line (the file's own first line when not included)
  uint32_t includeFile = 0;
  int32_t lineInfo[2] = {0, 0}; // with WHAT bit 1: ppIncludeLineInfo's two words
};

// A line-synchronisation record: where the input stood (file, line, file offset) when the
// record was taken, and where it stood when an include closed it.
struct PpLineSyncRecord {
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t offset = 0;
  bool taken = false;
  uint32_t endFile = 0;
  uint32_t endLine = 0;
  uint32_t endOffset = 0;
};

// Switches read by the next start of input (the driver sets them during option
// processing).
void ppSetOptions(const PpOptions &options);
const PpOptions &ppGetOptions();
// Where the preprocessor's messages go (null: nowhere, they are still counted).
void ppSetDiagnosticSink(std::function<void(const PpDiagnostic &)> sink);

// Starts the input on FILENAME, or on DATA (named FILENAME) when DATA is given,
// or on nothing. The first start installs the tables; later starts leave all
// open input and keep the macros. False (message 27 reported) when the file
// cannot be read.
bool ppStartInput(const char *fileName, const char *data);
bool ppStartInputFile(const char *fileName);
// Returns the preprocessor to its initial state (all macros, files and storage
// dropped).
void ppResetState();
// A fresh conditional top: the branch is active and taken.
void ppResetConditionalTop();
// Prepares the tokenizer before an expression is read.
void ppPrimeTokenizer();

// Takes the pending line-synchronisation snapshot at the current position.
void ppSnapshotPosition();
// The head record and the records closed so far.
const PpLineSyncRecord &ppLineSyncHead();
const std::vector<PpLineSyncRecord> &ppLineSyncClosed();

// Opens NAME as an include level at the current position (FLAGS bit 0: searched as `<NAME>`).
// The new level's file index, or -1 (message 55 at POSITION) when it cannot be opened.
int ppIncludeNamedFile(const char *name, const PpPosition &position, unsigned flags);
// The include line of file INDEX minus 2 and that line's file offset plus 1; none outside the
// file table.
std::optional<std::array<int32_t, 2>> ppIncludeLineInfo(uint32_t index);

// Makes TEXT the next input, starting at the current position.
void ppInsertText(const char *text);
// Hands COUNT tokens back; they are read again in the order given.
void ppUngetTokens(const PpTok *tokens, size_t count);
// Reads unreplaced tokens up to and including one spelled CLOSING (or to the
// end of input); RECORD takes the first token's position and the tokens' text
// with their blanks.
void ppCollectTokenText(PpTok &record, std::string_view closing);

// `#define NAME VALUE` read as input; KIND 2 marks a predefined macro.
void ppDefinePredefined(const char *name, const char *value, int kind);
// Undefines NAME: `defined` and the built-ins give message 35 and stay; kind 2
// gives 102.
void ppUndefine(const char *name);
// Marks NAME a keyword of token kind KIND, or takes the mark away.
void ppAddKeyword(const char *name, int kind);
// Gives NAME the reserved-name class KIND (2: predefined); before the input starts the name is
// counted once among the option-defined macros.
void ppSetMacroKind(const char *name, int kind);
unsigned ppOptionMacroCount();
void ppRemoveKeyword(const char *name);
bool ppIsDefined(const char *name);

// The next fully replaced token; kind End at the end of all input.
PpTok ppGetToken();
// Replaces all remaining input, writing the expansion text to SINK.
void ppDrainInput(const std::function<void(std::string_view)> &sink);
// Frees everything the preprocessor holds; the next start is a first start.
void ppTerminate();
// Ends the preprocessor of a program that exits next without freeing what it holds, piece by
// piece: the system takes the memory back at once (it stays reachable until then).
void ppLeaveForExit();

// The current source position (all zero without input).
void ppCurrentPosition(PpSourcePosition &position);
// Information about file INDEX: 0, or -1 for an index outside the file table.
int ppFileInfo(uint32_t index, PpFileInfo &out, unsigned what);
// The whole text of file INDEX where the preprocessor keeps it (PpOptions::keepStreamTexts, for
// a file that cannot be read again): true, with TEXT valid until the input starts again.
bool ppFileText(uint32_t index, std::string_view &text);
// Reports preprocessor message N at token AT (null: the current position).
void ppReport(int n, const PpTok *at, const std::vector<PpArg> &args);
// Messages reported since the input started.
unsigned ppMessageCount();

} // namespace orx::pp
