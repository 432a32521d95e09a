// Assignment of a value operand to a target operand's local bytes: the run
// time's conversions for computational targets, copies for program-control data.
#include "evaluation.hpp"

#include "orxws20.h"
#include "pli_guarded_frame.h"

#include <cstring>

namespace plieval {

namespace {

// The word after the descriptor fields names an ORDINAL's, HANDLE's or typed
// structure's definition.
bool sameDefinition(const EXP_OPERAND *a, const EXP_OPERAND *b) {
  // An operand whose type points at its own inline descriptor is measured by that field; others
  // carry the size in type_size.
  auto size = [](const EXP_OPERAND *o) {
    return o->type == &o->inline_type ? uint32_t{sizeof o->inline_type} : o->type_size;
  };
  // The definition word is the second one, so a descriptor shorter than 8 bytes has none to
  // compare and counts as different.
  if (size(a) < 8 || size(b) < 8)
    return false;
  return word(a->type, 1) == word(b->type, 1);
}

bool nonnative(const EXP_OPERAND *o) { return (o->type->arith.flags & f_nonnative) != 0; }

void copyBytes(EXP_OPERAND *target, const EXP_OPERAND *value, size_t n) {
  if (target->data == nullptr || value->data == nullptr)
    fail(0);
  // memmove keeps the copy whole when target and value share bytes.
  std::memmove(target->data, value->data, n);
}

// Handles targets that are not computational. When the types differ, only a file, label or entry
// constant may go into a variable of its kind; any other mix ends with 1113. Equal types are then
// copied or converted by kind.
void assignProgramControl(EXP_OPERAND *target, const EXP_OPERAND *value) {
  const uint8_t to = target->type->arith.type, from = value->type->arith.type;
  if (isComputational(from))
    fail(1064);
  if (from != to) {
    if (from == t_file_constant && to == t_file)
      return copyBytes(target, value, 4);
    if (from == t_label_constant && to == t_label) {
      if (target->data == nullptr)
        fail(0);
      MAKE_LABEL_VALUE(static_cast<uint8_t *>(target->data), value);
      return;
    }
    if (from == t_entry_constant && to == t_entry) {
      if (target->data == nullptr)
        fail(0);
      // On entries the f_complex bit marks the limited kind, which holds only a 4-byte address. A
      // full entry takes 8 bytes, with the environment as well.
      const bool target_limited = (target->type->arith.flags & f_complex) != 0;
      if (!target_limited) {
        MAKE_ENTRY_VALUE(static_cast<uint8_t *>(target->data), value);
        return;
      }
      // A limited target has no room for an environment, so a value that is not limited is
      // refused.
      if (!(value->type->arith.flags & f_complex))
        fail(1127);
      setWord(target->data, 0, value->address);
      return;
    }
    fail(1113);
  }
  switch (to) {
  case t_label:
    return copyBytes(target, value, 12);
  case t_entry: {
    const bool target_limited = (target->type->arith.flags & f_complex) != 0;
    const bool value_limited = (value->type->arith.flags & f_complex) != 0;
    if (target_limited && !value_limited)
      fail(1127);
    if (!target_limited && value_limited) {
      if (target->data == nullptr)
        fail(0);
      MAKE_ENTRY_VALUE(static_cast<uint8_t *>(target->data), value); // environment 0
      return;
    }
    return copyBytes(target, value, target_limited ? 4 : 8);
  }
  case t_area:
    if (target->data == nullptr || value->data == nullptr)
      fail(0);
    ORXPPAMC(value->data, value->type, target->data, target->type);
    return;
  case t_task:
    return copyBytes(target, value, 16);
  case t_offset:
  case t_pointer: {
    uint32_t v;
    if (target->data == nullptr || value->data == nullptr)
      fail(0);
    std::memcpy(&v, value->data, 4);
    // The bytes turn round only when one side is nonnative and the other is not: 12 34 56 78
    // becomes 78 56 34 12. If both have the same order, they are copied as they stand.
    if (nonnative(target) != nonnative(value))
      v = __builtin_bswap32(v);
    std::memcpy(target->data, &v, 4);
    return;
  }
  case t_file:
    return copyBytes(target, value, 4);
  case t_ordinal:
  case t_handle:
  case t_typed:
    if (!sameDefinition(target, value))
      fail(1112);
    if (to == t_handle)
      return copyBytes(target, value, 4);
    if (to == t_ordinal) {
      if (target->data == nullptr || value->data == nullptr)
        fail(0);
      // Going through the integer value lets the two sides differ in size and byte order, which a
      // byte copy would not.
      STORE_ORDINAL(FETCH_ORDINAL(value->data, value->type), target->data, target->type);
      return;
    }
    {
      // A typed structure: the size its definition gives, never past either copy.
      const uint32_t size = TYPED_SIZE(target->type);
      // A data_size of 0 means the size is not known. The bytes then count only if they are the
      // operand's own value buffer, whose size limits them.
      auto holds = [&](const EXP_OPERAND *o) {
        return o->data_size != 0 ? o->data_size >= size
                                 : o->data == o->value && size <= sizeof o->value;
      };
      if (!holds(target) || !holds(value))
        fail(0);
      return copyBytes(target, value, size);
    }
  case t_control:
    return copyBytes(target, value, 8);
  default:
    fail(1065);
  }
}

// Converts or copies value into target's bytes, then tells the run time when
// a condition's source was replaced.
void storeValue(EXP_OPERAND *target, const EXP_OPERAND *value) {
  if (target->type == nullptr || value->type == nullptr || target->data == nullptr)
    fail(0);
  // Computational and program-control data never mix: 1063 refuses one direction here, and 1064 in
  // assignProgramControl the other.
  if (isComputational(target->type->arith.type)) {
    if (!isComputational(value->type->arith.type))
      fail(1063);
    CONVERT_OPERAND(value, target->data, target->type, target->extent);
  } else {
    assignProgramControl(target, value);
  }
  // The codes are positions in the built-in table, counted from 1: 67 is ONCHAR, 73 ONSOURCE and
  // 159 ONGSOURCE. The run time is told only after the new bytes are in place.
  if (target->kind == 4) {
    if (target->builtin == 67)
      ORXPEOUC();
    else if (target->builtin == 73)
      ORXPEOUS();
    else if (target->builtin == 159)
      ORXPEOUG();
  }
}

} // namespace

// The precision of a signed ordinal leaves out the sign bit, so 8 digits fit one byte unsigned but
// need two signed.
uint32_t ORDINAL_SIZE(const PLI_DESCRIPTOR *type) {
  const uint8_t p = type->arith.precision;
  if (type->arith.flags & f_unsigned)
    return p <= 8 ? 1 : p <= 16 ? 2 : 4;
  return p <= 7 ? 1 : p <= 15 ? 2 : 4;
}

int32_t FETCH_ORDINAL(const void *data, const PLI_DESCRIPTOR *type) {
  const auto *b = static_cast<const uint8_t *>(data);
  const bool is_unsigned = (type->arith.flags & f_unsigned) != 0;
  const bool swapped = (type->arith.flags & f_nonnative) != 0;
  switch (ORDINAL_SIZE(type)) {
  case 1:
    return is_unsigned ? int32_t{b[0]} : int32_t{static_cast<int8_t>(b[0])};
  case 2: {
    // The low byte comes first unless the type is nonnative: bytes 01 02 give 513, or 258 when
    // swapped. The cast to int16_t below then extends the sign, so FF FF is -1 signed and 65535
    // unsigned.
    const auto v = static_cast<uint16_t>(swapped ? b[0] << 8 | b[1] : b[1] << 8 | b[0]);
    return is_unsigned ? int32_t{v} : int32_t{static_cast<int16_t>(v)};
  }
  default: {
    uint32_t v;
    std::memcpy(&v, b, 4);
    // An unsigned value above 2147483647 comes back negative with the same bits, and STORE_ORDINAL
    // writes those bits unchanged.
    return static_cast<int32_t>(swapped ? __builtin_bswap32(v) : v);
  }
  }
}

// Keeps the low bytes that fit and does not report a loss: 300 stored in one byte becomes 44.
void STORE_ORDINAL(int32_t value, void *data, const PLI_DESCRIPTOR *type) {
  auto *b = static_cast<uint8_t *>(data);
  const bool swapped = (type->arith.flags & f_nonnative) != 0;
  const auto u = static_cast<uint32_t>(value);
  switch (ORDINAL_SIZE(type)) {
  case 1:
    b[0] = static_cast<uint8_t>(u);
    return;
  case 2:
    b[swapped ? 1 : 0] = static_cast<uint8_t>(u);
    b[swapped ? 0 : 1] = static_cast<uint8_t>(u >> 8);
    return;
  default: {
    const uint32_t v = swapped ? __builtin_bswap32(u) : u;
    std::memcpy(b, &v, 4);
  }
  }
}

// Runs the store inside a guarded frame, so a failure in it ends as return value 1 and its number
// is not passed on. The context is set first, inside the same frame.
uint32_t ORXQEXPF(EXP_OPERAND *target, const EXP_OPERAND *value, const CURRENT_BLK *snapshot) {
  PliGuardedFrame frame("ORXQEXPF");
  const int code = frame.run([&] {
    SET_EVAL_CONTEXT(snapshot);
    storeValue(target, value);
  });
  return code == 0 ? 0 : 1;
}

// All refusals come before storeValue, so a target refused here keeps its bytes. Kind 4 is a
// built-in used as a target; kind 2, an aggregate, is refused on either side.
void STORE_OPERAND(EXP_OPERAND *target, const EXP_OPERAND *value) {
  switch (target->kind) {
  case 1:
    if (target->storage_class == 9)
      fail(1106);
    // Bit 0x02 of the symbol record's first byte: the program may not change the item.
    if (target->ref.symbol != nullptr &&
        (reinterpret_cast<const uint8_t *>(target->ref.symbol)[0] & 0x02) != 0)
      fail(1117);
    break;
  case 2:
    fail(1105);
  case 4:
    break;
  default:
    fail(1042);
  }
  if (value->kind == 2)
    fail(1042);
  storeValue(target, value);
}

void ASSIGN_OPERAND() {
  // The target was pushed before the value, so it lies one below the top. Both are popped after
  // the store and no result is left.
  STORE_OPERAND(OPERAND_AT(-1), OPERAND_AT(0));
  POP_OPERANDS(2);
}

} // namespace plieval
