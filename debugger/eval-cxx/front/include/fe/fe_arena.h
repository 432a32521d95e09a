// Growable pools of storage that are released as a whole.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace orx::fe {

class FeArena {
public:
  explicit FeArena(const char *name) : name_(name) {}
  FeArena(const FeArena &) = delete;
  FeArena &operator=(const FeArena &) = delete;

  // N bytes, aligned for any scalar; a new block starts when the current one is short.
  void *alloc(size_t n);
  // Frees every block.
  void release();

  const char *name() const { return name_; }
  size_t blockCount() const { return blocks_.size(); }
  size_t bytesLeft() const { return left_; }

  static constexpr size_t kBlockSize = 64 * 1024;

private:
  const char *name_;
  std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
  char *current_ = nullptr;
  size_t left_ = 0;
};

// The front end's text pools: "tokenText" (texts of preprocessor tokens), "encodeString" (joined
// string literals) and "addrTaken_generic_classtype". They live until the program ends.
FeArena &feTokenTextPool();
FeArena &feEncodeStringPool();
FeArena &feAddrTakenPool();

} // namespace orx::fe
