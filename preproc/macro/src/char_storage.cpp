// ZAMKUAVS and ZAMKUDVS: segments of CHARACTER values.
#include "macro_char_storage.h"
#include "macro_storage.h"

using namespace pp::macro;

namespace {

MACRO_RUN_STATE &run() { return *currentRun(); }

// The members refer to the run state's own fields, so a change made through a Pool lasts after the
// call.
struct Pool {
  int16_t &first;
  int16_t &current;
  bool is_static;
};

Pool pool(uint8_t flags) {
  MACRO_RUN_STATE &r = run();
  if (flags & 0x80)
    return {r.static_first, r.static_current, true};
  return {r.auto_first, r.auto_current, false};
}

int16_t get16(int16_t t, int32_t at) { return load<int16_t>(ZAMKUTR(t, at)); }
void set16(int16_t t, int32_t at, int32_t v) {
  store<int16_t>(ZAMKUTR(t, at), static_cast<int16_t>(v));
}
int32_t dataSize(int16_t t) { return tableEntry(t).size - BLOCK_HEADER; }
uint8_t flagsOf(int16_t t, int32_t b) { return *ZAMKUTR(t, b + BK_FLAGS); }
void setFlags(int16_t t, int32_t b, uint8_t f) { *ZAMKUTR(t, b + BK_FLAGS) = f; }
// Sizes and offsets are stored in 16 bits; the unsigned cast keeps values above 32767 from turning
// negative.
int32_t sizeOf(int16_t t, int32_t b) { return static_cast<uint16_t>(get16(t, b + BK_SIZE)); }
int32_t linkOf(int16_t t, int32_t b) { return static_cast<uint16_t>(get16(t, b + BK_LINK_OFFSET)); }

// One free block over the whole data.
void resetTable(int16_t t) {
  const int32_t free = dataSize(t) - SG_BLOCKS;
  set16(t, SG_FREE, free);
  // SG_FREE counts whole blocks, while SG_USABLE leaves out one BK_HEAD for each free block and so
  // tells how much text the table can still take.
  set16(t, SG_USABLE, free - BK_HEAD);
  set16(t, SG_FIRST, SG_BLOCKS);
  set16(t, SG_LAST, SG_BLOCKS);
  set16(t, SG_BLOCKS + BK_LINK_TABLE, 0);
  set16(t, SG_BLOCKS + BK_LINK_OFFSET, 0);
  set16(t, SG_BLOCKS + BK_SIZE, free);
  setFlags(t, SG_BLOCKS, BK_FREE);
}

// Compares byte counts, not the list, so it also holds when the free space lies in several blocks.
bool whollyFree(int16_t t) { return get16(t, SG_FREE) == dataSize(t) - SG_BLOCKS; }

struct Made {
  int16_t first = 0;
  int16_t last = 0;
};

// Makes tables after `after` (0: into an empty pool) until their usable free covers length.
Made creationStep(Pool &p, int16_t after, int32_t length, bool pool_was_empty) {
  MACRO_RUN_STATE &r = run();
  Made made;
  int64_t usable = 0;
  int16_t insertion = after;
  do {
    int32_t size;
    // A pool that was empty gets tables of 4084. Later growth takes 8180 once and then 16372 until
    // the flag is reset. The flag belongs to the run state, so both pools share it.
    if (pool_was_empty) {
      size = 4084;
      r.growth_flag = 0;
    } else if (!r.growth_flag) {
      size = 8180;
      r.growth_flag = 1;
    } else {
      size = 16372;
    }
    const int16_t t = ZAMKUALB(&size, 0, KIND_STR);
    set16(t, SG_NEXT, 0);
    resetTable(t);
    if (p.first == 0) {
      p.first = t;
      insertion = t;
    } else {
      if (insertion == 0)
        insertion = p.first;
      // The new table must take over the old link before insertion points to it, or the rest of
      // the chain would be lost. Tables made in one call follow each other, which spread needs
      // when it walks on from the first.
      set16(t, SG_NEXT, get16(insertion, SG_NEXT));
      set16(insertion, SG_NEXT, t);
      insertion = t;
    }
    if (!made.first)
      made.first = t;
    made.last = t;
    usable += get16(t, SG_USABLE);
  } while (usable < length);
  p.current = made.last;
  return made;
}

// Carves s bytes from free block b (predecessor prev, 0 when first).
void carve(int16_t t, int32_t b, int32_t prev, int32_t s, bool is_static) {
  // Size and link are read first because the block's header is overwritten below.
  const int32_t size = sizeOf(t, b);
  const int32_t next = linkOf(t, b);
  const int32_t rest = size - s;
  set16(t, b + BK_SIZE, s);
  setFlags(t, b, static_cast<uint8_t>(BK_LAST | (is_static ? BK_STATIC : 0)));
  set16(t, SG_FREE, get16(t, SG_FREE) - s);
  set16(t, SG_USABLE, get16(t, SG_USABLE) - (size - BK_HEAD));
  int32_t replacement = next;
  // A remainder under 8 bytes becomes no block, yet it stays counted in SG_FREE. So the table
  // still reads as wholly free once its blocks return, and resetTable wins the bytes back. With a
  // size of 100 and s of 40, the 60 left become a free block.
  if (rest >= 8) {
    replacement = b + s;
    set16(t, replacement + BK_LINK_TABLE, 0);
    set16(t, replacement + BK_LINK_OFFSET, next);
    set16(t, replacement + BK_SIZE, rest);
    setFlags(t, replacement, BK_FREE);
    set16(t, SG_USABLE, get16(t, SG_USABLE) + rest - BK_HEAD);
  }
  if (prev == 0)
    set16(t, SG_FIRST, replacement);
  else
    set16(t, prev + BK_LINK_OFFSET, replacement);
  // If the last free block is used up, its predecessor becomes the last, or 0 when there is none.
  if (static_cast<uint16_t>(get16(t, SG_LAST)) == b)
    set16(t, SG_LAST, rest >= 8 ? replacement : prev);
}

// A free block of at least need bytes, merging touching blocks on the way.
bool search(int16_t t, int32_t need, int32_t &found, int32_t &prev) {
  prev = 0;
  int32_t b = static_cast<uint16_t>(get16(t, SG_FIRST));
  while (b != 0) {
    if (sizeOf(t, b) >= need) {
      found = b;
      return true;
    }
    const int32_t next = linkOf(t, b);
    // The list ascends by offset, so only the next block can touch this one. Merging saves one
    // header, which becomes usable, and the larger block is then tested again.
    if (next != 0 && next == b + sizeOf(t, b)) {
      set16(t, b + BK_SIZE, sizeOf(t, b) + sizeOf(t, next));
      set16(t, b + BK_LINK_OFFSET, linkOf(t, next));
      set16(t, SG_USABLE, get16(t, SG_USABLE) + BK_HEAD);
      if (static_cast<uint16_t>(get16(t, SG_LAST)) == next)
        set16(t, SG_LAST, b);
      continue;
    }
    prev = b;
    b = next;
  }
  return false;
}

struct Segment {
  int16_t table;
  int32_t offset;
};

// Stores a value in pieces: it takes free blocks whole from the head of the list until the rest
// fits into one, which is carved. Enough room must lie in start or in the tables chained after it.
Segment spread(int16_t start, int32_t length, bool is_static) {
  Segment first{0, 0}, previous{0, 0};
  int32_t remaining = length;
  int16_t t = start;
  for (;;) {
    int32_t b = static_cast<uint16_t>(get16(t, SG_FIRST));
    while (b != 0) {
      if (!first.table)
        first = {t, b};
      // Only a step to another table needs a new link. Within a table the free-list link already
      // leads to the next piece, and a link table of 0 means the same table.
      if (previous.table && previous.table != t) {
        set16(previous.table, previous.offset + BK_LINK_TABLE, t);
        set16(previous.table, previous.offset + BK_LINK_OFFSET, b);
      }
      // Every piece pays for its own header. With 100 to store and blocks that can hold 60 and 80,
      // the first is taken whole and the second carved for 40. The predecessor is 0 because b is
      // the head of the list by now.
      if (sizeOf(t, b) - BK_HEAD >= remaining) {
        carve(t, b, 0, remaining + BK_HEAD, is_static);
        return first;
      }
      const int32_t size = sizeOf(t, b);
      const int32_t next = linkOf(t, b);
      setFlags(t, b, 0);
      set16(t, b + BK_LINK_TABLE, 0);
      set16(t, SG_FREE, get16(t, SG_FREE) - size);
      set16(t, SG_USABLE, get16(t, SG_USABLE) - (size - BK_HEAD));
      set16(t, SG_FIRST, next);
      remaining -= size - BK_HEAD;
      previous = {t, b};
      b = next;
    }
    set16(t, SG_FIRST, 0);
    set16(t, SG_LAST, 0);
    t = get16(t, SG_NEXT);
    if (t == 0)
      terminate(9400); // the creation steps always leave room; never reached
  }
}

uint8_t *ownerAt(const VS_REQUEST &request) {
  MACRO_RUN_STATE &r = run();
  const int16_t storage = (request.flags & 0x80) ? r.static_storage : r.activation_storage;
  return ZAMKUTR(storage, request.owner);
}

int16_t largestUsable(const Pool &p) {
  int16_t best = 0;
  for (int16_t t = p.first; t != 0; t = get16(t, SG_NEXT))
    if (!best || get16(t, SG_USABLE) > get16(best, SG_USABLE))
      best = t;
  return best;
}

// Merges a run of freed blocks (ascending, chained) into the table's ascending free list.
void mergeRun(int16_t t, int32_t run_first, int32_t freed, int32_t freed_usable) {
  int32_t a = static_cast<uint16_t>(get16(t, SG_FIRST));
  int32_t b = run_first;
  int32_t head = 0, tail = 0;
  // Takes the lower offset each time: a free list of 40 and 200 with a run of 100 and 300 becomes
  // 40, 100, 200, 300. Touching blocks stay separate until search joins them.
  while (a != 0 || b != 0) {
    int32_t take;
    if (b == 0 || (a != 0 && a < b)) {
      take = a;
      a = linkOf(t, a);
    } else {
      take = b;
      b = linkOf(t, b);
    }
    if (tail == 0)
      head = take;
    else
      set16(t, tail + BK_LINK_OFFSET, take);
    tail = take;
  }
  if (tail != 0)
    set16(t, tail + BK_LINK_OFFSET, 0);
  set16(t, SG_FIRST, head);
  set16(t, SG_LAST, tail);
  set16(t, SG_FREE, get16(t, SG_FREE) + freed);
  set16(t, SG_USABLE, get16(t, SG_USABLE) + freed_usable);
}

// Unlinks the table before it is freed and moves current to one that remains in the pool.
void releaseTable(Pool &p, int16_t t) {
  if (p.first == t) {
    if (get16(t, SG_NEXT) == 0)
      return; // a pool's only table stays
    p.first = get16(t, SG_NEXT);
    p.current = p.first;
  } else {
    int16_t prev = p.first;
    while (prev != 0 && get16(prev, SG_NEXT) != t)
      prev = get16(prev, SG_NEXT);
    if (prev == 0)
      return;
    set16(prev, SG_NEXT, get16(t, SG_NEXT));
    p.current = prev;
  }
  ZAMKUFLB(t);
}

} // namespace

extern "C" {

// Allocates a CHARACTER value, in one block if possible. It tries the current table, then either
// makes new tables, if the value would not fit even into an empty one of the current size, or
// turns to the table with the most usable room before it makes more.
void ZAMKUAVS(VS_REQUEST *request) {
  Pool p = pool(request->flags);
  const int32_t length = request->length;
  const int32_t need = length + BK_HEAD;
  const bool was_empty = p.first == 0;
  int16_t t = was_empty ? creationStep(p, 0, length, true).last : p.current;
  Segment first{0, 0};
  auto inTable = [&](int16_t in) {
    int32_t found = 0, prev = 0;
    if (search(in, need, found, prev)) {
      carve(in, found, prev, need, p.is_static);
      return Segment{in, found};
    }
    // Reached when the free blocks are each too small; their usable sum covers the length, so the
    // pieces stay in this table.
    return spread(in, length, p.is_static);
  };
  if (length <= get16(t, SG_USABLE)) {
    first = inTable(t);
  } else if (need >= dataSize(t) - SG_BLOCKS) {
    const int16_t pool_first = p.first;
    const Made made = creationStep(p, was_empty ? pool_first : t, length, was_empty);
    first = spread(was_empty ? pool_first : made.first, length, p.is_static);
  } else {
    const int16_t best = largestUsable(p);
    if (get16(best, SG_USABLE) >= need) {
      first = inTable(best);
    } else {
      const Made made = creationStep(p, p.first, length, was_empty);
      first = spread(made.first, length, p.is_static);
    }
  }
  // The descriptor is filled before request->owner is overwritten, since ownerAt reads that field.
  // An owner of 0 means there is none to fill.
  if (request->owner != 0) {
    uint8_t *owner = ownerAt(*request);
    store<int32_t>(owner + CV_LENGTH, length);
    store<int16_t>(owner + CV_TABLE, first.table);
    store<int16_t>(owner + CV_OFFSET, static_cast<int16_t>(first.offset));
  }
  // The table goes into the low half and the offset into the high half: table 3 and offset 64 give
  // 4194307.
  request->owner = static_cast<int32_t>(static_cast<uint16_t>(first.table) |
                                        (static_cast<uint32_t>(first.offset) << 16));
}

void ZAMKUDVS(VS_REQUEST *request) {
  Pool p = pool(request->flags);
  uint8_t *owner = ownerAt(*request);
  int16_t t = load<int16_t>(owner + CV_TABLE);
  int32_t b = static_cast<uint16_t>(load<int16_t>(owner + CV_OFFSET));
  // Clearing the descriptor makes a second call for the same owner end at the test for table 0.
  store<int32_t>(owner + CV_LENGTH, 0);
  store<int16_t>(owner + CV_TABLE, 0);
  store<int16_t>(owner + CV_OFFSET, 0);
  if (t == 0)
    return;
  int32_t run_first = 0, run_last = 0, freed = 0, freed_usable = 0;
  bool from_other_table = false;
  for (;;) {
    // The header must be read before it is reset, since it holds the only way to the next piece.
    const uint8_t flags = flagsOf(t, b);
    const int16_t link_table = get16(t, b + BK_LINK_TABLE);
    const int32_t link_offset = linkOf(t, b);
    const int32_t size = sizeOf(t, b);
    setFlags(t, b, BK_FREE);
    set16(t, b + BK_LINK_TABLE, 0);
    set16(t, b + BK_LINK_OFFSET, 0);
    if (run_first == 0)
      run_first = b;
    else
      set16(t, run_last + BK_LINK_OFFSET, b);
    run_last = b;
    freed += size;
    freed_usable += size - BK_HEAD;
    const bool last = flags & BK_LAST;
    // A run ends with its table, because mergeRun works on one table's list and counts.
    if (last || link_table != 0) {
      mergeRun(t, run_first, freed, freed_usable);
      run_first = run_last = freed = freed_usable = 0;
      // A wholly free table becomes a single block again. It is released if the value goes on
      // elsewhere; the table of the last piece goes only if the value came from another table and
      // that piece began at SG_BLOCKS.
      const bool whole = whollyFree(t);
      if (whole) {
        resetTable(t);
        p.current = t;
      }
      // Release only what holds nothing else any more.
      if (whole && (!last || (from_other_table && b == SG_BLOCKS)))
        releaseTable(p, t);
      if (last)
        return;
      t = link_table;
      b = link_offset;
      from_other_table = true;
      continue;
    }
    b = link_offset;
  }
}

} // extern "C"
