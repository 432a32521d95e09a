// The compilation pool.
#include "symbols/pool.h"

#include "driver/messages.h"

#include <cstdlib>
#include <vector>

// Supplies zeroed memory in large chunks that are freed all at once. pool_new_chunk records each
// block in g_blocks, which pool_release_all walks. While there is no chunk, pool_used lies past
// the chunk size, so no request appears to fit.
uint8_t *pool_chunk = nullptr;
int32_t pool_used = POOL_CHUNK_SIZE + 1;

namespace {

std::vector<void *> g_blocks;
PoolClass g_classes[POOL_MAX_CLASSES];
int g_class_count = 0;

[[noreturn]] void out_of_memory() { msg_fatal(msg_get(), MSG_OUT_OF_MEMORY); }

} // namespace

void pool_init() {
  g_blocks.clear();
  g_blocks.reserve(256);
}

void pool_register_block(void *block) {
  if (g_blocks.size() == g_blocks.capacity())
    g_blocks.reserve(g_blocks.size() + 10);
  g_blocks.push_back(block);
}

// A large request gets a block of its own and leaves the current chunk in use. A smaller one
// starts a new chunk, and the rest of the old one is given up.
void *pool_new_chunk(uint32_t size) {
  uint32_t rounded = pool_round(size);
  if (rounded >= uint32_t(POOL_SEPARATE_THRESHOLD)) {
    void *block = std::calloc(1, rounded);
    if (block == nullptr)
      out_of_memory();
    pool_register_block(block);
    return block;
  }
  auto *chunk = static_cast<uint8_t *>(std::calloc(1, POOL_CHUNK_SIZE));
  if (chunk == nullptr)
    out_of_memory();
  pool_register_block(chunk);
  pool_chunk = chunk;
  pool_used = static_cast<int32_t>(rounded);
  return chunk;
}

// Finds or adds the class of the rounded size; running out of classes is fatal.
PoolClass *pool_size_class(uint32_t size) {
  uint32_t rounded = pool_round(size);
  for (int i = 0; i < g_class_count; ++i)
    if (g_classes[i].size == rounded)
      return &g_classes[i];
  if (g_class_count >= POOL_MAX_CLASSES)
    out_of_memory();
  g_classes[g_class_count] = {rounded, nullptr};
  return &g_classes[g_class_count++];
}

void pool_release_all() {
  for (void *block : g_blocks)
    std::free(block);
  g_blocks.clear();
  g_blocks.shrink_to_fit();
  pool_chunk = nullptr;
  pool_used = POOL_CHUNK_SIZE + 1;
  // The free lists point into the blocks just freed. The classes keep their sizes.
  for (int i = 0; i < g_class_count; ++i)
    g_classes[i].free_head = nullptr;
}

uint32_t pool_block_count() { return static_cast<uint32_t>(g_blocks.size()); }

void pool_reset_for_tests() {
  pool_release_all();
  g_class_count = 0;
  pool_init();
}
