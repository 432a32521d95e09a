// The spelling of a preprocessing token: a short one lives in the token, a longer one in a block
// its copies share. Copying a token through argument expansion and rescanning then copies a
// few words and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace orx::pp {

class PpText {
public:
  static constexpr size_t npos = std::string::npos;

  PpText() noexcept : small_{} {}
  PpText(std::string_view s) { init(s.data(), s.size()); }
  PpText(const char *s) { init(s, std::strlen(s)); }
  PpText(const std::string &s) { init(s.data(), s.size()); }
  PpText(const PpText &o) noexcept : size_(o.size_) {
    std::memcpy(small_, o.small_, sizeof small_);
    if (size_ > kInline)
      ++block()->refs;
  }
  PpText(PpText &&o) noexcept : size_(o.size_) {
    std::memcpy(small_, o.small_, sizeof small_);
    o.size_ = 0;
    o.small_[0] = '\0';
  }
  ~PpText() { release(); }
  PpText &operator=(const PpText &o) noexcept {
    if (this != &o) {
      if (o.size_ > kInline)
        ++o.block()->refs;
      release();
      size_ = o.size_;
      std::memcpy(small_, o.small_, sizeof small_);
    }
    return *this;
  }
  // Inline: a token taken off the pending tokens moves its spelling.
  [[gnu::always_inline]] PpText &operator=(PpText &&o) noexcept {
    if (this != &o) {
      release();
      size_ = o.size_;
      std::memcpy(small_, o.small_, sizeof small_);
      o.size_ = 0;
      o.small_[0] = '\0';
    }
    return *this;
  }
  PpText &operator=(std::string_view s) { return assign(s); }
  PpText &operator=(const char *s) { return assign(std::string_view(s)); }
  PpText &operator=(const std::string &s) { return assign(std::string_view(s)); }

  // A spelling shorter than this lies in the token, and copyTo writes exactly this many bytes.
  static constexpr size_t kCopyRoom = 20;
  // Writes a spelling shorter than kCopyRoom to DST, with room for kCopyRoom bytes, in one
  // fixed-size copy (the bytes past the spelling are whatever the token holds there).
  void copyTo(char *dst) const { std::memcpy(dst, small_, kCopyRoom); }

  // Takes the N < kCopyRoom characters at S, past which kCopyRoom bytes can be read, in one
  // fixed-size copy; the spelling held no block (it is empty or short).
  void setShort(const char *s, size_t n) {
    std::memcpy(small_, s, kCopyRoom);
    small_[n] = '\0';
    size_ = static_cast<uint32_t>(n);
  }

  // Whether the spelling lies in the token (it holds no block).
  bool isShort() const { return size_ <= kInline; }
  // Takes the spelling O; both are short.
  void assignShort(const PpText &o) {
    size_ = o.size_;
    std::memcpy(small_, o.small_, sizeof small_);
  }

  const char *data() const { return size_ > kInline ? block()->chars : small_; }
  const char *c_str() const { return data(); } // always terminated
  size_t size() const { return size_; }
  size_t length() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](size_t i) const { return data()[i]; }
  char front() const { return data()[0]; }
  char back() const { return data()[size_ - 1]; }
  const char *begin() const { return data(); }
  const char *end() const { return data() + size_; }
  std::string_view view() const { return {data(), size_}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }

  size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
  size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }
  size_t find(const char *s, size_t pos = 0) const { return view().find(s, pos); }
  size_t rfind(char c, size_t pos = npos) const { return view().rfind(c, pos); }
  size_t rfind(std::string_view s, size_t pos = npos) const { return view().rfind(s, pos); }
  size_t rfind(const char *s, size_t pos = npos) const { return view().rfind(s, pos); }
  size_t find_first_of(std::string_view s, size_t pos = 0) const {
    return view().find_first_of(s, pos);
  }
  size_t find_first_not_of(std::string_view s, size_t pos = 0) const {
    return view().find_first_not_of(s, pos);
  }
  size_t find_last_of(std::string_view s, size_t pos = npos) const {
    return view().find_last_of(s, pos);
  }
  std::string substr(size_t pos = 0, size_t n = npos) const {
    return std::string(view().substr(pos, n));
  }
  // Whether it spells the terminated text S (most often a punctuator), without a call.
  bool equals(const char *s) const {
    const char *d = data();
    for (uint32_t i = 0; i < size_; ++i)
      if (s[i] == '\0' || d[i] != s[i])
        return false;
    return s[size_] == '\0';
  }
  int compare(std::string_view s) const { return view().compare(s); }
  int compare(size_t pos, size_t n, std::string_view s) const {
    return view().compare(pos, n, s);
  }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  bool starts_with(char c) const { return view().starts_with(c); }
  bool ends_with(std::string_view s) const { return view().ends_with(s); }
  bool ends_with(char c) const { return view().ends_with(c); }

  PpText &assign(std::string_view s) {
    if (size_ <= kInline && s.size() <= kInline) {
      // Short: no call. A part of itself lies at or after SMALL_, so copying forward is safe.
      const size_t n = s.size();
      for (size_t i = 0; i < n; ++i)
        small_[i] = s[i];
      small_[n] = '\0';
      size_ = static_cast<uint32_t>(n);
      return *this;
    }
    return assignLong(s);
  }
  PpText &assign(const char *s) { return assign(std::string_view(s)); }
  PpText &assign(const std::string &s) { return assign(std::string_view(s)); }
  PpText &assign(const PpText &s) { return *this = s; }
  PpText &assign(const char *s, size_t n) { return assign(std::string_view(s, n)); }
  PpText &assign(size_t n, char c) {
    if (n == 1)
      return assign(std::string_view(&c, 1));
    return assign(std::string(n, c));
  }
  PpText &assign(std::string_view s, size_t pos, size_t n) { return assign(s.substr(pos, n)); }
  PpText &append(std::string_view s) {
    if (size_ + s.size() <= kInline) {
      std::memmove(small_ + size_, s.data(), s.size());
      size_ += static_cast<uint32_t>(s.size());
      small_[size_] = '\0';
      return *this;
    }
    std::string joined(view());
    joined.append(s);
    return assign(joined);
  }
  PpText &append(const char *s) { return append(std::string_view(s)); }
  PpText &append(const std::string &s) { return append(std::string_view(s)); }
  PpText &append(const PpText &s) { return append(s.view()); }
  PpText &append(const char *s, size_t n) { return append(std::string_view(s, n)); }
  PpText &append(size_t n, char c) { return append(std::string(n, c)); }
  PpText &append(std::string_view s, size_t pos, size_t n) { return append(s.substr(pos, n)); }
  PpText &operator+=(std::string_view s) { return append(s); }
  PpText &operator+=(const char *s) { return append(std::string_view(s)); }
  PpText &operator+=(const std::string &s) { return append(std::string_view(s)); }
  PpText &operator+=(const PpText &s) { return append(s.view()); }
  PpText &operator+=(char c) { return append(std::string_view(&c, 1)); }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  void pop_back() { assign(view().substr(0, size_ - 1)); }
  void clear() {
    release();
    size_ = 0;
    small_[0] = '\0';
  }

  friend bool operator==(const PpText &a, const PpText &b) { return a.view() == b.view(); }
  friend bool operator==(const PpText &a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const PpText &a, const char *b) { return a.equals(b); }
  friend bool operator==(const PpText &a, const std::string &b) { return a.view() == b; }
  friend auto operator<=>(const PpText &a, const PpText &b) { return a.view() <=> b.view(); }
  friend auto operator<=>(const PpText &a, std::string_view b) { return a.view() <=> b; }
  friend auto operator<=>(const PpText &a, const char *b) {
    return a.view() <=> std::string_view(b);
  }
  friend auto operator<=>(const PpText &a, const std::string &b) {
    return a.view() <=> std::string_view(b);
  }

private:
  PpText &assignLong(std::string_view s) {
    PpText fresh(s); // S may lie in this spelling's own block
    *this = std::move(fresh);
    return *this;
  }
  // Characters held in the token; one more byte keeps the terminator.
  static constexpr size_t kInline = kCopyRoom - 1;
  struct Block {
    uint32_t refs;
    char chars[1];
  };
  Block *block() const {
    Block *b;
    std::memcpy(&b, small_, sizeof b);
    return b;
  }
  void init(const char *s, size_t n) {
    size_ = static_cast<uint32_t>(n);
    if (n <= kInline) {
      for (size_t i = 0; i < n; ++i) // short: no call
        small_[i] = s[i];
      small_[n] = '\0';
      return;
    }
    void *raw = std::malloc(offsetof(Block, chars) + n + 1);
    if (!raw)
      throw std::bad_alloc();
    Block *b = static_cast<Block *>(raw);
    b->refs = 1;
    std::memcpy(b->chars, s, n);
    b->chars[n] = '\0';
    std::memcpy(small_, &b, sizeof b);
  }
  void release() {
    if (size_ > kInline) {
      Block *b = block();
      if (--b->refs == 0)
        std::free(b);
    }
  }

  uint32_t size_ = 0;
  char small_[kInline + 1];
};

inline std::string operator+(const PpText &a, std::string_view b) {
  std::string s(a.view());
  s.append(b);
  return s;
}
inline std::string operator+(const PpText &a, const char *b) {
  return a + std::string_view(b);
}
inline std::string operator+(const PpText &a, const std::string &b) {
  return a + std::string_view(b);
}
inline std::string operator+(const PpText &a, const PpText &b) { return a + b.view(); }
inline std::string operator+(const PpText &a, char b) { return a + std::string_view(&b, 1); }
inline std::string operator+(std::string_view a, const PpText &b) {
  std::string s(a);
  s.append(b.view());
  return s;
}
inline std::string operator+(const char *a, const PpText &b) {
  return std::string_view(a) + b;
}
inline std::string operator+(const std::string &a, const PpText &b) {
  return std::string_view(a) + b;
}
inline std::string operator+(std::string &&a, const PpText &b) {
  a.append(b.view());
  return std::move(a);
}
inline std::string operator+(char a, const PpText &b) { return std::string_view(&a, 1) + b; }

} // namespace orx::pp
