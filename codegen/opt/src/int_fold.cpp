// Integer constant folding of binary and unary nodes over constant operands.
#include "opt/rules.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/walk.h"

#include <cstdlib>
#include <type_traits>

namespace {

// A node whose line holds this value gets no division warning, though it is still marked as
// reported.
constexpr uint16_t NO_LINE = 0xFFFF;

// Refuses a division by zero, warning once per node.
bool divisor_zero(IlNode *node) {
  // The flag is set before the line test, so folding the same node again stays silent. The
  // function returns false on every path, which lets the folds write "return divisor_zero(node)"
  // and leave the division in the tree.
  if (!(node->flags & NODE_DIVISION_REPORTED)) {
    node->flags |= NODE_DIVISION_REPORTED;
    if (node->line != NO_LINE)
      msg_issue(msg_get(), node->opcode == 14 ? 22 : 23, 4);
  }
  return false;
}

// Results travel as int64_t, so a 32-bit pattern is widened by its sign whatever the node's type:
// 0xFFFFFFFF becomes -1, not 4294967295.
int64_t sext32(uint32_t v) { return static_cast<int32_t>(v); }

// Relations (operand 2 against operand 1) and bitwise operations.
template <typename U> U relation_or_logic(uint8_t opcode, U a, U b, bool cmp_signed) {
  using S = std::make_signed_t<U>;
  const auto sa = static_cast<S>(a);
  const auto sb = static_cast<S>(b);
  // Here a is operand 1 and b is operand 2, so the comparisons read backwards. Opcode 19 with a =
  // 5 and b = 7 tests 5 <= 7 and yields 1, meaning operand 2 >= operand 1.
  switch (opcode) {
  case 18:
    return b == a;
  case 23:
    return b != a;
  case 19:
    return cmp_signed ? sa <= sb : a <= b;
  case 20:
    return cmp_signed ? sa < sb : a < b;
  case 21:
    return cmp_signed ? sb <= sa : b <= a;
  case 22:
    return cmp_signed ? sb < sa : b < a;
  case 44:
    return b & a;
  case 45:
    return b | a;
  // Both callers list the opcodes they pass, so only 46 reaches this branch. An opcode added to
  // those lists without a case here would silently fold as exclusive or.
  default:
    return b ^ a;
  }
}

// Arithmetic runs on unsigned values so that overflow wraps instead of being undefined; the signed
// copies serve division, sign tests and arithmetic shifts. *out is written only when the function
// returns true.
bool fold64(IlNode *node, uint64_t a, uint64_t b, bool cmp_signed, int64_t *out) {
  const bool signed_node = node->data_type == 5;
  const auto sa = static_cast<int64_t>(a);
  const auto sb = static_cast<int64_t>(b);
  uint64_t r = 0;
  // The count is operand 1. With wrapping on, a count of 65 shifts by 1; otherwise it is reported
  // out of range and the caller picks the result. The returned count is masked either way, so the
  // C++ shift itself stays defined.
  auto shift_count = [&](bool *in_range) -> unsigned {
    if (backend_options.shift_count_wraps) {
      *in_range = true;
      return static_cast<unsigned>(a & 63);
    }
    *in_range = signed_node ? (sa < 64) : (a < 64);
    return static_cast<unsigned>(a & 63);
  };
  switch (node->opcode) {
  case 13:
    r = b + a;
    break;
  // Operand 1 is the subtrahend: a = 3 and b = 10 give 7.
  case 17:
    r = b - a;
    break;
  case 16:
    r = b * a;
    break;
  case 14:
  case 15:
  case 95: {
    if (a == 0)
      return divisor_zero(node);
    if (signed_node) {
      // Dividing the smallest int64_t by -1 overflows in C++, so -1 never reaches the operators
      // below. The quotient is a wrapping negation and the remainder is 0 for every dividend.
      if (sa == -1) {
        r = node->opcode == 14 ? 0 - b : 0;
      } else {
        int64_t q = sb / sa;
        int64_t m = sb % sa;
        if (node->opcode == 14) {
          r = static_cast<uint64_t>(q);
        } else {
          // Opcode 95 wants a remainder that is not negative, while C++ gives it the dividend's
          // sign. For -7 by 3, m is -1 and becomes 2; opcode 15 keeps -1.
          if (node->opcode == 95 && m < 0)
            m += sa < 0 ? -sa : sa;
          r = static_cast<uint64_t>(m);
        }
      }
    } else {
      r = node->opcode == 14 ? b / a : b % a;
    }
    break;
  }
  case 18:
  case 19:
  case 20:
  case 21:
  case 22:
  case 23:
  case 44:
  case 45:
  case 46:
    r = relation_or_logic(node->opcode, a, b, cmp_signed);
    break;
  case 48:
  case 50: {
    bool in_range = false;
    unsigned c = shift_count(&in_range);
    r = in_range ? b << c : 0;
    break;
  }
  case 49:
  case 51: {
    bool in_range = false;
    unsigned c = shift_count(&in_range);
    // 49 fills with the sign bit whatever the node's type, as `sar` does.
    bool arithmetic = node->opcode == 49;
    // Past the width, an arithmetic shift leaves only copies of the sign: -8 shifted by 70 gives
    // -1, and 8 gives 0. A logical shift gives 0.
    if (in_range)
      r = arithmetic ? static_cast<uint64_t>(sb >> c) : b >> c;
    else
      r = arithmetic && sb < 0 ? ~uint64_t{0} : 0;
    break;
  }
  default:
    return false;
  }
  *out = static_cast<int64_t>(r);
  return true;
}

bool fold32(IlNode *node, uint32_t a, uint32_t b, bool cmp_signed, int64_t *out) {
  const bool signed_node = node->data_type == 5;
  // When overflow must be detected at run time, a result that does not fit is left unfolded so
  // that the node and its check survive.
  const bool checked = opt_overflow_check_applies(node);
  const auto sa = static_cast<int32_t>(a);
  const auto sb = static_cast<int32_t>(b);
  const bool language8 = backend_options.source_language == 8;
  uint32_t r = 0;
  auto shift_count = [&](bool *in_range) -> unsigned {
    if (backend_options.shift_count_wraps) {
      *in_range = true;
      return a & 31;
    }
    *in_range = signed_node ? (sa < 32) : (a < 32);
    return a & 31;
  };
  switch (node->opcode) {
  case 13:
  case 94: {
    int64_t wide = int64_t{sb} + sa;
    // The sum is exact in 64 bits, so it differs from its truncated self just when 32 bits cannot
    // hold it: 2147483647 + 1 is 2147483648, which truncates to -2147483648, and the fold is
    // refused.
    if (checked && wide != static_cast<int32_t>(wide))
      return false;
    r = b + a;
    break;
  }
  case 17:
  case 93: {
    int64_t wide = int64_t{sb} - sa;
    if (checked && wide != static_cast<int32_t>(wide))
      return false;
    r = b - a;
    break;
  }
  case 16: {
    int64_t wide = int64_t{sb} * sa;
    if (signed_node && checked && wide != static_cast<int32_t>(wide))
      return false;
    r = b * a;
    break;
  }
  case 14:
  case 15:
  case 95:
    if (a == 0)
      return divisor_zero(node);
    if (signed_node) {
      // This quotient, 2147483648, has no int32_t form and the C++ division would be undefined.
      // Source language 8 takes the wrapped answer, the dividend itself with remainder 0; for
      // other languages the node stays.
      if (sa == -1 && sb == INT32_MIN) {
        if (!language8)
          return false;
        r = node->opcode == 14 ? b : 0;
      } else if (node->opcode == 14) {
        r = static_cast<uint32_t>(sb / sa);
      } else {
        int32_t m = sb % sa;
        if (node->opcode == 95 && m < 0)
          m += sa < 0 ? -sa : sa;
        r = static_cast<uint32_t>(m);
      }
    } else {
      r = node->opcode == 14 ? b / a : b % a;
    }
    break;
  // Operand 1 is scaled by the node's own value1 before operand 2 is added: a = 4, value1 = 8 and
  // b = 100 give 132.
  case 24:
    r = a * static_cast<uint32_t>(node->value1) + b;
    break;
  case 18:
  case 19:
  case 20:
  case 21:
  case 22:
  case 23:
  case 44:
  case 45:
  case 46:
    r = relation_or_logic(node->opcode, a, b, cmp_signed);
    break;
  case 48:
  case 50: {
    bool in_range = false;
    unsigned c = shift_count(&in_range);
    r = in_range ? b << c : 0;
    // Shifting back must restore the operand, or bits were lost. 0x40000000 << 1 is 0x80000000,
    // which comes back as 0xC0000000, so it is not folded. With a count out of range, only a zero
    // operand passes.
    if (signed_node && checked) {
      int32_t back = in_range ? static_cast<int32_t>(r) >> c : 0;
      if (back != sb)
        return false;
    }
    break;
  }
  case 49:
  case 51: {
    bool in_range = false;
    unsigned c = shift_count(&in_range);
    // 49 fills with the sign bit whatever the node's type, as `sar` does.
    bool arithmetic = node->opcode == 49;
    if (in_range)
      r = arithmetic ? static_cast<uint32_t>(sb >> c) : b >> c;
    else
      r = arithmetic && sb < 0 ? ~uint32_t{0} : 0;
    break;
  }
  default:
    return false;
  }
  *out = sext32(r);
  return true;
}

} // namespace

// Both the option and an overflow attachment on the node are needed. The 64-bit folds do not ask
// this and simply wrap.
bool opt_overflow_check_applies(const IlNode *n) {
  return backend_options.overflow_checking && n->attach_kind == ATTACH_OVERFLOW &&
         n->attach != nullptr &&
         (n->data_type == 5 || n->data_type == 6 || n->data_type == 9 || n->data_type == 10);
}

bool opt_fold_int_binary(IlNode *node, int64_t *result) {
  if (node->operand_count < 2)
    return false;
  // Operand 1 is the divisor, subtrahend or shift count, and operand 2 is the left-hand value.
  // Both must be constants (opcode 27), and *result is untouched on refusal.
  const IlNode *op1 = node->operands[0];
  const IlNode *op2 = node->operands[1];
  if (op1->opcode != 27 || op2->opcode != 27)
    return false;
  // Comparison signedness comes from operand 1's type, not from the node's, which describes the
  // result.
  bool cmp_signed = op1->data_type == 5;
  // The operand sizes count too: a comparison node can be small while it compares 8-byte values,
  // and cutting those to 32 bits could change the answer.
  if (node->size >= 8 || op1->size >= 8 || op2->size >= 8) {
    if (node->opcode == 24 || node->opcode == 93 || node->opcode == 94)
      return false;
    return fold64(node, static_cast<uint64_t>(opt_const_value(op1)),
                  static_cast<uint64_t>(opt_const_value(op2)), cmp_signed, result);
  }
  return fold32(node, static_cast<uint32_t>(op1->value1), static_cast<uint32_t>(op2->value1),
                cmp_signed, result);
}

bool opt_fold_int_unary(IlNode *node, int64_t *result) {
  if (node->operand_count < 1 || node->operands[0]->opcode != 27)
    return false;
  const IlNode *op = node->operands[0];
  const bool wide = node->size >= 8 || op->size >= 8;
  const uint64_t v = static_cast<uint64_t>(opt_const_value(op));
  const auto v32 = static_cast<uint32_t>(v);
  const bool checked = opt_overflow_check_applies(node);
  switch (node->opcode) {
  case 65:
    *result = static_cast<int64_t>(v);
    return true;
  // Opcode 2 negates always, opcode 1 only when the value is negative, which makes it an absolute
  // value. The sign is read at the width being folded.
  case 1:
  case 2: {
    bool negate =
        node->opcode == 2 || (wide ? static_cast<int64_t>(v) < 0 : static_cast<int32_t>(v32) < 0);
    if (wide) {
      *result = static_cast<int64_t>(negate ? 0 - v : v);
      return true;
    }
    // -2147483648 has no positive counterpart in 32 bits. Under checking the node stays; otherwise
    // the negation wraps back to the same value.
    if (checked && static_cast<int32_t>(v32) == INT32_MIN)
      return false;
    *result = sext32(negate ? 0 - v32 : v32);
    return true;
  }
  case 5: {
    auto imm = static_cast<int64_t>(node->value1);
    if (wide) {
      *result = static_cast<int64_t>(v + static_cast<uint64_t>(imm));
      return true;
    }
    // The immediate is added at 64 bits for the range test, then again at 32 bits for the wrapped
    // result.
    int64_t sum = int64_t{static_cast<int32_t>(v32)} + imm;
    if (checked && sum != static_cast<int32_t>(sum))
      return false;
    *result = sext32(v32 + static_cast<uint32_t>(imm));
    return true;
  }
  case 97:
    *result = wide ? static_cast<int64_t>(~v) : sext32(~v32);
    return true;
  default:
    return false;
  }
}

// A 64-bit value split into halves fits int32_t when the high half just repeats the low half's
// sign. Low -1 with high -1 fits; low 0x80000000 with high 0 is 2147483648 and does not.
bool opt_const_outside_int32(int32_t low, int32_t high) { return high != (low >> 31); }

// Tells whether the constant can be shifted left by count without losing bits. In a signed 4-byte
// node 31 bits are available, so 1 may shift by 30 but not by 31. Negative values are judged by
// magnitude, so a result of exactly -2147483648 is also refused.
bool opt_const_shift_fits(const IlNode *node, int32_t count) {
  int64_t v = node->opcode == 5 ? node->value1 : opt_const_value(node);
  int bits = node->size * 8;
  uint64_t magnitude = static_cast<uint64_t>(v);
  if (node->data_type == 5) {
    bits -= 1;
    if (v < 0)
      magnitude = 0 - static_cast<uint64_t>(v);
  }
  if (count < 0 || count > bits)
    return false;
  int from = bits - count;
  // The first test keeps an unsigned 8-byte value with count 0 from being shifted by 64, which C++
  // leaves undefined.
  return from >= 64 || (magnitude >> from) == 0;
}
