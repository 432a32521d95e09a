// Storage pools: rings of chunks carved in quads; chunks come from a static area first, then
// from the compiler's storage service, and go back to it only at the last SPC_TERM.
#include "quil_run.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace quil {

// Hands out storage in units of four bytes from chunks that each pool links in a ring. Chunks move
// between the pools' rings and one shared free_list: allocChunk takes from the list before it asks
// the compiler, and spcFreePool puts a whole ring back. spcInit and spcTerm count their users, and
// the last spcTerm returns the listed chunks to the compiler. There is no release of single
// allocations; they last as long as their pool.
void *getStorage(Run &run, int32_t bytes) {
  run.get_request.length = PP_LEN_STORAGE;
  run.get_request.size = bytes;
  run.get_request.address = nullptr;
  int32_t rc = 0, reason = 0;
  pp::callService(run.control, run.control->svc_getstorage, &run.get_request, rc, reason);
  return rc == 0 ? run.get_request.address : nullptr;
}

void freeStorage(Run &run, void *address) {
  run.free_request.length = PP_LEN_STORAGE;
  run.free_request.address = address;
  run.free_request.size = 0;
  int32_t rc = 0, reason = 0;
  pp::callService(run.control, run.control->svc_freestorage, &run.free_request, rc, reason);
}

bool spcInit(Run &run) {
  if (run.pool_uses++ == 0) {
    // The static area serves as the first chunk, so it must hold the chunk header and kChunkQuads
    // quads. Flag 0x80 marks it as not obtained from the compiler.
    run.static_chunk = reinterpret_cast<STORAGE_CHUNK *>(run.static_area);
    run.static_chunk->next = nullptr;
    run.static_chunk->size = kChunkQuads;
    run.static_chunk->quads_left = kChunkQuads;
    run.static_chunk->flags = 0x80;
    run.free_list = run.static_chunk;
    run.chunk_count = 1;
  }
  return true;
}

// Only chunks on the free list are found here, so every pool must be freed before the last call.
void spcTerm(Run &run) {
  if (run.pool_uses <= 0 || --run.pool_uses > 0)
    return;
  STORAGE_CHUNK *kept = nullptr;
  for (STORAGE_CHUNK *chunk = run.free_list; chunk;) {
    // The link is read first because the chunk may be gone after freeStorage.
    STORAGE_CHUNK *next = chunk->next;
    if (chunk->flags & 0x80) {
      chunk->next = nullptr;
      kept = chunk;
    } else {
      freeStorage(run, chunk);
    }
    chunk = next;
  }
  run.free_list = kept;
  run.chunk_count = 0;
}

// Takes the first free chunk that is large enough, whole, even if it is much larger than asked
// for. Requests are raised to kChunkQuads so that small chunks do not pile up.
static STORAGE_CHUNK *allocChunk(Run &run, int32_t quads) {
  if (quads < kChunkQuads + 1)
    quads = kChunkQuads;
  // Holding the address of the link lets the chunk be unhooked in the same way at the head or in
  // the middle.
  STORAGE_CHUNK **link = &run.free_list;
  STORAGE_CHUNK *chunk = nullptr;
  for (; *link; link = &(*link)->next)
    if ((*link)->size >= quads) {
      chunk = *link;
      *link = chunk->next;
      break;
    }
  if (!chunk) {
    // Worked out in 64 bits, since 536870912 quads are already 2147483648 bytes, one more than an
    // int32_t can hold.
    const int64_t bytes = static_cast<int64_t>(sizeof(STORAGE_CHUNK)) + 4LL * quads;
    if (bytes > INT32_MAX)
      return nullptr;
    chunk = static_cast<STORAGE_CHUNK *>(getStorage(run, static_cast<int32_t>(bytes)));
    if (!chunk)
      return nullptr;
    chunk->size = quads;
    chunk->flags = 0;
    ++run.chunk_count;
  }
  // A chunk from the free list may have been partly used, so it starts full again; its old
  // contents are not cleared.
  chunk->quads_left = chunk->size;
  chunk->next = nullptr;
  return chunk;
}

STORAGE_POOL spcNewPool(Run &run) {
  STORAGE_POOL pool;
  if (STORAGE_CHUNK *chunk = allocChunk(run, kChunkQuads)) {
    // A pool is a ring even with one chunk, which lets searches run until they are back at the
    // start.
    chunk->next = chunk;
    pool.current = chunk;
  }
  return pool;
}

void spcFreePool(Run &run, STORAGE_POOL &pool) {
  STORAGE_CHUNK *first = pool.current;
  if (!first)
    return;
  STORAGE_CHUNK *chunk = first;
  do {
    // The link is saved before it is overwritten; the loop ends when the saved link leads back to
    // the first chunk.
    STORAGE_CHUNK *next = chunk->next;
    chunk->next = run.free_list;
    run.free_list = chunk;
    chunk = next;
  } while (chunk != first);
  pool.current = nullptr;
}

void *spcAlloc(Run &run, STORAGE_POOL &pool, int32_t bytes, int16_t offset) {
  if (!pool.current || bytes < 0)
    return nullptr;
  // The result starts offset bytes into a quad, and f is how many bytes fill up that first quad.
  // With 10 bytes at offset 1, f is 3 and r is 3, so q is 1 + 1 + 1 = 3 quads.
  int32_t f = ((4 - offset) % 4 + 4) % 4;
  if (f > bytes)
    f = bytes;
  const int32_t r = (bytes - f) % 4;
  int32_t q = (bytes - f - r) / 4 + (f > 0) + (r > 0);
  // A request for 0 bytes still takes a quad, so it gets an address of its own.
  if (q < 1)
    q = 1;
  STORAGE_CHUNK *start = pool.current;
  STORAGE_CHUNK *chunk = start;
  while (chunk->quads_left < q) {
    chunk = chunk->next;
    if (chunk == start) {
      chunk = nullptr;
      break;
    }
  }
  if (!chunk) {
    chunk = allocChunk(run, q);
    if (!chunk)
      return nullptr;
    chunk->next = pool.current->next;
    pool.current->next = chunk;
  }
  // The next search starts at the chunk that last had room.
  pool.current = chunk;
  uint8_t *result = chunk->quads + 4 * (chunk->size - chunk->quads_left) + offset;
  chunk->quads_left -= q;
  return result;
}

void spcDumpChunk(Run &run, const STORAGE_CHUNK *chunk) {
  char id[32];
  std::snprintf(id, sizeof id, "%p", static_cast<const void *>(chunk));
  display(run, "QUADS:");
  display(run, ">>#QuadsLeft = " + std::to_string(chunk->quads_left));
  display(run, ">>Extent = " + std::to_string(chunk->size));
  display(run, (chunk->flags & 0x80) ? ">>IsStatic = TRUE" : ">>IsStatic = FALSE");
  display(run, std::string(">>Id = ") + id);
}

} // namespace quil
