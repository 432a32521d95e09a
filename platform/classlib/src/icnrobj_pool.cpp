// The storage of container objects: blocks of a few sizes carved from large
// chunks, so a tree of thousands of rows lies close together and a row costs
// no call into the general allocator. Freed blocks go on a free list of the
// thread that frees them; chunks are never given back, so a block freed on
// another thread stays valid where it is reused. Under the address
// sanitizer every object comes from the general allocator, so stale
// pointers to rows are still caught.
#include "icnrobj.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif
#else
constexpr bool pooled = true;
#endif

constexpr std::size_t granule = 16;  // the blocks' sizes and alignment step
constexpr std::size_t largest = 512; // bigger objects use the general allocator
constexpr std::size_t chunkBytes = 64 * 1024;
constexpr std::size_t classes = largest / granule;

struct FreeBlock {
  FreeBlock *next;
};

// Every chunk ever taken, so none is lost while blocks in it are in use.
class Chunks {
public:
  char *take() {
    auto chunk = std::make_unique_for_overwrite<char[]>(chunkBytes);
    char *start = chunk.get();
    const std::lock_guard<std::mutex> lock(mutex_);
    chunks_.push_back(std::move(chunk));
    return start;
  }

private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> chunks_;
};

Chunks &chunks() {
  // Never destroyed: objects may be freed after static destruction began.
  static Chunks *all = new Chunks;
  return *all;
}

struct ThreadPool {
  FreeBlock *free[classes] = {};
  char *next = nullptr;
  char *end = nullptr;
};

thread_local ThreadPool pool;

std::size_t size_class(std::size_t size) { return (size + granule - 1) / granule - 1; }

void *take_block(std::size_t size) {
  const std::size_t index = size_class(size);
  ThreadPool &own = pool;
  if (FreeBlock *block = own.free[index]) {
    own.free[index] = block->next;
    return block;
  }
  const std::size_t bytes = (index + 1) * granule;
  if (static_cast<std::size_t>(own.end - own.next) < bytes) {
    // What is left of the old chunk stays unused.
    own.next = chunks().take();
    own.end = own.next + chunkBytes;
  }
  void *block = own.next;
  own.next += bytes;
  return block;
}

} // namespace

void *IContainerObject::operator new(std::size_t size) {
  if (!pooled || size == 0 || size > largest)
    return ::operator new(size);
  return take_block(size);
}

void IContainerObject::operator delete(void *pointer, std::size_t size) noexcept {
  if (pointer == nullptr)
    return;
  if (!pooled || size == 0 || size > largest) {
    ::operator delete(pointer, size);
    return;
  }
  ThreadPool &own = pool;
  auto *block = static_cast<FreeBlock *>(pointer);
  const std::size_t index = size_class(size);
  block->next = own.free[index];
  own.free[index] = block;
}

void *IContainerObject::operator new(std::size_t size, std::align_val_t alignment) {
  return ::operator new(size, alignment);
}

void IContainerObject::operator delete(void *pointer, std::size_t size,
                                       std::align_val_t alignment) noexcept {
  ::operator delete(pointer, size, alignment);
}
