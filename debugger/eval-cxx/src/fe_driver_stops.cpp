// Program stops, the 1 MB block sub-allocator and the byte stack.
#include "driver/fe_driver.h"

#include "crtsys.h"

#include <cstring>

namespace {

// Ends the program by throwing, and hands out small pieces from 1 MB blocks that are freed
// together. Each block begins with a pointer to the previous one, so feFreeAll1M can walk back
// from the current block; single pieces cannot be returned. A small byte stack that keeps its
// bottom value is separate from both.
constexpr size_t kBlockSize = 1048576;
constexpr size_t kBlockHeader = 8; // holds the link to the previous block

struct Blocks {
  unsigned char *current = nullptr;
  size_t used = 0;
};

Blocks &blocks() {
  static Blocks b;
  return b;
}

} // namespace

void feExit(int) { throw FeFatalStop(FeFatalStop::code()); }

void feAssertFailed(const char *, const char *, int) { throw 0; }

void ppFatalStop(int code) {
  if (code == 83 || code == 79 || code == 60)
    feExit(code);
}

void *feAlloc1M(size_t size) {
  // Rounds up to a multiple of 8: 0 and 1 give 8, 9 gives 16. A request of 1048568 fills a fresh
  // block exactly.
  size_t piece = ((size == 0 ? 1 : size) + 7) & ~static_cast<size_t>(7);
  if (size > kBlockSize - kBlockHeader)
    return nullptr;
  Blocks &b = blocks();
  if (b.current == nullptr || b.used + piece > kBlockSize) {
    void *block = nullptr;
    if (_SysAllocMem(&block, kBlockSize, SYS_MEM_COMMIT) != 0 || block == nullptr)
      return nullptr;
    auto *bytes = static_cast<unsigned char *>(block);
    std::memcpy(bytes, &b.current, sizeof b.current);
    b.current = bytes;
    b.used = kBlockHeader;
  }
  void *p = b.current + b.used;
  b.used += piece;
  return p;
}

void feFreeAll1M() {
  Blocks &b = blocks();
  while (b.current != nullptr) {
    unsigned char *previous = nullptr;
    std::memcpy(&previous, b.current, sizeof previous);
    _SysFreeMem(b.current, kBlockSize);
    b.current = previous;
  }
  b.used = 0;
}

void FeByteStack::clear() { values_.clear(); }

void FeByteStack::push(uint8_t value) { values_.push_back(value); }

uint8_t FeByteStack::pop() {
  // The bottom value stays: with 3 and 5 stored, pop returns 3, the new top, and another pop
  // returns 0 and still leaves 3.
  if (values_.size() <= 1)
    return 0;
  values_.pop_back();
  return values_.back();
}
