// Bit fields: loads and stores of a run of bits become accesses of a whole
// storage unit with shifts, masks and or.
#include "il/transform1.h"

#include "driver/messages.h"
#include "il/il.h"
#include "symbols/symbol.h"

namespace {

int field_width(const IlNode *n) { return static_cast<int>(static_cast<uint32_t>(n->size) >> 16); }
int field_bit(const IlNode *n) { return n->size & 0xFFFF; }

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
};

// The unit that holds the field and its aligned position.
Unit unit_of(const IlNode *n) {
  const IlSymbol *v = n->symbol;
  int w = field_width(n), b = field_bit(n);
  int32_t k = n->value2;
  int bytes = (b + w + 7) / 8;
  if (!packed(v) && v != nullptr) {
    if ((bytes == 2 || bytes == 3) && v->size >= k + 4)
      bytes = 4;
    else if ((bytes == 6 || bytes == 7) && v->size >= k + 8)
      bytes = 8;
  }
  if (!packed(v) && bytes > 1 && k % bytes != 0) {
    int m = bytes == 2 ? k % 2 : (bytes == 4 || bytes == 8) ? k % 4 : 0;
    if (m != 0 && k - m >= 0 && b + w + 8 * k <= 8 * (k - m + bytes)) {
      k -= m;
      b += 8 * m;
    }
  }
  return {bytes, b, k};
}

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

} // namespace

IlNode *xf_bitfield_load(IlNode *l) {
  if (as_integer(l))
    return l;
  bool is_signed = l->data_type == 7;
  int w = field_width(l);
  Unit u = unit_of(l);
  if (u.bytes != 1 && u.bytes != 2 && u.bytes != 4 && u.bytes != 8)
    msg_cannot_generate(); // fields across unit boundaries are not lowered yet
  // The load's reference of its address passes to the unit.
  IlNode *unit = unit_copy(l, l->opcode, is_signed ? 5 : 6, u.bytes,
                           l->opcode == 6 ? l->operands[0] : nullptr);
  unit->value2 = u.offset;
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
  if (u.bytes != 1 && u.bytes != 2 && u.bytes != 4 && u.bytes != 8)
    msg_cannot_generate();
  int bytes = u.bytes; // written in its own width: no byte beyond the unit
  int bits = 8 * bytes;
  // Bits of the unit outside the field, in the unit's width only.
  uint64_t keep = ones(u.bit) | (ones(bits - u.bit - w) << (u.bit + w));
  keep &= ones(bits);
  auto widened = [&](uint64_t v) {
    return bits >= 64 ? static_cast<int64_t>(v)
                      : static_cast<int64_t>(v << (64 - bits)) >> (64 - bits);
  };
  IlNode *old = s->opcode == 12 ? unit_copy(s, 30, type, bytes, nullptr)
                                : unit_copy(s, 6, type, bytes, xf_use(s->operands[1]));
  old->value2 = u.offset;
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
