// STRING over arrays and structures of CHARACTER, GRAPHIC and BIT elements:
// the built-in joins the elements into one string, the pseudovariable cuts a
// string into the elements.
#include "array_descriptor.h"
#include "char_side.h"

#include <algorithm>

using namespace pli;

namespace {

enum class Family { Char, Graphic, Bit };

// One call's string and how much of it is written (built-in) or used
// (pseudovariable), in characters, graphic characters or bits.
struct Run {
  Family family;
  bool cut; // pseudovariable
  uint8_t *string;
  int64_t string_bit; // bit offset of a BIT string
  int32_t limit;
  uint16_t pad = 0;
  int32_t done = 0;

  int32_t room() const { return std::max(limit - done, 0); }
};

PLI_DESCRIPTOR bit_descriptor(int64_t bit, int32_t bits) {
  PLI_DESCRIPTOR d{};
  d.str.cls = 2;
  d.str.form = PLI_FORM_BIT;
  d.str.bit_offset = static_cast<uint8_t>(bit & 7);
  d.str.length = static_cast<uint32_t>(bits);
  return d;
}

void join_element(Run &r, const uint8_t *p, const PLI_DESCRIPTOR &e) {
  if (r.family == Family::Bit) {
    Bits b = bit_field(p, &e);
    int32_t n = std::min(b.count, r.room());
    PLI_DESCRIPTOR sd = bit_descriptor(b.offset, n);
    int64_t at = r.string_bit + r.done;
    PLI_DESCRIPTOR td = bit_descriptor(at, n);
    ORXPCBBA(b.data + (b.offset >> 3), nullptr, &sd, r.string + (at >> 3), nullptr, &td);
    r.done += n;
    return;
  }
  Field f = r.family == Family::Char ? string_field(p, &e) : graphic_field(p, &e);
  int32_t n = std::clamp(f.length, 0, r.room());
  int unit = r.family == Family::Char ? 1 : 2;
  std::memcpy(r.string + static_cast<int64_t>(unit) * r.done, f.data,
              static_cast<size_t>(unit * n));
  r.done += n;
}

void cut_element(Run &r, uint8_t *p, const PLI_DESCRIPTOR &e) {
  int32_t length = std::max(static_cast<int32_t>(e.str.length), 0);
  int32_t n = std::min(r.room(), length);
  if (r.family == Family::Bit) {
    int64_t at = r.string_bit + r.done;
    PLI_DESCRIPTOR sd = bit_descriptor(at, n);
    ORXPCBBA(r.string + (at >> 3), nullptr, &sd, p, nullptr, &e);
    r.done += n;
    return;
  }
  int unit = r.family == Family::Char ? 1 : 2;
  const uint8_t *from = r.string + static_cast<int64_t>(unit) * r.done;
  r.done += n;
  uint8_t *data = p;
  bool varying = e.str.form == PLI_FORM_CHAR_VARYING || e.str.form == PLI_FORM_GRAPHIC_VARYING;
  bool zero_ended = e.str.form == PLI_FORM_CHAR_VARYINGZ || e.str.form == PLI_FORM_GRAPHIC_VARYINGZ;
  if (varying) {
    store_varying_length(p, &e, n);
    data += 2;
  }
  std::memcpy(data, from, static_cast<size_t>(unit * n));
  if (zero_ended) {
    std::memset(data + unit * n, 0, static_cast<size_t>(unit));
    return;
  }
  if (varying)
    return;
  for (int32_t i = n; i < length; ++i) {
    if (unit == 1) {
      data[i] = static_cast<uint8_t>(r.pad);
    } else {
      data[2 * i] = static_cast<uint8_t>(r.pad >> 8);
      data[2 * i + 1] = static_cast<uint8_t>(r.pad);
    }
  }
}

// One element at p; bit counts from p for a BIT element.
void element(Run &r, uint8_t *p, int64_t bit, PLI_DESCRIPTOR e) {
  if (r.family == Family::Bit) {
    bit += e.str.bit_offset;
    p += bit >> 3;
    e.str.bit_offset = static_cast<uint8_t>(bit & 7);
  }
  if (r.cut)
    cut_element(r, p, e);
  else
    join_element(r, p, e);
}

void run_array(Run &r, uint8_t *base, const void *descriptor, bool bit_strides) {
  ArrayDescriptor a(descriptor);
  PLI_DESCRIPTOR e = a.element();
  if (r.family == Family::Char && !a.has_element_descriptor()) {
    e.str.form = PLI_FORM_CHAR;
    e.str.flags = 0;
  }
  walk_elements(a, [&](int64_t offset) {
    if (bit_strides)
      element(r, base, offset, e);
    else
      element(r, base + offset, 0, e);
    return true;
  });
}

// Structure walk: the level list (4-byte entries: level, aligned BIT flag,
// length, flags) and the member records side by side.
constexpr uint8_t kDescribed = 0x08, kStructureArray = 0x20, kArrayRecord = 0x40, kLast = 0x80;

struct Cursor {
  const uint8_t *level;
  const uint8_t *record; // the record's offset word
  bool ended;
};

int64_t record_size(uint8_t flags, const uint8_t *record) {
  if (flags & kArrayRecord)
    return 12 * static_cast<int64_t>(ArrayDescriptor(record + 4).dimensions()) + 28;
  return (flags & kDescribed) ? 12 : 4;
}

// Walks the members from c while their level is at least the first one's and
// the entry is not the end of the list (flag 0x80), acting on them only when
// act is set; answers the cursor after them.
Cursor walk_members(Run &r, uint8_t *base, Cursor c, bool act) {
  const uint8_t first = c.level[0];
  while (!(c.level[3] & kLast) && c.level[0] >= first) {
    const uint8_t *entry = c.level;
    const uint8_t flags = entry[3];
    const uint8_t *record = c.record;
    int32_t offset = word_at(record, 0);
    Cursor next{entry + 4, record + record_size(flags, record), false};
    if ((flags & kStructureArray) && (flags & kArrayRecord)) {
      Cursor members = next;
      bool any = false;
      walk_elements(ArrayDescriptor(record + 4), [&](int64_t element_offset) {
        next = walk_members(r, base + element_offset, members, act);
        any = true;
        return true;
      });
      if (!any)
        next = walk_members(r, base, members, false);
    } else if (flags & kArrayRecord) {
      if (act)
        run_array(r, base + offset, record + 4, r.family == Family::Bit && entry[1] == 0);
    } else if (flags & kStructureArray) {
      // A structure member without an array record holds nothing itself.
    } else if (act) {
      PLI_DESCRIPTOR e{};
      if (flags & kDescribed) {
        std::memcpy(&e, record + 4, sizeof e);
      } else {
        e.str.cls = 2;
        e.str.form = r.family == Family::Char      ? PLI_FORM_CHAR
                     : r.family == Family::Graphic ? PLI_FORM_GRAPHIC
                                                   : PLI_FORM_BIT;
        e.str.length = entry[2];
      }
      element(r, base + offset, 0, e);
    }
    c = next;
    if (c.ended)
      return c;
  }
  c.ended = (c.level[3] & kLast) != 0;
  return c;
}

int32_t run_structure(Run &r, const void *base, const void *member_map, const void *level_list) {
  Cursor c{static_cast<const uint8_t *>(level_list), static_cast<const uint8_t *>(member_map) - 4,
           false};
  walk_members(r, static_cast<uint8_t *>(const_cast<void *>(base)), c, true);
  return r.cut ? r.limit - r.done : r.done;
}

int32_t run_array(Run &r, const void *base, const void *descriptor, bool bit_strides) {
  run_array(r, static_cast<uint8_t *>(const_cast<void *>(base)), descriptor, bit_strides);
  return r.cut ? r.limit - r.done : r.done;
}

Run joining(Family f, void *target, int64_t bit, int32_t max) {
  return Run{f, false, static_cast<uint8_t *>(target), bit, max};
}

Run cutting(Family f, const void *source, int64_t bit, int32_t length, uint16_t pad) {
  return Run{f, true, static_cast<uint8_t *>(const_cast<void *>(source)), bit, length, pad};
}

} // namespace

extern "C" {

int32_t ORXPANCA(const void *base, const void *descriptor, void *target, int32_t max_length) {
  Run r = joining(Family::Char, target, 0, max_length);
  return run_array(r, base, descriptor, false);
}

int32_t ORXPANCC(void *base, const void *descriptor, const void *source, int32_t source_length,
                 uint8_t pad) {
  Run r = cutting(Family::Char, source, 0, source_length, pad);
  return run_array(r, base, descriptor, false);
}

int32_t ORXPANGA(const void *base, const void *descriptor, void *target, int32_t max_length) {
  Run r = joining(Family::Graphic, target, 0, max_length);
  return run_array(r, base, descriptor, false);
}

int32_t ORXPANGC(void *base, const void *descriptor, const void *source, int32_t source_length,
                 uint16_t pad) {
  Run r = cutting(Family::Graphic, source, 0, source_length, pad);
  return run_array(r, base, descriptor, false);
}

int32_t ORXPANBA(const void *base, const void *descriptor, void *target, int32_t target_bit_offset,
                 int32_t max_bits) {
  Run r = joining(Family::Bit, target, target_bit_offset, max_bits);
  return run_array(r, base, descriptor, false);
}

int32_t ORXPANBE(const void *base, const void *descriptor, void *target, int32_t target_bit_offset,
                 int32_t max_bits) {
  Run r = joining(Family::Bit, target, target_bit_offset, max_bits);
  return run_array(r, base, descriptor, true);
}

int32_t ORXPANBC(void *base, const void *descriptor, const void *source, int32_t source_bits,
                 int32_t source_bit_offset) {
  Run r = cutting(Family::Bit, source, source_bit_offset, source_bits, 0);
  return run_array(r, base, descriptor, false);
}

int32_t ORXPANBF(void *base, const void *descriptor, const void *source, int32_t source_bits,
                 int32_t source_bit_offset) {
  Run r = cutting(Family::Bit, source, source_bit_offset, source_bits, 0);
  return run_array(r, base, descriptor, true);
}

int32_t ORXPANCB(const void *base, const void *member_map, const void *level_list, void *target,
                 int32_t max_length) {
  Run r = joining(Family::Char, target, 0, max_length);
  return run_structure(r, base, member_map, level_list);
}

int32_t ORXPANCD(void *base, const void *member_map, const void *level_list, const void *source,
                 int32_t source_length, uint8_t pad) {
  Run r = cutting(Family::Char, source, 0, source_length, pad);
  return run_structure(r, base, member_map, level_list);
}

int32_t ORXPANGB(const void *base, const void *member_map, const void *level_list, void *target,
                 int32_t max_length) {
  Run r = joining(Family::Graphic, target, 0, max_length);
  return run_structure(r, base, member_map, level_list);
}

int32_t ORXPANGD(void *base, const void *member_map, const void *level_list, const void *source,
                 int32_t source_length, uint16_t pad) {
  Run r = cutting(Family::Graphic, source, 0, source_length, pad);
  return run_structure(r, base, member_map, level_list);
}

int32_t ORXPANBB(const void *base, const void *member_map, const void *level_list, void *target,
                 int32_t target_bit_offset, int32_t max_bits) {
  Run r = joining(Family::Bit, target, target_bit_offset, max_bits);
  return run_structure(r, base, member_map, level_list);
}

int32_t ORXPANBD(void *base, const void *member_map, const void *level_list, const void *source,
                 int32_t source_bits, int32_t source_bit_offset) {
  Run r = cutting(Family::Bit, source, source_bit_offset, source_bits, 0);
  return run_structure(r, base, member_map, level_list);
}

} // extern "C"
