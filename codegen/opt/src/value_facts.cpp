// Facts about values: known-zero high bits, boolean values, traps, sizes
// that a constant fits and expressions that may run narrower.
#include "opt/rules.h"

#include "il/il.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <bit>
#include <cstddef>

namespace {

// Answers yes-or-no questions about expression nodes by recursion over operands, switching on the
// opcode number. Most answers are conservative: an opcode without a case of its own counts as
// unknown when high bits are asked for. The boolean test falls back on the high-bit test, and both
// accept flagged symbols and relational nodes outright. Nothing here changes a node; the parent
// search also reads the walk state that walk_tree maintains.
constexpr uint32_t SYM_BOOLEAN_VALUE = 0x00040000;    // back-end flag word
constexpr uint32_t SYM_WC_BOOLEAN_VALUE = 0x00100000; // W-code attributes

// Either flag word is enough. A node with one of these opcodes but no symbol is not a source.
bool flagged_value_source(const IlNode *n) {
  switch (n->opcode) {
  case 30:
  case 6:
  case 39:
  case 41:
  case 130:
    return n->symbol != nullptr && ((n->symbol->flags & SYM_BOOLEAN_VALUE) ||
                                    (n->symbol->attributes & SYM_WC_BOOLEAN_VALUE));
  default:
    return false;
  }
}

bool is_relational(const IlNode *n) { return n->opcode >= 18 && n->opcode <= 23; }

bool int_conversion_type(uint8_t t) { return t == 2 || t == 4 || t == 5 || t == 6 || t == 22; }

bool const_nonzero(const IlNode *n) { return n->opcode == 27 && opt_const_value(n) != 0; }

} // namespace

bool il_high_bits_zero(const IlNode *n, int k) {
  // Zero or fewer bits hold trivially. The recursion below relies on this, and so must callers
  // whose k can drop below 1.
  if (k <= 0)
    return true;
  const int bits = n->size * 8;
  // A value of 0 or 1 leaves only the lowest bit open, so a 4-byte node satisfies k up to 31.
  if (flagged_value_source(n) || is_relational(n))
    return k <= bits - 1;
  switch (n->opcode) {
  case 27: {
    auto v = static_cast<uint64_t>(opt_const_value(n));
    int leading = v == 0 ? 64 : std::countl_zero(v);
    // The count is taken in 64 bits and then reduced to the node's width. For 255 in 4 bytes, 56 -
    // 32 = 24, so k up to 24 holds; a negative constant has no leading zeros and fails.
    return leading - (64 - bits) >= k;
  }
  case 44:
    return il_high_bits_zero(n->operands[0], k) || il_high_bits_zero(n->operands[1], k);
  case 45:
  case 46:
    return il_high_bits_zero(n->operands[0], k) && il_high_bits_zero(n->operands[1], k);
  case 50:
    if (n->operands[0]->opcode != 27)
      return false;
    // The constant count is added to the demand on the other operand: k = 8 with a count of 4
    // needs 12 zero bits there.
    return il_high_bits_zero(n->operands[1], k + n->operands[0]->value1);
  case 51:
    return n->operands[0]->opcode == 27 && k <= n->operands[0]->value1;
  case 65: {
    const IlNode *src = n->operands[0];
    if (!int_conversion_type(n->data_type) || !int_conversion_type(src->data_type))
      return false;
    // Bits gained by the conversion, negative when it narrows. From 1 to 4 bytes w is 24; from 4
    // to 1 it is -24.
    int w = (n->size - src->size) * 8;
    if (w > 0) {
      // Within the added bits a source of type 6 needs no proof; for the other types the source's
      // own top bit must be zero, or extension could fill them with ones.
      if (k <= w)
        return src->data_type == 6 || il_high_bits_zero(src, 1);
      return il_high_bits_zero(src, k - w);
    }
    // Here w is zero or negative, so the cut-off bits are added to the demand: 4 bytes to 1 with k
    // = 1 asks for 25 zero bits in the source.
    return il_high_bits_zero(src, k - w);
  }
  default:
    return false;
  }
}

bool il_is_boolean_valued(const IlNode *n) {
  if (flagged_value_source(n) || is_relational(n))
    return true;
  switch (n->opcode) {
  case 27: {
    int64_t v = opt_const_value(n);
    return v == 0 || v == 1;
  }
  case 14:
  case 16:
  case 45:
  case 46:
    return il_is_boolean_valued(n->operands[0]) && il_is_boolean_valued(n->operands[1]);
  case 44:
    return il_is_boolean_valued(n->operands[0]) || il_is_boolean_valued(n->operands[1]);
  default:
    // All bits but the lowest must be zero. The size test matters because size 0 would ask for -1
    // bits, which il_high_bits_zero grants.
    return n->size > 0 && il_high_bits_zero(n, n->size * 8 - 1);
  }
}

// Without deep only this node is judged, and the caller must look at the operands itself.
bool opt_tree_may_trap(const IlNode *n, bool deep) {
  if (n->data_type == 11)
    return true;
  switch (n->opcode) {
  case 6:
  case 26:
  case 39:
  case 41:
    return true;
  case 14:
  case 15:
  case 95:
    // These opcodes pass only with a nonzero constant as operand 0; an unknown value there counts
    // as a possible trap. Passing still leads to the operand check below.
    if (!const_nonzero(n->operands[0]))
      return true;
    break;
  default:
    break;
  }
  if (deep)
    for (int i = 0; i < n->operand_count; ++i)
      if (n->operands[i] != nullptr && opt_tree_may_trap(n->operands[i], true))
        return true;
  return false;
}

bool value_fits_size(int32_t low, int32_t high, int kind, const IlNode *node, bool is_signed) {
  if (node->data_type == 5 || is_signed) {
    // Both halves go through uint32_t first, so a negative low cannot spread its sign over the
    // high half.
    int64_t v = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                     static_cast<uint32_t>(low));
    switch (node->size) {
    case 1:
      return v >= -128 && v <= 127;
    case 2:
      return v >= -32768 && v <= 32767;
    case 4:
      // The high half must repeat low's sign bit: low 0x80000000 fits with high -1 but not with
      // high 0.
      return high == (low >> 31);
    case 8:
      return kind != 6 || high >= 0;
    default:
      return true;
    }
  }
  // In the unsigned reading a negative pair becomes a huge number, so -1 does not fit sizes 1, 2
  // or 4.
  uint64_t u =
      (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
  switch (node->size) {
  case 1:
    return u < 256;
  case 2:
    return u < 65536;
  case 4:
    return high == 0;
  default:
    return true;
  }
}

bool expr_narrowable(const IlNode *target, const IlNode *e, bool flag) {
  if (!int_conversion_type(e->data_type))
    return false;
  // The operands are not examined, since the result is only 0 or 1 whatever their width.
  if (is_relational(e))
    return true;
  switch (e->opcode) {
  case 6:
  case 14:
  case 15:
  case 95:
  case 24:
  case 39:
  case 41:
  case 49:
  case 51:
    return false;
  case 65: {
    const IlNode *src = e->operands[0];
    // With flag set the source must be strictly smaller than the target. A source that fails here
    // is not refused yet; its own tree is checked by the loop below.
    if (src->size < target->size || (!flag && src->size <= target->size))
      return true;
    break;
  }
  default:
    break;
  }
  for (int i = 0; i < e->operand_count; ++i)
    if (e->operands[i] != nullptr && !expr_narrowable(target, e->operands[i], flag))
      return false;
  return true;
}

IlNode *discard_parent(const IlNode *node) {
  if (!walk_state.in_stmt_walk)
    return nullptr;
  const auto &stack = walk_state.parent_stack;
  // Searches from the innermost parent outwards. Only an opcode 52 node whose first operand is
  // this very node matches, so being nested deeper inside that operand does not count.
  for (std::size_t i = stack.size(); i-- > 0;) {
    IlNode *p = stack[i];
    if (p->opcode == 52 && p->operand_count > 0 && p->operands[0] == node)
      return p;
  }
  return nullptr;
}
