// IString: the class library's text string.
//
// A counted string of bytes: it may hold 0x00 and bytes of 0x80 and above.
// Positions are 1-based, as throughout the class library; a position of 0
// or past the end given to operator[] raises IInvalidParameter. Searches
// answer 0 when nothing is found. Case changes and character classes follow
// ASCII rules, never the process locale. White space is blank, tab, line
// feed, vertical tab, form feed and carriage return.
#pragma once

#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

class IString {
public:
  IString() = default;
  IString(const char *text);
  IString(const char *text, unsigned length);
  IString(const void *buffer, unsigned length, char padCharacter = ' ');
  IString(std::string_view text) : data_(text) {}
  IString(const std::string &text) : data_(text) {}
  IString(std::string &&text) : data_(std::move(text)) {}
  IString(char character) : data_(1, character) {}
  IString(unsigned char character) : data_(1, static_cast<char>(character)) {}
  IString(signed char character) : data_(1, static_cast<char>(character)) {}
  IString(short number);
  IString(unsigned short number);
  IString(int number);
  IString(unsigned number);
  IString(long number);
  IString(unsigned long number);
  IString(long long number);
  IString(unsigned long long number);
  IString(double number);

  // Size and contents.
  unsigned length() const { return static_cast<unsigned>(data_.size()); }
  unsigned size() const { return length(); }
  bool isEmpty() const { return data_.empty(); }
  // NUL-terminated bytes (the text itself may hold NULs).
  const char *data() const { return data_.c_str(); }
  operator const char *() const { return data_.c_str(); }
  const std::string &str() const { return data_; }
  std::string_view view() const { return data_; }

  // 1-based character access; 0 or past the end raises IInvalidParameter.
  template <std::integral T> char &operator[](T index) { return at(checked(index)); }
  template <std::integral T> const char &operator[](T index) const {
    return data_[checked(index) - 1];
  }

  // Sub-strings. A start past the end gives only padding; a length past
  // the end is filled with the pad character.
  IString subString(unsigned startPos) const;
  IString subString(unsigned startPos, unsigned length, char padCharacter = ' ') const;

  // Searches, 1-based; 0 when not found. A start of 0 counts as 1.
  unsigned indexOf(const IString &text, unsigned startPos = 1) const;
  unsigned indexOf(const char *text, unsigned startPos = 1) const;
  unsigned indexOf(char character, unsigned startPos = 1) const;
  // Searches backwards from startPos (0: from the end).
  unsigned lastIndexOf(const IString &text, unsigned startPos = 0) const;
  unsigned lastIndexOf(char character, unsigned startPos = 0) const;
  // Position of the first character that is (not) one of CHARACTERS.
  unsigned indexOfAnyOf(const IString &characters, unsigned startPos = 1) const;
  unsigned indexOfAnyBut(const IString &characters, unsigned startPos = 1) const;
  unsigned occurrencesOf(const IString &text, unsigned startPos = 1) const;
  unsigned occurrencesOf(char character, unsigned startPos = 1) const;
  bool includes(const IString &text) const { return indexOf(text) != 0; }
  bool includes(char character) const { return indexOf(character) != 0; }
  bool startsWith(const IString &text) const;

  // Words: runs of non-white-space characters, numbered from 1. An absent
  // word is empty; words(n) keeps the white space between the words, none
  // before or after.
  unsigned numWords() const;
  IString word(unsigned wordNumber) const;
  IString words(unsigned firstWord) const;
  IString words(unsigned firstWord, unsigned numWords) const;
  unsigned indexOfWord(unsigned wordNumber) const;
  unsigned lengthOfWord(unsigned wordNumber) const;

  // Editing in place; each answers the string itself.
  IString &toUpperCase();
  IString &toLowerCase();
  IString &strip();
  IString &stripLeading();
  IString &stripTrailing();
  IString &strip(char character);
  IString &stripLeading(char character);
  IString &stripTrailing(char character);
  IString &insert(const IString &text, unsigned index = 0, char padCharacter = ' ');
  IString &remove(unsigned startPos);
  IString &remove(unsigned startPos, unsigned numChars);
  // Replaces up to MAXCHANGES occurrences of FROM at or after STARTPOS.
  IString &change(const IString &from, const IString &to, unsigned startPos = 1,
                  unsigned maxChanges = ~0u);
  IString &leftJustify(unsigned length, char padCharacter = ' ');
  IString &rightJustify(unsigned length, char padCharacter = ' ');
  IString &reverse();

  // The same as new strings.
  static IString upperCase(const IString &text);
  static IString lowerCase(const IString &text);
  static IString stripBlanks(const IString &text);
  static IString stripLeadingBlanks(const IString &text);
  static IString stripTrailingBlanks(const IString &text);

  // Character classes of the whole text (false for an empty text).
  bool isDigits() const;
  bool isWhiteSpace() const;
  bool isUpperCase() const;
  bool isLowerCase() const;
  bool isAlphanumeric() const;
  bool isHexDigits() const;
  // Every character is printable ASCII (0x20 to 0x7E).
  bool isPrintable() const;

  // Each byte as two upper-case hexadecimal digits, and back. x2c raises
  // IInvalidParameter for a text of odd length or with other characters.
  IString &c2x();
  IString &x2c();

  // Conversions: leading white space and a sign are skipped, conversion
  // stops at the first character that does not fit; no digits give 0.
  long asInt() const;
  unsigned long asUnsigned() const;
  double asDouble() const;

  IString &operator=(const char *text);
  IString &operator+=(const IString &text) {
    data_ += text.data_;
    return *this;
  }
  IString &operator+=(const char *text);
  IString &operator+=(char character) {
    data_ += character;
    return *this;
  }

  friend IString operator+(const IString &left, const IString &right);
  friend IString operator+(const IString &left, const char *right);
  friend IString operator+(const char *left, const IString &right);
  friend IString operator+(const IString &left, char right);
  friend IString operator+(char left, const IString &right);

  // Byte-wise comparison (bytes as unsigned values).
  friend bool operator==(const IString &left, const IString &right) {
    return left.data_ == right.data_;
  }
  friend bool operator==(const IString &left, const char *right);
  friend auto operator<=>(const IString &left, const IString &right) {
    return left.data_ <=> right.data_;
  }
  friend auto operator<=>(const IString &left, const char *right) {
    return left.view() <=> std::string_view(right ? right : "");
  }

private:
  template <std::integral T> unsigned checked(T index) const {
    if (index < 1 || static_cast<unsigned long long>(index) > data_.size())
      throwIndexError(static_cast<long long>(index));
    return static_cast<unsigned>(index);
  }
  char &at(unsigned position) { return data_[position - 1]; }
  [[noreturn]] void throwIndexError(long long index) const;

  std::string data_;
};

std::ostream &operator<<(std::ostream &stream, const IString &text);

template <> struct std::hash<IString> {
  size_t operator()(const IString &text) const noexcept {
    return std::hash<std::string_view>()(text.view());
  }
};
