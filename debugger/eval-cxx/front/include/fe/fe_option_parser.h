// The option parser: takes one option word ("q" and "no" prefixes, a name, a value), finds its
// entry in the option tables, checks and converts the value and hands it to the entry's
// operation, or reports what is wrong through the receiver.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orx::fe {

class FeOptionReceiver;
struct FeOptionEntry;
struct FeSubOption;

// What the last parse left behind when no entry took the text.
enum FeOptionParserState : uint8_t {
  kFeParseClear = 0,
  kFeParseNeedsEquals = 1, // an option that needs "=" was given without it
  kFeParseNotInMode = 2,   // the entry exists, but not for the current target mask
  kFeParseNotHere = 3,     // restricted mode does not allow the entry
};

struct FeOptionParser {
  uint8_t state = kFeParseClear;
  const char *recordedName = nullptr; // the entry that set state 1 or 2
  FeOptionReceiver *handler = nullptr;
  const FeSubOption *subOptions = nullptr; // the handler's sub-option tables
};

// The four table cells the parser visits in order; each holds the first entry of a table.
inline constexpr int kFeOptionTableCellCount = 4;
using FeOptionTableCells = std::array<FeOptionEntry *, kFeOptionTableCellCount>;
FeOptionTableCells &feOptionTableCells();
// Start-up: every cell holds the empty table, whose ending entry has no action.
void feOptionParserInit();
// Gives PARSER its handler: the handler's option table goes into the first cell (the name
// lookup reads the same table), its sub-option tables become the parser's.
void feOptionParserInstall(FeOptionParser &parser, FeOptionReceiver &handler);

// Parses one option TEXT. RESTRICTED is the mode of options given inside the source;
// RESTRICTEDOPTION asks for entries that hand themselves to the restricted-option report there.
// NEXTWORD is the following word of the command line ("" when none); WORDCOUNTER grows by one
// when that word is taken as the value.
void feParseOption(FeOptionParser &parser, const char *text, bool restricted, bool restrictedOption,
                   const char *nextWord, int &wordCounter);

// Where TEXT continues after matching NAME, of which at least N characters must be given; a
// shorter text must end or reach SEPARATOR where it stops. With TRAILING anything may follow a
// whole name. Null when it does not match.
const char *feMatchOptionName(const char *text, const char *name, uint32_t n, char separator,
                              bool trailing);
// Where the value of ENTRY starts in TEXT, or null (the parser's state then tells why, when
// the name did match).
const char *feMatchOptionEntry(FeOptionParser &parser, const char *text, FeOptionEntry &entry);

// The ":"-separated sub-options of VALUE, each handed to ENTRY's operation with its value.
void feParseSubOptions(FeOptionParser &parser, const char *value, const FeSubOption *table,
                       const FeOptionEntry &entry);
// One sub-option at TEXT; answers the position after it.
const char *feParseSubOption(FeOptionParser &parser, const char *text, const FeSubOption *table,
                             const FeOptionEntry &entry);
// The codes of a ":"-separated list of values (negative for a "no" value), ended by 0.
std::vector<int32_t> feParseValueList(FeOptionParser &parser, const char *value,
                                      const FeSubOption *table, const char *optionName);
// One list value at TEXT: RESULT gets its code (0 when it is unknown); answers the position
// after it.
const char *feParseListValue(FeOptionParser &parser, const char *text, const FeSubOption *table,
                             const char *optionName, int32_t &result);
// The characters of TEXT before its first ":".
size_t feSubOptionLength(const char *text);

// One flag a list code sets.
struct FeValueFlag {
  uint8_t *flag; // null ends a table
  int32_t code;
};
// Sets the flags of PAIRS from LIST (ended by 0): code 1 sets or clears them all, another code
// the first flag that has it; a negative code clears.
void feApplyValueList(const FeValueFlag *pairs, const int32_t *list);

} // namespace orx::fe
