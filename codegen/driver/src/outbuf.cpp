// OutBuffer: pending bytes go out through the write routine in capacity-sized
// pieces; the watch cuts them into records.
#include "driver/containers.h"

#include "driver/messages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Gathers bytes in a single heap block, header first and data right after it, and passes them to
// the write routine when the block fills or is flushed. With a watch set, the bytes before mark
// are finished and may be written, while those from mark to fill are still open. The watch is
// called with 1 before a flush or a change of watch, with -1 for a fresh start and with 0 at its
// limit, and it returns the new mark. room caches how much still fits, so it has to follow each
// change of fill or mark.
int64_t pending(const OutBuffer *b) { return b->fill - b->data; }

void recompute_room(OutBuffer *b) {
  int64_t room = b->capacity - pending(b);
  if (b->watch != nullptr)
    room = std::min<int64_t>(room, b->watch_limit - (b->fill - b->mark));
  // The tighter limit wins: 60 of 100 bytes used leaves 40, but 30 of a watch limit of 50 leaves
  // 20.
  b->room = static_cast<int32_t>(room);
}

uint8_t *data_area(OutBuffer *b) { return reinterpret_cast<uint8_t *>(b + 1); }

} // namespace

OutBuffer *outbuf_new(int32_t reserve, int32_t capacity, OutWriteRoutine write, intptr_t handle) {
  auto *b = static_cast<OutBuffer *>(std::calloc(1, sizeof(OutBuffer) + reserve + capacity));
  if (b == nullptr)
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  b->reserve = reserve;
  b->capacity = capacity;
  b->write = write;
  b->handle = handle;
  b->data = data_area(b);
  b->mark = b->fill = b->data;
  b->written = 0;
  b->watch_limit = OUTBUF_NO_WATCH;
  b->room = capacity;
  return b;
}

// Returns 1 if bytes were written, 0 if not and -1 if the write fell short.
int outbuf_make_room(OutBuffer *b, int64_t count) {
  if (b->watch != nullptr && b->fill - b->mark >= b->watch_limit)
    b->mark = b->watch(0, b, count);
  int result = 0;
  if (pending(b) >= b->capacity && b->write != nullptr) {
    uint8_t *upto = b->watch != nullptr ? b->mark : b->fill;
    int64_t n = upto - b->data;
    if (n > 0) {
      if (b->write(b->handle, b->data, n) != n)
        return -1;
      b->written += static_cast<int32_t>(n);
      int64_t rest = b->fill - upto;
      // The open tail moves to the front; memmove is needed as the two ranges may overlap.
      std::memmove(b->data, upto, rest);
      b->mark -= n;
      b->fill -= n;
      result = 1;
    }
  }
  recompute_room(b);
  return result;
}

int outbuf_flush(OutBuffer *b) {
  if (b->watch != nullptr)
    b->mark = b->watch(1, b, 0);
  // Measured after the watch call, which may have changed the buffer.
  int64_t n = pending(b);
  if (n > 0 && b->write != nullptr) {
    if (b->write(b->handle, b->data, n) != n)
      return -1;
    b->written += static_cast<int32_t>(n);
  }
  b->fill = b->mark = b->data;
  if (b->watch != nullptr)
    b->mark = b->watch(-1, b, 0);
  recompute_room(b);
  return n > 0 ? 1 : 0;
}

void outbuf_set_hook(OutBuffer *b, int32_t limit, OutWatchRoutine watch, intptr_t value) {
  // The old watch finishes while its own watch_value is still in place.
  if (b->watch != nullptr)
    b->mark = b->watch(1, b, 0);
  b->watch = watch;
  b->watch_value = value;
  b->watch_limit = watch != nullptr ? limit : OUTBUF_NO_WATCH;
  if (watch != nullptr)
    b->mark = watch(-1, b, 0);
  recompute_room(b);
}

OutBuffer *outbuf_resize(OutBuffer *b, int32_t reserve, int32_t capacity) {
  // Positions are saved as offsets because realloc may move the block; callers must go on with the
  // returned pointer.
  int64_t mark = b->mark - b->data;
  int64_t fill = b->fill - b->data;
  auto *n = static_cast<OutBuffer *>(std::realloc(b, sizeof(OutBuffer) + reserve + capacity));
  if (n == nullptr)
    msg_fatal(msg_get(), MSG_OUT_OF_MEMORY);
  n->reserve = reserve;
  n->capacity = capacity;
  n->data = data_area(n);
  n->mark = n->data + mark;
  n->fill = n->data + fill;
  recompute_room(n);
  return n;
}

void outbuf_free(OutBuffer *b) { std::free(b); }

// Copies in pieces no larger than room. After -1, part of the bytes may already have been taken.
int outbuf_put(OutBuffer *b, const void *bytes, int64_t count) {
  auto *src = static_cast<const uint8_t *>(bytes);
  while (count > 0) {
    if (b->room <= 0) {
      if (outbuf_make_room(b, 0) < 0)
        return -1;
      if (b->room <= 0)
        return -1; // nowhere to put the bytes
    }
    int64_t k = std::min<int64_t>(count, b->room);
    std::memcpy(b->fill, src, k);
    b->fill += k;
    b->room -= static_cast<int32_t>(k);
    src += k;
    count -= k;
  }
  // Makes room at once when the last piece filled the buffer.
  if (b->room <= 0 && outbuf_make_room(b, 0) < 0)
    return -1;
  return 0;
}
