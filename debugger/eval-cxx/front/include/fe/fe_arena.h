// Bump allocators whose pieces are never freed one by one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orx::fe {

// A block is a header of two native words (older block, usable size) followed by its data. A
// standard block offers kStandardSize bytes; a larger request gets a block of its own, and the
// current block keeps serving later small requests. No alignment is applied: callers that store
// pointers ask for multiples of 8.
class FeArena {
public:
  explicit FeArena(const char *name) : name_(name) {}
  ~FeArena();
  FeArena(const FeArena &) = delete;
  FeArena &operator=(const FeArena &) = delete;

  static constexpr size_t kStandardSize = 8152;

  // N bytes; the fast path is inline, a new block is taken only when the current one is short.
  void *alloc(size_t n) {
    if (left_ >= static_cast<int64_t>(n)) {
      char *p = next_;
      next_ += n;
      left_ -= static_cast<int64_t>(n);
      return p;
    }
    return allocBlock(n);
  }
  // Gives back everything from MARK on when MARK lies in the current block's data; frees the
  // newest block when it is an own-block allocation that starts at MARK; ignores anything else.
  void release(void *mark);

  const char *name() const { return name_; }
  size_t blockCount() const;
  int64_t bytesLeft() const { return left_; }

private:
  struct Block {
    Block *older;
    size_t size;
  };
  static char *dataOf(Block *b) { return reinterpret_cast<char *>(b + 1); }
  void *allocBlock(size_t n);

  const char *name_;
  Block *head_ = nullptr;    // newest block
  Block *current_ = nullptr; // the standard block requests are carved from
  char *next_ = nullptr;
  int64_t left_ = 0;
};

// Spellings and interned texts.
FeArena &feStringArena();
// The front end's text pools: "tokenText" (texts of preprocessor tokens), "encodeString" (joined
// string literals) and "addrTaken_generic_classtype". They live until the program ends.
FeArena &feTokenTextPool();
FeArena &feEncodeStringPool();
FeArena &feAddrTakenPool();
// Printed and encoded texts ("name") and printable forms of special names ("OpText").
FeArena &feNameArena();
FeArena &feOpTextArena();

} // namespace orx::fe
