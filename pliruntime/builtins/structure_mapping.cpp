// Structure mapping at run time: member offsets, array multipliers and the
// structure's length from a member list and a descriptor area; rebasing of a
// mapped structure; and the slash edit of a VARYING parameter string.
#include "array_descriptor.h"

#include <algorithm>
#include <array>

using namespace pli;

namespace {

constexpr uint8_t kEnd = 0x80, kDimensioned = 0x40, kStructure = 0x20, kUnion = 0x10,
                  kDescribed = 0x08;
constexpr int64_t kLimit = 2147483647;
constexpr int kMaxDepth = 256;

void raise_too_large() { ORXPERRC(PLI_ERROR, 249, 9); }

struct Entry {
  uint8_t level, mask, length, flags;
};

Entry entry_at(const uint8_t *list, int i) {
  const uint8_t *e = list + 4 * static_cast<int64_t>(i);
  return {e[0], e[1], e[2], e[3]};
}

bool is_structure(const Entry &e) { return e.flags & (kStructure | kUnion); }
bool has_descriptor(const Entry &e) { return e.flags & (kStructure | kUnion | kDescribed); }
int mod8(int64_t v) { return static_cast<int>(((v % 8) + 8) % 8); }

// The array descriptor of the area: element length at +4, n at +8, virtual
// origin at +12, then per dimension lower bound, extent and multiplier.
int64_t array_size(const uint8_t *array) {
  return 16 + 12 * static_cast<int64_t>(word_at(array, 8));
}
int64_t dimension_at(int k) { return 16 + 12 * static_cast<int64_t>(k - 1); }

// A member or structure being placed: length, offset from its alignment
// boundary and alignment mask.
struct Item {
  int32_t s, o, A;
};

// Multipliers, virtual origin and padding of an array of elements of length
// s and mask A; answers the array's length without the last padding.
int32_t span_array(uint8_t *array, int32_t s, int32_t A) {
  int32_t n = word_at(array, 8);
  int32_t p = (A + 1 - s) & A;
  int64_t d = static_cast<int64_t>(s) + p;
  int64_t origin = 0;
  if (d == 0) {
    for (int k = 1; k <= n; ++k)
      put_word(array, dimension_at(k) + 8, 0);
    put_word(array, 12, 0);
    array[3] = 0;
    return 0;
  }
  for (int k = n; k >= 1; --k) {
    put_word(array, dimension_at(k) + 8, static_cast<int32_t>(d));
    origin += static_cast<int64_t>(word_at(array, dimension_at(k))) * d;
    if (d == 0)
      continue;
    int32_t extent = word_at(array, dimension_at(k) + 4);
    if (extent == 0) {
      d = 0;
      p = 0;
    } else if (kLimit / d < extent) {
      raise_too_large();
    } else {
      d *= extent;
    }
  }
  put_word(array, 12, static_cast<int32_t>(origin));
  array[3] = static_cast<uint8_t>(p);
  return static_cast<int32_t>(d - p);
}

void map_array(Item &m, uint8_t *array) {
  put_word(array, 4, m.s);
  m.s = span_array(array, m.s, m.A);
}

Item describe_member(const Entry &e, const uint8_t *descriptor, bool bits) {
  int64_t length = e.length;
  if (e.flags & kDescribed) {
    int64_t n = word_at(descriptor, 4);
    switch (descriptor[1]) {
    case PLI_FORM_CHAR:
      length = n;
      break;
    case PLI_FORM_CHAR_VARYINGZ:
      length = n + 1;
      break;
    case PLI_FORM_CHAR_VARYING:
      length = n + 2;
      break;
    case PLI_FORM_BIT:
      length = bits && e.mask == 0 ? n : (n + 7) / 8;
      break;
    case PLI_FORM_BIT_VARYING:
      length = (n + 7) / 8 + 2;
      break;
    case PLI_FORM_GRAPHIC:
      length = 2 * n;
      break;
    case PLI_FORM_GRAPHIC_VARYINGZ:
    case PLI_FORM_GRAPHIC_VARYING:
      length = 2 * n + 2;
      break;
    default:
      length = n + 16;
      break;
    }
  }
  if (bits && e.mask != 0) {
    if (length >= (int64_t{1} << 28))
      raise_too_large();
    else
      length *= 8;
  }
  return {static_cast<int32_t>(length), 0, e.mask};
}

void place_in_structure(Item &st, const Item &m, uint8_t *offset_word) {
  uint32_t t =
      static_cast<uint32_t>(m.A) &
      (static_cast<uint32_t>(m.o) - static_cast<uint32_t>(st.o) - static_cast<uint32_t>(st.s));
  uint32_t u = static_cast<uint32_t>(st.A) & t;
  st.o = static_cast<int32_t>(static_cast<uint32_t>(st.o) + (t - u));
  put_word(offset_word, 0, static_cast<int32_t>(static_cast<uint32_t>(st.s) + u));
  if (st.s + static_cast<int64_t>(u) > kLimit) {
    raise_too_large();
  } else {
    st.s += static_cast<int32_t>(u);
    if (static_cast<int64_t>(st.s) + m.s > kLimit)
      raise_too_large();
    else
      st.s += m.s;
  }
  st.A |= m.A;
}

void place_in_union(Item &st, const Item &m, uint8_t *offset_word) {
  put_word(offset_word, 0, m.o);
  st.s =
      static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(st.s, int64_t{m.o} + m.s), kLimit));
  st.A |= m.A;
}

// Walks the list and the area side by side.
struct AreaCursor {
  const uint8_t *list;
  uint8_t *p;
  int i = 0;

  // The parts of the current entry; advances past them.
  struct Parts {
    Entry e;
    uint8_t *offset_word; // null for the first entry
    uint8_t *array;       // null when not dimensioned
    uint8_t *descriptor;  // null without an 8-byte descriptor
  };
  Parts next() {
    Parts r{entry_at(list, i), nullptr, nullptr, nullptr};
    if (i > 0) {
      r.offset_word = p;
      p += 4;
    }
    if (r.e.flags & kDimensioned) {
      r.array = p;
      p += array_size(p);
    }
    if (has_descriptor(r.e)) {
      r.descriptor = p;
      p += 8;
    }
    ++i;
    return r;
  }
  Entry peek() const { return entry_at(list, i); }
};

// Offsets relative to the innermost structure become offsets from the start
// of the outermost one (bits in bit units, with the bit position recorded).
void finish(uint8_t *area, const uint8_t *list, bool bits, int32_t base) {
  struct Base {
    uint8_t level;
    int64_t at;
  };
  std::array<Base, kMaxDepth> stack;
  int depth = 0;
  AreaCursor c{list, area};
  for (;;) {
    if (c.peek().flags & kEnd)
      return;
    AreaCursor::Parts r = c.next();
    int64_t at = base;
    if (r.offset_word != nullptr) {
      while (depth > 1 && stack[depth - 1].level >= r.e.level)
        --depth;
      at = stack[depth - 1].at + word_at(r.offset_word, 0);
      put_word(r.offset_word, 0, static_cast<int32_t>(bits ? at >> 3 : at));
    }
    if (is_structure(r.e) && depth < kMaxDepth)
      stack[depth++] = {r.e.level, at};
    if (!bits)
      continue;
    int bit = mod8(at);
    bool to_bytes = r.e.mask != 0;
    if (r.array != nullptr) {
      uint8_t *a = r.array;
      int64_t reach = at + static_cast<int64_t>(word_at(a, dimension_at(1) + 8)) *
                               word_at(a, dimension_at(1) + 4);
      a[3] = static_cast<uint8_t>(mod8(reach - a[3]));
      a[2] = static_cast<uint8_t>(bit);
      if (to_bytes) {
        put_word(a, 4, static_cast<int32_t>((bit + int64_t{word_at(a, 4)} + 7) / 8));
        for (int k = 1; k <= word_at(a, 8); ++k)
          put_word(a, dimension_at(k) + 8, word_at(a, dimension_at(k) + 8) >> 3);
        put_word(a, 12, word_at(a, 12) >> 3);
      }
    }
    if (r.descriptor != nullptr) {
      r.descriptor[2] = static_cast<uint8_t>(bit);
      if (is_structure(r.e)) {
        int32_t length = word_at(r.descriptor, 4);
        r.descriptor[3] = static_cast<uint8_t>(mod8(at + length));
        if (to_bytes)
          put_word(r.descriptor, 4, static_cast<int32_t>((bit + int64_t{length} + 7) / 8));
      }
    }
  }
}

struct Open {
  AreaCursor::Parts parts;
  Item item;
};

void map_structure(int32_t *length, int32_t *offset, uint8_t *area, const uint8_t *list,
                   bool bits) {
  std::array<Open, kMaxDepth> stack;
  int depth = 0;
  AreaCursor c{list, area};
  auto place = [&](const Item &m, uint8_t *offset_word) {
    Open &parent = stack[depth - 1];
    if (parent.parts.e.flags & kUnion)
      place_in_union(parent.item, m, offset_word);
    else
      place_in_structure(parent.item, m, offset_word);
  };
  for (;;) {
    if (c.peek().flags & kEnd)
      return; // only an empty list gets here
    AreaCursor::Parts r = c.next();
    if (is_structure(r.e)) {
      if (depth == kMaxDepth)
        return;
      stack[depth++] = {r, {0, 0, 0}};
    } else if (depth > 0) {
      Item m = describe_member(r.e, r.descriptor, bits);
      if (r.array != nullptr)
        map_array(m, r.array);
      place(m, r.offset_word);
    }
    while (depth > 0 && c.peek().level <= depth) {
      Open &st = stack[depth - 1];
      put_word(st.parts.descriptor, 4, st.item.s);
      if (st.parts.array != nullptr)
        map_array(st.item, st.parts.array);
      if (depth == 1) {
        Item whole = st.item;
        if (!bits) {
          finish(area, list, false, 0);
          *length = whole.s;
          *offset = whole.o;
          return;
        }
        finish(area, list, true, mod8(whole.o));
        if (whole.A != 0) {
          *offset = whole.o >> 3;
          *length = static_cast<int32_t>((mod8(whole.o) + int64_t{whole.s} + 7) / 8);
        } else {
          *offset = 0;
          *length = static_cast<int32_t>((int64_t{whole.s} + 7) / 8);
        }
        return;
      }
      Open done = st;
      --depth;
      place(done.item, done.parts.offset_word);
    }
  }
}

// Subtracts delta from the offsets below the first entry; with bits, moves
// every bit offset by k.
void rebase(int32_t delta, uint8_t *area, const uint8_t *list, bool bits, int k) {
  const uint8_t first = list[0];
  uint8_t *p = area;
  for (int i = 0;; ++i) {
    Entry e = entry_at(list, i);
    if (i > 0) {
      if (e.level <= first || (e.flags & kEnd))
        return;
      put_word(p, 0, word_at(p, 0) - delta);
      p += 4;
    }
    if (e.flags & kDimensioned) {
      if (bits)
        p[2] = static_cast<uint8_t>(mod8(p[2] + k));
      p += array_size(p);
    }
    if (bits) {
      p[2] = static_cast<uint8_t>(mod8(p[2] + k));
      p += 8;
    } else if (has_descriptor(e)) {
      p += 8;
    }
  }
}

} // namespace

extern "C" {

void ORXPADMA(int32_t *length, int32_t *offset, void *area, const void *member_list) {
  map_structure(length, offset, static_cast<uint8_t *>(area),
                static_cast<const uint8_t *>(member_list), false);
}

void ORXPADMU(int32_t *length, int32_t *offset, void *area, const void *member_list) {
  map_structure(length, offset, static_cast<uint8_t *>(area),
                static_cast<const uint8_t *>(member_list), true);
}

void ORXPADSA(void *array_descriptor, int32_t alignment_mask) {
  auto *a = static_cast<uint8_t *>(array_descriptor);
  span_array(a, word_at(a, 4), alignment_mask);
}

void ORXPADRA(int32_t delta, void *area, const void *member_list) {
  rebase(delta, static_cast<uint8_t *>(area), static_cast<const uint8_t *>(member_list), false, 0);
}

void ORXPADRU(int32_t delta, void *area, const void *member_list, uint8_t bit_offset) {
  auto *p = static_cast<uint8_t *>(area);
  rebase(delta, p, static_cast<const uint8_t *>(member_list), true, bit_offset - p[2]);
}

void ORXPADRX(void *varying, int32_t native, int32_t ascii) {
  auto *b = static_cast<uint8_t *>(varying);
  uint16_t length;
  if (native != 0)
    std::memcpy(&length, b, 2);
  else
    length = static_cast<uint16_t>(b[0] << 8 | b[1]);
  if (length == 0)
    return;
  // Only the low 15 bits count characters; a flag in the top bit is kept.
  int32_t count = length & 0x7FFF;
  const uint8_t slash = ascii != 0 ? 0x2F : 0x61;
  uint8_t *data = b + 2;
  const uint8_t *at = std::find(data, data + count, slash);
  int32_t k = at == data + count ? 0 : static_cast<int32_t>(at - data) + 1;
  auto stored = static_cast<uint16_t>(k == 0 ? 0 : length - k);
  if (native != 0) {
    std::memcpy(b, &stored, 2);
  } else {
    b[0] = static_cast<uint8_t>(stored >> 8);
    b[1] = static_cast<uint8_t>(stored);
  }
  if (k != 0)
    pliBlockMove(data, data + k, count - k);
}

} // extern "C"
