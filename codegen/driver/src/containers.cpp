// DynArray, ChunkedArray and the bit scans.
#include "driver/containers.h"

#include "driver/messages.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// The header keeps 16 bytes so elements stay aligned; sizes follow the
// 12-byte header rule of the callers.
struct DynHeader {
  // The allocation is block + 4 bytes; less the 16-byte header, block - 12 bytes are left for
  // elements.
  uint32_t block;
  uint32_t capacity;
  uint32_t elem_size;
  // Starts at 0 and is not changed by darray_grow; callers update it through darray_count.
  uint32_t count;
};

// Callers hold a pointer to the first element, just past the header, so it must not be passed to
// free directly.
DynHeader *header_of(void *array) { return static_cast<DynHeader *>(array) - 1; }

// Rounds up so that the element area, the result less 12, holds the bytes asked for. 1004 bytes
// give 1016, which leaves exactly 1004; 1005 bytes give 2040, which leaves 2028.
uint32_t block_for(uint64_t bytes) {
  return static_cast<uint32_t>(((bytes + 1043) & ~uint64_t{1023}) - 8);
}

} // namespace

// The elements start zeroed, and a count of 0 still yields a usable block. Failure returns null
// here, whereas darray_grow ends the run.
void *darray_new(uint32_t count, uint32_t elem_size) {
  if (elem_size == 0)
    return nullptr;
  uint32_t block = block_for(uint64_t{count} * elem_size);
  auto *h = static_cast<DynHeader *>(std::calloc(1, block + 4));
  if (h == nullptr)
    return nullptr;
  h->block = block;
  h->capacity = (block - 12) / elem_size;
  h->elem_size = elem_size;
  h->count = 0;
  return h + 1;
}

// Makes index valid by reallocating, so older pointers into the array must be dropped. Added
// elements are not zeroed, unlike those of darray_new. The element size comes from the old header,
// so *array must not be null.
void darray_grow(void **array, uint32_t index) {
  DynHeader *old = header_of(*array);
  uint32_t block = block_for((uint64_t{index} + 1) * old->elem_size);
  auto *h = static_cast<DynHeader *>(std::realloc(old, block + 4));
  if (h == nullptr)
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  h->block = block;
  h->capacity = (block - 12) / h->elem_size;
  *array = h + 1;
}

void darray_free(void *array) {
  if (array != nullptr)
    std::free(header_of(array));
}

uint32_t &darray_capacity(void *array) { return header_of(array)->capacity; }
uint32_t &darray_elem_size(void *array) { return header_of(array)->elem_size; }
uint32_t &darray_count(void *array) { return header_of(array)->count; }
uint32_t darray_block_bytes(void *array) { return header_of(array)->block; }

void chunked_make(ChunkedArray *array, uint32_t initial_entries, uint32_t chunk_bytes) {
  // Counts 4 bytes for an entry and rounds down to a power of two, so that shift and mask can
  // split an index: 1024 bytes give 256 entries, shift 8 and mask 255.
  uint32_t per_chunk = bit_floor_pow2(chunk_bytes / 4 ? chunk_bytes / 4 : 1);
  // The largest power of two that fits the 16-bit per_chunk field.
  if (per_chunk > 32768)
    per_chunk = 32768;
  array->per_chunk = static_cast<uint16_t>(per_chunk);
  array->shift = static_cast<uint8_t>(std::countr_zero(per_chunk));
  array->mask = per_chunk - 1;
  array->owner = -1;
  // Rounds up: 300 entries at 256 in a chunk need 2 chunks.
  uint32_t chunks = (initial_entries + per_chunk - 1) / per_chunk;
  array->chunk_count = 0;
  array->dir_capacity = 0;
  array->directory = nullptr;
  if (chunks == 0)
    return;
  array->dir_capacity = 2 * chunks;
  array->directory =
      static_cast<uintptr_t **>(std::calloc(array->dir_capacity, sizeof(uintptr_t *)));
  if (array->directory == nullptr)
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < chunks; ++i) {
    array->directory[i] = static_cast<uintptr_t *>(std::calloc(per_chunk, sizeof(uintptr_t)));
    if (array->directory[i] == nullptr)
      msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  }
  array->chunk_count = chunks;
}

// Adds zeroed chunks up to the one holding index: with 256 in a chunk, index 1000 needs chunk 3,
// so chunk_count becomes 4. Existing chunks stay where they are, so pointers to entries survive;
// only the directory may move.
void chunked_ensure(ChunkedArray *array, uint32_t index) {
  if (array->per_chunk == 0)
    chunked_make(array, 0, 1024); // never made: give it its chunk size first
  uint32_t needed = index >> array->shift;
  if (needed < array->chunk_count)
    return;
  if (needed >= array->dir_capacity) {
    // Grows by half the old capacity beyond the slot needed: capacity 4 and slot 4 give 7.
    uint32_t cap = needed + array->dir_capacity / 2 + 1;
    auto *dir =
        static_cast<uintptr_t **>(std::realloc(array->directory, cap * sizeof(uintptr_t *)));
    if (dir == nullptr)
      msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
    std::memset(dir + array->dir_capacity, 0, (cap - array->dir_capacity) * sizeof(uintptr_t *));
    array->directory = dir;
    array->dir_capacity = cap;
  }
  for (uint32_t i = array->chunk_count; i <= needed; ++i) {
    array->directory[i] =
        static_cast<uintptr_t *>(std::calloc(array->per_chunk, sizeof(uintptr_t)));
    if (array->directory[i] == nullptr)
      msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  }
  array->chunk_count = needed + 1;
}

void chunked_free(ChunkedArray *array, uint32_t flags) {
  for (uint32_t i = 0; i < array->chunk_count; ++i)
    std::free(array->directory[i]);
  std::free(array->directory);
  array->directory = nullptr;
  // per_chunk and shift are kept, so chunked_ensure can fill the array again after this.
  array->chunk_count = array->dir_capacity = 0;
  // Bit 0x01 is only for a ChunkedArray that was itself made with new.
  if (flags & 0x01)
    delete array;
}

int bit_ctz32(uint32_t value) { return std::countr_zero(value); }
int bit_clz32(uint32_t value) { return std::countl_zero(value); }
// When both halves are zero the result is 64, as the 32-bit scan gives 32 for zero.
int bit_ctz64(uint32_t low, uint32_t high) { return low ? bit_ctz32(low) : 32 + bit_ctz32(high); }
int bit_clz64(uint32_t low, uint32_t high) { return high ? bit_clz32(high) : 32 + bit_clz32(low); }
uint32_t bit_floor_pow2(uint32_t value) { return std::bit_floor(value); }
uint64_t bit_floor_pow2_64(uint64_t value) { return std::bit_floor(value); }
uint32_t bit_ceil_pow2(uint32_t value) {
  // Subtracting 1 first keeps exact powers: 8 gives 8 and 5 gives 8. The mask keeps the shift
  // below 32, since shifting by the full width is undefined.
  return value <= 1 ? 1 : uint32_t{1} << ((32 - std::countl_zero(value - 1)) & 31);
}
uint64_t bit_ceil_pow2_64(uint64_t value) {
  return value <= 1 ? 1 : uint64_t{1} << ((64 - std::countl_zero(value - 1)) & 63);
}
void bit_bswap64(uint32_t &low, uint32_t &high) {
  uint64_t v = (uint64_t{high} << 32) | low;
  v = __builtin_bswap64(v);
  low = static_cast<uint32_t>(v);
  high = static_cast<uint32_t>(v >> 32);
}
