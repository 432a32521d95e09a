// Growable storage pools and the front end's three text pools.
#include "fe/fe_arena.h"

#include <new>

namespace orx::fe {
namespace {

constexpr size_t kAlign = alignof(std::max_align_t);

size_t roundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

FeArena gTokenText("tokenText");
FeArena gEncodeString("encodeString");
FeArena gAddrTaken("addrTaken_generic_classtype");

} // namespace

void *FeArena::alloc(size_t n) {
  n = roundUp(n ? n : 1);
  if (n > left_) {
    const size_t wanted = n > kBlockSize ? n : kBlockSize;
    const size_t cells = (wanted + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    blocks_.push_back(std::make_unique<std::max_align_t[]>(cells));
    current_ = reinterpret_cast<char *>(blocks_.back().get());
    left_ = cells * sizeof(std::max_align_t);
  }
  void *p = current_;
  current_ += n;
  left_ -= n;
  return p;
}

void FeArena::release() {
  blocks_.clear();
  current_ = nullptr;
  left_ = 0;
}

FeArena &feTokenTextPool() { return gTokenText; }
FeArena &feEncodeStringPool() { return gEncodeString; }
FeArena &feAddrTakenPool() { return gAddrTaken; }

} // namespace orx::fe
