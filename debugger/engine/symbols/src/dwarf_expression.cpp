#include "readers/dwarf_expression.hpp"

#include <cstring>

namespace {

// The operations' codes (DWARF 5, section 7.7.1).
enum : uint8_t {
  op_addr = 0x03,
  op_deref = 0x06,
  op_const1u = 0x08,
  op_const1s = 0x09,
  op_const2u = 0x0a,
  op_const2s = 0x0b,
  op_const4u = 0x0c,
  op_const4s = 0x0d,
  op_const8u = 0x0e,
  op_const8s = 0x0f,
  op_constu = 0x10,
  op_consts = 0x11,
  op_dup = 0x12,
  op_drop = 0x13,
  op_over = 0x14,
  op_pick = 0x15,
  op_swap = 0x16,
  op_rot = 0x17,
  op_abs = 0x19,
  op_and = 0x1a,
  op_div = 0x1b,
  op_minus = 0x1c,
  op_mod = 0x1d,
  op_mul = 0x1e,
  op_neg = 0x1f,
  op_not = 0x20,
  op_or = 0x21,
  op_plus = 0x22,
  op_plus_uconst = 0x23,
  op_shl = 0x24,
  op_shr = 0x25,
  op_shra = 0x26,
  op_xor = 0x27,
  op_bra = 0x28,
  op_eq = 0x29,
  op_ge = 0x2a,
  op_gt = 0x2b,
  op_le = 0x2c,
  op_lt = 0x2d,
  op_ne = 0x2e,
  op_skip = 0x2f,
  op_lit0 = 0x30,
  op_lit31 = 0x4f,
  op_reg0 = 0x50,
  op_reg31 = 0x6f,
  op_breg0 = 0x70,
  op_breg31 = 0x8f,
  op_regx = 0x90,
  op_fbreg = 0x91,
  op_bregx = 0x92,
  op_piece = 0x93,
  op_deref_size = 0x94,
  op_nop = 0x96,
  op_call_frame_cfa = 0x9c,
  op_bit_piece = 0x9d,
  op_implicit_value = 0x9e,
  op_stack_value = 0x9f,
  op_entry_value = 0xa3,
};

// An expression stops when it runs longer than this: a branch may loop.
constexpr unsigned most_steps = 10000;

struct Reader {
  const uint8_t *at;
  const uint8_t *end;
  bool failed = false;

  bool done() const { return at >= end; }
  uint64_t fixed(unsigned size) {
    if (end - at < static_cast<ptrdiff_t>(size)) {
      failed = true;
      return 0;
    }
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
      value |= uint64_t{at[i]} << (8 * i);
    at += size;
    return value;
  }
  uint64_t uleb() {
    uint64_t value = 0;
    for (unsigned shift = 0; at < end; shift += 7) {
      const uint8_t byte = *at++;
      if (shift < 64)
        value |= uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0)
        return value;
    }
    failed = true;
    return 0;
  }
  int64_t sleb() {
    uint64_t value = 0;
    unsigned shift = 0;
    for (; at < end;) {
      const uint8_t byte = *at++;
      if (shift < 64)
        value |= uint64_t{byte & 0x7Fu} << shift;
      shift += 7;
      if ((byte & 0x80) == 0) {
        if (shift < 64 && (byte & 0x40) != 0)
          value |= ~uint64_t{0} << shift;
        return static_cast<int64_t>(value);
      }
    }
    failed = true;
    return 0;
  }
};

class Machine {
public:
  Machine(const uint8_t *operations, uint32_t length, Expression_Context &context)
      : begin_(operations), reader_{operations, operations + length}, context_(context) {}

  std::vector<uint32_t> stack;

  // Runs to the end; location operations (registers, pieces, values) fill PIECES.
  bool run(std::vector<Location_Piece> *pieces) {
    Location_Piece pending;
    bool has_pending = false;
    for (unsigned steps = 0; !reader_.done(); ++steps) {
      if (steps == most_steps)
        return false;
      const uint8_t op = *reader_.at++;
      if (op >= op_lit0 && op <= op_lit31) {
        stack.push_back(op - op_lit0);
        continue;
      }
      if (op >= op_reg0 && op <= op_reg31) {
        pending = Location_Piece{};
        pending.kind = Location_Piece::reg;
        pending.number = op - op_reg0;
        has_pending = true;
        continue;
      }
      if (op >= op_breg0 && op <= op_breg31) {
        const int64_t offset = reader_.sleb();
        uint32_t base = 0;
        if (reader_.failed || !context_.register_value(op - op_breg0, base))
          return false;
        stack.push_back(base + static_cast<uint32_t>(offset));
        continue;
      }
      switch (op) {
      case op_addr:
        stack.push_back(static_cast<uint32_t>(reader_.fixed(4)));
        break;
      case op_const1u:
        stack.push_back(static_cast<uint32_t>(reader_.fixed(1)));
        break;
      case op_const1s:
        stack.push_back(static_cast<uint32_t>(static_cast<int8_t>(reader_.fixed(1))));
        break;
      case op_const2u:
        stack.push_back(static_cast<uint32_t>(reader_.fixed(2)));
        break;
      case op_const2s:
        stack.push_back(static_cast<uint32_t>(static_cast<int16_t>(reader_.fixed(2))));
        break;
      case op_const4u:
      case op_const4s:
        stack.push_back(static_cast<uint32_t>(reader_.fixed(4)));
        break;
      case op_const8u:
      case op_const8s:
        stack.push_back(static_cast<uint32_t>(reader_.fixed(8)));
        break;
      case op_constu:
        stack.push_back(static_cast<uint32_t>(reader_.uleb()));
        break;
      case op_consts:
        stack.push_back(static_cast<uint32_t>(reader_.sleb()));
        break;
      case op_dup:
        if (!need(1))
          return false;
        stack.push_back(stack.back());
        break;
      case op_drop:
        if (!need(1))
          return false;
        stack.pop_back();
        break;
      case op_over:
        if (!need(2))
          return false;
        stack.push_back(stack[stack.size() - 2]);
        break;
      case op_pick: {
        const uint64_t index = reader_.fixed(1);
        if (index >= stack.size())
          return false;
        stack.push_back(stack[stack.size() - 1 - index]);
        break;
      }
      case op_swap:
        if (!need(2))
          return false;
        std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
        break;
      case op_rot: {
        if (!need(3))
          return false;
        const size_t n = stack.size();
        const uint32_t top = stack[n - 1];
        stack[n - 1] = stack[n - 2];
        stack[n - 2] = stack[n - 3];
        stack[n - 3] = top;
        break;
      }
      case op_deref:
      case op_deref_size: {
        const uint32_t size = op == op_deref ? 4 : static_cast<uint32_t>(reader_.fixed(1));
        if (!need(1) || size == 0 || size > 4)
          return false;
        uint8_t bytes[4] = {};
        if (!context_.read_memory(stack.back(), size, bytes))
          return false;
        uint32_t value = 0;
        std::memcpy(&value, bytes, size);
        stack.back() = value;
        break;
      }
      case op_abs:
        if (!need(1))
          return false;
        if (static_cast<int32_t>(stack.back()) < 0)
          stack.back() = 0u - stack.back();
        break;
      case op_neg:
        if (!need(1))
          return false;
        stack.back() = 0u - stack.back();
        break;
      case op_not:
        if (!need(1))
          return false;
        stack.back() = ~stack.back();
        break;
      case op_plus_uconst:
        if (!need(1))
          return false;
        stack.back() += static_cast<uint32_t>(reader_.uleb());
        break;
      case op_and:
      case op_div:
      case op_minus:
      case op_mod:
      case op_mul:
      case op_or:
      case op_plus:
      case op_shl:
      case op_shr:
      case op_shra:
      case op_xor:
      case op_eq:
      case op_ge:
      case op_gt:
      case op_le:
      case op_lt:
      case op_ne:
        if (!binary(op))
          return false;
        break;
      case op_skip:
      case op_bra: {
        const int16_t offset = static_cast<int16_t>(reader_.fixed(2));
        bool taken = op == op_skip;
        if (op == op_bra) {
          if (!need(1))
            return false;
          taken = stack.back() != 0;
          stack.pop_back();
        }
        if (taken) {
          const ptrdiff_t to = (reader_.at - begin_) + offset;
          if (to < 0 || to > reader_.end - begin_)
            return false;
          reader_.at = begin_ + to;
        }
        break;
      }
      case op_regx:
        pending = Location_Piece{};
        pending.kind = Location_Piece::reg;
        pending.number = static_cast<unsigned>(reader_.uleb());
        has_pending = true;
        break;
      case op_fbreg: {
        const int64_t offset = reader_.sleb();
        uint32_t base = 0;
        if (reader_.failed || !context_.frame_base(base))
          return false;
        stack.push_back(base + static_cast<uint32_t>(offset));
        break;
      }
      case op_bregx: {
        const unsigned number = static_cast<unsigned>(reader_.uleb());
        const int64_t offset = reader_.sleb();
        uint32_t base = 0;
        if (reader_.failed || !context_.register_value(number, base))
          return false;
        stack.push_back(base + static_cast<uint32_t>(offset));
        break;
      }
      case op_piece:
      case op_bit_piece: {
        uint64_t size = reader_.uleb();
        if (op == op_bit_piece) {
          const uint64_t offset = reader_.uleb();
          if (size % 8 != 0 || offset != 0)
            return false;
          size /= 8;
        }
        if (pieces == nullptr || size == 0 || size > 0xFFFF)
          return false;
        Location_Piece piece = has_pending ? pending : Location_Piece{};
        if (!has_pending && !stack.empty()) {
          piece.kind = Location_Piece::memory;
          piece.address = stack.back();
          stack.pop_back();
        }
        piece.size = static_cast<uint32_t>(size);
        pieces->push_back(std::move(piece));
        has_pending = false;
        stack.clear();
        break;
      }
      case op_nop:
        break;
      case op_call_frame_cfa: {
        uint32_t cfa = 0;
        if (!context_.frame_address(cfa))
          return false;
        stack.push_back(cfa);
        break;
      }
      case op_implicit_value: {
        const uint64_t size = reader_.uleb();
        if (reader_.failed || size > static_cast<uint64_t>(reader_.end - reader_.at))
          return false;
        pending = Location_Piece{};
        pending.kind = Location_Piece::implicit;
        pending.bytes.assign(reader_.at, reader_.at + size);
        reader_.at += size;
        has_pending = true;
        break;
      }
      case op_stack_value:
        if (!need(1))
          return false;
        pending = Location_Piece{};
        pending.kind = Location_Piece::computed;
        pending.value = stack.back();
        has_pending = true;
        break;
      case op_entry_value: {
        const uint64_t size = reader_.uleb();
        if (reader_.failed || size > static_cast<uint64_t>(reader_.end - reader_.at))
          return false;
        uint32_t value = 0;
        if (!context_.entry_value(reader_.at, static_cast<uint32_t>(size), value))
          return false;
        reader_.at += size;
        stack.push_back(value);
        break;
      }
      default:
        return false;
      }
      if (reader_.failed)
        return false;
    }
    if (pieces == nullptr)
      return !has_pending;
    if (has_pending) {
      if (!pieces->empty())
        return false; // a location after pieces must be a piece too
      pieces->push_back(std::move(pending));
    } else if (pieces->empty() && !stack.empty()) {
      Location_Piece piece;
      piece.kind = Location_Piece::memory;
      piece.address = stack.back();
      pieces->push_back(std::move(piece));
    } else if (pieces->empty()) {
      pieces->push_back(Location_Piece{});
    }
    return true;
  }

private:
  bool need(size_t count) const { return stack.size() >= count; }

  bool binary(uint8_t op) {
    if (!need(2))
      return false;
    const uint32_t b = stack.back();
    stack.pop_back();
    const uint32_t a = stack.back();
    const auto sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
    uint32_t r = 0;
    switch (op) {
    case op_and:
      r = a & b;
      break;
    case op_div:
      if (b == 0 || (sa == INT32_MIN && sb == -1))
        return false;
      r = static_cast<uint32_t>(sa / sb);
      break;
    case op_minus:
      r = a - b;
      break;
    case op_mod:
      if (b == 0)
        return false;
      r = a % b;
      break;
    case op_mul:
      r = a * b;
      break;
    case op_or:
      r = a | b;
      break;
    case op_plus:
      r = a + b;
      break;
    case op_shl:
      r = b >= 32 ? 0 : a << b;
      break;
    case op_shr:
      r = b >= 32 ? 0 : a >> b;
      break;
    case op_shra:
      r = static_cast<uint32_t>(b >= 32 ? (sa < 0 ? -1 : 0) : sa >> b);
      break;
    case op_xor:
      r = a ^ b;
      break;
    case op_eq:
      r = a == b;
      break;
    case op_ge:
      r = sa >= sb;
      break;
    case op_gt:
      r = sa > sb;
      break;
    case op_le:
      r = sa <= sb;
      break;
    case op_lt:
      r = sa < sb;
      break;
    case op_ne:
      r = a != b;
      break;
    default:
      return false;
    }
    stack.back() = r;
    return true;
  }

  const uint8_t *begin_;
  Reader reader_;
  Expression_Context &context_;
};

} // namespace

bool evaluate_location(const uint8_t *operations, uint32_t length, Expression_Context &context,
                       std::vector<Location_Piece> &pieces) {
  pieces.clear();
  if (operations == nullptr || length == 0)
    return false;
  Machine machine(operations, length, context);
  return machine.run(&pieces);
}

bool evaluate_value(const uint8_t *operations, uint32_t length, Expression_Context &context,
                    uint32_t &value, const std::vector<uint32_t> &pushed) {
  if (operations == nullptr || length == 0)
    return false;
  Machine machine(operations, length, context);
  machine.stack = pushed;
  std::vector<Location_Piece> pieces;
  if (!machine.run(&pieces))
    return false;
  // A value computed, or the address a location expression would give.
  if (pieces.size() != 1 || pieces[0].size != 0)
    return false;
  if (pieces[0].kind == Location_Piece::computed) {
    value = pieces[0].value;
    return true;
  }
  if (pieces[0].kind == Location_Piece::memory) {
    value = pieces[0].address;
    return true;
  }
  if (pieces[0].kind == Location_Piece::reg)
    return context.register_value(pieces[0].number, value);
  return false;
}
