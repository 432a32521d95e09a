// Further services of the preprocessor for a driver that sets it up from tables: predefined
// assertions, macros, macro kinds and keywords given as lists of records, hooks on token kinds,
// a constant expression read from the input, a look-ahead of one token and accessors of the
// input level and the file table.
#pragma once

#include "pp/pp_token.h"

#include <cstddef>
#include <cstdint>

namespace orx::pp {

struct PpMacro;

// A name as a length and a text (no terminator needed).
struct PpCountedName {
  uint32_t length = 0;
  const char *text = nullptr;
};

// The records of the list loaders; a list ends with a record whose name text is null. A hash of 0
// is computed from the name.
struct PpAssertionRecord {
  PpCountedName name;
  uint32_t valueLength = 0;
  const char *value = nullptr;
  uint32_t hash = 0;
};
struct PpMacroRecord {
  PpCountedName name;
  uint32_t valueLength = 0;
  const char *value = nullptr;
  uint32_t kind = 0; // the macro kind (a byte)
  uint32_t hash = 0;
};
struct PpMacroKindRecord {
  PpCountedName name;
  uint32_t kind = 0;
  uint32_t hash = 0;
};
struct PpKeywordRecord {
  PpCountedName name;
  uint32_t kind = 0; // the keyword's token kind (a byte)
  uint32_t hash = 0;
};

// Each record is read as the line "name(value)" (or "name" without a value) of the `assert`
// directive, from one text level named "<Predefined Assertion Text>".
void ppAssertPredefinedList(const PpAssertionRecord *records);
// One assertion (ASSERT) or its withdrawal; VALUE may be null.
void ppAssertPredefined(bool assert, const char *name, const char *value);
// Each record is read as the line "name value" of `#define`, from one text level named
// "<Predefined Macro Text>"; the macro then takes the record's kind.
void ppDefinePredefinedList(const PpMacroRecord *records);
// ppSetMacroKind and ppAddKeyword for each record.
void ppSetMacroKindList(const PpMacroKindRecord *records);
void ppAddKeywordList(const PpKeywordRecord *records);

// A conditional group (`#if` to `#endif`) open on the input. A group being skipped is read
// through to its next branch or its end before any token is handed out.
struct PpGroup {
  bool taken = false; // a branch was chosen
  bool elseSeen = false;
};

// A handler of a token kind: answers the token to go on with, or null to drop it.
using PpTokenHook = PpTok *(*)(PpTok *token);
// Installs HANDLER for token kind KIND (the kind's number); the table grows to KIND + 1 entries.
void ppSetTokenHook(int kind, PpTokenHook handler);
size_t ppTokenHookCount();
PpTokenHook ppTokenHook(int kind);

// Reads a constant expression from the input's current line as `#if` does: on success TYPE is
// its type code (11, 12: 32 bits in VALUE[0]; 13, 14: 64 bits, low word first) and the tokens
// after the expression are read again.
bool ppReadConstantExpression(int &type, uint32_t (&value)[2]);
// Reads a token into TOKEN and gives it back to the input, unless its kind is 222.
void ppPeekToken(PpTok &token);
// Reads the next token of the active text and drops it (line ends and skipped groups never reach
// the token stream), then answers the innermost open conditional group, or null.
const PpGroup *ppSkipInactiveTokens();
// The macro data of NAME when it is defined as a macro, else null.
const PpMacro *ppMacroData(const PpCountedName &name);
// Three words into the first or the second group of the current input level.
void ppSetLevelGroup1(const uint32_t (&words)[3]);
void ppSetLevelGroup2(const uint32_t (&words)[3]);
// The words of the current input level's groups (zero without input).
void ppLevelGroups(uint32_t (&group1)[3], uint32_t (&group2)[3]);
// The full path of file INDEX in one static record (each call overwrites it), or null when INDEX
// is not below the file table's count.
const PpCountedName *ppFilePath(uint32_t index);
// The file table's count minus 1.
uint32_t ppLastFileIndex();
int ppAnswerZero();
int ppAnswerZeroToo();

} // namespace orx::pp
