/*
 * Evaluates DWARF expressions on a stack machine whose generic type is 32 bits wide. The two entry
 * points each build a Machine, which decodes operations through a Reader and asks the
 * Dwarf_Context for registers, memory and frame data. Operations that name a location or finished
 * value leave it pending until a piece operation or the end of the expression stores it. A
 * truncated operand, a missing stack value, a type mismatch or a refusal by the context ends the
 * run with false. evaluate_value reduces the resulting pieces to one 32-bit word.
 */
#include "readers/dwarf_expression.hpp"

#include <algorithm>
#include <cmath>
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
  op_const_type = 0xa4,
  op_regval_type = 0xa5,
  op_deref_type = 0xa6,
  op_convert = 0xa8,
  op_reinterpret = 0xa9,
  op_parameter_ref = 0xfa, // DW_OP_GNU_parameter_ref, its parameter's key a u32 in the twin
};

// Base-type encodings (DW_ATE_*) a typed operation names.
enum : uint8_t {
  ate_boolean = 0x02,
  ate_float = 0x04,
  ate_signed = 0x05,
  ate_signed_char = 0x06,
  ate_unsigned = 0x07,
  ate_unsigned_char = 0x08,
};

// A value of the stack: of the generic type (the address size, as every
// untyped operation has it), or of a base type a typed operation named.
struct Value {
  uint64_t bits = 0;    // an integer's, sign-extended for a signed type
  long double real = 0; // a floating type's
  uint8_t encoding = 0; // 0: the generic type
  uint8_t size = 4;

  static Value generic(uint32_t word) {
    Value v;
    v.bits = word;
    return v;
  }
  bool is_generic() const { return encoding == 0; }
  bool is_float() const { return encoding == ate_float; }
  bool is_signed() const { return encoding == ate_signed || encoding == ate_signed_char; }
  // A floating value goes through int64_t so that a negative one keeps its two's complement form:
  // -1.5 gives 0xFFFFFFFF.
  uint32_t word() const { return is_float() ? uint32_t(int64_t(real)) : uint32_t(bits); }
  bool truth() const { return is_float() ? real != 0 : (bits & mask()) != 0; }
  // Size 1 gives 0xFF. Eight bytes need their own case, because shifting a 64-bit value by 64 is
  // undefined.
  uint64_t mask() const { return size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1; }
  // Made to fit the type: an integer cut to its size and extended by its sign.
  Value &fit() {
    // Sizes 4 and 8 round to float and double after each operation; the longer types keep the full
    // long double.
    if (is_float()) {
      if (size == 4)
        real = static_cast<float>(real);
      else if (size == 8)
        real = static_cast<double>(real);
      return *this;
    }
    if (is_generic()) {
      // Generic values are stored zero-extended, so operations that need a sign must recover it
      // from bit 31.
      bits = uint32_t(bits);
      return *this;
    }
    // For a signed one-byte type, 0x1FF is cut to 0xFF; its top bit is set, so bits becomes all
    // ones, which is -1.
    bits &= mask();
    if (is_signed() && size < 8 && (bits >> (8 * size - 1)) != 0)
      bits |= ~mask();
    return *this;
  }
  // The value's bytes as its type holds them.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(size == 0 ? 4 : size, 0);
    if (is_float()) {
      if (size == 4) {
        const float f = static_cast<float>(real);
        std::memcpy(out.data(), &f, 4);
      } else if (size == 8) {
        const double d = static_cast<double>(real);
        std::memcpy(out.data(), &d, 8);
      } else {
        const long double e = real;
        // The value occupies ten bytes; the rest of a 12- or 16-byte type stays zero.
        std::memcpy(out.data(), &e, std::min<size_t>(out.size(), 10));
      }
      return out;
    }
    // Low byte first; bytes past the eighth stay zero.
    for (size_t i = 0; i < out.size() && i < 8; ++i)
      out[i] = static_cast<uint8_t>(bits >> (8 * i));
    return out;
  }
  // A value of the type ENCODING and SIZE made of BYTES (as many as the type has).
  static Value of_bytes(uint8_t encoding, uint8_t size, const uint8_t *bytes, size_t count) {
    // A floating value given too few bytes stays 0. Integers take at most eight bytes, low byte
    // first, and fit() then applies the size and sign: a signed byte 0xFE becomes -2.
    Value v;
    v.encoding = encoding;
    v.size = size;
    if (encoding == ate_float) {
      if (size == 4 && count >= 4) {
        float f;
        std::memcpy(&f, bytes, 4);
        v.real = f;
      } else if (size == 8 && count >= 8) {
        double d;
        std::memcpy(&d, bytes, 8);
        v.real = d;
      } else if (count >= 10) {
        long double e = 0;
        std::memcpy(&e, bytes, 10);
        v.real = e;
      }
      return v;
    }
    for (size_t i = 0; i < count && i < 8; ++i)
      v.bits |= uint64_t{bytes[i]} << (8 * i);
    return v.fit();
  }
  // Converted to the type ENCODING and SIZE (0 and 4 the generic type).
  Value converted(uint8_t to_encoding, uint8_t to_size) const {
    Value v;
    v.encoding = to_encoding;
    v.size = to_encoding == 0 ? 4 : to_size;
    // Integer bits already carry their sign extension, so a signed source is read through int64_t
    // and any other as unsigned. A floating source is cut towards zero, so 3.7 becomes 3. The
    // final fit narrows the result: -1 as an unsigned two-byte type is 0xFFFF.
    if (v.is_float())
      v.real = is_float()    ? real
               : is_signed() ? static_cast<long double>(int64_t(bits))
                             : static_cast<long double>(bits);
    else
      v.bits = is_float() ? static_cast<uint64_t>(static_cast<int64_t>(real)) : bits;
    return v.fit();
  }
};

// An expression stops when it runs longer than this: a branch may loop.
constexpr unsigned most_steps = 10000;

// A little-endian cursor that does not move past end. A read that finds too few bytes returns 0
// and sets failed, which stays set, so callers may read several operands and test once.
struct Reader {
  const uint8_t *at;
  const uint8_t *end;
  bool failed = false;

  bool done() const { return at >= end; }
  uint64_t fixed(unsigned size) {
    // Compares the bytes left instead of advancing first, which could form a pointer beyond the
    // buffer.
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
    // Seven bits per byte, lowest group first: E5 8E 26 is 624485. Bits past the 64th are dropped,
    // but their bytes are still consumed so that the next operand starts in the right place.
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
        // Bit 0x40 of the last byte is the sign and is spread upwards: 7F gives -1, and 80 7F
        // gives -128.
        if (shift < 64 && (byte & 0x40) != 0)
          value |= ~uint64_t{0} << shift;
        return static_cast<int64_t>(value);
      }
    }
    failed = true;
    return 0;
  }
};

// Borrows the operation bytes and the context, so both must outlive it.
class Machine {
public:
  Machine(const uint8_t *operations, uint32_t length, Dwarf_Context &context)
      : begin_(operations), reader_{operations, operations + length}, context_(context) {}

  // Open to callers so that evaluate_value can place starting values before run.
  std::vector<Value> stack;

  // Runs to the end; location operations (registers, pieces, values) fill PIECES.
  bool run(std::vector<Location_Piece> *pieces) {
    // Holds a register, implicit or computed result until a piece operation or the end takes it.
    // While it is set, it wins over whatever is on the stack.
    Location_Piece pending;
    bool has_pending = false;
    for (unsigned steps = 0; !reader_.done(); ++steps) {
      // Allows most_steps operations and refuses the next one.
      if (steps == most_steps)
        return false;
      const uint8_t op = *reader_.at++;
      if (op >= op_lit0 && op <= op_lit31) {
        push(op - op_lit0);
        continue;
      }
      if (op >= op_reg0 && op <= op_reg31) {
        // Starting from a fresh piece clears bytes or values left by an earlier location
        // operation.
        pending = Location_Piece{};
        pending.kind = Location_Piece::reg;
        pending.number = op - op_reg0;
        has_pending = true;
        continue;
      }
      if (op >= op_breg0 && op <= op_breg31) {
        const int64_t offset = reader_.sleb();
        uint32_t base = 0;
        // The failure test comes first so that the context is not asked on the strength of a
        // truncated operand.
        if (reader_.failed || !context_.register_value(op - op_breg0, base))
          return false;
        // Addition wraps at 32 bits, so negative offsets work: base 0x1000 with -8 gives 0xFF8.
        push(base + static_cast<uint32_t>(offset));
        continue;
      }
      switch (op) {
      case op_addr:
        // The address in the expression is shifted by the context's link distance before use.
        push(static_cast<uint32_t>(reader_.fixed(4)) + context_.link_distance());
        break;
      case op_const1u:
        push(static_cast<uint32_t>(reader_.fixed(1)));
        break;
      case op_const1s:
        // Signed operands are extended to 32 bits: 0xFF becomes 0xFFFFFFFF.
        push(static_cast<uint32_t>(static_cast<int8_t>(reader_.fixed(1))));
        break;
      case op_const2u:
        push(static_cast<uint32_t>(reader_.fixed(2)));
        break;
      case op_const2s:
        push(static_cast<uint32_t>(static_cast<int16_t>(reader_.fixed(2))));
        break;
      case op_const4u:
      case op_const4s:
        push(static_cast<uint32_t>(reader_.fixed(4)));
        break;
      case op_const8u:
      case op_const8s:
        // Generic values are 32 bits wide, so the upper half of an eight-byte constant is dropped.
        push(static_cast<uint32_t>(reader_.fixed(8)));
        break;
      case op_constu:
        push(static_cast<uint32_t>(reader_.uleb()));
        break;
      case op_consts:
        push(static_cast<uint32_t>(reader_.sleb()));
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
        // Index 0 is the top of the stack. This one test also covers an empty stack.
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
        // The top goes to third place and the two below move up: 1, 2, 3 with 3 on top becomes 3,
        // 1, 2 with 2 on top.
        const Value top = stack[n - 1];
        stack[n - 1] = stack[n - 2];
        stack[n - 2] = stack[n - 3];
        stack[n - 3] = top;
        break;
      }
      case op_deref:
      case op_deref_size:
      case op_deref_type: {
        // The size byte precedes the type in the stream, so it must be read first.
        const uint32_t size = op == op_deref ? 4 : static_cast<uint32_t>(reader_.fixed(1));
        uint8_t encoding = 0, type_size = 4;
        if (op == op_deref_type && !type(encoding, type_size))
          return false;
        // The upper limit is the size of the buffer below. A truncated size operand reads as 0 and
        // is refused here as well.
        if (!need(1) || size == 0 || size > 16)
          return false;
        uint8_t bytes[16] = {};
        if (!context_.read_memory(stack.back().word(), size, bytes))
          return false;
        stack.back() = op == op_deref_type ? Value::of_bytes(encoding, type_size, bytes, size)
                                           : Value::generic(word_of(bytes, size));
        break;
      }
      case op_abs:
      case op_neg:
      case op_not:
        if (!need(1) || !unary(op, stack.back()))
          return false;
        break;
      case op_plus_uconst:
        // The addend is an integer, so a floating top is refused. Other types are kept and wrap at
        // their own width: generic 0xFFFFFFFF plus 2 is 1.
        if (!need(1) || stack.back().is_float())
          return false;
        stack.back().bits += reader_.uleb();
        stack.back().fit();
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
          // The condition is popped whether or not the branch is taken, which keeps the stack
          // depth the same on both paths.
          taken = stack.back().truth();
          stack.pop_back();
        }
        if (taken) {
          // The offset counts from the byte after the operand. A skip at byte 4 has its next
          // operation at 7, so -7 leads to byte 0. Landing exactly on the end is allowed and
          // finishes the run.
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
        push(base + static_cast<uint32_t>(offset));
        break;
      }
      case op_bregx: {
        const unsigned number = static_cast<unsigned>(reader_.uleb());
        // Both operands are read before the test, since failed is kept from either read.
        const int64_t offset = reader_.sleb();
        uint32_t base = 0;
        if (reader_.failed || !context_.register_value(number, base))
          return false;
        push(base + static_cast<uint32_t>(offset));
        break;
      }
      case op_regval_type: {
        // The register's raw bytes are taken, not its 32-bit word, so that wide and floating
        // registers keep their full value.
        const unsigned number = static_cast<unsigned>(reader_.uleb());
        uint8_t encoding = 0, size = 4;
        std::vector<uint8_t> bytes;
        if (reader_.failed || !type(encoding, size) || !context_.register_bytes(number, bytes))
          return false;
        // An x87 register holds its value as 80 bits, whatever the type.
        if (encoding == ate_float && bytes.size() == 10 && size != 10)
          stack.push_back(
              Value::of_bytes(ate_float, 10, bytes.data(), 10).converted(encoding, size));
        else
          stack.push_back(Value::of_bytes(encoding, size, bytes.data(), bytes.size()));
        break;
      }
      case op_const_type: {
        uint8_t encoding = 0, size = 4;
        if (!type(encoding, size))
          return false;
        const uint64_t count = reader_.fixed(1);
        // Without this test a false count would make of_bytes read past the expression, and the
        // cursor would leave it.
        if (reader_.failed || count > static_cast<uint64_t>(reader_.end - reader_.at))
          return false;
        stack.push_back(Value::of_bytes(encoding, size, reader_.at, count));
        reader_.at += count;
        break;
      }
      case op_convert:
      case op_reinterpret: {
        uint8_t encoding = 0, size = 4;
        if (!need(1) || !type(encoding, size))
          return false;
        // Conversion keeps the value and reinterpretation keeps the bytes: a four-byte float 1.0
        // converts to 1 but reinterprets as 0x3F800000.
        if (op == op_convert) {
          stack.back() = stack.back().converted(encoding, size);
        } else {
          const std::vector<uint8_t> bytes = stack.back().bytes();
          stack.back() = encoding == 0
                             ? Value::generic(word_of(bytes.data(), bytes.size()))
                             : Value::of_bytes(encoding, size, bytes.data(), bytes.size());
        }
        break;
      }
      case op_piece:
      case op_bit_piece: {
        uint64_t size = reader_.uleb();
        if (op == op_bit_piece) {
          const uint64_t offset = reader_.uleb();
          // Just whole bytes from offset 0 are accepted: 16 bits become a 2-byte piece, while 12
          // bits fail the run.
          if (size % 8 != 0 || offset != 0)
            return false;
          size /= 8;
        }
        if (pieces == nullptr || size == 0 || size > 0xFFFF)
          return false;
        // A piece takes the pending location if there is one, else the address on top of the
        // stack. With neither, a default piece is stored, so its bytes still count in the layout
        // of the whole object.
        Location_Piece piece = has_pending ? pending : Location_Piece{};
        if (!has_pending && !stack.empty()) {
          piece.kind = Location_Piece::memory;
          piece.address = stack.back().word();
          stack.pop_back();
        }
        piece.size = static_cast<uint32_t>(size);
        pieces->push_back(std::move(piece));
        has_pending = false;
        // Each piece describes its own location, so nothing carries over into the next.
        stack.clear();
        break;
      }
      case op_nop:
        break;
      case op_call_frame_cfa: {
        uint32_t cfa = 0;
        if (!context_.frame_address(cfa))
          return false;
        push(cfa);
        break;
      }
      case op_implicit_value: {
        const uint64_t size = reader_.uleb();
        // The block lies inside the expression and its length comes from the data, so it is
        // checked against the bytes left before copying.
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
        // The low word is always given; a typed value also gets its full bytes, since it may be
        // wider than 32 bits or floating.
        pending.value = stack.back().word();
        if (!stack.back().is_generic())
          pending.bytes = stack.back().bytes();
        has_pending = true;
        break;
      case op_entry_value: {
        const uint64_t size = reader_.uleb();
        if (reader_.failed || size > static_cast<uint64_t>(reader_.end - reader_.at))
          return false;
        uint32_t value = 0;
        // The nested expression is passed on as a byte range and not run here, so the cursor must
        // step over it afterwards.
        if (!context_.entry_value(reader_.at, static_cast<uint32_t>(size), value))
          return false;
        reader_.at += size;
        push(value);
        break;
      }
      case op_parameter_ref: {
        const uint32_t key = static_cast<uint32_t>(reader_.fixed(4));
        uint32_t value = 0;
        if (reader_.failed || !context_.parameter_value(key, value))
          return false;
        push(value);
        break;
      }
      default:
        return false;
      }
      // Operations that simply push their operand rely on this test: the 0 pushed after a
      // truncated read is discarded with the run.
      if (reader_.failed)
        return false;
    }
    if (pieces == nullptr)
      return !has_pending;
    if (has_pending) {
      if (!pieces->empty())
        return false; // a location after pieces must be a piece too
      // Its size is not set here. evaluate_value relies on that to tell a whole location from a
      // piece operation's result.
      pieces->push_back(std::move(pending));
    } else if (pieces->empty() && !stack.empty()) {
      // A plain value left at the end is the address of the object in memory, not its value;
      // op_stack_value is what marks a value.
      Location_Piece piece;
      piece.kind = Location_Piece::memory;
      piece.address = stack.back().word();
      pieces->push_back(std::move(piece));
    } else if (pieces->empty()) {
      // Nothing was computed, so one default piece reports an object without a location.
      pieces->push_back(Location_Piece{});
    }
    return true;
  }

private:
  bool need(size_t count) const { return stack.size() >= count; }
  void push(uint32_t word) { stack.push_back(Value::generic(word)); }

  static uint32_t word_of(const uint8_t *bytes, size_t count) {
    uint32_t word = 0;
    // At most four bytes are copied and the rest stay zero, so on a little-endian host the two
    // bytes FE FF give 0xFFFE, without sign extension.
    std::memcpy(&word, bytes, std::min<size_t>(count, 4));
    return word;
  }

  // A typed operation's base type, as the twin writes it: its encoding and size.
  bool type(uint8_t &encoding, uint8_t &size) {
    encoding = static_cast<uint8_t>(reader_.fixed(1));
    size = static_cast<uint8_t>(reader_.fixed(1));
    if (reader_.failed)
      return false;
    // Encoding 0 selects the generic type, whatever size byte follows it.
    if (encoding == 0) {
      size = 4;
      return true;
    }
    // The size limits protect the shifts in Value, which need an integer of 1 to 8 bytes.
    const bool integral = encoding == ate_boolean || encoding == ate_signed ||
                          encoding == ate_signed_char || encoding == ate_unsigned ||
                          encoding == ate_unsigned_char;
    return (integral && size >= 1 && size <= 8) ||
           (encoding == ate_float &&
            (size == 4 || size == 8 || size == 10 || size == 12 || size == 16));
  }

  static bool unary(uint8_t op, Value &v) {
    if (v.is_float()) {
      if (op == op_not)
        return false;
      v.real = op == op_neg ? -v.real : std::fabs(v.real);
      v.fit();
      return true;
    }
    const bool generic = v.is_generic();
    // Generic bits carry no sign extension, so the sign is taken from bit 31: 0xFFFFFFFE counts as
    // -2 and its absolute value is 2.
    const int64_t signed_bits = generic ? int64_t(int32_t(uint32_t(v.bits))) : int64_t(v.bits);
    switch (op) {
    case op_abs:
      if (signed_bits < 0)
        v.bits = uint64_t(-signed_bits);
      break;
    case op_neg:
      // Subtracting as unsigned wraps for the smallest value, where signed negation would be
      // undefined.
      v.bits = uint64_t(0) - v.bits;
      break;
    default:
      v.bits = ~v.bits;
      break;
    }
    v.fit();
    return true;
  }

  bool binary(uint8_t op) {
    if (!need(2))
      return false;
    // The right operand is copied before it is popped. The left one is then changed in place
    // through a reference, which holds because nothing is pushed until the operation ends.
    const Value b = stack.back();
    stack.pop_back();
    Value &a = stack.back();
    // Shifts take any integer count; every other operation two values of one type.
    const bool shift = op == op_shl || op == op_shr || op == op_shra;
    if (!shift && (a.encoding != b.encoding || a.size != b.size) &&
        !(a.is_generic() && b.is_generic()))
      return false;
    // A shift with a floating operand also goes this way and is refused there.
    if (a.is_float() || b.is_float())
      return floating(op, a, b);
    // The generic type is signed, as a debugger takes it.
    const bool is_signed = a.is_generic() || a.is_signed();
    const unsigned width = a.is_generic() ? 32 : 8u * a.size;
    const uint64_t mask = width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
    const uint64_t ua = a.bits & mask, ub = b.bits & mask;
    // Extends from the type's own top bit: at width 32, 0xFFFFFFFB is -5.
    auto as_signed = [&](uint64_t v) {
      return width >= 64 ? int64_t(v) : (v >> (width - 1)) != 0 ? int64_t(v | ~mask) : int64_t(v);
    };
    const int64_t sa = as_signed(ua), sb = as_signed(ub);
    uint64_t r = 0;
    bool comparison = false;
    switch (op) {
    case op_and:
      r = ua & ub;
      break;
    case op_div:
      // Division by zero and the smallest value divided by -1, such as 0x80000000 by 0xFFFFFFFF,
      // have no representable result and can trap the host, so they fail the expression.
      if (ub == 0 || (is_signed && sb == -1 && sa == as_signed(uint64_t{1} << (width - 1))))
        return false;
      r = is_signed ? uint64_t(sa / sb) : ua / ub;
      break;
    case op_minus:
      r = ua - ub;
      break;
    case op_mod:
      if (ub == 0)
        return false;
      r = ua % ub;
      break;
    case op_mul:
      r = ua * ub;
      break;
    case op_or:
      r = ua | ub;
      break;
    case op_plus:
      r = ua + ub;
      break;
    case op_shl:
      // Counts of the full width or more are handled apart, because a C++ shift by the operand's
      // width or more is undefined. The untouched bits of b are used, so a negative typed count is
      // huge and gives 0.
      r = b.bits >= width ? 0 : ua << b.bits;
      break;
    case op_shr:
      r = b.bits >= width ? 0 : ua >> b.bits;
      break;
    case op_shra:
      // Copies of the sign come in from the left: -8 shifted by 1 is -4, and an oversized count
      // leaves -1 or 0.
      r = uint64_t(b.bits >= width ? (sa < 0 ? -1 : 0) : sa >> b.bits);
      break;
    case op_xor:
      r = ua ^ ub;
      break;
    default:
      comparison = true;
      r = compare(op, is_signed ? sa < sb : ua < ub, ua == ub);
      break;
    }
    if (comparison) {
      // A comparison gives a generic 0 or 1 whatever its operands were, so the left operand's type
      // must not be kept.
      a = Value::generic(uint32_t(r));
      return true;
    }
    a.bits = r;
    a.fit();
    return true;
  }

  // All six comparisons follow from two facts, which lets integer and floating operands share the
  // choice.
  static uint64_t compare(uint8_t op, bool less, bool equal) {
    switch (op) {
    case op_eq:
      return equal;
    case op_ne:
      return !equal;
    case op_lt:
      return less;
    case op_le:
      return less || equal;
    case op_gt:
      return !less && !equal;
    default: // op_ge
      return !less;
    }
  }

  bool floating(uint8_t op, Value &a, const Value &b) {
    switch (op) {
    case op_plus:
      a.real += b.real;
      break;
    case op_minus:
      a.real -= b.real;
      break;
    case op_mul:
      a.real *= b.real;
      break;
    case op_div:
      // Unlike the integer case, a zero divisor is not refused: IEEE arithmetic gives an infinity
      // or a NaN.
      a.real /= b.real;
      break;
    case op_eq:
    case op_ne:
    case op_lt:
    case op_le:
    case op_gt:
    case op_ge:
      a = Value::generic(uint32_t(compare(op, a.real < b.real, a.real == b.real)));
      return true;
    default:
      return false;
    }
    // Rounds the result to the type's own precision before the next operation uses it.
    a.fit();
    return true;
  }

  // Kept beside the reader's moving cursor because branch targets are measured and checked from
  // the start.
  const uint8_t *begin_;
  Reader reader_;
  Dwarf_Context &context_;
};

} // namespace

bool evaluate_location(const uint8_t *operations, uint32_t length, Dwarf_Context &context,
                       std::vector<Location_Piece> &pieces) {
  // Old results are dropped before any check. On false the vector may still hold pieces stored
  // before the failure, so its contents count just when true is returned.
  pieces.clear();
  if (operations == nullptr || length == 0)
    return false;
  Machine machine(operations, length, context);
  return machine.run(&pieces);
}

bool evaluate_value(const uint8_t *operations, uint32_t length, Dwarf_Context &context,
                    uint32_t &value, const std::vector<uint32_t> &pushed) {
  if (operations == nullptr || length == 0)
    return false;
  Machine machine(operations, length, context);
  // The words are pushed in order, so the last one is on top when the expression starts.
  for (uint32_t word : pushed)
    machine.stack.push_back(Value::generic(word));
  std::vector<Location_Piece> pieces;
  if (!machine.run(&pieces))
    return false;
  // A value computed, or the address a location expression would give.
  if (pieces.size() != 1 || pieces[0].size != 0)
    return false;
  // A typed result is reduced to its low word here; its full bytes are not passed on.
  if (pieces[0].kind == Location_Piece::computed) {
    value = pieces[0].value;
    return true;
  }
  if (pieces[0].kind == Location_Piece::memory) {
    value = pieces[0].address;
    return true;
  }
  // A register location stands for the register's current contents, so the context is asked once
  // more and may refuse. Implicit and default pieces have no single word and give false.
  if (pieces[0].kind == Location_Piece::reg)
    return context.register_value(pieces[0].number, value);
  return false;
}
