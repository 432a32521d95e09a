// The HLL type table: records built from the type operators, their type
// indices and the "$$TYPES" byte stream.
#include "driver/messages.h"
#include "driver/options.h"
#include "hll_encode.h"
#include "hll_state.h"
#include "objout/hll_debug.h"
#include "symbols/symbol.h"

#include <string_view>

using hll::Bytes;

namespace {

// Collects type operators as records in one shared table, then turns that table into a numbered
// byte stream. A control call sizes the table, hll_build_type fills it one operator at a time, and
// member operators chain themselves to the aggregate opened last. Once the records are in,
// hll_assign_indices gives out type indices, and hll_type_stream encodes the records in that same
// order. An index is nothing but a record's position in the stream, so the two passes must skip
// and emit alike.
DebugTypeTable g_table;
uint32_t g_control_value = 0;

// Message 17 names the W-code record the debug data was read from.
[[noreturn]] void inconsistent() { msg_cannot_generate(); }

// HLL_BASIC overrides HLL_WRITTEN: a basic type is named by a fixed primitive code and takes
// neither an index nor a record.
bool written(const DebugTypeRecord &r) {
  return (r.flags & (HLL_WRITTEN | HLL_BASIC)) == HLL_WRITTEN;
}

bool is_structure(const DebugTypeRecord &r) { return r.kind == 56 || r.kind == 70; }

Bytes basic_body(const DebugTypeRecord &r);

// Room for `record`; the table grows in steps of 1024 records.
void ensure_room(uint32_t record) {
  DebugTypeTable &t = g_table;
  if (record < t.capacity())
    return;
  // Rounds down to a multiple of 1024 after adding more than one step: with last_anonymous at 100
  // and record 101, 1129 becomes 1024.
  uint32_t grown = (t.last_anonymous + 1029) & ~uint32_t{1023};
  // The first size follows last_anonymous, not the record asked for, so a record beyond it needs a
  // size worked out from its own number.
  if (grown <= record)
    grown = (record + 1024) & ~uint32_t{1023};
  t.records.resize(grown);
}

// Appends `record` to the chain of the current aggregate.
void append_member(uint32_t record, bool counted) {
  DebugTypeTable &t = g_table;
  if (t.current_aggregate == 0)
    inconsistent();
  const DebugTypeRecord &aggregate = t.at(t.current_aggregate);
  DebugTypeRecord &r = t.at(record);
  r.next = 0;
  // The aggregate's link holds the tail of the chain, while a member's link points back to its
  // predecessor. With aggregate 5 and members 9 and 10, the next fields run 5, 9, 10, and the link
  // of 5 ends as 10.
  r.link = aggregate.link;
  t.at(aggregate.link).next = record;
  // The reference may have moved when the chain began at the aggregate.
  t.at(t.current_aggregate).link = record;
  if (counted)
    ++t.member_counter;
}

// The aggregate starts as its own tail, so the first append_member stores into the aggregate's own
// next field without a special case. One aggregate is current at a time; opening another replaces
// it and restarts the count.
void open_aggregate(uint32_t record) {
  DebugTypeTable &t = g_table;
  DebugTypeRecord &r = t.at(record);
  r.next = 0;
  r.link = record;
  t.current_aggregate = record;
  t.member_counter = 0;
}

// Gives the primitive code of a pointer to a basic type, looking through one modifier record (kind
// 117). These codes lie 0x20 above those primitive gives for the target: a 4-byte subcode 5 is
// 0x82, a pointer to it 0xA2. An unlisted size yields 0, which hll_type_index rejects.
uint32_t primitive_pointer(const DebugTypeRecord &pointer) {
  const DebugTypeRecord *target = &g_table.at(pointer.ref);
  if (target->kind == 117)
    target = &g_table.at(target->ref);
  uint32_t size = target->size;
  switch (target->subcode) {
  case 5:
    return size == 1 ? 0xA0 : size == 2 ? 0xA1 : size == 4 ? 0xA2 : size == 8 ? 0xBB : 0;
  case 6:
    return size == 1 ? 0xA4 : size == 2 ? 0xA5 : size == 4 ? 0xA6 : size == 8 ? 0xBC : 0;
  case 11:
    return size == 4 ? 0xA8 : size == 8 ? 0xA9 : size == 10 || size == 16 ? 0xAA : 0;
  case 16:
    return 0xB7;
  default:
    inconsistent();
  }
}

// Maps subcode and size to a predefined type code, all of them below the 512 where the table's own
// indices start. A result of 0 means there is no such code and ends in the error path of
// hll_type_index.
uint32_t primitive(const DebugTypeRecord &r) {
  uint32_t size = r.size;
  switch (r.subcode) {
  case 1:
  case 7:
  case 8:
  case 9:
  case 13:
  case 14:
  case 15:
  case 21:
  case 24:
  case 91:
    return r.hll_index;
  case 5:
    return size == 1 ? 0x80 : size == 2 ? 0x81 : size == 4 ? 0x82 : size == 8 ? 0x9B : 0;
  case 6:
    return size == 1 ? 0x84 : size == 2 ? 0x85 : size == 4 ? 0x86 : size == 8 ? 0x9C : 0;
  case 11:
    return size == 4 ? 0x88 : size == 8 ? 0x89 : size == 10 || size == 16 ? 0x8A : 0;
  case 16:
    return 0x97;
  case 4:
    return primitive_pointer(r);
  default:
    return 0;
  }
}

// Modifier bits of a type reached through typedefs.
uint32_t modifier_bits(uint32_t record) {
  // The guard ends the walk after as many steps as the table has records, so a typedef chain that
  // loops back on itself cannot hang the run.
  for (uint32_t guard = 0; record != 0 && guard < g_table.capacity(); ++guard) {
    const DebugTypeRecord &r = g_table.at(record);
    if (r.kind == 117)
      return r.attr & 3;
    if (r.kind != 71)
      return 0;
    record = r.ref;
  }
  return 0;
}

// Visits the chain from the aggregate's next field to record 0, in the order the members were
// appended. The step count is bounded by the table's capacity in case the chain is circular. The
// callback must not add records, because growing the table moves them.
template <typename F> void for_each_member(const DebugTypeRecord &aggregate, F f) {
  for (uint32_t m = aggregate.next, guard = 0; m != 0 && guard < g_table.capacity();
       m = g_table.at(m).next, ++guard)
    f(m, g_table.at(m));
}

void put_class_extension(Bytes &b, const DebugTypeRecord &r) {
  if (!backend_options.class_extension || !(r.attr & 0x04))
    return;
  hll::put16(b, r.ext_a);
  hll::put16(b, r.ext_b);
  hll::put_name(b, r.ext_name);
}

// Picks the name a member record carries for its static storage. Bit 0x10 takes the member's own
// name; bit 0x08 takes the name of the symbol whose number is in count, or the member's own when
// count is 0. Otherwise the view is empty and put_name writes a single zero length byte. The view
// points into the record or symbol, so it must be used before either changes.
std::string_view static_name(const DebugTypeRecord &member) {
  if (member.attr & 0x10)
    return member.name;
  if (!(member.attr & 0x08))
    return {};
  if (member.count == 0)
    return member.name;
  const IlSymbol *s = sym_of_number(member.count);
  if (s == nullptr)
    inconsistent();
  return {s->name, s->name_length};
}

// One type record's bytes after its length.
Bytes type_body(uint32_t number) {
  DebugTypeTable &t = g_table;
  const DebugTypeRecord &r = t.at(number);
  Bytes b;
  auto index = [&](uint32_t v) { hll::put_index(b, v); };
  switch (r.kind) {
  case 55:
    b = {0x78, 0x00};
    // The size field is the whole array in bytes: bounds 1 to 10 with 4-byte elements give 40.
    hll::put32(b, (r.high - r.low + 1) * r.size);
    hll::put16(b, 0);
    index(hll_type_index(r.ref));
    hll::put_name(b, {});
    return b;
  case 56:
  case 70:
  case 110:
    // Language 2 and kind 110 use the form with one list index; other structures use the form with
    // two. The choice has to agree with the number of indices hll_assign_indices reserves and the
    // lists put_lists writes.
    if (r.kind != 110 && t.language != 2) {
      b = {0x79, 0x00};
      hll::put32(b, r.size);
      hll::put16(b, r.count);
      index(r.aux);
      // The names list directly follows the types list, so its index is one higher. An aux of 0
      // means no members, and then both indices are 0.
      index(r.aux != 0 ? r.aux + 1 : 0);
      hll::put_name(b, r.name);
      return b;
    }
    b = {0x40, uint8_t((r.kind == 110 ? 0x00 : 0x01) | (r.attr & 0x04 ? 0x02 : 0x00))};
    hll::put32(b, r.size);
    hll::put16(b, r.count);
    index(r.aux);
    hll::put_name(b, r.name);
    put_class_extension(b, r);
    return b;
  case 57:
    b = {0x7A, 0x01};
    index(hll_type_index(r.ref));
    return b;
  case 58:
    return basic_body(r);
  case 69: {
    b = {0x7B, 0x00};
    bool negative = static_cast<int32_t>(r.low) < 0;
    uint32_t base = r.size == 1 ? 0x80 : r.size == 2 ? 0x81 : r.size == 4 ? 0x82 : 0;
    if (base == 0)
      inconsistent();
    // The signed codes 0x80 to 0x82 serve when the low bound is negative; otherwise adding 4 gives
    // the unsigned ones. A 2-byte enumeration starting at 0 gets 0x81 + 4 = 0x85.
    index(negative ? base : base + 4);
    index(r.aux);
    // Bounds are written as unsigned values, so a low bound of -1 is 0xFFFFFFFF and takes the
    // 4-byte form of put_bound.
    hll::put_bound(b, r.low);
    hll::put_bound(b, r.high);
    hll::put_name(b, r.name);
    return b;
  }
  case 71:
    b = {0x5D, 0x00};
    index(hll_type_index(r.ref));
    hll::put_name(b, r.name);
    return b;
  case 72:
    b = {0x54, 0x05};
    hll::put16(b, r.count);
    hll::put16(b, r.count);
    index(r.ref != 0 ? hll_type_index(r.ref) : 0);
    index(0); // no list index is given to a procedure type
    return b;
  case 100: {
    const DebugTypeRecord *type = r.ref != 0 ? &t.at(r.ref) : nullptr;
    if (type != nullptr && type->kind == 117)
      type = &t.at(type->ref);
    bool is_signed = type != nullptr && type->subcode == 5;
    // The count packs two byte values: 0x0305 puts 3 before the 0x88 and 5 after it. The second
    // byte is 10 for a subcode 5 type and 8 for others, including a record with no type.
    return {0x5C, uint8_t(is_signed ? 10 : 8), uint8_t(r.count >> 8), 0x88, uint8_t(r.count)};
  }
  case 109:
    b = {0x41, uint8_t(r.attr & 1), uint8_t(r.protection)};
    index(hll_type_index(r.ref));
    hll::put_unsigned(b, r.aux);
    return b;
  case 111: {
    if (r.ref == 0)
      inconsistent();
    // The kind 100 record built right after this member holds its type, offset and name;
    // hll_build_type stored its number in ref.
    const DebugTypeRecord &data = t.at(r.ref);
    uint32_t mods = modifier_bits(data.ref);
    uint8_t flags = uint8_t((r.attr & 0x40 ? 0x20 : 0) | (mods & 1 ? 0x10 : 0) |
                            (mods & 2 ? 0x08 : 0) | (r.attr & 0x20 ? 0x04 : 0) |
                            (r.attr & 0x10 ? 0x02 : 0) | (r.attr & 0x08 ? 0x01 : 0));
    b = {0x46, flags, uint8_t(r.protection)};
    // A data record with an index of its own is named by it; otherwise the member refers straight
    // to the data's type.
    index(data.flags & HLL_WRITTEN ? data.hll_index : hll_type_index(data.ref));
    hll::put_unsigned(b, data.aux);
    hll::put_name(b, static_name(r));
    hll::put_name(b, data.name);
    return b;
  }
  case 112: {
    uint32_t mods = modifier_bits(r.ref);
    uint8_t flags =
        uint8_t((r.attr & 0x01 ? 0x10 : 0) | (mods & 1 ? 0x08 : 0) | (mods & 2 ? 0x04 : 0) |
                (r.attr & 0x02 ? 0x02 : 0) | (r.attr & 0x08 ? 0x01 : 0));
    b = {0x45, flags, uint8_t(r.protection), uint8_t(r.size)};
    index(hll_type_index(r.ref));
    // The extra number is present just when attr bit 0 is set, the same bit that sets 0x10 in the
    // flags byte, so a reader can tell whether to expect it.
    if (r.attr & 1)
      hll::put_unsigned(b, r.aux);
    hll::put_name(b, r.name);
    return b;
  }
  case 113:
    b = {0x43, 0x00, uint8_t(r.protection)};
    // aux was filled in by the exchange at the end of hll_assign_indices and is the index the
    // nested type had before it. The size field does not hold a size here but the record number of
    // the enclosing aggregate.
    index(r.aux);
    index(t.at(r.size).hll_index);
    return b;
  case 114:
    b = {0x42, uint8_t((r.attr >> 1) & 1)};
    index(hll_type_index(r.ref));
    hll::put_name(b, r.name);
    return b;
  case 115:
    b = {0x49, uint8_t((r.attr & 1 ? 0x09 : 0) | (r.attr & 2 ? 0x06 : 0))};
    index(hll_type_index(r.ref));
    index(hll_type_index(r.low));
    index(hll_type_index(r.high));
    return b;
  case 116:
    b = {0x48, 0x00};
    index(hll_type_index(r.ref));
    return b;
  default:
    inconsistent();
  }
}

Bytes basic_body(const DebugTypeRecord &r) {
  Bytes b;
  // Scaled binary numbers: the upper half of second goes out as one byte and the lower half with
  // 128 added. A second of 0x000F0002 gives 15 and 130, and a lower half of 0xFFFE (-2) gives 126
  // once cut to a byte.
  if (r.data_type == 10 && (r.attr & 1)) {
    static const uint16_t codes[2][3] = {{0x80, 0x81, 0x82}, {0x84, 0x85, 0x86}};
    uint32_t size = r.size;
    int which = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : -1;
    if (which < 0 || (r.subcode != 5 && r.subcode != 6))
      inconsistent();
    b = {0x51, 0x08};
    hll::put16(b, codes[r.subcode == 6][which]);
    hll::put8(b, r.second >> 16);
    hll::put8(b, (r.second & 0xFFFF) + 128);
    return b;
  }
  if (r.data_type == 30 && (r.subcode == 9 || r.subcode == 10)) {
    b = {0x51, uint8_t(r.subcode == 9 ? 1 : 0)};
    hll::put16(b, 0);
    // size packs two numbers in the same way as second does above, with the lower half again
    // biased by 128.
    hll::put8(b, r.size >> 16);
    hll::put8(b, (r.size & 0xFFFF) + 128);
    return b;
  }
  if (r.data_type == 30 && r.subcode == 29) {
    b = {0x62, 0x00};
    // The length is stated as twice the size, so a size of 10 is written as 20.
    hll::put_unsigned(b, r.size * 2);
    return b;
  }
  if (r.data_type == 30 && r.subcode == 34) {
    b = {0x60, uint8_t(r.low & 0x04 ? 0 : 1)};
    hll::put_unsigned(b, r.size);
    return b;
  }
  // What is left carries its encoding in the operator's constant bytes, which are copied unchanged
  // behind their length.
  b = {0x61, 0x00};
  hll::put_unsigned(b, static_cast<uint32_t>(r.constant.size()));
  b.insert(b.end(), r.constant.begin(), r.constant.end());
  return b;
}

} // namespace

// A record number outside the table ends the run instead of reading past it. The reference
// returned is good only until the table next grows, so allocate first and take references
// afterwards.
DebugTypeRecord &DebugTypeTable::at(uint32_t record) {
  if (record >= records.size())
    inconsistent();
  return records[record];
}

DebugTypeTable &hll_type_table() { return g_table; }

// Puts back a default table, which also drops the language; dbg_init_unit has to set it again
// before records are encoded.
void hll_reset_types() {
  g_table = DebugTypeTable{};
  g_control_value = 0;
}

void dbg_control(uint32_t code, uint32_t value) {
  switch (code) {
  case 11:
    return;
  case 12:
    if (value == 0)
      return;
    // One extra entry because record 0 means "none". The sum is done in 64 bits so that the
    // largest 32-bit value does not wrap to 0.
    g_table.records.assign(uint64_t{value} + 1, DebugTypeRecord{});
    g_table.type_map.assign(uint64_t{value} + 1, 0);
    g_table.n = value;
    g_table.named_count = 0;
    // Records 1 to value are kept for numbered types and anonymous ones start at value + 1. With a
    // value of 50, the first member record is 51.
    g_table.last_anonymous = value;
    return;
  case 13:
    g_control_value = value;
    return;
  default:
    inconsistent();
  }
}

uint32_t hll_control_value() { return g_control_value; }

// Returns the record for a type number, creating it on first mention, so a type can be referred to
// before its operator arrives. Numbers 40, 12, 40 give records 1, 2, 1. Number 0 asks for a fresh
// anonymous record.
uint32_t dbg_alloc_type_record(uint32_t type_number) {
  DebugTypeTable &t = g_table;
  if (type_number != 0) {
    if (type_number >= t.type_map.size())
      inconsistent(); // the control record announced fewer type numbers
    uint32_t &mapped = t.type_map[type_number];
    if (mapped == 0) {
      mapped = ++t.named_count;
      // Growing the records leaves type_map where it is, so the mapped reference stays usable
      // after this call.
      ensure_room(mapped);
    }
    return mapped;
  }
  uint32_t record = t.last_anonymous + 1;
  ensure_room(record);
  t.last_anonymous = record;
  return record;
}

uint32_t hll_build_type(uint8_t op, const HllTypeOperands &v) {
  DebugTypeTable &t = g_table;
  // Members, parameters and enumerators have no type number of their own. Kind 110 lies within the
  // range but is a type that others refer to, so it keeps its number.
  bool anonymous = op == 100 || op == 101 || op == 104 || (op >= 109 && op <= 114 && op != 110);
  uint32_t number = dbg_alloc_type_record(anonymous ? 0 : v.type_number);
  // Taken after the allocation, which may move the records; nothing below allocates again, so the
  // reference holds to the end.
  DebugTypeRecord &r = t.at(number);
  r.kind = op;
  r.flags |= HLL_WRITTEN;
  switch (op) {
  case 55:
    r.ref = v.ref;
    r.size = v.size;
    r.high = v.high;
    r.low = v.low;
    r.attr = v.attr;
    break;
  case 56:
  case 70:
  case 110:
    r.size = v.size;
    r.attr = v.attr;
    r.name = v.name;
    if (backend_options.class_extension) {
      r.ext_a = v.ext_a;
      r.ext_b = v.ext_b;
      r.ext_name = v.ext_name;
    }
    open_aggregate(number);
    break;
  case 57: {
    r.ref = v.ref;
    r.attr = v.attr;
    r.subcode = 4;
    r.size = 4;
    r.flags |= HLL_POINTER;
    const DebugTypeRecord &target = t.at(v.ref);
    // A pointer to a basic type has a primitive code and needs no record, but a pointer to a
    // pointer does. The test reads the target's flags as they are now, so a pointer to a type not
    // built yet gets a record of its own.
    if ((target.flags & (HLL_BASIC | HLL_POINTER)) == HLL_BASIC)
      r.flags |= HLL_BASIC;
    break;
  }
  case 58:
    r.size = v.size;
    r.data_type = v.data_type;
    if (v.data_type == 30) {
      r.subcode = v.subcode;
      // These four subcodes have an encoding in basic_body and stay written; other subcodes become
      // basic and are named by code.
      if (v.subcode == 34)
        r.low = v.low;
      if (v.subcode == 1)
        r.flags = HLL_BASIC;
      else if (v.subcode != 9 && v.subcode != 10 && v.subcode != 29 && v.subcode != 34)
        r.flags |= HLL_BASIC;
    } else if (v.data_type == 10) {
      r.subcode = v.subcode;
      r.attr = v.attr;
      r.second = v.second;
      r.constant = v.constant;
    } else {
      r.constant = v.constant;
    }
    break;
  case 69:
    r.size = v.size;
    r.attr = v.attr;
    r.count = v.count;
    r.low = v.low;
    r.high = v.high;
    r.name = v.name;
    open_aggregate(number);
    break;
  case 71:
    r.ref = v.ref;
    r.size = v.ref != 0 ? t.at(v.ref).size : 0;
    r.name = v.name;
    break;
  case 72:
    r.ref = v.ref;
    r.count = v.count;
    r.protection = v.protection;
    r.attr = v.attr;
    open_aggregate(number);
    break;
  case 100:
    r.ref = v.ref;
    r.attr = v.attr;
    r.count = v.count;
    r.aux = v.aux;
    r.name = v.name;
    // Without this attr bit the data gets no index or record, and its users refer to its type
    // directly.
    if (!(v.attr & 0x40000000u))
      r.flags &= uint8_t(~HLL_WRITTEN);
    // Data that follows a kind 111 member belongs to that member and stays out of the chain, so
    // the pair counts as one member.
    if (t.pending_member != 0) {
      t.at(t.pending_member).ref = number;
      t.pending_member = 0;
    } else {
      append_member(number, true);
    }
    break;
  case 101:
    r.aux = v.aux;
    r.name = v.name;
    r.flags &= uint8_t(~HLL_WRITTEN);
    append_member(number, false);
    break;
  case 104:
    r.ref = v.ref;
    r.attr = v.attr;
    r.name = v.name;
    r.flags &= uint8_t(~HLL_WRITTEN);
    append_member(number, false);
    break;
  case 109:
    r.ref = v.ref;
    r.protection = v.protection;
    r.aux = v.aux;
    r.attr = v.attr;
    append_member(number, true);
    break;
  case 111:
    r.protection = v.protection;
    r.attr = v.attr;
    r.count = v.count;
    r.name = v.name;
    append_member(number, true);
    t.pending_member = number;
    break;
  case 112:
    r.ref = v.ref;
    r.protection = v.protection;
    r.attr = v.attr;
    r.size = v.size;
    r.aux = v.aux;
    r.name = v.name;
    append_member(number, true);
    break;
  case 113:
    r.ref = v.ref;
    r.protection = v.protection;
    r.attr = v.attr;
    // Remembers the enclosing aggregate, which is no longer current when the record is encoded.
    r.size = t.current_aggregate;
    r.aux = 0;
    append_member(number, true);
    break;
  case 114:
    r.ref = v.ref;
    r.attr = v.attr;
    r.name = v.name;
    append_member(number, true);
    break;
  case 115:
    r.ref = v.ref;
    r.low = v.low;
    r.high = v.high;
    r.attr = v.attr;
    r.subcode = 4;
    r.size = 4;
    break;
  case 116:
    r.ref = v.ref;
    r.subcode = 4;
    r.size = 4;
    break;
  case 117: {
    r.ref = v.ref;
    r.attr = v.attr & 3;
    uint8_t target_flags = t.at(v.ref).flags;
    // Plain assignment drops HLL_WRITTEN: a modifier has no record and hll_type_index looks
    // through it. The flags are copied from the target now, so a basic target must have been built
    // first.
    r.flags = uint8_t(target_flags & (HLL_BASIC | HLL_POINTER));
    break;
  }
  default:
    inconsistent();
  }
  return number;
}

void dbg_end_aggregate() {
  DebugTypeTable &t = g_table;
  // Parameters and enumerators are not counted: those aggregates keep the
  // count their operator gave.
  if (t.current_aggregate != 0) {
    DebugTypeRecord &aggregate = t.at(t.current_aggregate);
    if (aggregate.kind != 69 && aggregate.kind != 72)
      aggregate.count = t.member_counter;
  }
  t.member_counter = 0;
  // With no current aggregate, a stray member operator fails in append_member instead of joining
  // the previous chain.
  t.current_aggregate = 0;
}

// Turns a record number into the index other records use: a primitive code for basic types, the
// target's index for an unwritten modifier, else the record's own. Own indices exist only after
// hll_assign_indices; a 0 here means the type was never numbered and ends the run.
uint32_t hll_type_index(uint32_t record) {
  const DebugTypeRecord &r = g_table.at(record);
  uint32_t result = 0;
  if (!(r.flags & HLL_BASIC)) {
    result = r.kind == 117 && !(r.flags & HLL_WRITTEN) ? g_table.at(r.ref).hll_index : r.hll_index;
  } else {
    const DebugTypeRecord *p = &r;
    if (p->kind == 117)
      p = &g_table.at(p->ref);
    result = primitive(*p);
  }
  if (result == 0)
    inconsistent();
  return result;
}

// Numbers the records from 512 in the order hll_type_stream writes them: the type, its lists, its
// members, and a kind 111 member's data directly after that member. A structure with two written
// members in a two-list language takes 512, its lists 513 and 514, its members 515 and 516, and
// the next type 517.
void hll_assign_indices() {
  DebugTypeTable &t = g_table;
  uint32_t k = 0;
  for (uint32_t n = 1; n <= t.named_count; ++n) {
    DebugTypeRecord &r = t.at(n);
    if (!written(r))
      continue;
    r.hll_index = 512 + k++;
    if (r.next != 0) {
      if (is_structure(r)) {
        r.aux = 512 + k;
        k += t.language == 2 ? 1 : 2;
      } else if (r.kind == 69 || r.kind == 110) {
        r.aux = 512 + k++;
      }
    }
    // Enumerators and parameters get no records, so nothing in these chains is numbered.
    if (r.kind == 69 || r.kind == 72)
      continue;
    for_each_member(r, [&](uint32_t, DebugTypeRecord &m) {
      if (!written(m))
        return;
      m.hll_index = 512 + k++;
      if (m.kind == 111 && m.ref != 0 && written(t.at(m.ref)))
        t.at(m.ref).hll_index = 512 + k++;
    });
  }
  // Runs after all numbering because a nested type may come later than the record that names it.
  for (uint32_t n = t.n + 1; n <= t.last_anonymous; ++n) {
    DebugTypeRecord &d = t.at(n);
    if (d.kind != 113 || d.ref == 0)
      continue;
    DebugTypeRecord *type = &t.at(d.ref);
    if (type->kind == 117 && !(type->flags & HLL_WRITTEN) && type->ref != 0)
      type = &t.at(type->ref);
    uint8_t kind = type->kind;
    if (kind == 56 || kind == 69 || kind == 70 || kind == 71 || kind == 110) {
      // Exchanges the indices: if the nested type was 520 and this record 515, the record keeps
      // 520 in aux and other references to the type now resolve to 515. Stream positions do not
      // change.
      d.aux = type->hll_index;
      type->hll_index = d.hll_index;
    }
  }
}

namespace {

void put_record(Bytes &stream, const Bytes &body) {
  hll::put_index(stream, static_cast<uint32_t>(body.size()));
  stream.insert(stream.end(), body.begin(), body.end());
  // dbg_end_unit copies this total into the OMF unit record, so type records must be written
  // through here.
  ++g_table.records_written;
}

// Writes the list records that follow an aggregate, in the order their indices were reserved:
// types, then names unless the language is 2, or a single list for enumerations and kind 110. A
// procedure type gets none.
void put_lists(Bytes &stream, DebugTypeRecord &r) {
  auto list = [&](uint8_t kind, auto item) {
    Bytes b = {0x7F, kind};
    for_each_member(r, [&](uint32_t, DebugTypeRecord &m) { item(b, m); });
    put_record(stream, b);
  };
  auto types = [&](Bytes &b, const DebugTypeRecord &m) {
    hll::put_index(b, m.flags & HLL_WRITTEN ? m.hll_index : hll_type_index(m.ref));
  };
  auto names = [&](Bytes &b, const DebugTypeRecord &m) {
    const DebugTypeRecord &source = m.kind == 111 && m.ref != 0 ? g_table.at(m.ref) : m;
    hll::put_name(b, source.name);
    // The offset takes the 4-byte form whatever its value, unlike put_unsigned, which would
    // shorten a small one.
    hll::put8(b, 0x86);
    hll::put32(b, source.aux);
  };
  auto enumerators = [&](Bytes &b, DebugTypeRecord &m) {
    hll::put_name(b, m.name);
    hll::put8(b, 0x8A);
    hll::put32(b, m.aux);
    // Changes the record's kind as it is listed, so producing the stream alters the table; this is
    // why the members are passed as non-const.
    m.kind = 125;
  };
  if (is_structure(r)) {
    list(1, types);
    if (g_table.language != 2)
      list(2, names);
  } else if (r.kind == 69) {
    list(3, enumerators);
  } else if (r.kind == 110) {
    list(1, types);
  }
}

} // namespace

// Encodes the whole table and must run after hll_assign_indices, since the bodies embed indices.
// Any change to what is skipped or emitted here must be made there too, or later references point
// at the wrong records.
std::vector<uint8_t> hll_type_stream() {
  DebugTypeTable &t = g_table;
  Bytes stream;
  for (uint32_t n = 1; n <= t.named_count; ++n) {
    DebugTypeRecord &r = t.at(n);
    if (!written(r))
      continue;
    put_record(stream, type_body(n));
    if (r.next != 0)
      put_lists(stream, r);
    if (r.kind == 69 || r.kind == 72)
      continue;
    for_each_member(r, [&](uint32_t m, const DebugTypeRecord &member) {
      if (!written(member))
        return;
      put_record(stream, type_body(m));
      if (member.kind == 111 && member.ref != 0 && written(t.at(member.ref)))
        put_record(stream, type_body(member.ref));
    });
  }
  return stream;
}
