// Token, quote and marker operations used by both conversion passes.
#include "converter_state.h"

namespace zrccnv {

namespace {
// Cuts script lines into words, comma-separated tokens and quoted text, and adjusts case, padding
// and mnemonic markers. The functions keep no state between calls. firstWord hands back views into
// its argument, so that text must outlive them; splitFirstWord and splitWords are built on it, and
// splitQuotedLast on splitWords, so a change to what ends a word reaches all three. nextToken
// works differently: it shortens the caller's own view, so repeated calls walk along the line.
constexpr std::string_view kBlanks = " \t";

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isWordEnd(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

// CHARS is a set, not a prefix: any run of its characters goes, in whatever order they stand.
std::string stripLeading(std::string_view text, std::string_view chars) {
  std::size_t start = text.find_first_not_of(chars);
  if (start == std::string_view::npos)
    return {};
  return std::string(text.substr(start));
}

std::string stripTrailing(std::string_view text, std::string_view chars) {
  std::size_t end = text.find_last_not_of(chars);
  if (end == std::string_view::npos)
    return {};
  return std::string(text.substr(0, end + 1));
}

std::string stripBlanks(std::string_view text) {
  return stripTrailing(stripLeading(text, kBlanks), kBlanks);
}

// Only ASCII letters change, whatever the locale, and the length stays the same, so offsets found
// before the call still hold.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Text already at or over WIDTH is returned whole, never cut.
std::string padTo(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width)
    out.append(width - out.size(), ' ');
  return out;
}

// The first word of TEXT (leading blanks skipped; it ends at a blank, tab, LF, VT, FF or CR) and,
// in REST, what follows that one character. Views, so that walking a long line stays linear.
std::string_view firstWord(std::string_view text, std::string_view &rest) {
  std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  std::size_t end = start;
  while (end < text.size() && !isWordEnd(text[end]))
    ++end;
  rest = end < text.size() ? text.substr(end + 1) : std::string_view();
  return text.substr(start, end - start);
}

void splitFirstWord(std::string_view text, std::string &word, std::string &rest) {
  // TAIL still points into TEXT after WORD is assigned, so TEXT must not be a view of WORD.
  std::string_view tail;
  word = std::string(firstWord(text, tail));
  rest = std::string(tail);
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  for (;;) {
    std::string_view rest;
    std::string_view word = firstWord(text, rest);
    // An empty word ends the walk. That is the end of the text, but also a line break standing
    // where a word should start: "a\n\nb" gives only "a".
    if (word.empty())
      return words;
    words.emplace_back(word);
    text = rest;
  }
}

std::vector<std::string> splitQuotedLast(std::string_view text) {
  // For text of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, which leaves an
  // empty view.
  std::string_view trimmed = text.substr(0, text.find_last_not_of(" \t") + 1);
  std::size_t open = trimmed.size() >= 2 && trimmed.back() == '"'
                         ? trimmed.substr(0, trimmed.size() - 1).rfind('"')
                         : std::string_view::npos;
  if (open == std::string_view::npos)
    return splitWords(text);
  std::vector<std::string> words = splitWords(trimmed.substr(0, open));
  // The quoted part stays one word with its quotes, blanks included: PRELOAD "my icon.ico" gives
  // PRELOAD and "my icon.ico".
  words.emplace_back(trimmed.substr(open));
  return words;
}

std::string nextToken(std::string_view &text) {
  auto skip = [&text](std::string_view chars) {
    std::size_t p = text.find_first_not_of(chars);
    text.remove_prefix(p == std::string_view::npos ? text.size() : p);
  };
  skip(kBlanks);
  skip(",");
  skip(kBlanks);
  // A tab does not end a token here, unlike in firstWord.
  std::size_t end = text.find_first_of(" ,");
  if (end == std::string_view::npos) {
    std::string token(text);
    text = {};
    return token;
  }
  std::string token(text.substr(0, end));
  // One delimiter goes with the token. For "a , , b" the first call leaves ", , b" and the second
  // returns an empty token with " b" remaining, so an empty token does not prove that the text is
  // used up.
  text.remove_prefix(end + 1);
  return token;
}

QuotedSplit splitQuoted(std::string_view text) {
  QuotedSplit result;
  std::size_t open = text.find('"');
  if (open == std::string_view::npos) {
    result.before = std::string(text);
    return result;
  }
  result.before = std::string(text.substr(0, open));
  std::size_t pos = open + 1;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      // A doubled quote is an escaped one and does not close the string. Both characters are kept,
      // so the result can be put between quotes again unchanged.
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        result.inside += "\"\"";
        pos += 2;
        continue;
      }
      result.closed = true;
      result.after = std::string(text.substr(pos + 1));
      return result;
    }
    result.inside += text[pos++];
  }
  // Without a closing quote, closed is not set and inside holds the rest of the text.
  return result;
}

std::string swapMnemonicMarker(std::string_view text, int direction) {
  char from = direction == 1 ? '~' : '&';
  char to = direction == 1 ? '&' : '~';
  std::string out(text);
  // Direction 1 turns ~ into &, direction 2 turns & into ~; any other value leaves the text as it
  // is.
  if (direction != 1 && direction != 2)
    return out;
  for (char &c : out)
    if (c == from)
      c = to;
  return out;
}

bool isBlankLine(std::string_view text) {
  return text.find_first_not_of(" \t\n") == std::string_view::npos;
}

bool isNumber(std::string_view text) {
  // A bare "0x" is too short for this branch and fails as decimal on the x. Signs are not accepted
  // either.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (char c : text.substr(2))
      if (!isHexDigit(c))
        return false;
    return true;
  }
  if (text.empty())
    return false;
  for (char c : text)
    if (!isDigit(c))
      return false;
  return true;
}

} // namespace zrccnv
