// Growable array with a hidden header, chunked array, output buffer and bit scans.
#pragma once

#include <cstddef>
#include <cstdint>

// DynArray: the caller holds a pointer to the first element; capacity,
// element size and count sit in a header in front of it.
void *darray_new(uint32_t count, uint32_t elem_size);
// Reallocates *array so that `index` fits (message 6 on failure).
void darray_grow(void **array, uint32_t index);
void darray_free(void *array);
uint32_t &darray_capacity(void *array);
uint32_t &darray_elem_size(void *array);
uint32_t &darray_count(void *array);
// Bytes of the block as sized by the growth rule (header included).
uint32_t darray_block_bytes(void *array);

template <typename T> T *darray_new_of(uint32_t count) {
  return static_cast<T *>(darray_new(count, sizeof(T)));
}

// ChunkedArray: entries in power-of-two chunks; existing entries never move.
struct ChunkedArray {
  uintptr_t **directory = nullptr;
  uint32_t dir_capacity = 0;
  uint32_t chunk_count = 0;
  uint32_t mask = 0;
  uint16_t per_chunk = 0;
  uint8_t shift = 0;
  uint8_t reserved = 0;
  int32_t owner = -1;
};

void chunked_make(ChunkedArray *array, uint32_t initial_entries, uint32_t chunk_bytes);
void chunked_ensure(ChunkedArray *array, uint32_t index);
// Flag 0x01 also frees the array record itself (made with new).
void chunked_free(ChunkedArray *array, uint32_t flags);
inline uintptr_t &chunked_at(ChunkedArray *array, uint32_t index) {
  return array->directory[index >> array->shift][index & array->mask];
}

// OutBuffer: a byte buffer emptied through a write routine, with a watch that
// lets a writer cut the data into records of bounded length.
struct OutBuffer;
using OutWriteRoutine = int64_t (*)(intptr_t handle, const uint8_t *data, int64_t count);
// kind -1 starts a record, 0 the limit was reached, 1 the buffer is flushed;
// answers the new mark.
using OutWatchRoutine = uint8_t *(*)(int kind, OutBuffer *buffer, int64_t count);

struct OutBuffer {
  int32_t reserve;
  int32_t capacity;
  OutWriteRoutine write;
  intptr_t handle;
  uint8_t *mark;
  uint8_t *fill;
  int32_t written;
  int32_t watch_limit;
  OutWatchRoutine watch;
  intptr_t watch_value;
  int32_t room;
  uint8_t *data; // start of the data area (follows the header)
};

constexpr int32_t OUTBUF_NO_WATCH = 2147483647;

OutBuffer *outbuf_new(int32_t reserve, int32_t capacity, OutWriteRoutine write, intptr_t handle);
int outbuf_make_room(OutBuffer *buffer, int64_t count);
int outbuf_flush(OutBuffer *buffer);
void outbuf_set_hook(OutBuffer *buffer, int32_t limit, OutWatchRoutine watch, intptr_t value);
OutBuffer *outbuf_resize(OutBuffer *buffer, int32_t reserve, int32_t capacity);
void outbuf_free(OutBuffer *buffer);
// Puts bytes at the fill position, making room as a writer does; -1 on a
// short write.
int outbuf_put(OutBuffer *buffer, const void *bytes, int64_t count);

// Bit scans.
int bit_ctz32(uint32_t value);
int bit_clz32(uint32_t value);
int bit_ctz64(uint32_t low, uint32_t high);
int bit_clz64(uint32_t low, uint32_t high);
uint32_t bit_floor_pow2(uint32_t value);
uint64_t bit_floor_pow2_64(uint64_t value);
uint32_t bit_ceil_pow2(uint32_t value);
uint64_t bit_ceil_pow2_64(uint64_t value);
void bit_bswap64(uint32_t &low, uint32_t &high);
