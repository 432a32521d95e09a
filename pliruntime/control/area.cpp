// AREA variables: a 16-byte header (flags, extent, first and last free
// element) and the space after it; free elements hold their size and the next
// element's offset and are kept largest first. Reversed areas keep every word
// big-endian.
#include "control.h"

#include <cstring>

using namespace pli;

namespace {

// Manages storage inside an area through offsets from the area's own start, so a copied area keeps
// a working free list. The extern "C" entries choose the native or reversed word order and lay a
// short-lived Area view over the caller's memory; all lasting state sits in the header and the
// free elements. Allocation takes the tightest fit from the free list before it grows the extent,
// and freeing merges neighbours or lowers the extent. The fit search and the room query both rely
// on the list being in descending size.
constexpr uint32_t kHeader = 16;
constexpr uint32_t kListNotEmpty = 0x80;

uint32_t round8(uint32_t n) { return (n + 7u) & ~7u; }

template <bool Reversed> class Area {
public:
  Area(void *area, uint32_t length) : bytes_(static_cast<uint8_t *>(area)), length_(length) {}

  uint32_t word(uint32_t offset) const {
    uint32_t w;
    std::memcpy(&w, bytes_ + offset, 4);
    return Reversed ? __builtin_bswap32(w) : w;
  }
  void setWord(uint32_t offset, uint32_t value) {
    const uint32_t w = Reversed ? __builtin_bswap32(value) : value;
    std::memcpy(bytes_ + offset, &w, 4);
  }

  uint32_t extent() const { return word(4); }
  uint32_t first() const { return word(8); }
  uint32_t sizeOf(uint32_t element) const { return word(element); }
  uint32_t nextOf(uint32_t element) const { return word(element + 4); }
  // Room at the end: the extent may reach the length plus the header.
  uint32_t endRoom() const {
    // The sum is formed in 64 bits because a length near the 32-bit limit would wrap. With length
    // 100 and extent 64 the limit is 116, so 52 bytes remain.
    const uint64_t limit = uint64_t{length_} + kHeader;
    return extent() >= limit ? 0 : static_cast<uint32_t>(limit - extent());
  }

  void clearList() {
    setWord(0, 0);
    setWord(8, 0);
    setWord(12, 0);
  }

  // previous must be the element directly before this one, or 0 for the first. Emptying the list
  // also clears the flag word and the last offset.
  void unlink(uint32_t element, uint32_t previous) {
    const uint32_t next = nextOf(element);
    if (previous == 0)
      setWord(8, next);
    else
      setWord(previous + 4, next);
    if (word(12) == element)
      setWord(12, previous);
    if (first() == 0)
      clearList();
  }

  void insert(uint32_t offset, uint32_t size) {
    setWord(offset, size);
    uint32_t previous = 0;
    uint32_t e = first();
    // Passing over equal sizes puts the new element behind them and keeps the order descending. If
    // e ends at 0, the new element is the last one.
    while (e != 0 && sizeOf(e) >= size) {
      previous = e;
      e = nextOf(e);
    }
    setWord(offset + 4, e);
    if (previous == 0)
      setWord(8, offset);
    else
      setWord(previous + 4, offset);
    if (e == 0)
      setWord(12, offset);
    setWord(0, kListNotEmpty);
  }

  // Offset of the new element, or 0 when there is no room.
  uint32_t allocate(uint32_t n) {
    if (first() != 0) {
      uint32_t best = 0;
      uint32_t best_previous = 0;
      uint32_t previous = 0;
      for (uint32_t e = first(); e != 0; previous = e, e = nextOf(e)) {
        // Sizes fall along the list, so the last element that still fits is the smallest fit: with
        // 64, 32 and 16 free, a request for 24 takes the 32 and puts its upper 8 bytes back on the
        // list.
        if (sizeOf(e) >= n) {
          best = e;
          best_previous = previous;
        }
      }
      if (best != 0) {
        const uint32_t size = sizeOf(best);
        unlink(best, best_previous);
        if (size > n)
          insert(best + n, size - n);
        return best;
      }
    }
    if (endRoom() < n)
      return 0;
    const uint32_t offset = extent();
    setWord(4, offset + n);
    return offset;
  }

  void free(uint32_t b, uint32_t n) {
    // Only elements inside the used part; a block that overlaps a free
    // element (freed twice) changes nothing.
    if (b < kHeader || b >= extent() || n > extent() - b)
      return;
    // Both ranges are half-open, so blocks that merely touch do not count as overlapping and go on
    // to the merge below.
    for (uint32_t e = first(); e != 0; e = nextOf(e))
      if (e < b + n && b < e + sizeOf(e))
        return;
    uint32_t previous = 0;
    for (uint32_t e = first(); e != 0;) {
      const uint32_t next = nextOf(e);
      const uint32_t size = sizeOf(e);
      // Freeing 16 bytes at 48 between free blocks 32..48 and 64..80 gives b = 32 and n = 48,
      // whichever neighbour the list holds first.
      if (e == b + n || e + size == b) {
        // previous is not advanced after an unlink, since it now directly precedes next.
        unlink(e, previous);
        if (e + size == b)
          b = e;
        n += size;
      } else {
        previous = e;
      }
      e = next;
    }
    // A block that ends the used part returns to the end room through a lower extent and never
    // joins the list.
    if (b + n == extent()) {
      setWord(4, b);
      return;
    }
    insert(b, n);
  }

  uint32_t available() const {
    uint32_t room = endRoom();
    if (first() != 0 && sizeOf(first()) > room)
      room = sizeOf(first());
    // Whole 8-byte units: an odd remainder could not be allocated.
    return room & ~7u;
  }

private:
  uint8_t *bytes_;
  uint32_t length_;
};

template <bool Reversed>
void allocate(void *area, const PLI_DESCRIPTOR *descriptor, int32_t *offset, int32_t size,
              int32_t *again) {
  *again = 0;
  // A negative size counts as 0. The largest int32 value rounds up to 2147483648, which still fits
  // the unsigned type.
  const uint32_t n = round8(size < 0 ? 0 : static_cast<uint32_t>(size));
  // Offset 0 is the flag word, so it can stand for "nothing found"; *offset is then left
  // unchanged.
  uint32_t found = 0;
  if (area != nullptr) {
    Area<Reversed> a(area, descriptor->str.length);
    found = a.allocate(n);
  }
  if (found != 0) {
    *offset = static_cast<int32_t>(found);
    return;
  }
  // A null ON-unit gives up; an ON-unit that returns asks for another try.
  *again = raise_condition(PLI_AREA, 11, 2, nullptr, 0) == 2 ? 0 : 1;
}

template <bool Reversed> void free_element(void *area, void **element, int32_t size) {
  if (area == nullptr || element == nullptr || *element == nullptr)
    return;
  const intptr_t b = static_cast<uint8_t *>(*element) - static_cast<uint8_t *>(area);
  if (b < 0 || b > INT32_MAX)
    return;
  // free does not look at the area length, so 0 will do here.
  Area<Reversed> a(area, 0);
  a.free(static_cast<uint32_t>(b), round8(size < 0 ? 0 : static_cast<uint32_t>(size)));
}

template <bool Reversed> int32_t available(void *area, const PLI_DESCRIPTOR *descriptor) {
  if (area == nullptr)
    return 0;
  return static_cast<int32_t>(Area<Reversed>(area, descriptor->str.length).available());
}

template <bool Reversed>
void assign(const void *source, void *target, const PLI_DESCRIPTOR *target_descriptor) {
  const uint32_t extent = Area<Reversed>(const_cast<void *>(source), 0).extent();
  if (uint64_t{extent} > uint64_t{target_descriptor->str.length} + kHeader) {
    raise_condition(PLI_AREA, 11, 1, nullptr, 0);
    return;
  }
  // The extent counts the header and covers used and free elements alike, so this one copy carries
  // the free list along.
  std::memmove(target, source, extent);
  // The reversed form writes the header once more, as compiled code expects.
  if (Reversed)
    std::memmove(target, source, kHeader);
}

} // namespace

extern "C" {

void ORXPPAMA(void *area, const PLI_DESCRIPTOR *descriptor, int32_t *offset, int32_t size,
              int32_t *again) {
  allocate<false>(area, descriptor, offset, size, again);
}
void ORXPPAMN(void *area, const PLI_DESCRIPTOR *descriptor, int32_t *offset, int32_t size,
              int32_t *again) {
  allocate<true>(area, descriptor, offset, size, again);
}

void ORXPPAMB(void *area, int32_t, void **element, int32_t size) {
  free_element<false>(area, element, size);
}
void ORXPPAMO(void *area, int32_t, void **element, int32_t size) {
  free_element<true>(area, element, size);
}

int32_t ORXPPAMF(void *area, const PLI_DESCRIPTOR *descriptor) {
  return available<false>(area, descriptor);
}
int32_t ORXPPAMS(void *area, const PLI_DESCRIPTOR *descriptor) {
  return available<true>(area, descriptor);
}

void ORXPPAMC(const void *source, const PLI_DESCRIPTOR *, void *target,
              const PLI_DESCRIPTOR *target_descriptor) {
  assign<false>(source, target, target_descriptor);
}
void ORXPPAMP(const void *source, const PLI_DESCRIPTOR *, void *target,
              const PLI_DESCRIPTOR *target_descriptor) {
  assign<true>(source, target, target_descriptor);
}

// Puts the element on the list as given, without the overlap test, the merging or the extent
// change that free performs.
void pliAreaInsertFree(void *area, uint32_t offset, uint32_t size) {
  Area<false>(area, 0).insert(offset, size);
}
void pliAreaInsertFreeReversed(void *area, uint32_t offset, uint32_t size) {
  Area<true>(area, 0).insert(offset, size);
}

} // extern "C"
