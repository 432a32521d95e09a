// IPHCommandParser.
#include "iphcmdp.hpp"
#include "iphmsg.hpp"
#include "iphtrace.hpp"

#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Splits a command into words and steps a cursor over them, testing the word under it against
// switches. Word 0 stands for the program, so reading starts with first() at word 1. The option
// methods answer false and leave the cursor alone when the word is not theirs; otherwise they
// store the result and leave the cursor on the last word used, ready for last() and next().
// Parameters are handed out as pointers into the parser's own words, so the parser must outlive
// them. Faults end in error(), which throws.
IString messageText(unsigned long number) { return IPHMessageText(number); }

// An option word ends a parameter list; a path such as "/home/x.pxp" does not.
bool isOptionWord(std::string_view word) {
  // The search starts after the leading slash, so "/home" alone counts as an option word while
  // "/home/x" does not.
  return !word.empty() && word.front() == '/' && word.find_first_of("/\\", 1) == word.npos;
}

} // namespace

// A null entry becomes an empty word, which keeps the word numbers equal to the indexes in VECTOR.
IPHCommandParser::IPHCommandParser(int count, char **vector) {
  IPHTrace trace("IPHCommandParser::IPHCommandParser(int,char**)", 2, "");
  for (int i = 0; i < count; ++i)
    words_.emplace_back(vector[i] != nullptr ? vector[i] : "");
  wordCount_ = words_.size();
}

IPHCommandParser::IPHCommandParser(IString command) : command_(command) {
  IPHTrace trace("IPHCommandParser::IPHCommandParser(IString)", 2, "");
  // Fills the program's place, so that the first real word gets number 1 as in the other
  // constructor.
  words_.emplace_back("dummy");
  const std::string &text = command_.str();
  // The words as IString counts them, each [begin, end) in the text, found in one pass.
  std::vector<std::pair<size_t, size_t>> spans;
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  for (size_t pos = 0; pos < text.size();) {
    while (pos < text.size() && space(text[pos]))
      ++pos;
    if (pos == text.size())
      break;
    const size_t begin = pos;
    while (pos < text.size() && !space(text[pos]))
      ++pos;
    spans.emplace_back(begin, pos);
  }
  const size_t n = spans.size();
  for (size_t i = 0; i < n; ++i) {
    const auto [begin, end] = spans[i];
    // Only a quote at the start of a word opens a quoted argument; one further in is kept as plain
    // text.
    if (text[begin] != '"') {
      words_.push_back(text.substr(begin, end - begin));
      continue;
    }
    // The length test keeps a lone quote from closing itself; a pair with nothing between gives an
    // empty word.
    if (end - begin > 1 && text[end - 1] == '"') {
      words_.push_back(text.substr(begin + 1, end - begin - 2));
      continue;
    }
    // A quoted argument: the text as typed up to the closing quote.
    size_t j = i + 1;
    for (; j < n; ++j)
      if (text[spans[j].second - 1] == '"')
        break;
    // The code below relies on error() throwing, since spans[j] would be past the end.
    if (j == n) {
      wordCount_ = words_.size();
      error(10012, const_cast<char *>(messageText(10015).data()));
    }
    const size_t close = spans[j].second - 1; // at the closing quote
    // Copying from the text rather than joining words keeps the blanks as typed: "my  file" spans
    // two words and keeps both its blanks. Setting i to j then resumes after the closing word.
    words_.push_back(text.substr(begin + 1, close - begin - 1));
    i = j;
  }
  wordCount_ = words_.size();
}

IPHCommandParser::~IPHCommandParser() = default;

int IPHCommandParser::count() const {
  IPHTrace trace("IPHCommandParser::count()", 2, "");
  return wordCount_ == 0 ? 0 : static_cast<int>(wordCount_ - 1);
}

void IPHCommandParser::first() {
  IPHTrace trace("IPHCommandParser::first()", 2, "");
  current_ = 1;
  if (wordCount_ <= 1)
    error(10012, const_cast<char *>(messageText(10015).data()));
}

void IPHCommandParser::next() {
  IPHTrace trace("IPHCommandParser::next()", 2, "");
  // The cursor moves before the check, so after a failure it stands past the words, where the
  // match methods answer false.
  ++current_;
  if (current_ >= wordCount_)
    error(10012, const_cast<char *>(messageText(10015).data()));
}

void IPHCommandParser::previous() {
  IPHTrace trace("IPHCommandParser::previous()", 2, "");
  // Word 0 is out of reach: stepping back from word 1 is refused and the cursor stays.
  if (current_ <= 1)
    error(10012, const_cast<char *>(messageText(10016).data()));
  --current_;
}

bool IPHCommandParser::last() const {
  IPHTrace trace("IPHCommandParser::last()", 2, "");
  return current_ + 1 >= wordCount_;
}

// Differs from next() in the error text, which names the switch that lacks its parameter.
void IPHCommandParser::nextArg() {
  IPHTrace trace("IPHCommandParser::nextArg()", 2, "");
  ++current_;
  if (current_ >= wordCount_)
    error(10012, const_cast<char *>(words_[current_ - 1].c_str()));
}

// Accepts an abbreviation in either case: for "/verbose" with minimum 2, "/V" and "/verb" match,
// but "/" and "/verbosely" do not.
bool IPHCommandParser::matches(const IString &word, const IString &name, unsigned minimum) {
  const IString w = IString::upperCase(word), n = IString::upperCase(name);
  return w.length() >= minimum && w.length() <= n.length() &&
         n.view().substr(0, w.length()) == w.view();
}

bool IPHCommandParser::isMatchOn(const IString &name, unsigned short minimum) const {
  IPHTrace trace("IPHCommandParser::isMatchOn(const IString&,unsigned short)", 2, "");
  return current_ < wordCount_ && matches(IString(words_[current_]), name, minimum);
}

bool IPHCommandParser::isMatchOff(const IString &name, unsigned short minimum) const {
  IPHTrace trace("IPHCommandParser::isMatchOff(const IString&,unsigned short)", 2, "");
  IString off = name;
  off.change("/", "/no");
  // The two letters of "no" raise the minimum: "/verbose" with minimum 2 is switched off by
  // "/nov", but not by "/no".
  return current_ < wordCount_ && matches(IString(words_[current_]), off, minimum + 2u);
}

bool IPHCommandParser::option(const IString &name, unsigned short minimum,
                              IPHCommandOption &state) {
  IPHTrace trace("IPHCommandParser::option(const IString&,unsigned short,IPHCommandOption&)", 2,
                 "");
  if (isMatchOn(name, minimum)) {
    // STATE must come in as IPHOptionNotGiven; a second mention is refused, even when it says the
    // opposite.
    if (state != IPHOptionNotGiven)
      error(10011, const_cast<char *>(name.data()));
    state = IPHOptionOn;
    return true;
  }
  if (isMatchOff(name, minimum)) {
    if (state != IPHOptionNotGiven)
      error(10011, const_cast<char *>(name.data()));
    state = IPHOptionOff;
    return true;
  }
  return false;
}

bool IPHCommandParser::optionAndParameter(const IString &name, unsigned short minimum,
                                          char *&parameter) {
  IPHTrace trace("IPHCommandParser::optionAndParameter(const IString&,unsigned short,char*&)", 2,
                 "");
  if (!isMatchOn(name, minimum))
    return false;
  // Runs before the repeat check, so a repeated switch at the end of the line is reported as
  // lacking its parameter.
  nextArg();
  if (parameter != nullptr)
    error(10013, const_cast<char *>(name.data()));
  parameter = words_[current_].data();
  if (isOptionWord(parameter)) {
    // Puts the cursor back on the switch before the error is thrown.
    previous();
    error(10012, const_cast<char *>(name.data()));
  }
  return true;
}

bool IPHCommandParser::optionAndParameterSet(const IString &name, unsigned short minimum,
                                             unsigned short &count, char **&parameters) {
  IPHTrace trace("IPHCommandParser::optionAndParameterSet(const IString&,unsigned "
                 "short,unsigned short&,char**&)",
                 2, "");
  if (!isMatchOn(name, minimum))
    return false;
  nextArg();
  // The count is 16 bits wide: a further parameter is refused by that limit.
  if (count == std::numeric_limits<unsigned short>::max())
    error(10017, const_cast<char *>(name.data()));
  // The array grows by half again when full, not by a slot a parameter: forty thousand of them
  // moved the whole array each time, 16 s under the sanitizers, whose realloc always moves.
  const size_t needed = sizeof(char *) * (count + 1u);
  // The allocator tells how much room the block has, so the caller passes no capacity. PARAMETERS
  // must therefore be null or a malloc block, and the caller frees it. With 8-byte pointers, the
  // tenth parameter needs 80 bytes and 120 are requested if the block is too small.
  if (parameters == nullptr || malloc_usable_size(parameters) < needed) {
    void *grown = std::realloc(parameters, needed + needed / 2);
    if (grown == nullptr)
      error(10014, const_cast<char *>(name.data()));
    parameters = static_cast<char **>(grown);
  }
  ++count;
  parameters[count - 1] = words_[current_].data();
  if (isOptionWord(parameters[count - 1])) {
    previous();
    error(10012, const_cast<char *>(name.data()));
  }
  return true;
}

bool IPHCommandParser::optionOrParameter(const IString &name, unsigned short minimum,
                                         IPHCommandOption &state, char *&parameter) {
  IPHTrace trace("IPHCommandParser::optionOrParameter(const IString&,unsigned "
                 "short,IPHCommandOption&,char*&)",
                 2, "");
  if (isMatchOn(name, minimum)) {
    if (state != IPHOptionNotGiven)
      error(10011, const_cast<char *>(name.data()));
    state = IPHOptionOn;
    parameter = nullptr;
    if (current_ + 1 >= wordCount_)
      return true; // nothing follows: the switch stands alone
    // Looks at the next word and steps back if it is a switch: "/log /quiet" leaves PARAMETER null
    // and the cursor on "/log", while "/log a.txt" ends on "a.txt".
    ++current_;
    if (isOptionWord(words_[current_]))
      --current_;
    else
      parameter = words_[current_].data();
    return true;
  }
  if (isMatchOff(name, minimum)) {
    if (state != IPHOptionNotGiven)
      error(10011, const_cast<char *>(name.data()));
    state = IPHOptionOff;
    return true;
  }
  return false;
}

bool IPHCommandParser::optionHelp() const {
  IPHTrace trace("IPHCommandParser::optionHelp()", 2, "");
  // Minimum and name length are both 2, so nothing but "/?" itself matches.
  return isMatchOn("/?", 2);
}

void IPHCommandParser::optionInvalid() {
  IPHTrace trace("IPHCommandParser::optionInvalid()", 2, "");
  error(10010, const_cast<char *>(current_ < wordCount_ ? words_[current_].c_str() : ""));
}

// Callers count on this not returning: after a failed nextArg(), for example, optionAndParameter()
// would index past the words.
void IPHCommandParser::error(unsigned long number, char *const text) const {
  IPHTrace trace("IPHCommandParser::error(unsigned long,char* const)", 2, "");
  const IPHMessageText message(number, text);
  ITHROW(IInvalidParameter(message.data(), 0, IException::unrecoverable));
}
