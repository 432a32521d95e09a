// Bit fields: loads and stores of a run of bits become accesses of a whole
// storage unit with shifts, masks and or.
#include "il/transform1.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "opt/lists.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <vector>

namespace {

// A field's size word: its width above, its bit offset below.
int field_width(int32_t size) { return static_cast<int>(static_cast<uint32_t>(size) >> 16); }
int field_bit(int32_t size) { return size & 0xFFFF; }
int field_width(const IlNode *n) { return field_width(n->size); }
int field_bit(const IlNode *n) { return field_bit(n->size); }

bool packed(const IlSymbol *v) { return v != nullptr && v->alignment <= 1; }

// All ones in the low `bits` bits of a 64-bit word.
uint64_t ones(int bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// A copy of `n` with counts 1 as a plain access of `size` bytes; an indirect
// access reads through `address`.
IlNode *unit_copy(const IlNode *n, uint8_t op, uint8_t data_type, int32_t size, IlNode *address) {
  IlNode *u = xf_turned(n, op, 1);
  u->data_type = data_type;
  u->size = size;
  if (address != nullptr)
    xf_set_operand(u, 0, address);
  return u;
}

IlNode *shift(uint8_t op, int count, IlNode *value) {
  return xf_binary(op, xf_constant(count, 5, 4), value, value->data_type, value->size);
}

struct Unit {
  int bytes; // storage unit in bytes
  int bit;   // field offset in the unit
  int32_t offset;
  IlSymbol *member = nullptr; // the integer member that is the unit
};

// Bytes of the unit of a field of width w at bit b of byte k in item v,
// widened where the item has room.
int unit_bytes(const IlSymbol *v, int w, int b, int32_t k) {
  int bytes = (b + w + 7) / 8;
  if (!packed(v) && v != nullptr) {
    if ((bytes == 2 || bytes == 3) && v->size >= k + 4)
      bytes = 4;
    else if ((bytes == 6 || bytes == 7) && v->size >= k + 8)
      bytes = 8;
  }
  return bytes;
}

// The aligned position of a unit of `bytes` bytes that holds a field of
// width w at bit b of byte k in item v.
Unit unit_at(const IlSymbol *v, int w, int b, int32_t k, int bytes) {
  if (!packed(v) && bytes > 1 && k % bytes != 0) {
    int m = bytes == 2 ? k % 2 : (bytes == 4 || bytes == 8) ? k % 4 : 0;
    if (m != 0 && k - m >= 0 && b + w + 8 * k <= 8 * (k - m + bytes)) {
      k -= m;
      b += 8 * m;
    }
  }
  // Across units: counted from the byte that holds the field's first bit.
  if (bytes != 1 && bytes != 2 && bytes != 4 && bytes != 8 && b >= 8)
    return unit_at(v, w, b % 8, k + b / 8, unit_bytes(v, w, b % 8, k + b / 8));
  return {bytes, b, k};
}

bool is_unit_size(int32_t bytes) { return bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8; }

// The symbol whose key relates an access to the members of its item: the
// first of its alias cells, else its own symbol.
const IlSymbol *key_symbol(const IlNode *n) {
  ListCell *cells = xf_aliases(n);
  if (cells != nullptr && cells->value != nullptr)
    return static_cast<const IlSymbol *>(cells->value);
  return n->symbol;
}

Unit unit_of(const IlNode *n) {
  IlSymbol *v = n->symbol;
  int w = field_width(n), b = field_bit(n);
  int32_t k = n->value2;
  int bytes = unit_bytes(v, w, b, k);
  const IlSymbol *key = key_symbol(n);
  if (backend_options.opt_level >= 2 && v != nullptr && !packed(v) && key != nullptr) {
    for (IlSymbol *m = v->next_member; m != nullptr; m = m->next_member) {
      if (m->pending_base != key->pending_base)
        continue;
      if (m->data_type == 5 || m->data_type == 6) {
        // An integer member that holds the unit's bytes is the unit itself.
        if (is_unit_size(m->size) && m->offset <= k && k + bytes <= m->offset + m->size)
          return {m->size, b + 8 * (k - m->offset), m->offset, m};
      } else if (m->data_type == 7 || m->data_type == 8) {
        // A neighbouring field's wider unit, where the item has room for it
        // (a bit-field member's size word is that of an access).
        int other = unit_bytes(v, field_width(m->size), field_bit(m->size), m->offset);
        if ((other == 2 || other == 4) && other > bytes && v->size >= k + other)
          bytes = other;
      }
    }
  }
  return unit_at(v, w, b, k, bytes);
}

// A load of the unit as `target`, naming the covering member when there is
// one and converted from its type when that differs.
IlNode *unit_load(const IlNode *n, uint8_t op, uint8_t target, const Unit &u, IlNode *address) {
  IlNode *unit = unit_copy(n, op, target, u.bytes, address);
  unit->value2 = u.offset;
  if (u.member == nullptr)
    return unit;
  ListCell *cells = xf_aliases(unit);
  if (cells != nullptr)
    cells->value = u.member;
  if (u.member->data_type == target)
    return unit;
  unit->data_type = u.member->data_type;
  return xf_convert(unit, target, u.bytes);
}

struct Part {
  int32_t offset;
  int bytes;
};

// The units read for a field that crosses a unit boundary.
std::vector<Part> parts_of(const Unit &u) {
  int32_t k = u.offset;
  switch (u.bytes) {
  case 3:
    return {{k, 2}, {k + 2, 1}};
  case 5:
    return {{k, 4}, {k + 4, 1}};
  case 6:
    return {{k, 4}, {k + 4, 2}};
  case 7:
    return {{k, 4}, {k + 4, 2}, {k + 6, 1}};
  case 9:
    return {{k, 8}, {k + 8, 1}};
  default:
    msg_cannot_generate();
  }
}

// Bytes of the arithmetic that puts the parts together.
int working_bytes(const Unit &u, int w) { return u.bytes <= 5 && w <= 32 ? 4 : 8; }

// True when the field is a plain 1-, 2- or 4-byte integer; the node is then one.
bool as_integer(IlNode *n) {
  int w = field_width(n);
  if (field_bit(n) != 0 || (w != 8 && w != 16 && w != 32))
    return false;
  n->data_type = n->data_type == 7 ? 5 : 6;
  n->size = w / 8;
  if ((n->opcode == 12 || n->opcode == 26) && n->operands[0]->size != n->size)
    n->operands[0] = xf_convert(n->operands[0], n->data_type, n->size);
  return true;
}

// Sign-extends the low `bits` bits of `v` to 64 bits.
int64_t widened(uint64_t v, int bits) {
  return bits >= 64 ? static_cast<int64_t>(v)
                    : static_cast<int64_t>(v << (64 - bits)) >> (64 - bits);
}

// A field across units: the parts read unsigned, each moved to its place
// below the field's first bit and or-ed together, then extended.
IlNode *crossing_load(IlNode *l, const Unit &u, bool is_signed, int w) {
  int wb = working_bytes(u, w), bits = 8 * wb;
  IlNode *address = l->opcode == 6 ? l->operands[0] : nullptr;
  IlNode *acc = nullptr;
  std::vector<Part> parts = parts_of(u);
  for (size_t i = 0; i < parts.size(); ++i) {
    // The load's reference of its address passes to the first part.
    IlNode *p = unit_copy(l, l->opcode, 6, parts[i].bytes,
                          address == nullptr ? nullptr
                          : i == 0           ? address
                                             : xf_use(address));
    p->value2 = parts[i].offset;
    if (parts[i].bytes != wb)
      p = xf_convert(p, 6, wb);
    int at = 8 * (parts[i].offset - u.offset) - u.bit; // where the part's bit 0 goes
    if (i == 0)
      acc = at < 0 ? shift(51, -at, p) : p;
    else
      acc = xf_binary(45, acc, shift(50, at, p), 6, wb);
  }
  if (is_signed) {
    if (w >= bits)
      return acc;
    IlNode *up = shift(50, bits - w, acc);
    up->data_type = 5;
    return shift(49, bits - w, up);
  }
  if (w >= bits)
    return acc;
  return xf_binary(44, acc, xf_constant(widened(ones(w), bits), 6, wb), 6, wb);
}

// A store across units: each part is read, gets its share of the value's
// bits and is written back; parts after the first are new statements.
void crossing_store(IlNode *s, const Unit &u, uint8_t type, int w) {
  int wb = working_bytes(u, w);
  IlNode *v = s->operands[0];
  IlNode *address = s->opcode == 26 ? s->operands[1] : nullptr;
  bool constant = v->opcode == 27;
  uint64_t value = uint64_t(uint32_t(v->value1)) | uint64_t(uint32_t(v->value2)) << 32;
  IlNode *cv = nullptr;
  if (constant)
    il_release_node(v, true);
  else
    cv = v->size == wb && v->data_type == 6 ? v : xf_convert(v, 6, wb);
  std::vector<Part> parts = parts_of(u);
  IlNode *at = s;
  for (size_t i = 0; i < parts.size(); ++i) {
    int z = parts[i].bytes, zbits = 8 * z;
    int start = 8 * (parts[i].offset - u.offset);
    int lo = std::max(u.bit, start), hi = std::min(u.bit + w, start + zbits);
    int pb = lo - start, d = lo - u.bit;
    uint64_t field = (ones(hi - lo) << pb) & ones(zbits);
    IlNode *share;
    if (constant) {
      share = xf_constant(widened(((value >> d) << pb) & field, zbits), type, z);
    } else {
      IlNode *x = i == 0 ? cv : xf_use(cv);
      if (d != 0)
        x = shift(51, d, x);
      if (pb != 0)
        x = shift(50, pb, x);
      if (z != wb)
        x = xf_convert(x, type, z);
      share = xf_binary(44, x, xf_constant(widened(field, zbits), type, z), type, z);
    }
    IlNode *old = s->opcode == 12 ? unit_copy(s, 30, type, z, nullptr)
                                  : unit_copy(s, 6, type, z, xf_use(address));
    old->value2 = parts[i].offset;
    IlNode *kept =
        xf_binary(44, old, xf_constant(widened(~field & ones(zbits), zbits), type, z), type, z);
    IlNode *merged = xf_binary(45, kept, share, type, z);
    IlNode *target = s;
    if (i != 0) {
      target = xf_turned(s, s->opcode, s->opcode == 26 ? 2 : 1);
      if (address != nullptr)
        xf_set_operand(target, 1, xf_use(address));
      il_insert_after(target, at);
      at = target;
    }
    xf_set_operand(target, 0, merged);
    target->data_type = type;
    target->size = z;
    target->value2 = parts[i].offset;
    il_compute_height(target);
  }
}

} // namespace

IlNode *xf_bitfield_load(IlNode *l) {
  if (as_integer(l))
    return l;
  bool is_signed = l->data_type == 7;
  int w = field_width(l);
  Unit u = unit_of(l);
  if (u.bytes != 1 && u.bytes != 2 && u.bytes != 4 && u.bytes != 8) {
    IlNode *r = crossing_load(l, u, is_signed, w);
    l->operand_count = 0; // the address moved to the parts
    xf_replace(l, r);
    return r;
  }
  // The load's reference of its address passes to the unit.
  IlNode *unit =
      unit_load(l, l->opcode, is_signed ? 5 : 6, u, l->opcode == 6 ? l->operands[0] : nullptr);
  int bytes = u.bytes;
  if (bytes == 2) {
    unit = xf_convert(unit, unit->data_type, 4);
    bytes = 4;
  }
  int bits = 8 * bytes;
  IlNode *r;
  if (is_signed) {
    r = shift(49, bits - w, shift(50, bits - u.bit - w, unit));
  } else {
    uint64_t mask = ones(w >= bits ? bits : w);
    r = xf_binary(44, shift(51, u.bit, unit), xf_constant(static_cast<int64_t>(mask), 6, bytes), 6,
                  bytes);
  }
  l->operand_count = 0; // the address moved to the unit
  xf_replace(l, r);
  return r;
}

IlNode *xf_bitfield_store(IlNode *s) {
  if (as_integer(s))
    return s;
  uint8_t type = s->data_type == 7 ? 5 : 6;
  int w = field_width(s);
  Unit u = unit_of(s);
  if (u.bytes != 1 && u.bytes != 2 && u.bytes != 4 && u.bytes != 8) {
    crossing_store(s, u, type, w);
    return s;
  }
  int bytes = u.bytes; // written in its own width: no byte beyond the unit
  int bits = 8 * bytes;
  // Bits of the unit outside the field, in the unit's width only.
  uint64_t keep = ones(u.bit) | (ones(bits - u.bit - w) << (u.bit + w));
  keep &= ones(bits);
  auto widened = [&](uint64_t v) { return ::widened(v, bits); };
  IlNode *old = s->opcode == 12 ? unit_load(s, 30, type, u, nullptr)
                                : unit_load(s, 6, type, u, xf_use(s->operands[1]));
  IlNode *v = s->operands[0];
  IlNode *field;
  if (v->opcode == 27) {
    uint64_t value = uint64_t(uint32_t(v->value1)) | uint64_t(uint32_t(v->value2)) << 32;
    field = xf_constant(widened((value << u.bit) & ~keep & ones(bits)), type, bytes);
    il_release_node(v, true);
  } else {
    IlNode *cv = v->size == bytes && v->data_type == type ? v : xf_convert(v, type, bytes);
    field = xf_binary(44, shift(50, u.bit, cv),
                      xf_constant(widened(~keep & ones(bits)), type, bytes), type, bytes);
  }
  IlNode *kept = xf_binary(44, old, xf_constant(widened(keep), type, bytes), type, bytes);
  s->operands[0] = xf_binary(45, kept, field, type, bytes);
  s->data_type = type;
  s->size = bytes;
  s->value2 = u.offset;
  il_compute_height(s);
  return s;
}
