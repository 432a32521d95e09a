// Bump allocators and the front end's text pools.
#include "fe/fe_arena.h"

#include <cstdlib>
#include <new>

namespace orx::fe {
namespace {

// Keeps four named bump arenas for the whole process and hands them out by reference. An arena
// chains malloc'd blocks newest first, and allocBlock supplies a new one when asked. Space is
// given back by release, in stack fashion, or by the destructor.
FeArena gString("feStringArena");
FeArena gTokenText("tokenText");
FeArena gEncodeString("encodeString");
FeArena gAddrTaken("addrTaken_generic_classtype");

} // namespace

FeArena::~FeArena() {
  while (head_) {
    Block *older = head_->older;
    std::free(head_);
    head_ = older;
  }
}

void *FeArena::allocBlock(size_t n) {
  const size_t size = n > kStandardSize ? n : kStandardSize;
  auto *b = static_cast<Block *>(std::malloc(sizeof(Block) + size));
  if (!b)
    throw std::bad_alloc();
  b->older = head_;
  b->size = size;
  head_ = b;
  // An oversized request gets a block of its own, and the current block stays in use for later
  // small ones.
  if (n > kStandardSize)
    return dataOf(b);
  current_ = b;
  next_ = dataOf(b) + n;
  left_ = static_cast<int64_t>(kStandardSize - n);
  return dataOf(b);
}

void FeArena::release(void *mark) {
  char *m = static_cast<char *>(mark);
  if (current_ && m >= dataOf(current_) && m < dataOf(current_) + kStandardSize) {
    if (m < next_) {
      left_ += next_ - m;
      next_ = m;
    }
    return;
  }
  // An oversized block can be freed only while it is the newest; other marks change nothing.
  if (head_ && head_ != current_ && m == dataOf(head_)) {
    Block *older = head_->older;
    std::free(head_);
    head_ = older;
  }
}

size_t FeArena::blockCount() const {
  size_t n = 0;
  for (Block *b = head_; b; b = b->older)
    ++n;
  return n;
}

FeArena &feStringArena() { return gString; }
FeArena &feTokenTextPool() { return gTokenText; }
FeArena &feEncodeStringPool() { return gEncodeString; }
FeArena &feAddrTakenPool() { return gAddrTaken; }

} // namespace orx::fe
