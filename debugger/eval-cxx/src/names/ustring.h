// UString: the growable string in which the decorated-name demangler builds its texts.
//
// Every buffer replacement leaves 50 bytes of slack beyond the size asked for, so the
// demangler's short appends seldom reallocate: that is the capacity the string reports. The
// bytes held behind it at least double when they run out, so that a text built by many appends
// (a long argument list) is copied a bounded number of times, not once every few appends.
// Positions are 1-based; 0 means none.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

class UString {
public:
  static constexpr int32_t kDefaultCapacity = 50;

  UString();
  explicit UString(int32_t capacity); // 0 gives the default capacity
  UString(const char *text);
  UString(const UString &other);
  ~UString();

  UString &operator=(const UString &other);

  int32_t capacity() const { return capacity_; }
  int32_t length() const { return length_; }
  bool isEmpty() const { return length_ == 0; }
  const char *data() const { return data_ ? data_.get() : ""; }

  // A null text empties the string.
  void assign(const char *text);
  void assign(const UString &other);
  void append(const char *text);
  void append(char c);
  void append(const UString &other);
  void prepend(const char *text);
  void prepend(const UString &other);
  // The separator is written only when both sides are non-empty.
  void appendSep(const char *text, const char *separator);
  void appendSep(const UString &other, const char *separator);
  void prependSep(const char *text, const char *separator);
  void prependSep(const UString &other, const char *separator);

  int32_t indexOf(char c) const;
  int32_t indexNotOf(char c) const;
  // 1-based position of the first occurrence of TEXT; 0 for null, empty or absent.
  int32_t find(const char *text) const;
  void replaceFirst(char c, const char *text);
  void removeFirst(char c);
  // The text from a 1-based position to the end; empty outside 1..length.
  UString tail(int32_t position) const;
  // For a positive mode, the first word (up to the next blank); otherwise empty.
  UString firstWord(int mode) const;
  // A NUL-terminated copy of the text that the caller owns.
  std::unique_ptr<char[]> duplicate() const;

  // Byte-wise comparison of unsigned bytes, as strcmp.
  friend bool operator==(const UString &a, const UString &b) { return compare(a, b) == 0; }
  friend bool operator<(const UString &a, const UString &b) { return compare(a, b) < 0; }
  friend bool operator>(const UString &a, const UString &b) { return compare(a, b) > 0; }
  friend bool operator<=(const UString &a, const UString &b) { return compare(a, b) <= 0; }
  friend bool operator>=(const UString &a, const UString &b) { return compare(a, b) >= 0; }

private:
  static int compare(const UString &a, const UString &b);
  // An empty buffer of SIZE + 50 bytes in place of the old one (the old bytes when they have
  // the room).
  void replace(int32_t size);
  // The same, keeping the text.
  void grow(int32_t size);
  // Room for the capacity, taken twice as large as before when the bytes held run out.
  void reserveCapacity();
  bool holds(const char *text) const;
  // The buffer, taken now if the string has none yet.
  char *buffer();
  void insertFront(const char *text, int32_t n);

  int32_t capacity_;
  std::unique_ptr<char[]> data_;
  int32_t length_;
  int32_t room_ = 0; // bytes of data_, at least the capacity once data_ is taken
};

std::ostream &operator<<(std::ostream &stream, const UString &text);

// The demangler's operand order: the second operand receives, and is returned.
UString &prependTo(const UString &a, UString &b, const char *separator);
UString &prependTo(const UString &a, UString &b);
UString &appendTo(const UString &a, UString &b, const char *separator);
UString &appendTo(const UString &a, UString &b);
UString &assignTo(const UString &a, UString &b);
