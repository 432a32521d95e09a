// Growable text buffer and decimal numbers.
#include "fe/fe_strbuf.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace orx::fe {

FeStrBuf::~FeStrBuf() {
  if (text_ != inline_)
    std::unique_ptr<char[]> gone(text_);
}

// Capacity leaves out the terminator. Sizes go 235, 491, 747 and so on, so a total of 300 gives
// capacity 491 and an allocation of 492 bytes.
void FeStrBuf::reserve(size_t total) {
  if (total <= capacity_)
    return;
  // This bound also keeps the 32-bit cap from wrapping as it grows in steps of 256.
  if (total > 0xffffff00u)
    throw std::length_error("front end: text too long");
  uint32_t cap = 235;
  while (cap < total)
    cap += 256;
  auto grown = std::make_unique<char[]>(cap + 1);
  std::memcpy(grown.get(), text_, length_ + 1);
  if (text_ != inline_)
    std::unique_ptr<char[]> gone(text_);
  text_ = grown.release();
  capacity_ = cap;
}

// The text must not view this buffer, whose first byte is cleared before the copy.
const char *FeStrBuf::assign(std::string_view text) {
  length_ = 0;
  text_[0] = 0;
  return appendBytes(text.data(), text.size());
}

const char *FeStrBuf::append(const char *text) {
  return text ? appendBytes(text, std::strlen(text)) : text_;
}

// The returned pointer lasts until a later call has to grow the buffer. The bytes may contain
// NULs, since the length is passed in.
const char *FeStrBuf::appendBytes(const char *bytes, size_t n) {
  reserve(length_ + n);
  if (n)
    std::memmove(text_ + length_, bytes, n);
  length_ += static_cast<uint32_t>(n);
  text_[length_] = 0;
  return text_;
}

const char *FeStrBuf::appendChar(char c) { return appendBytes(&c, 1); }

void FeStrBuf::truncate(uint32_t n) {
  if (n < length_) {
    length_ = n;
    text_[n] = 0;
  }
}

// Collects digits from the lowest up, then writes them reversed: 407 is stored as 7, 0, 4. The do
// loop makes 0 print as "0". The cursor ends on the terminator, so the next write continues the
// text.
void feFormatNumber(char *&cursor, uint64_t value) {
  char digits[21];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n)
    *cursor++ = digits[--n];
  *cursor = 0;
}

// Encodes case in lower-case letters: "Foz" becomes "zfoz_". A literal z gets an underscore so
// that it cannot be mistaken for the mark before a capital. Text without z or capitals stays
// untouched.
void FeStrBuf::caseEncode() {
  bool needed = false;
  for (uint32_t i = 0; i < length_; ++i)
    if (text_[i] == 'z' || (text_[i] >= 'A' && text_[i] <= 'Z'))
      needed = true;
  if (!needed)
    return;
  std::string out;
  for (uint32_t i = 0; i < length_; ++i) {
    const char c = text_[i];
    if (c == 'z') {
      out += "z_";
    } else if (c >= 'A' && c <= 'Z') {
      out += 'z';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  assign(out);
}

} // namespace orx::fe
