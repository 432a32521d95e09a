// The compilation pool: records carved from large chunks, recycled through
// per-size free lists and released as a whole at the end of the run.
#pragma once

#include <cstdint>

constexpr int32_t POOL_CHUNK_SIZE = 524288;
constexpr int32_t POOL_SEPARATE_THRESHOLD = 131072;
constexpr int32_t POOL_GRANULARITY = 8; // keeps pooled records aligned
constexpr int POOL_MAX_CLASSES = 512;

extern uint8_t *pool_chunk;
extern int32_t pool_used;

struct PoolClass {
  uint32_t size;
  void *free_head;
};

void pool_init();
void *pool_new_chunk(uint32_t size);
void pool_register_block(void *block);
PoolClass *pool_size_class(uint32_t size);
void pool_release_all();
// Number of chunks and separate blocks obtained so far.
uint32_t pool_block_count();
// Forgets every class (tests).
void pool_reset_for_tests();

inline uint32_t pool_round(uint32_t size) {
  return (size + (POOL_GRANULARITY - 1)) & ~uint32_t(POOL_GRANULARITY - 1);
}

inline void *pool_alloc(uint32_t size) {
  uint32_t rounded = pool_round(size);
  if (pool_used <= POOL_CHUNK_SIZE && uint32_t(POOL_CHUNK_SIZE - pool_used) >= rounded) {
    void *p = pool_chunk + pool_used;
    pool_used += static_cast<int32_t>(rounded);
    return p;
  }
  return pool_new_chunk(size);
}

inline void *pool_class_alloc(PoolClass *cls) {
  if (cls->free_head != nullptr) {
    void *p = cls->free_head;
    cls->free_head = *static_cast<void **>(p);
    return p;
  }
  return pool_alloc(cls->size);
}

inline void pool_class_free(PoolClass *cls, void *record) {
  *static_cast<void **>(record) = cls->free_head;
  cls->free_head = record;
}
