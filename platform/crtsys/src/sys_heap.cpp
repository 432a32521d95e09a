// User heaps: a heap is made on memory its creator gives and grows through the
// creator's routine; each heap has a lock of its own. Freed blocks are
// poisoned for the address sanitizer until they are handed out again.
#include "crtsys.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HEAP_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HEAP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HEAP_POISON(p, n) ((void)(p), (void)(n))
#define HEAP_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t kAlign = 16;
constexpr size_t kHeader = 16; // the block's size, then the heap

size_t rounded(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

bool g_fail = false;
CrtHeap *g_default = nullptr; // null: the library's own allocator

} // namespace

struct CrtHeap {
  std::mutex lock;
  CrtHeapGrow grow = nullptr;
  CrtHeapRelease release = nullptr;
  int open = 0;
  std::map<char *, size_t> free_chunks;                // by address, merged with neighbours
  std::vector<std::pair<char *, size_t>> grown_blocks; // given back at destroy
  size_t live = 0;

  void add_free(char *p, size_t n) {
    HEAP_POISON(p, n);
    auto next = free_chunks.lower_bound(p);
    if (next != free_chunks.end() && p + n == next->first) {
      n += next->second;
      next = free_chunks.erase(next);
    }
    if (next != free_chunks.begin()) {
      auto before = std::prev(next);
      if (before->first + before->second == p) {
        before->second += n;
        return;
      }
    }
    free_chunks.emplace(p, n);
  }

  char *take(size_t n) {
    for (auto it = free_chunks.begin(); it != free_chunks.end(); ++it) {
      if (it->second < n)
        continue;
      char *p = it->first;
      const size_t rest = it->second - n;
      free_chunks.erase(it);
      if (rest > 0)
        free_chunks.emplace(p + n, rest);
      HEAP_UNPOISON(p, n);
      return p;
    }
    return nullptr;
  }

  // Aligns the start of a piece of memory and adds it to the free space.
  void add_memory(void *memory, size_t size) {
    auto *p = static_cast<char *>(memory);
    const size_t skip = (kAlign - reinterpret_cast<uintptr_t>(p) % kAlign) % kAlign;
    if (size <= skip + kAlign)
      return;
    add_free(p + skip, (size - skip) / kAlign * kAlign);
  }
};

extern "C" {

CrtHeap *_crtHeapCreate(void *memory, size_t size, int clean, CrtHeapGrow grow,
                        CrtHeapRelease release) {
  if (g_fail || memory == nullptr || size < 2 * kAlign + kHeader)
    return nullptr;
  auto *heap = new CrtHeap;
  heap->grow = grow;
  heap->release = release;
  if (!clean)
    std::memset(memory, 0, size);
  heap->add_memory(memory, size);
  return heap;
}

int _crtHeapOpen(CrtHeap *heap) {
  if (heap == nullptr)
    return -1;
  std::lock_guard<std::mutex> guard(heap->lock);
  ++heap->open;
  return 0;
}

int _crtHeapClose(CrtHeap *heap) {
  if (heap == nullptr)
    return -1;
  std::lock_guard<std::mutex> guard(heap->lock);
  if (heap->open == 0)
    return -1;
  --heap->open;
  return 0;
}

int _crtHeapDestroy(CrtHeap *heap) {
  if (heap == nullptr || heap == g_default)
    return -1;
  {
    std::lock_guard<std::mutex> guard(heap->lock);
    for (auto &[p, n] : heap->free_chunks)
      HEAP_UNPOISON(p, n);
    if (heap->release != nullptr)
      for (auto &[block, n] : heap->grown_blocks)
        heap->release(heap, block, n);
  }
  delete heap;
  return 0;
}

void *_crtHeapAlloc(CrtHeap *heap, size_t size) {
  if (heap == nullptr)
    return _crtAlloc(size);
  if (g_fail)
    return nullptr;
  const size_t n = kHeader + rounded(size == 0 ? 1 : size);
  std::lock_guard<std::mutex> guard(heap->lock);
  if (heap->open == 0)
    return nullptr;
  char *p = heap->take(n);
  if (p == nullptr && heap->grow != nullptr) {
    size_t got = n + kAlign;
    int clean = 0;
    void *block = heap->grow(heap, &got, &clean);
    if (block != nullptr && got >= n + kAlign) {
      if (!clean)
        std::memset(block, 0, got);
      heap->grown_blocks.emplace_back(static_cast<char *>(block), got);
      heap->add_memory(block, got);
      p = heap->take(n);
    } else if (block != nullptr && heap->release != nullptr) {
      heap->release(heap, block, got); // too small to hold the block
    }
  }
  if (p == nullptr)
    return nullptr;
  const size_t body = n - kHeader;
  std::memcpy(p, &body, sizeof body);
  std::memcpy(p + 8, &heap, sizeof heap);
  heap->live += n;
  return p + kHeader;
}

void *_crtAlloc(size_t size) {
  if (g_default != nullptr)
    return _crtHeapAlloc(g_default, size);
  if (g_fail)
    return nullptr;
  char *p = static_cast<char *>(std::malloc(kHeader + (size == 0 ? 1 : size)));
  if (p == nullptr)
    return nullptr;
  const size_t body = size;
  CrtHeap *none = nullptr;
  std::memcpy(p, &body, sizeof body);
  std::memcpy(p + 8, &none, sizeof none);
  return p + kHeader;
}

CrtHeap *_crtHeapOf(const void *block) {
  if (block == nullptr)
    return nullptr;
  CrtHeap *heap = nullptr;
  std::memcpy(&heap, static_cast<const char *>(block) - kHeader + 8, sizeof heap);
  return heap;
}

void _crtFree(void *block) {
  if (block == nullptr)
    return;
  char *p = static_cast<char *>(block) - kHeader;
  CrtHeap *heap = _crtHeapOf(block);
  if (heap == nullptr) {
    std::free(p);
    return;
  }
  size_t body = 0;
  std::memcpy(&body, p, sizeof body);
  std::lock_guard<std::mutex> guard(heap->lock);
  heap->live -= kHeader + body;
  heap->add_free(p, kHeader + body);
}

CrtHeap *_crtHeapSetDefault(CrtHeap *heap) {
  CrtHeap *previous = g_default;
  g_default = heap;
  return previous;
}

size_t _crtHeapLive(CrtHeap *heap) {
  if (heap == nullptr)
    return 0;
  std::lock_guard<std::mutex> guard(heap->lock);
  return heap->live;
}

void _crtHeapTestFail(int fail) { g_fail = fail != 0; }

} // extern "C"
