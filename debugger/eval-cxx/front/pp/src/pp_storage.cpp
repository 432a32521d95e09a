// The block table, pools and growable buffers of the preprocessor.
#include "pp/pp_storage.h"

#include <cstdlib>
#include <cstring>

namespace orx::pp {
namespace {

// Hands out memory blocks and records each in one table, so that release() can free them together.
// Pools and growable buffers draw their blocks from alloc(), which takes a table slot for each.
// PpBufferList sits on top and recycles whole buffers by size, keeping its list nodes in a pool of
// the same storage.
const char kStorageSource[] = "..\\..\\daro\\..\\pp\\ppstor";

} // namespace

void *PpStorage::system(void *block, size_t size) {
  if (systemAlloc)
    return systemAlloc(block, size);
  // A size of 0 is asked for as 1 byte: realloc with 0 may free the block and answer null, which
  // retrying() would take for a failure.
  return std::realloc(block, size ? size : 1);
}

// One failure reports message 79 and tries again; a second one stops the
// preprocessor.
void *PpStorage::retrying(void *block, size_t size, int line) {
  void *p = system(block, size);
  if (p)
    return p;
  if (storageFailed)
    storageFailed(kStorageSource, line);
  p = system(block, size);
  if (!p)
    throw PpFatalStop(79);
  return p;
}

void PpStorage::growTable() {
  uint32_t wanted = capacity_ + kTableGrowth;
  items_ = static_cast<void **>(retrying(items_, wanted * sizeof(void *), 137));
  capacity_ = wanted;
}

void *PpStorage::alloc(size_t size) {
  // The slot is secured before the block is requested, so a table that cannot grow never leaves a
  // block that release() would miss.
  if (count_ == capacity_)
    growTable();
  void *p = retrying(nullptr, size, 34);
  items_[count_++] = p;
  return p;
}

void *PpStorage::realloc(void *block, size_t size) {
  if (!block)
    return alloc(size);
  for (uint32_t slot = 0; slot < count_; ++slot) {
    if (items_[slot] == block) {
      items_[slot] = retrying(block, size, 62);
      return items_[slot];
    }
  }
  // Not a block of this table: give a new one rather than touch foreign memory.
  return alloc(size);
}

void *PpStorage::poolRefill(PpPool &pool, size_t size) {
  uint32_t remaining = pool.used < pool.capacity ? pool.capacity - pool.used : 0;
  // A tail worth at least 1% of a block is kept for later small requests. With a blockSize of
  // 10000 and 150 bytes left, the request gets a block of its own; with 60 left, a new pool block
  // replaces the old one.
  if (pool.base && remaining >= pool.blockSize / 100)
    return alloc(size);
  size_t cap = size > pool.blockSize ? size : pool.blockSize;
  pool.base = static_cast<char *>(alloc(cap));
  pool.capacity = static_cast<uint32_t>(cap);
  pool.used = static_cast<uint32_t>(size);
  return pool.base;
}

char *PpStorage::bufferGrow(PpBuffer &buffer, size_t extra) {
  size_t cap = buffer.capacity + extra + buffer.increment;
  char *data = static_cast<char *>(alloc(cap));
  if (buffer.data && buffer.capacity)
    std::memcpy(data, buffer.data, buffer.capacity);
  // The old block is not freed here but stays in the table until release().
  buffer.data = data;
  buffer.capacity = static_cast<uint32_t>(cap);
  return data;
}

char *PpBufferList::acquire(size_t wanted, uint32_t &size) {
  Descriptor **link = &free_;
  // The list is kept in ascending order of size by release(), so the first buffer that is large
  // enough is also the smallest that fits.
  while (*link && (*link)->size < wanted)
    link = &(*link)->next;
  if (Descriptor *d = *link) {
    *link = d->next;
    d->next = spare_;
    spare_ = d;
    size = d->size;
    return d->data;
  }
  size_t cap = wanted > kMinimum ? wanted : kMinimum;
  size = static_cast<uint32_t>(cap);
  return static_cast<char *>(storage_.realloc(nullptr, cap));
}

void PpBufferList::release(char *data, uint32_t size) {
  if (!spare_) {
    auto *batch = static_cast<Descriptor *>(
        storage_.carve(pool_, kDescriptors * sizeof(Descriptor), alignof(Descriptor)));
    for (uint32_t i = 0; i < kDescriptors; ++i)
      batch[i].next = i + 1 < kDescriptors ? &batch[i + 1] : nullptr;
    spare_ = batch;
  }
  Descriptor *d = spare_;
  spare_ = d->next;
  d->size = size;
  d->data = data;
  Descriptor **link = &free_;
  while (*link && (*link)->size < size)
    link = &(*link)->next;
  d->next = *link;
  *link = d;
}

uint32_t PpBufferList::freeCount() const {
  uint32_t n = 0;
  for (Descriptor *d = free_; d; d = d->next)
    ++n;
  return n;
}

void PpStorage::release() {
  for (uint32_t slot = 0; slot < count_; ++slot)
    std::free(items_[slot]);
  std::free(items_);
  items_ = nullptr;
  capacity_ = 0;
  count_ = 0;
}

} // namespace orx::pp
