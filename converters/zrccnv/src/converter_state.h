// State shared by the converter program and both conversion passes.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zrccnv {

// One row of a keyword table: the Kavos name and the Windows name; an empty
// name means the other side has no equivalent.
struct KeywordPair {
  KeywordPair(const char *kavosName, const char *windowsName)
      : kavos(kavosName), windows(windowsName) {}
  std::string kavos;
  std::string windows;
};

enum OptionBits : std::uint8_t {
  kZrcFormat = 1,
  kNativeFormat = 2,
  kSuppressWarnings = 4,
};

struct ConverterState {
  static constexpr std::size_t kMenuStyleSlots = 20;
  static constexpr std::size_t kKeySlots = 120;

  std::vector<std::unique_ptr<KeywordPair>> menuStyles;
  std::vector<std::unique_ptr<KeywordPair>> keys;
  std::uint32_t menuStyleCount = 0;
  std::uint32_t keyCount = 0;

  std::ostream *output = nullptr;   // the converted script
  std::ostream *messages = nullptr; // warnings and errors (standard error)

  // The whole input text and the read position in it.
  std::string input;
  std::size_t inputPos = 0;

  std::int32_t commentOutLine = 0;
  std::uint8_t options = 0;
  std::int32_t pendingState = 0;
  std::int32_t lineCount = 0;
  // Set when the reader stopped on an error (a comment open at end of file).
  bool readFailed = false;

  std::string currentLine;
  std::string pendingLine;
  std::string indent;
  std::string commentIndent;

  bool suppressWarnings() const { return (options & kSuppressWarnings) != 0; }
  bool nativeFormat() const { return (options & kNativeFormat) != 0; }
};

// Text operations shared by both passes.
// The next blank- or comma-separated token of TEXT; TEXT moves past it and its separator.
std::string nextToken(std::string_view &text);
struct QuotedSplit {
  std::string before;
  std::string inside;
  std::string after;
  bool closed = false;
};
QuotedSplit splitQuoted(std::string_view text);
std::string swapMnemonicMarker(std::string_view text, int direction);
bool isBlankLine(std::string_view text);
bool isNumber(std::string_view text);

// Small string helpers (A-Z/a-z only for case changes; blanks are spaces and tabs).
std::string stripBlanks(std::string_view text);
std::string stripLeading(std::string_view text, std::string_view chars);
std::string stripTrailing(std::string_view text, std::string_view chars);
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);
std::string padTo(std::string_view text, std::size_t width);
// Splits off the first word (leading blanks skipped; the word ends at a
// blank, tab, LF, VT, FF or CR and the rest starts after that one character).
void splitFirstWord(std::string_view text, std::string &word, std::string &rest);
std::vector<std::string> splitWords(std::string_view text);
// As splitWords, but a quoted last word may hold blanks (a file name).
std::vector<std::string> splitQuotedLast(std::string_view text);

// Line reading.
bool readLogicalLine(ConverterState &state);
bool peekLogicalLine(ConverterState &state, std::string &out);

// Keyword lookups.
std::string keyToWindows(ConverterState &state, std::string_view name);
std::string keyToKavos(ConverterState &state, std::string_view name);
std::string menuStyleToWindows(ConverterState &state, std::string_view name);
std::string menuOptionToKavos(ConverterState &state, std::string_view name);

// Conversion passes: lines read, or negative on error.
int convertKavosToWindows(ConverterState &state);
int convertWindowsToKavos(ConverterState &state);
int helpBreaker(ConverterState &state, int groupSize);

// Shared by both passes: the menu option list and the indentation steps.
struct MenuOptions {
  std::string text;
  bool separator = false;
};
MenuOptions joinMenuOptions(ConverterState &state, std::string_view list, bool toWindows);
void indentForBegin(ConverterState &state, int depth);
// Each level indents every line of its block by two more blanks, so the nesting is bounded: true,
// with the message, when a BEGIN at DEPTH would open a block deeper than the bound.
constexpr int kMaxBlockNesting = 64;
constexpr int kNestedTooDeeply = -8;
bool nestedTooDeeply(ConverterState &state, int depth);
void indentForEnd(ConverterState &state, int depth);

} // namespace zrccnv
