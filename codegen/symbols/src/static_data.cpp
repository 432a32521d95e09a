// Static data: the constant table, placement of static items and their
// initial values.
#include "symbols/static_data.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/object_writer.h"
#include "objout/segment_tables.h"
#include "symbols/frame.h"
#include "symbols/names.h"
#include "symbols/seg16.h"
#include "symbols/static_listing.h"
#include "symbols/symbol.h"

#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// Gives constants and static items a segment and an offset and writes their initial values to the
// object writer and the listing. Constants go by number into g_consts through
// sym_define_static_item; other values come through static_item_init, which places an unplaced
// item first. An address whose target has no place yet waits in g_pending until static_item_place
// settles the target. Bit fields collect in g_window, so the last window must be flushed by a call
// with a null item or by static_finish_unit. static_reset clears all these tables.
struct ConstEntry {
  IlSymbol *item = nullptr;
  uint8_t value[16]{};
  int32_t total = 0;
  uint8_t type = 0;
  bool defined = false;
};

// Indexed by constant number. Growing it moves the entries, so a reference into it must not be
// kept across a new definition.
std::vector<ConstEntry> g_consts;
// The constant number of each floating constant item.
std::unordered_map<const IlSymbol *, uint32_t> g_float_items;

// The value of a read-only string constant: its bytes (the one copy the
// compiler keeps; the object writer has the other) and its value length,
// cut at the terminator of the units last asked for.
struct StringValue {
  std::vector<uint8_t> bytes;
  uint32_t length = 0;
  uint8_t cut_unit = 0; // 1 bytes, 2 16-bit units, 0 not cut
};
std::unordered_map<const IlSymbol *, StringValue> g_strings;
// A definition with number 0 takes the number after this one, so entry 0 is never defined.
uint32_t g_const_highest = 0;

// A fixup that is settled or overwritten gets a null target but stays in g_pending, because
// g_waiting refers to the entries by index.
struct PendingFixup {
  IlSymbol *holder;
  int16_t segment;
  uint32_t offset;
  IlSymbol *target;
  int32_t addend;
  uint8_t kind;
};
std::vector<PendingFixup> g_pending;
// The fields of g_pending still waiting for their target, by section and
// offset.
std::map<std::pair<int16_t, uint32_t>, size_t> g_waiting;
// The address fields written with their relocation: their addends.
std::map<std::pair<int16_t, uint32_t>, int32_t> g_addresses;

// Reads little-endian bytes at any alignment: 78 56 34 12 gives 0x12345678.
uint32_t rd32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Does not return, so the switches below can use it where no value could be set.
[[noreturn]] void bad() { msg_cannot_generate(); }

uint8_t default_alignment(const IlSymbol *s) {
  if (s->alignment != 0)
    return s->alignment;
  // Without an alignment of its own, an item of size 4 or more gets 4, size 2 gets 2 and anything
  // else 1, so size 3 gets 1.
  return s->size >= 4 ? 4 : s->size == 2 ? 2 : 1;
}

bool read_only(const IlSymbol *s) { return (s->storage_attributes & 0x04000000) != 0; }

// A value written over an address whose target is not placed yet takes the
// field's place: the address is never written, and what is left of the
// field holds its addend, as the listing shows it.
void drop_waiting_fields(int16_t segment, uint32_t from, uint64_t to) {
  if (g_waiting.empty())
    return;
  // A field is 4 bytes long, so one that starts up to 3 bytes earlier still overlaps: for a value
  // at 100 the search begins at 97. Near the start of the segment it begins at 0.
  auto it = g_waiting.lower_bound({segment, from < 3 ? 0 : from - 3});
  while (it != g_waiting.end() && it->first.first == segment && it->first.second < to) {
    PendingFixup &f = g_pending[it->second];
    if (f.offset + 4 <= from) {
      ++it;
      continue;
    }
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
      bytes[i] = uint8_t(static_cast<uint32_t>(f.addend) >> (8 * i));
    object_writer->emitDataAt(f.segment, f.offset, 4, 1, bytes, 0, nullptr);
    // With no target left, static_resolve_fixups passes this entry by.
    f.target = nullptr;
    it = g_waiting.erase(it);
  }
}

// A value written over part of an address field that has been written: the
// rest of the field holds the addend, written plainly first (a writer whose
// records a linker takes in order overwrites the relocated bytes with it).
void release_addresses(int16_t segment, uint32_t from, uint64_t to) {
  if (g_addresses.empty())
    return;
  auto it = g_addresses.lower_bound({segment, from < 3 ? 0 : from - 3});
  while (it != g_addresses.end() && it->first.first == segment && it->first.second < to) {
    uint32_t field = it->first.second;
    if (field + 4 <= from) {
      ++it;
      continue;
    }
    // A field that the new value covers completely needs no plain write. A field at 100 is written
    // out for a value at 102 to 103, but not for one at 100 to 103.
    if (field < from || field + 4 > to) {
      uint8_t bytes[4];
      for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(static_cast<uint32_t>(it->second) >> (8 * i));
      object_writer->emitDataAt(segment, field, 4, 1, bytes, 0, nullptr);
    }
    it = g_addresses.erase(it);
  }
}

// The way initial values reach the object writer. Without a writer, without a wanted object or for
// a communal item it does nothing, while the callers still fill the listing.
void emit_data(IlSymbol *item, uint32_t offset, uint32_t len, uint32_t count, const uint8_t *value,
               uint8_t fixup, IlSymbol *target) {
  if (object_writer == nullptr || !backend_options.object_wanted)
    return;
  if (item->flags & SYM_COMMUNAL)
    return; // a communal item has no storage of its own
  // A count of 0 means one value. The sum has 64 bits so that a large length cannot wrap it.
  uint64_t end = uint64_t(offset) + uint64_t(len) * (count ? count : 1);
  // Both calls must come before the value is written: they write whole 4-byte fields, which would
  // otherwise overwrite it.
  drop_waiting_fields(item->segment, offset, end);
  release_addresses(item->segment, offset, end);
  object_writer->emitDataAt(item->segment, offset, len, count, value, fixup, target);
}

// Bit fields are packed into a 64-bit window before they are written.
struct BitWindow {
  IlSymbol *item = nullptr;
  uint32_t start = 0; // where the window lies in the item's section
  uint32_t used = 0;  // bits used, 0 when empty
  uint64_t value = 0;
};
BitWindow g_window;

// A shift by 64 is undefined in C++, so a full width returns the value unchanged.
uint64_t low_bits(uint64_t v, uint32_t n) { return n >= 64 ? v : v & ((uint64_t{1} << n) - 1); }

void write_window(uint32_t bytes) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i)
    b[i] = uint8_t(g_window.value >> (8 * i));
  emit_data(g_window.item, g_window.start, bytes, 1, b, 0, nullptr);
  // The window's start is an offset in the section, but the listing wants one within the item, so
  // the item's own offset is taken off.
  lst_static_data(g_window.item, 8, static_cast<int32_t>(g_window.start) - g_window.item->offset,
                  bytes, 1, b);
}

void flush_window() {
  // Only the bytes in use are written: 13 bits give 2 bytes.
  if (g_window.used != 0)
    write_window(g_window.used < 64 ? (g_window.used + 7) / 8 : 8);
  g_window = BitWindow{};
}

// A field at `bit` from `at` in `item`, `width` bits wide, of value `v`.
void bit_field_init(IlSymbol *item, uint32_t at, uint32_t bit, uint32_t width, uint64_t v) {
  if (width > 64)
    bad();
  if (g_window.used != 0 && g_window.item != item)
    flush_window();
  if (g_window.used == 0) {
    g_window.item = item;
    g_window.start = at;
    g_window.value = 0;
  }
  if (at < g_window.start)
    bad(); // a field before the bytes the window covers
  // The field's position in bits from the window's start: 4 bytes on at bit 3 gives 35.
  uint64_t pos = uint64_t(at - g_window.start) * 8 + bit;
  if (pos >= 64 && g_window.used != 0) {
    // It does not fit: the window is written and the next one begins.
    write_window((g_window.used + 7) / 8 < 8 ? (g_window.used + 7) / 8 : 8);
    g_window.start += 8;
    g_window.used = 0;
    g_window.value = 0;
    pos -= 64;
  }
  // With the window at 100 and a field at 120 the position is 160. Writing the used window leaves
  // start 108 and position 96, and one more step here gives start 116 and position 32, which is
  // 120 again.
  for (; pos >= 64; pos -= 64)
    g_window.start += 8; // an empty window moves up to the field
  // The value may carry sign bits above its width; low_bits clears those beyond the used part.
  g_window.value |= v << pos;
  uint64_t end = pos + width;
  if (end > g_window.used)
    g_window.used = static_cast<uint32_t>(end);
  if (g_window.used < 64) {
    g_window.value = low_bits(g_window.value, g_window.used);
    return;
  }
  write_window(8);
  g_window.start += 8;
  g_window.used -= 64;
  // The bits that did not fit open the next window: 10 bits at position 60 put 4 in the old window
  // and leave v >> 4 with 6 bits used. Position 0 gets here only with a width of 64; nothing is
  // left then, and the test avoids a shift by 64.
  g_window.value = g_window.used == 0 ? 0 : low_bits(v >> (64 - pos), g_window.used);
}

} // namespace

// Makes the target known to the object writer before a relocation names it. A writer_index other
// than 0 means that it is declared already. Classes 4 and 5 are declared here only when communal.
void static_declare_reference(IlSymbol *t) {
  if (t == nullptr || object_writer == nullptr || t->writer_index != 0)
    return;
  switch (t->storage_class) {
  case 4:
  case 5:
    if (t->flags & SYM_COMMUNAL)
      object_writer->declareSymbol(6, t);
    break;
  case 6:
    object_writer->declareSymbol(7, t);
    break;
  case 10:
    object_writer->declareSymbol((t->attributes & 0x00020000) ? 1 : 0, t);
    break;
  case 11:
  case 19: // an error routine of the run-time checks
    object_writer->declareSymbol(2, t);
    break;
  case 14:
    object_writer->declareSymbol(1, t);
    break;
  default:
    break;
  }
}

// Chooses the segment from the storage class and the value, reserves room where the item has
// storage of its own, and then settles the addresses that waited for it. Returns the segment.
int16_t static_item_place(IlSymbol *item, bool has_value, bool is_zero) {
  int32_t saved = item->offset;
  // static_item_init sets this bit when an address has to wait for the item.
  bool pending = (item->storage_attributes & 0x2) != 0;
  item->offset = 0;
  bool allocate = false;
  switch (item->storage_class) {
  case 4:
  case 5:
  case 7: {
    // An item of one of the unit's own data segments: class 4 always has
    // storage there, class 5 only on target 3 with an initial value.
    int32_t own =
        item->storage_class != 7 && item->wcode_segment > 0 && !(item->attributes & 0x01000000)
            ? user_data_section(item->wcode_segment)
            : 4;
    // 4 stands for no segment of the unit's own, and the general rules below then apply.
    if (own != 4) {
      item->segment = static_cast<int16_t>(own);
      if (item->storage_class == 4 || (backend_options.target == 3 && has_value))
        allocate = true;
      else
        item->flags |= SYM_COMMUNAL | SYM_PLACED;
      break;
    }
    bool communal = item->storage_class != 7 &&
                    ((item->storage_class == 4 && !has_value) ||
                     (item->storage_class == 5 && !(backend_options.target == 3 && has_value)));
    // Read-only items go to segment 2, items without a value or with a zero one to 3, the others
    // to 4.
    if (read_only(item))
      item->segment = 2;
    else if (!has_value || is_zero)
      item->segment = 3;
    else
      item->segment = 4;
    // Class 5 stays in segment 4 even when its value is zero.
    if (item->storage_class == 5 && !read_only(item))
      item->segment = 4;
    // A 16-bit item goes to a 16-bit segment of its kind (not in ELF objects).
    bool sixteen = (item->attributes & 0x01000000) && backend_options.target != 3;
    if (sixteen) {
      uint8_t kind = SEG16_BSS;
      if (read_only(item))
        kind = SEG16_CONST;
      else if ((has_value && !is_zero) || item->storage_class == 5)
        kind = SEG16_DATA;
      uint32_t bytes = item->size > 0 ? static_cast<uint32_t>(item->storage_bytes()) : 1;
      item->segment = static_cast<int16_t>(seg16_current(kind, bytes));
    }
    if (communal && item->storage_class == 4 && !has_value) {
      // Overrides the 2 chosen above for a read-only item; a 16-bit item keeps the segment it was
      // given.
      if (!sixteen)
        item->segment = 3;
      item->flags |= SYM_COMMUNAL | SYM_PLACED;
    } else if (communal) {
      item->flags |= SYM_COMMUNAL | SYM_PLACED;
    } else {
      allocate = true;
    }
    break;
  }
  case 6:
    item->segment = -1;
    item->flags |= SYM_PLACED;
    break;
  case 1:
    sym_assign_frame_offset(item->parent, item);
    break;
  case 10:
  case 12:
  case 14:
    // Must come before the test of the same bit below: without the bit the procedure is not made
    // communal, and it is declared with 0 instead of 1.
    if (item->storage_class == 10 && (item->attributes & 0x4))
      item->attributes &= ~0x00020000u;
    item->segment = sym_code_segment(item->wcode_segment);
    if (object_writer != nullptr && item->segment > 0)
      object_writer->raiseAlignment(item->segment, default_alignment(item));
    if (item->storage_class == 14 || (item->attributes & 0x00020000))
      item->flags |= SYM_COMMUNAL;
    // A procedure of a 16-bit linkage is entered through 16-bit code of its
    // own (not in ELF objects, which have no 16-bit segments).
    if (item->storage_class != 14 && backend_options.target != 3 && seg16_linkage(item) &&
        item->proc() != nullptr && item->proc()->entry16 == nullptr)
      seg16_make_entry(item);
    break;
  default:
    break;
  }
  if (allocate) {
    // An item of size 0 still takes one byte, so it does not share its offset with the next item.
    int32_t bytes = item->size > 0 ? item->storage_bytes() : 1;
    item->offset = object_writer != nullptr
                       ? static_cast<int32_t>(object_writer->alignAndReserve(
                             item->segment, default_alignment(item), static_cast<uint32_t>(bytes)))
                       : 0;
    item->flags |= SYM_PLACED;
  }
  // Comes after the offset is set, because the relocations written now refer to the item's final
  // place.
  if (pending) {
    item->storage_attributes &= ~0x2u;
    static_resolve_fixups(item, saved);
  }
  if ((item->storage_class >= 4 && item->storage_class <= 7) || item->storage_class == 11)
    lst_record_static_item(item);
  return item->segment;
}

// Writes each waiting address of this target, with the addend as its bytes and a relocation to the
// target.
void static_resolve_fixups(IlSymbol *target, int32_t) {
  for (PendingFixup &f : g_pending) {
    if (f.target != target)
      continue;
    g_waiting.erase({f.segment, f.offset});
    static_declare_reference(target);
    uint8_t bytes[4];
    uint32_t v = static_cast<uint32_t>(f.addend);
    for (int i = 0; i < 4; ++i)
      bytes[i] = uint8_t(v >> (8 * i));
    if (object_writer != nullptr && backend_options.object_wanted) {
      object_writer->emitDataAt(f.segment, f.offset, 4, 1, bytes, f.kind, target);
      // Remembered so that a value written over part of the field later can release it.
      g_addresses[{f.segment, f.offset}] = f.addend;
    }
    f.target = nullptr;
  }
}

// Writes one value, repeated count times, at an offset in an item or a member of it. A null item
// only ends a run of bit fields, and a count of 0 means 1.
void static_item_init(IlSymbol *item, int32_t off, uint8_t type, uint32_t len, int32_t count,
                      const uint8_t *value) {
  if (item == nullptr) {
    flush_window();
    return;
  }
  if (count == 0)
    count = 1;
  const IlSymbol *field = nullptr;
  // A member has no storage of its own, so its value goes to the parent with the member's offset
  // added. Members of data type 7 or 8 are bit fields and go through the window.
  if (item->flags & SYM_MEMBER) {
    if (item->data_type == 7 || item->data_type == 8)
      field = item;
    off += item->offset;
    item = item->parent;
  }
  if (g_window.used != 0 && g_window.item != item)
    flush_window();
  if (type == 0)
    type = item->data_type;
  if (!(item->flags & SYM_PLACED) || item->storage_class == 4 || item->storage_class == 5) {
    if (!(item->flags & SYM_PLACED)) {
      // Types 17 to 19 are addresses and never count as zero, even with a zero addend, since they
      // need a relocation.
      bool zero = type != 17 && type != 18 && type != 19;
      if (type == 21 || item->data_type == 21)
        zero = true;
      else if (zero)
        for (uint32_t i = 0; i < len; ++i)
          zero = zero && value[i] == 0;
      // A structure is zero only when one value covers all of it: a first
      // zero member says nothing of the others.
      if (item->data_type == 13)
        zero = zero && len == 1 && count == item->size;
      static_item_place(item, true, zero);
      if ((item->flags & SYM_COMMUNAL) && object_writer != nullptr)
        object_writer->declareSymbol(6, item);
    }
  }
  uint32_t at = static_cast<uint32_t>(item->offset + off);
  if (field != nullptr) {
    // The member's size holds its bit offset and, above, its width.
    uint64_t v;
    // Values of 1, 2 and 4 bytes are sign-extended to 64 bits; bit_field_init cuts off what
    // exceeds the field.
    switch (len) {
    case 1:
      v = static_cast<uint64_t>(int64_t(int8_t(value[0])));
      break;
    case 2:
      v = static_cast<uint64_t>(int64_t(int16_t(value[0] | value[1] << 8)));
      break;
    case 4:
      v = static_cast<uint64_t>(int64_t(int32_t(rd32(value))));
      break;
    case 8:
      v = uint64_t(rd32(value)) | uint64_t(rd32(value + 4)) << 32;
      break;
    default:
      bad();
    }
    // The low half is the bit offset and the high half the width: 0x00030005 is 3 bits wide at bit
    // 5.
    uint32_t packed = static_cast<uint32_t>(field->size);
    bit_field_init(item, at, packed & 0xFFFF, packed >> 16, v);
    return;
  }
  if (type != 20)
    lst_static_data(item, type, off, len, count, value);
  switch (type) {
  case 17:
  case 18:
  case 19: {
    if (len != 4)
      bad();
    // The value holds the addend and then a number, so 8 bytes are read although the length is 4.
    // For type 18 the number names a constant, otherwise a symbol.
    int32_t addend = static_cast<int32_t>(rd32(value));
    uint32_t number = rd32(value + 4);
    IlSymbol *target = nullptr;
    if (type == 18) {
      if (number < g_consts.size())
        target = g_consts[number].item;
    } else {
      target = sym_of_number(number);
    }
    if (target == nullptr)
      bad();
    // Only the parent has a place, so the address becomes parent plus offset: addend 4 and member
    // offset 12 give 16.
    if (target->flags & SYM_MEMBER) {
      addend += target->offset;
      target = target->parent;
    }
    uint8_t kind = item->data_type == 22 ? 4 : 1;
    // Only classes 4, 5 and 7 have to wait for a place; a target of another class can be referred
    // to at once.
    bool placed =
        (target->flags & SYM_PLACED) != 0 ||
        (target->storage_class != 4 && target->storage_class != 5 && target->storage_class != 7);
    if (!placed) {
      // This path does not pass through emit_data, so older waiting fields at the same bytes must
      // be dropped here.
      if (object_writer != nullptr && backend_options.object_wanted)
        drop_waiting_fields(item->segment, at, at + 4ull * static_cast<uint32_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        uint32_t field = at + 4u * static_cast<uint32_t>(i);
        // The size before the push is the index of the entry added on the next line, so the two
        // must keep this order.
        g_waiting[{item->segment, field}] = g_pending.size();
        g_pending.push_back({item, item->segment, field, target, addend, kind});
      }
      target->storage_attributes |= 0x2;
      return;
    }
    static_declare_reference(target);
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
      bytes[i] = uint8_t(static_cast<uint32_t>(addend) >> (8 * i));
    for (int32_t i = 0; i < count; ++i) {
      uint32_t field = at + 4u * static_cast<uint32_t>(i);
      emit_data(item, field, 4, 1, bytes, kind, target);
      // Recorded after emit_data, which releases the address fields it overlaps and would remove
      // the new record at once.
      if (object_writer != nullptr && backend_options.object_wanted &&
          !(item->flags & SYM_COMMUNAL))
        g_addresses[{item->segment, field}] = addend;
    }
    return;
  }
  case 20:
    bad();
  case 21: {
    // Type 21 is a run of zeros and its value is not read: length 4 with count 3 writes 12 bytes.
    std::vector<uint8_t> zeros(len * static_cast<uint32_t>(count), 0);
    if (!zeros.empty())
      emit_data(item, at, 1, static_cast<uint32_t>(zeros.size()), zeros.data(), 0, nullptr);
    return;
  }
  default:
    emit_data(item, at, len, static_cast<uint32_t>(count), value, 0, nullptr);
  }
}

// Enters a constant under number n. Plain numbers are kept only as a value and return null; the
// others get a class 7 symbol with storage, which is returned.
IlSymbol *sym_define_static_item(uint32_t n, uint8_t type, uint8_t kind, uint32_t len,
                                 uint32_t count, const uint8_t *value) {
  if (n == 0)
    n = g_const_highest + 1;
  if (n > SYM_NUMBER_LIMIT)
    bad();
  // Grows by half beyond the number asked for, so 100 makes room for 151 entries. The reference to
  // the entry is taken only afterwards, as the old ones may have moved.
  if (n >= g_consts.size())
    g_consts.resize(n + n / 2 + 1);
  if (n > g_const_highest)
    g_const_highest = n;
  if (count == 0)
    count = 1;
  if (type == 12)
    type = 11;
  ConstEntry &e = g_consts[n];
  e.type = type;
  e.total = static_cast<int32_t>(len * count);
  e.defined = true;
  switch (type) {
  case 1:
  case 4:
  case 5:
  case 6:
  case 22: {
    uint32_t v;
    // Only type 5 is sign-extended: the byte FF becomes FFFFFFFF for it and 255 for the others.
    if (len == 1)
      v = type == 5 ? uint32_t(int32_t(int8_t(value[0]))) : value[0];
    else if (len == 2)
      v = type == 5 ? uint32_t(int32_t(int16_t(value[0] | value[1] << 8)))
                    : uint32_t(value[0] | value[1] << 8);
    else if (len == 4 || len == 8)
      v = rd32(value);
    else
      bad();
    std::memcpy(e.value, &v, 4);
    // An 8-byte value keeps its upper half in the next 4 bytes of the entry; static_constant
    // returns only the lower ones.
    if (len == 8)
      std::memcpy(e.value + 4, value + 4, 4);
    return nullptr;
  }
  case 21:
    e.type = 6;
    return nullptr;
  case 11: {
    IlSymbol *s = sym_create(nullptr, 0, 11, static_cast<int32_t>(len), 7);
    s->flags |= 0x10;
    s->alignment = len == 4 ? 4 : len == 8 ? 8 : 16;
    std::memcpy(e.value, value, len < 16 ? len : 16);
    bool zero = true;
    // At most 10 bytes are tested. Negative zero has its sign bit set and so does not count as
    // zero.
    for (uint32_t i = 0; i < (len < 10 ? len : 10); ++i)
      zero = zero && value[i] == 0;
    // A zero constant goes to segment 3 and no bytes are written for it.
    s->segment = zero ? 3 : 2;
    if (!zero)
      s->storage_attributes |= 0x04000000;
    if (object_writer != nullptr)
      s->offset = static_cast<int32_t>(
          object_writer->alignAndReserve(s->segment, zero ? 4 : s->alignment, len));
    s->flags |= SYM_PLACED;
    if (!zero)
      emit_data(s, static_cast<uint32_t>(s->offset), len, count, value, 0, nullptr);
    lst_record_static_item(s);
    if (!zero)
      lst_static_data(s, 11, 0, len, static_cast<int32_t>(count), value);
    e.item = s;
    // Lets static_float_value get from the item back to its stored bytes.
    g_float_items[s] = n;
    return s;
  }
  case 13:
  case 24:
  case 92:
  case 9:
  case 10:
  case 30:
  case 31:
  case 32:
  case 41: {
    // The value's length counts bytes; a packed item's size counts digits.
    int32_t bytes = static_cast<int32_t>(len * count);
    // A packed value of 3 bytes has 5 digits, as one half byte holds the sign.
    IlSymbol *s = sym_create(nullptr, 0, type, type == 9 ? 2 * bytes - 1 : bytes, 7);
    s->flags |= 0x20;
    s->alignment = len <= 2 ? static_cast<uint8_t>(len) : 4;
    e.item = s;
    // Type 92 is 16-bit data: its constants go to the current CONST16 segment.
    bool sixteen = type == 92 && backend_options.target != 3;
    // Kind 1 is read-only and is placed and written right here. Other kinds leave the placing to
    // static_item_init.
    if (kind == 1) {
      s->segment = sixteen ? static_cast<int16_t>(seg16_current(SEG16_CONST, len)) : int16_t{2};
      s->storage_attributes |= 0x04000000;
      if (object_writer != nullptr)
        s->offset = static_cast<int32_t>(object_writer->alignAndReserve(
            s->segment, s->alignment, static_cast<uint32_t>(s->storage_bytes())));
      s->flags |= SYM_PLACED;
      emit_data(s, static_cast<uint32_t>(s->offset), len, count, value, 0, nullptr);
      lst_record_static_item(s);
      lst_static_data(s, type, 0, len, static_cast<int32_t>(count), value);
      // Only a single string is kept for the length queries, with its full length until a cut is
      // asked for.
      if ((type == 13 || type == 92) && count == 1)
        g_strings[s] = StringValue{std::vector<uint8_t>(value, value + len), len, 0};
    } else {
      if (type == 92)
        s->attributes |= 0x01000000;
      // A first setting only: the item is marked as not placed, so static_item_place chooses the
      // segment again from the value.
      s->segment = 4;
      s->flags &= ~SYM_PLACED;
      static_item_init(s, 0, type, len, static_cast<int32_t>(count), value);
    }
    return s;
  }
  case 17:
  case 18:
  case 19: {
    IlSymbol *s = sym_create(nullptr, 0, type, static_cast<int32_t>(len), 7);
    s->alignment = 4;
    s->segment = 2;
    s->storage_attributes |= 0x04000000;
    if (object_writer != nullptr)
      s->offset = static_cast<int32_t>(object_writer->alignAndReserve(2, 4, len));
    // Marked as placed before static_item_init runs, so the address is written at the offset
    // reserved here.
    s->flags |= SYM_PLACED;
    e.item = s;
    lst_record_static_item(s);
    static_item_init(s, 0, type, len, static_cast<int32_t>(count), value);
    return s;
  }
  default:
    bad();
  }
}

// Gives the first 4 bytes of the value and the item, which is null for a plain number. False means
// that the number was never defined.
bool static_constant(uint32_t number, int32_t *value, IlSymbol **item) {
  if (number >= g_consts.size() || !g_consts[number].defined)
    return false;
  const ConstEntry &e = g_consts[number];
  *item = e.item;
  std::memcpy(value, e.value, 4);
  return true;
}

uint8_t static_constant_type(uint32_t number) {
  return number < g_consts.size() ? g_consts[number].type : 0;
}

bool static_float_value(const IlSymbol *item, uint8_t value[16]) {
  auto it = g_float_items.find(item);
  if (it == g_float_items.end() || it->second >= g_consts.size())
    return false;
  std::memcpy(value, g_consts[it->second].value, 16);
  return true;
}

namespace {

// The first zero unit of `unit` bytes in the item's bytes.
bool cut_at_terminator(IlSymbol *item, uint8_t unit) {
  auto it = g_strings.find(item);
  if (it == g_strings.end())
    return false;
  StringValue &v = it->second;
  if (v.cut_unit == unit)
    return true;
  // Rounds down to whole units, so that 7 bytes searched in units of 2 end at 6 and the second
  // byte of a unit always exists.
  size_t n = v.bytes.size() / unit * unit;
  for (size_t i = 0; i < n; i += unit) {
    if (v.bytes[i] != 0 || (unit == 2 && v.bytes[i + 1] != 0))
      continue;
    v.length = static_cast<uint32_t>(i);
    v.cut_unit = unit;
    item->flags |= SYM_STRING_CUT;
    return true;
  }
  return false;
}

} // namespace

bool sym_const_string_length(IlSymbol *item) { return cut_at_terminator(item, 1); }
bool sym_wide_const_length(IlSymbol *item) { return cut_at_terminator(item, 2); }

// In bytes, also for 16-bit units. -1 means that no value is kept, while 0 is an empty string.
int32_t sym_const_value_length(const IlSymbol *item) {
  auto it = g_strings.find(item);
  return it == g_strings.end() ? -1 : static_cast<int32_t>(it->second.length);
}

// The pointer belongs to g_strings and must not be used after static_reset.
const uint8_t *sym_const_value(const IlSymbol *item) {
  auto it = g_strings.find(item);
  return it == g_strings.end() ? nullptr : it->second.bytes.data();
}

// Also resets the 16-bit segments, the unit's own segments and the listing, whose records refer to
// the same unit.
void static_reset() {
  g_consts.clear();
  g_float_items.clear();
  g_strings.clear();
  g_const_highest = 0;
  g_pending.clear();
  g_waiting.clear();
  g_addresses.clear();
  g_window = BitWindow{};
  seg16_reset();
  user_segments_reset();
  lst_static_reset();
}

namespace {

class StaticData final : public StaticServices {
public:
  void initial_value(const uint8_t *record, int32_t length) override {
    // The fixed part of the record is 28 bytes and the value follows it.
    if (length < 28)
      bad();
    // The item, or the member of it that the value belongs to.
    uint32_t number = rd32(record + 16) != 0 ? rd32(record + 16) : rd32(record + 4);
    IlSymbol *item = sym_of_number(number);
    if (item == nullptr)
      bad();
    uint32_t len = rd32(record + 8);
    int32_t off = static_cast<int32_t>(rd32(record + 12));
    int32_t count = 1;
    uint8_t type = record[24];
    // Type 21 brings no value bytes, so its length may exceed the record.
    if (len > static_cast<uint32_t>(length - 28) && type != 21)
      bad();
    static_item_init(item, off, type, len, count, record + 28);
  }
  void label_initial_value(const uint8_t *, int32_t) override {}
  void sym_define_static(const uint8_t *record, int32_t length) override {
    uint8_t form = record[3];
    // Form 23 has a 20-byte head with its own type, kind, length and count. In the other form the
    // head has 12 bytes and the rest is one read-only value: a record of 20 bytes holds 8.
    if (form == 23) {
      uint32_t len = rd32(record + 8);
      if (len > static_cast<uint32_t>(length - 20))
        bad();
      sym_define_static_item(rd32(record + 4), record[16], record[17], len, rd32(record + 12),
                             record + 20);
    } else {
      sym_define_static_item(rd32(record + 4), record[8], 1, static_cast<uint32_t>(length - 12), 1,
                             record + 12);
    }
  }
  // Places what has no storage yet and declares the symbols to the object writer. Communal items
  // and local procedures are collected first and declared after all the others.
  void static_finish_unit() override {
    flush_window();
    std::vector<IlSymbol *> communal;
    std::vector<IlSymbol *> local_procs;
    for (uint32_t n = 1; n <= symbol_highest; ++n) {
      IlSymbol *s = sym_of_number(n);
      if (s == nullptr || (s->flags & SYM_MEMBER) || s->storage_class == 9)
        continue;
      // Procedures count as having no storage even when marked as placed, so they go through
      // static_item_place here in any case.
      bool has_storage = (s->flags & SYM_PLACED) && s->storage_class != 10 &&
                         s->storage_class != 14 && s->storage_class != 12;
      if (!has_storage && s->storage_class != 1)
        static_item_place(s, false, false);
      if (object_writer == nullptr || s->writer_index != 0)
        continue;
      switch (s->storage_class) {
      case 4:
      case 5:
        if (s->flags & SYM_COMMUNAL)
          communal.push_back(s);
        else
          object_writer->declareSymbol(s->segment == 3 ? 5 : 4, s);
        break;
      case 6:
        object_writer->declareSymbol(7, s);
        break;
      case 10:
        // A procedure entered through a 16-bit entry: the entry is the public
        // name, the body an internal procedure.
        if (s->proc() != nullptr && s->proc()->entry16 != nullptr) {
          // The body leaves class 10 so that only the entry is declared as public.
          s->storage_class = 12;
          object_writer->declareSymbol(0, s->proc()->entry16);
        } else if (s->attributes & 0x00020000) {
          local_procs.push_back(s);
        } else {
          object_writer->declareSymbol(0, s);
        }
        break;
      case 14:
        local_procs.push_back(s);
        break;
      case 11:
      case 19: // an error routine of the run-time checks
        object_writer->declareSymbol(2, s);
        break;
      default:
        break;
      }
    }
    for (IlSymbol *s : communal)
      object_writer->declareSymbol(6, s);
    for (IlSymbol *s : local_procs)
      object_writer->declareSymbol(1, s);
    if (backend_options.source_language == 6 && unit_uses_decimal)
      sym_main_entry_external();
    sym_propagate_alias_bits();
  }
};

StaticData g_static;
StaticServices *g_current = nullptr;

} // namespace

StaticServices &static_services() { return g_current ? *g_current : g_static; }
// The caller keeps ownership and must keep the object alive while it is set; null brings back the
// built-in services.
void set_static_services(StaticServices *services) { g_current = services; }
