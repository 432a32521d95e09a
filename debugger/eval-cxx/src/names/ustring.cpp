// UString: growth with slack, separators only between non-empty sides, 1-based searches.
#include "ustring.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// Builds texts in a byte buffer that is allocated on the first write and tracked by two sizes: the
// capacity that the growth tests look at, and the bytes really held. The writers compare the new
// length with the capacity, call replace to drop the text or grow to keep it, and then ask
// buffer() for the pointer, since both calls may free the old one. Keeping length_ below capacity_
// leaves a byte for the terminating NUL. A source text lying in the string's own buffer is copied
// out before the write.
constexpr int32_t kSlack = 50;

// The limit is half the int32_t range, so that the sum of two accepted lengths still fits:
// 1073741823 twice is 2147483646.
int32_t checkedLength(size_t n) {
  if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
    throw std::length_error("UString too long");
  return static_cast<int32_t>(n);
}

} // namespace

UString::UString() : UString(kDefaultCapacity) {}

// The buffer is taken on the first write; until then the string reads as empty.
UString::UString(int32_t capacity)
    : capacity_(capacity > 0 ? capacity : kDefaultCapacity), length_(0) {}

UString::UString(const char *text) : UString() { assign(text); }

// The other string's capacity is not taken over: a short text copied from a large string starts
// with the default 50.
UString::UString(const UString &other) : UString() { assign(other.data()); }

UString::~UString() = default;

UString &UString::operator=(const UString &other) {
  if (&other != this)
    assign(other.data());
  return *this;
}

// Where the old bytes are too few, the buffer is released here and buffer() allocates the next one
// from capacity_. The text is gone either way, so a caller has to write a new one.
void UString::replace(int32_t size) {
  if (size > std::numeric_limits<int32_t>::max() - kSlack)
    throw std::length_error("UString too long");
  capacity_ = size + kSlack;
  length_ = 0;
  if (data_ && room_ >= capacity_) {
    data_[0] = '\0';
    return;
  }
  data_.reset();
  room_ = 0;
}

void UString::grow(int32_t size) {
  if (size > std::numeric_limits<int32_t>::max() - kSlack)
    throw std::length_error("UString too long");
  capacity_ = size + kSlack;
  reserveCapacity();
}

void UString::reserveCapacity() {
  if (!data_ || room_ >= capacity_) // taken on the first write, or room enough already
    return;
  // Computed in 64 bits because twice a large room overflows int32_t. Appending single characters
  // from the default: at length 49 capacity and room become 100, at 99 the capacity becomes 150
  // and the room 200, and at 149 the capacity becomes 200 without a copy.
  const int64_t doubled = 2 * static_cast<int64_t>(room_);
  const auto room = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(capacity_, doubled),
                                                           std::numeric_limits<int32_t>::max()));
  auto bigger = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(room));
  std::memcpy(bigger.get(), data_.get(), static_cast<size_t>(length_) + 1);
  data_ = std::move(bigger);
  room_ = room;
}

char *UString::buffer() {
  if (!data_) {
    data_ = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity_));
    room_ = capacity_;
    // The array arrives uninitialised, so this NUL is what makes a fresh buffer read as empty.
    data_[0] = '\0';
  }
  return data_.get();
}

// Whether TEXT lies in this string's own buffer (growing would free it under the caller).
bool UString::holds(const char *text) const {
  const char *begin = data_.get();
  return begin && text >= begin && text < begin + room_;
}

void UString::assign(const char *text) {
  if (!text) {
    if (capacity_ <= 1)
      replace(2);
    length_ = 0;
    if (data_)
      data_[0] = '\0';
    return;
  }
  if (holds(text)) { // replacing the buffer would free it
    std::string copy(text);
    assign(copy.c_str());
    return;
  }
  int32_t n = checkedLength(std::strlen(text));
  // Equality counts as too long because the NUL needs a byte: 50 characters at capacity 50 call
  // replace(51), which makes the capacity 101.
  if (n >= capacity_)
    replace(n + 1);
  std::memcpy(buffer(), text, static_cast<size_t>(n) + 1);
  length_ = n;
}

void UString::assign(const UString &other) {
  if (&other != this)
    assign(other.data());
}

void UString::append(const char *text) {
  if (!text || !*text)
    return;
  if (holds(text)) {
    std::string copy(text);
    append(copy.c_str());
    return;
  }
  int32_t n = checkedLength(std::strlen(text));
  // Growth starts from the capacity, not the length: 5 characters added to 45 at capacity 50 give
  // 50 + 5 + 50 = 105.
  if (n + length_ >= capacity_)
    grow(capacity_ + n);
  std::memcpy(buffer() + length_, text, static_cast<size_t>(n) + 1);
  length_ += n;
}

void UString::append(char c) {
  // A stored NUL would end the text for strlen and strcmp while length_ went on counting.
  if (c == '\0')
    return;
  if (length_ + 1 >= capacity_)
    grow(length_ + 1);
  buffer()[length_++] = c;
  data_[static_cast<size_t>(length_)] = '\0';
}

void UString::append(const UString &other) { append(other.data()); }

void UString::insertFront(const char *text, int32_t n) {
  if (n + length_ >= capacity_)
    grow(capacity_ + n);
  char *b = buffer();
  // The ranges overlap, hence memmove. The extra byte carries the NUL along, so the text is then
  // copied in front without its own.
  std::memmove(b + n, b, static_cast<size_t>(length_) + 1);
  std::memcpy(b, text, static_cast<size_t>(n));
  length_ += n;
}

void UString::prepend(const char *text) {
  if (!text || !*text)
    return;
  if (length_ == 0) {
    append(text);
    return;
  }
  if (holds(text)) { // the move below would overwrite it
    std::string copy(text);
    insertFront(copy.data(), checkedLength(copy.size()));
    return;
  }
  insertFront(text, checkedLength(std::strlen(text)));
}

void UString::prepend(const UString &other) { prepend(other.data()); }

void UString::appendSep(const char *text, const char *separator) {
  if (!text)
    return;
  // Appending "ab" to itself with "," gives "ab,ab"; read in place, the second part would already
  // be "ab,".
  if (holds(text)) { // the separator would change it
    std::string copy(text);
    appendSep(copy.c_str(), separator);
    return;
  }
  if (length_ > 0 && *text)
    append(separator);
  append(text);
}

void UString::appendSep(const UString &other, const char *separator) {
  appendSep(other.data(), separator);
}

void UString::prependSep(const char *text, const char *separator) {
  if (!text)
    return;
  if (holds(text)) {
    std::string copy(text);
    prependSep(copy.c_str(), separator);
    return;
  }
  // The separator goes in first so that it ends up between the two: "b" becomes "::b" and then
  // "a::b".
  if (length_ > 0 && *text)
    prepend(separator);
  prepend(text);
}

void UString::prependSep(const UString &other, const char *separator) {
  prependSep(other.data(), separator);
}

int32_t UString::indexOf(char c) const {
  // Bounded by length_, so a search for NUL answers 0 and not the place of the terminator.
  const void *hit = std::memchr(data(), c, static_cast<size_t>(length_));
  return hit ? static_cast<int32_t>(static_cast<const char *>(hit) - data()) + 1 : 0;
}

// Reading data_ directly is possible because the loop body needs a positive length_, which implies
// a buffer.
int32_t UString::indexNotOf(char c) const {
  for (int32_t i = 0; i < length_; ++i) {
    if (data_[static_cast<size_t>(i)] != c)
      return i + 1;
  }
  return 0;
}

int32_t UString::find(const char *text) const {
  if (!text || !*text)
    return 0;
  const char *hit = std::strstr(data(), text);
  return hit ? static_cast<int32_t>(hit - data()) + 1 : 0;
}

void UString::replaceFirst(char c, const char *text) {
  int32_t at = indexOf(c);
  if (!text || at == 0)
    return;
  // Built apart from the buffer, so the replacement may point into this string. With "a#b", '#'
  // and "xy", at is 2 and the parts are "a", "xy" and "b".
  std::string result(data(), static_cast<size_t>(at - 1));
  result += text;
  result += data() + at;
  assign(result.c_str());
}

void UString::removeFirst(char c) {
  int32_t at = indexOf(c);
  if (at == 0)
    return;
  // For "a,bc" and ',' at is 2, and three bytes, "bc" and the NUL, move down by one.
  std::memmove(data_.get() + at - 1, data_.get() + at, static_cast<size_t>(length_ - at) + 1);
  --length_;
}

UString UString::tail(int32_t position) const {
  if (position < 1 || position > length_)
    return UString();
  return UString(data() + position - 1);
}

UString UString::firstWord(int mode) const {
  UString word;
  if (mode <= 0)
    return word;
  const char *p = data();
  while (*p == ' ')
    ++p;
  while (*p && *p != ' ')
    word.append(*p++);
  return word;
}

std::unique_ptr<char[]> UString::duplicate() const {
  auto copy = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(length_) + 1);
  std::memcpy(copy.get(), data(), static_cast<size_t>(length_) + 1);
  return copy;
}

int UString::compare(const UString &a, const UString &b) { return std::strcmp(a.data(), b.data()); }

std::ostream &operator<<(std::ostream &stream, const UString &text) {
  return stream << text.data();
}

UString &prependTo(const UString &a, UString &b, const char *separator) {
  b.prependSep(a, separator);
  return b;
}

UString &prependTo(const UString &a, UString &b) {
  b.prepend(a);
  return b;
}

UString &appendTo(const UString &a, UString &b, const char *separator) {
  b.appendSep(a, separator);
  return b;
}

UString &appendTo(const UString &a, UString &b) {
  b.append(a);
  return b;
}

UString &assignTo(const UString &a, UString &b) {
  b.assign(a);
  return b;
}
