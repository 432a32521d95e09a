// The growable text buffer of printing, encoding and diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orx::fe {

// Text with inline storage; grows to 235 characters, then in steps of 256. Always NUL-terminated.
class FeStrBuf {
public:
  static constexpr uint32_t kInline = 227;

  FeStrBuf() { inline_[0] = 0; }
  ~FeStrBuf();
  FeStrBuf(const FeStrBuf &) = delete;
  FeStrBuf &operator=(const FeStrBuf &) = delete;

  const char *assign(std::string_view text);
  const char *append(const char *text);
  const char *appendBytes(const char *bytes, size_t n);
  const char *appendChar(char c);
  // Cuts the text to N characters (N no more than the length).
  void truncate(uint32_t n);
  // Rewrites the text so that it survives case folding: "z" becomes "z_" and an upper-case
  // letter "z" and the letter in lower case; a text with neither is left alone.
  void caseEncode();

  const char *text() const { return text_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t length() const { return length_; }
  std::string_view view() const { return {text_, length_}; }
  bool empty() const { return length_ == 0; }
  char back() const { return length_ ? text_[length_ - 1] : 0; }

private:
  void reserve(size_t total);

  char *text_ = inline_;
  uint32_t capacity_ = kInline;
  uint32_t length_ = 0;
  char inline_[kInline + 1];
};

// Writes the decimal digits of VALUE at CURSOR ("0" for zero), NUL-terminates and advances the
// cursor past the digits. The buffer needs 21 bytes.
void feFormatNumber(char *&cursor, uint64_t value);

} // namespace orx::fe
