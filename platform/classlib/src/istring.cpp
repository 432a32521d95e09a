// IString: the class library's text string.
#include "istring.hpp"

#include "iexcept.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>

namespace {

// Compares plain character values, so the answer does not follow the C locale, and a char with a
// negative value is simply no space.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
// Shifts ASCII letters by their place in the alphabet: 'q' - 'a' + 'A' is 'Q'. Bytes outside a to
// z come back unchanged.
char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The longest 64-bit value takes 20 characters, so 32 are enough and to_chars cannot run out of
// room. It writes no closing NUL, which is why result.ptr marks the end.
template <class T> std::string formatInteger(T number) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}

// Start offset (0-based) for a 1-based start position; 0 counts as 1.
size_t startOffset(unsigned startPos) { return startPos == 0 ? 0 : startPos - 1; }

// Word N (1-based) as [begin, end) offsets; begin == npos when absent.
std::pair<size_t, size_t> findWord(const std::string &text, unsigned wordNumber) {
  // Skips a run of spaces, then a run of other characters, and counts the latter. In " ab cd" word
  // 2 gives {4, 6}.
  size_t pos = 0;
  unsigned count = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isSpace(text[pos]))
      ++pos;
    if (pos == text.size())
      break;
    size_t begin = pos;
    while (pos < text.size() && !isSpace(text[pos]))
      ++pos;
    // The count rises before it is compared, so word number 0 matches nothing and ends as absent.
    if (++count == wordNumber)
      return {begin, pos};
  }
  return {std::string::npos, std::string::npos};
}

// An empty text fails each of these tests, although std::all_of alone would answer true for it.
template <class Predicate> bool allOf(const std::string &text, Predicate predicate) {
  return !text.empty() && std::all_of(text.begin(), text.end(), predicate);
}

} // namespace

IString::IString(const char *text) : data_(text ? text : "") {}

// The cast selects the buffer constructor; with a plain char pointer this constructor would
// delegate to itself.
IString::IString(const char *text, unsigned length)
    : IString(static_cast<const void *>(text), length) {}

// Takes exactly length bytes, NUL bytes included, so the buffer must hold that many. A null buffer
// gives a text of length pad characters instead.
IString::IString(const void *buffer, unsigned length, char padCharacter) {
  if (buffer)
    data_.assign(static_cast<const char *>(buffer), length);
  else
    data_.assign(length, padCharacter);
}

IString::IString(short number) : data_(formatInteger(number)) {}
IString::IString(unsigned short number) : data_(formatInteger(number)) {}
IString::IString(int number) : data_(formatInteger(number)) {}
IString::IString(unsigned number) : data_(formatInteger(number)) {}
IString::IString(long number) : data_(formatInteger(number)) {}
IString::IString(unsigned long number) : data_(formatInteger(number)) {}
IString::IString(long long number) : data_(formatInteger(number)) {}
IString::IString(unsigned long long number) : data_(formatInteger(number)) {}

// Fifteen significant digits hide binary rounding: the sum 0.1 + 0.2 becomes "0.3". Large values
// turn to exponent form, as 1e20 to "1e+20".
IString::IString(double number) {
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%.*g", 15, number);
  // snprintf reports failure with a negative length, which becomes the empty text here.
  data_.assign(buffer, static_cast<size_t>(std::max(length, 0)));
}

// The message names the valid range counted from 1, so a text of three characters reports 1..3.
// The location is added before the throw because the exception is thrown as a copy.
void IString::throwIndexError(long long index) const {
  IInvalidParameter error(("IString index " + std::to_string(index) + " is out of range 1.." +
                           std::to_string(data_.size()))
                              .c_str());
  error.addLocation(IEXCEPTION_LOCATION());
  throw error;
}

IString IString::subString(unsigned startPos) const {
  size_t start = startOffset(startPos);
  // std::string::substr throws for a start beyond the end; this test turns that case into an empty
  // result.
  if (start >= data_.size())
    return IString();
  return IString(data_.substr(start));
}

// The result has exactly length characters, whatever the start: "abc" from 2 with length 5 and pad
// '*' gives "bc***". A start past the end gives padding only.
IString IString::subString(unsigned startPos, unsigned length, char padCharacter) const {
  size_t start = startOffset(startPos);
  std::string result;
  if (start < data_.size())
    result = data_.substr(start, length);
  result.resize(length, padCharacter);
  return IString(std::move(result));
}

// Searches from startPos on and answers a position counted from 1, with 0 for not found. In
// "banana", "an" from position 3 starts at offset 2, is found at offset 3 and gives 4.
unsigned IString::indexOf(const IString &text, unsigned startPos) const {
  size_t start = startOffset(startPos);
  // A start equal to the size is let through, so an empty text is still found just behind the last
  // character.
  if (start > data_.size())
    return 0;
  size_t found = data_.find(text.data_, start);
  return found == std::string::npos ? 0 : static_cast<unsigned>(found + 1);
}

unsigned IString::indexOf(const char *text, unsigned startPos) const {
  // A null pointer becomes the empty text on the way.
  return indexOf(IString(text), startPos);
}

unsigned IString::indexOf(char character, unsigned startPos) const {
  // A start past the end needs no test of its own: find answers npos for it.
  size_t found = data_.find(character, startOffset(startPos));
  return found == std::string::npos ? 0 : static_cast<unsigned>(found + 1);
}

// Here startPos is the last position at which a match may begin, and 0 means search from the very
// end. In "banana", "an" with startPos 3 gives 2.
unsigned IString::lastIndexOf(const IString &text, unsigned startPos) const {
  size_t from = startPos == 0 ? std::string::npos : startPos - 1;
  size_t found = data_.rfind(text.data_, from);
  return found == std::string::npos ? 0 : static_cast<unsigned>(found + 1);
}

unsigned IString::lastIndexOf(char character, unsigned startPos) const {
  size_t from = startPos == 0 ? std::string::npos : startPos - 1;
  size_t found = data_.rfind(character, from);
  return found == std::string::npos ? 0 : static_cast<unsigned>(found + 1);
}

// The argument is a set of characters, not a text to match; their order and repeats make no
// difference.
unsigned IString::indexOfAnyOf(const IString &characters, unsigned startPos) const {
  size_t found = data_.find_first_of(characters.data_, startOffset(startPos));
  return found == std::string::npos ? 0 : static_cast<unsigned>(found + 1);
}

// Finds the first character outside the set: "0012" with "0" gives 3. A text made wholly of the
// set gives 0.
unsigned IString::indexOfAnyBut(const IString &characters, unsigned startPos) const {
  size_t found = data_.find_first_not_of(characters.data_, startOffset(startPos));
  return found == std::string::npos ? 0 : static_cast<unsigned>(found + 1);
}

unsigned IString::occurrencesOf(const IString &text, unsigned startPos) const {
  // An empty text would match without moving the search on, and the loop below would not end.
  if (text.data_.empty())
    return 0;
  unsigned count = 0;
  // Each search resumes behind the whole match, so matches do not overlap: "aa" occurs twice in
  // "aaaa".
  for (size_t pos = data_.find(text.data_, startOffset(startPos)); pos != std::string::npos;
       pos = data_.find(text.data_, pos + text.data_.size()))
    ++count;
  return count;
}

unsigned IString::occurrencesOf(char character, unsigned startPos) const {
  size_t start = startOffset(startPos);
  // The iterator below must not be moved beyond end(), so a start past the text is answered first.
  if (start >= data_.size())
    return 0;
  return static_cast<unsigned>(
      std::count(data_.begin() + static_cast<ptrdiff_t>(start), data_.end(), character));
}

bool IString::startsWith(const IString &text) const { return data_.starts_with(text.data_); }

// Counts the steps from space into word. It splits words as findWord does, so word(numWords()) is
// the last word of a text that has any.
unsigned IString::numWords() const {
  unsigned count = 0;
  bool inWord = false;
  for (char c : data_) {
    if (isSpace(c)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++count;
    }
  }
  return count;
}

IString IString::word(unsigned wordNumber) const {
  auto [begin, end] = findWord(data_, wordNumber);
  if (begin == std::string::npos)
    return IString();
  return IString(data_.substr(begin, end - begin));
}

// Keeps the spacing between the words as it stands and drops only the spaces behind the last one.
IString IString::words(unsigned firstWord) const {
  auto [begin, end] = findWord(data_, firstWord);
  if (begin == std::string::npos)
    return IString();
  size_t last = data_.size();
  while (last > begin && isSpace(data_[last - 1]))
    --last;
  return IString(data_.substr(begin, last - begin));
}

// Cuts one stretch from the start of the first word to the end of the last, inner spaces included:
// in "a  b c", two words from word 1 give "a  b".
IString IString::words(unsigned firstWord, unsigned count) const {
  if (count == 0)
    return IString();
  auto [begin, unused] = findWord(data_, firstWord);
  if (begin == std::string::npos)
    return IString();
  auto [lastBegin, lastEnd] = findWord(data_, firstWord + count - 1);
  // With fewer words left than asked for, the rest of the text from firstWord is the answer.
  if (lastBegin == std::string::npos)
    return words(firstWord);
  return IString(data_.substr(begin, lastEnd - begin));
}

// The position counts from 1, so it can serve as a startPos for the other methods; 0 means there
// is no such word.
unsigned IString::indexOfWord(unsigned wordNumber) const {
  auto [begin, end] = findWord(data_, wordNumber);
  return begin == std::string::npos ? 0 : static_cast<unsigned>(begin + 1);
}

unsigned IString::lengthOfWord(unsigned wordNumber) const {
  auto [begin, end] = findWord(data_, wordNumber);
  return begin == std::string::npos ? 0 : static_cast<unsigned>(end - begin);
}

// Changes ASCII letters only, in place, and returns the object so that calls can be chained.
IString &IString::toUpperCase() {
  std::transform(data_.begin(), data_.end(), data_.begin(), toUpper);
  return *this;
}

IString &IString::toLowerCase() {
  std::transform(data_.begin(), data_.end(), data_.begin(), toLower);
  return *this;
}

IString &IString::strip() { return stripLeading().stripTrailing(); }

IString &IString::stripLeading() {
  // In a text of spaces only, first is end() and everything is erased.
  auto first = std::find_if_not(data_.begin(), data_.end(), isSpace);
  data_.erase(data_.begin(), first);
  return *this;
}

IString &IString::stripTrailing() {
  while (!data_.empty() && isSpace(data_.back()))
    data_.pop_back();
  return *this;
}

IString &IString::strip(char character) { return stripLeading(character).stripTrailing(character); }

IString &IString::stripLeading(char character) {
  // When the text holds nothing but this character the search gives npos, and erasing npos
  // characters clears it.
  data_.erase(0, data_.find_first_not_of(character));
  return *this;
}

IString &IString::stripTrailing(char character) {
  // For "xxabxx" and 'x', last is 3 and the erase begins at 4. With npos nothing is worth keeping
  // and the erase begins at 0.
  size_t last = data_.find_last_not_of(character);
  data_.erase(last == std::string::npos ? 0 : last + 1);
  return *this;
}

// The index is the number of characters that stay in front, so 0 inserts before the first. A
// larger index than the text has is filled up first: "ab" with "X" at 4 and pad '.' becomes
// "ab..X".
IString &IString::insert(const IString &text, unsigned index, char padCharacter) {
  if (index > data_.size())
    data_.resize(index, padCharacter);
  data_.insert(index, text.data_);
  return *this;
}

// Cuts from startPos to the end: "abcdef" from 3 leaves "ab". A start past the end changes
// nothing.
IString &IString::remove(unsigned startPos) {
  size_t start = startOffset(startPos);
  if (start < data_.size())
    data_.erase(start);
  return *this;
}

// Closes the gap behind the removed part: "abcdef" with start 2 and three characters becomes
// "aef". A count that runs past the end is cut off there.
IString &IString::remove(unsigned startPos, unsigned numChars) {
  size_t start = startOffset(startPos);
  if (start < data_.size())
    data_.erase(start, numChars);
  return *this;
}

IString &IString::change(const IString &from, const IString &to, unsigned startPos,
                         unsigned maxChanges) {
  // An empty text would match at every position, so it counts as no change at all.
  if (from.data_.empty())
    return *this;
  size_t pos = startOffset(startPos);
  for (unsigned done = 0; done < maxChanges; ++done) {
    pos = data_.find(from.data_, pos);
    if (pos == std::string::npos)
      break;
    data_.replace(pos, from.data_.size(), to.data_);
    // Moves past the text just put in, so a replacement that contains the searched text is not
    // changed again: "a" to "aa" turns "aba" into "aabaa" and stops.
    pos += to.data_.size();
  }
  return *this;
}

// Pads or cuts on the right: "abc" becomes "abc.." at length 5 with pad '.', and "ab" at length 2.
IString &IString::leftJustify(unsigned length, char padCharacter) {
  data_.resize(length, padCharacter);
  return *this;
}

// Pads or cuts on the left, so the end of the text survives: "abc" becomes "..abc" at length 5
// with pad '.', and "bc" at length 2.
IString &IString::rightJustify(unsigned length, char padCharacter) {
  if (data_.size() >= length)
    data_.erase(0, data_.size() - length);
  else
    data_.insert(0, length - data_.size(), padCharacter);
  return *this;
}

IString &IString::reverse() {
  std::reverse(data_.begin(), data_.end());
  return *this;
}

// These static forms work on a copy, so the argument keeps its text.
IString IString::upperCase(const IString &text) { return IString(text).toUpperCase(); }
IString IString::lowerCase(const IString &text) { return IString(text).toLowerCase(); }
IString IString::stripBlanks(const IString &text) { return IString(text).strip(); }
IString IString::stripLeadingBlanks(const IString &text) { return IString(text).stripLeading(); }
IString IString::stripTrailingBlanks(const IString &text) { return IString(text).stripTrailing(); }

bool IString::isDigits() const { return allOf(data_, isDigit); }
bool IString::isWhiteSpace() const { return allOf(data_, isSpace); }
bool IString::isUpperCase() const { return allOf(data_, isUpper); }
bool IString::isLowerCase() const { return allOf(data_, isLower); }
bool IString::isHexDigits() const { return allOf(data_, isHex); }
bool IString::isPrintable() const {
  // Bytes from 0x80 up fail whether char is signed or not: as negative values they miss the lower
  // bound, as positive ones the upper.
  return allOf(data_, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

IString &IString::c2x() {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(data_.size() * 2);
  // Read as unsigned, so that a byte from 0x80 up shifts to an index of 8 to 15 and not to a
  // negative one. The byte 0x4A gives "4A".
  for (unsigned char c : data_) {
    hex += digits[c >> 4];
    hex += digits[c & 0x0F];
  }
  data_ = std::move(hex);
  return *this;
}

// The reverse of c2x: every two digits become one byte, in either letter case.
IString &IString::x2c() {
  // Setting bit 0x20 makes a letter lower case: 'F' becomes 'f', and 'f' - 'a' + 10 is 15. This
  // holds for hexadecimal digits only, which the check below makes sure of.
  const auto value = [](char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; };
  // The empty text is let through by name, since isHexDigits answers false for it. On a throw the
  // text is still unchanged.
  if (data_.size() % 2 != 0 || !(data_.empty() || isHexDigits())) {
    IInvalidParameter error("The text is no even run of hexadecimal digits.");
    error.addLocation(IEXCEPTION_LOCATION());
    throw error;
  }
  std::string bytes;
  bytes.reserve(data_.size() / 2);
  for (size_t i = 0; i < data_.size(); i += 2)
    bytes += static_cast<char>(value(data_[i]) << 4 | value(data_[i + 1]));
  data_ = std::move(bytes);
  return *this;
}
bool IString::isAlphanumeric() const {
  return allOf(data_, [](char c) { return isDigit(c) || isUpper(c) || isLower(c); });
}

// Reads spaces, one sign and then digits up to the first other character: " -12ab" gives -12. No
// digits give 0, and a value outside the range of long gives the nearest limit.
long IString::asInt() const {
  size_t pos = 0;
  while (pos < data_.size() && isSpace(data_[pos]))
    ++pos;
  bool negative = false;
  if (pos < data_.size() && (data_[pos] == '+' || data_[pos] == '-'))
    negative = data_[pos++] == '-';
  // Stays 0 when from_chars finds no digit.
  unsigned long magnitude = 0;
  const char *first = data_.data() + pos;
  auto result = std::from_chars(first, data_.data() + data_.size(), magnitude);
  if (result.ec == std::errc::result_out_of_range)
    return negative ? std::numeric_limits<long>::min() : std::numeric_limits<long>::max();
  if (negative) {
    // The lowest long lies one further from zero than the highest, hence the + 1.
    if (magnitude > static_cast<unsigned long>(std::numeric_limits<long>::max()) + 1)
      return std::numeric_limits<long>::min();
    // Negated while still unsigned, because the magnitude of the lowest long does not fit a long.
    return static_cast<long>(0 - magnitude);
  }
  if (magnitude > static_cast<unsigned long>(std::numeric_limits<long>::max()))
    return std::numeric_limits<long>::max();
  return static_cast<long>(magnitude);
}

// Takes a plus sign but no minus: "-5" gives 0, since from_chars reads no sign into an unsigned
// value. Too large a number gives the highest value.
unsigned long IString::asUnsigned() const {
  size_t pos = 0;
  while (pos < data_.size() && isSpace(data_[pos]))
    ++pos;
  if (pos < data_.size() && data_[pos] == '+')
    ++pos;
  unsigned long value = 0;
  auto result = std::from_chars(data_.data() + pos, data_.data() + data_.size(), value);
  if (result.ec == std::errc::result_out_of_range)
    return std::numeric_limits<unsigned long>::max();
  return value;
}

double IString::asDouble() const {
  // from_chars, unlike strtod, never depends on the process locale.
  size_t pos = 0;
  while (pos < data_.size() && isSpace(data_[pos]))
    ++pos;
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
  if (pos < data_.size() && data_[pos] == '+')
    ++pos;
  double value = 0;
  // Text without a number leaves value at 0.
  std::from_chars(data_.data() + pos, data_.data() + data_.size(), value);
  return value;
}

IString &IString::operator=(const char *text) {
  data_ = text ? text : "";
  return *this;
}

// A null pointer adds nothing.
IString &IString::operator+=(const char *text) {
  if (text)
    data_ += text;
  return *this;
}

IString operator+(const IString &left, const IString &right) {
  return IString(left.data_ + right.data_);
}
// Each of these copies or builds the left side and appends to it, so neither operand changes. A
// null pointer counts as empty text.
IString operator+(const IString &left, const char *right) { return IString(left) += right; }
IString operator+(const char *left, const IString &right) { return IString(left) += right; }
IString operator+(const IString &left, char right) { return IString(left) += right; }
IString operator+(char left, const IString &right) { return IString(left) += right; }

bool operator==(const IString &left, const char *right) {
  // A string_view must not be made from a null pointer, so null compares as the empty text.
  return left.view() == std::string_view(right ? right : "");
}

std::ostream &operator<<(std::ostream &stream, const IString &text) {
  // Writes by length, so NUL bytes inside the text are written too; a field width set on the
  // stream has no effect.
  return stream.write(text.data(), static_cast<std::streamsize>(text.length()));
}
