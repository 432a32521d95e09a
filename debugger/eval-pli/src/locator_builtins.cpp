// The locator, integer bit, array bound and hexadecimal built-ins.
#include "builtin_table.hpp"

#include "orxws20.h"
#include "orxwstb.h"

#include <cstring>
#include <vector>

namespace plieval {

namespace {

constexpr PLI_DESCRIPTOR kFixedBin31 = {{t_fixed_bin, f_long, 31, 128}};
// The longest text that both hex routines can produce, and the size of the buffer behind its
// two-byte prefix.
constexpr uint32_t kHexMax = 32766;

// What HEX and HEXIMAGE produce, until the next of them.
uint8_t HEX_RESULT[2 + kHexMax];

// An operand without a type yields 0, so type tests on it need no null check of their own.
uint8_t typeOf(const EXP_OPERAND *o) { return o->type != nullptr ? o->type->arith.type : 0; }
bool computational(const EXP_OPERAND *o) { return isComputational(typeOf(o)); }

// Reads the four bytes exactly as stored; an operand without data ends the evaluation.
uint32_t value32(const EXP_OPERAND *o) {
  if (o->data == nullptr)
    fail(0);
  uint32_t v;
  std::memcpy(&v, o->data, 4);
  return v;
}

// Pointers flagged nonnative are stored in the other byte order and are swapped here. Code that
// does arithmetic on a pointer must come through this and not through value32.
uint32_t locator(const EXP_OPERAND *o) {
  const uint32_t v = value32(o);
  return (o->type->arith.flags & f_nonnative) ? __builtin_bswap32(v) : v;
}

// Replaces the call's arguments by one four-byte result. The value arrives by copy, so popping the
// arguments first does not disturb it. Types other than FIXED BINARY are pushed with no flags,
// precision or scale.
void pushResult(const BuiltinCall &call, uint8_t code, uint32_t value) {
  POP_OPERANDS(call.count);
  PLI_DESCRIPTOR type = kFixedBin31;
  if (code != t_fixed_bin)
    type = PLI_DESCRIPTOR{{code, 0, 0, 0}};
  PUSH_INLINE_VALUE(type, &value, 4);
}

void pushInteger(const BuiltinCall &call, uint32_t value) { pushResult(call, t_fixed_bin, value); }

uint32_t hexLength() { return HEX_RESULT[0] | HEX_RESULT[1] << 8; }

// Writes the length low byte first, as hexLength reads it, then translates only the text behind it
// when the EBCDIC option is on.
void finishHex(uint32_t length) {
  HEX_RESULT[0] = static_cast<uint8_t>(length);
  HEX_RESULT[1] = static_cast<uint8_t>(length >> 8);
  if (evalOptions().ebcdic)
    ORXPBA2E(reinterpret_cast<char *>(HEX_RESULT + 2), static_cast<int32_t>(length));
}

// The separator argument's character, or false when it is not CHARACTER(1).
bool separatorOf(const EXP_OPERAND *s, char *separator) {
  if (typeOf(s) != t_char || s->extent == nullptr || s->extent->str.length != 1 ||
      s->data == nullptr)
    return false;
  *separator = *static_cast<const char *>(s->data);
  // The translation works on the local copy, so the argument itself keeps its value.
  if (evalOptions().ebcdic)
    ORXPBE2A(separator, 1);
  return true;
}

void pushHex(const BuiltinCall &call) {
  POP_OPERANDS(call.count);
  // The text lies in the static buffer and not in an operand, so it outlives the pop above.
  PUSH_STRING_VALUE(t_char, 0, HEX_RESULT + 2, hexLength());
}

void evalHex(const BuiltinCall &call) {
  const EXP_OPERAND *x = builtinArgument(call, 1);
  char separator = 0;
  if (call.count == 2 && !separatorOf(builtinArgument(call, 2), &separator))
    failBuiltin(call, 1145);
  if (x->data == nullptr)
    fail(0);
  const uint32_t size = OPERAND_BYTE_SIZE(x);
  if (call.count == 2)
    HEX_TEXT_SEPARATED(x->data, x->type, size, separator);
  else
    HEX_TEXT(x->data, x->type, size);
  pushHex(call);
}

// Shows count bytes of the debuggee's storage at the address in p. They are first copied into a
// local buffer, and a failed read ends the evaluation without a message number.
void evalHexImage(const BuiltinCall &call) {
  const EXP_OPERAND *p = builtinArgument(call, 1);
  const EXP_OPERAND *n = builtinArgument(call, 2);
  char separator = 0;
  if (call.count == 3 && !separatorOf(builtinArgument(call, 3), &separator))
    fail(0);
  if (!computational(n) || typeOf(p) != t_pointer)
    fail(0);
  const int32_t count = OPERAND_INTEGER(n);
  if (count < 0)
    fail(0);
  const uint32_t address = locator(p);
  // Each byte becomes two digits, so at most 16383 bytes are read; a longer count is cut, not
  // refused. The negative case is already gone, which makes the cast sound.
  const auto length = std::min<uint32_t>(static_cast<uint32_t>(count), kHexMax / 2);
  std::vector<uint8_t> bytes(length);
  // A count of zero skips the read and yields an empty string.
  if (length != 0 && !readDebuggee(address, length, bytes.data()))
    fail(0);
  // The bytes are formatted as CHARACTER data, whatever type the pointer is used for in the
  // program.
  const PLI_DESCRIPTOR characters = {{t_char, 0, 0, 0}};
  if (call.count == 3)
    HEX_TEXT_SEPARATED(bytes.data(), &characters, length, separator);
  else
    HEX_TEXT(bytes.data(), &characters, length);
  pushHex(call);
}

void evalBound(const BuiltinCall &call) {
  const EXP_OPERAND *x = builtinArgument(call, 1);
  if (x->kind != 2 || x->array_descriptor == nullptr)
    failBuiltin(call, 1099);
  const auto *shape = static_cast<const uint8_t *>(x->array_descriptor);
  const uint32_t dims = word(shape, 2);
  int32_t d = 1;
  if (call.count == 1) {
    // Without a dimension argument the array must have exactly one dimension.
    if (dims != 1)
      failBuiltin(call, 1101);
  } else {
    const EXP_OPERAND *n = builtinArgument(call, 2);
    if (!computational(n))
      failBuiltin(call, 1100);
    d = OPERAND_INTEGER(n);
    // Tested before the unsigned comparison, where a negative number would look like a huge
    // dimension and draw message 1103 instead of 1102.
    if (d < 1)
      failBuiltin(call, 1102);
    if (static_cast<uint32_t>(d) > dims)
      failBuiltin(call, 1103);
  }
  // The entries for the dimensions start at byte 16 and take 12 bytes each, lower bound first and
  // extent second; dimension 2 is at byte 28.
  const uint8_t *dim = shape + 16 + 12 * static_cast<uint32_t>(d - 1);
  const uint32_t lower = word(dim, 0), extent = word(dim, 1);
  switch (call.code) {
  case 49: // HBOUND
    // Unsigned wrap-around gives the right bits for negative bounds: lower -2 and extent 5 make an
    // upper bound of 2.
    return pushInteger(call, lower + extent - 1);
  case 53: // LBOUND
    return pushInteger(call, lower);
  default: // DIM, DIMENSION
    return pushInteger(call, extent);
  }
}

// IAND, IOR, IEOR, INOT and the shifts.
void evalBits(const BuiltinCall &call) {
  const EXP_OPERAND *x = builtinArgument(call, 1);
  if (!computational(x))
    failBuiltin(call, call.code == 192 ? 1076 : 1081);
  auto value = static_cast<uint32_t>(OPERAND_INTEGER(x));
  switch (call.code) {
  case 192: // INOT
    return pushInteger(call, ~value);
  case 145: // IAND
  case 147: // IOR
    // Folds any number of further arguments into the first, left to right. Insert 2 tells the user
    // which argument was unsuitable.
    for (uint32_t i = 2; i <= call.count; ++i) {
      const EXP_OPERAND *y = builtinArgument(call, i);
      if (!computational(y)) {
        SET_INSERT_INT(2, static_cast<int32_t>(i));
        failBuiltin(call, 1091);
      }
      const auto v = static_cast<uint32_t>(OPERAND_INTEGER(y));
      value = call.code == 145 ? value & v : value | v;
    }
    return pushInteger(call, value);
  default:
    break;
  }
  const EXP_OPERAND *y = builtinArgument(call, 2);
  if (!computational(y))
    failBuiltin(call, 1082);
  const int32_t n = OPERAND_INTEGER(y);
  if (call.code == 146) // IEOR
    return pushInteger(call, value ^ static_cast<uint32_t>(n));
  // IEOR has returned by now, so a negative second argument is refused for shifts only.
  if (n < 0)
    failBuiltin(call, 1092);
  // Keeps the shift below the word width, as C++ requires; a count of 33 therefore shifts by 1.
  const uint32_t shift = static_cast<uint32_t>(n) % 32;
  switch (call.code) {
  case 193: // ISLL
  case 171: // RAISE2: times 2**n, the low 32 bits kept
    return pushInteger(call, value << shift);
  case 194: // ISRL
    return pushInteger(call, value >> shift);
  // Shifting the signed value copies the sign bit in: -8 shifted by 1 is -4, where ISRL would give
  // 0x7FFFFFFC.
  default: // LOWER2: the sign enters
    return pushInteger(call, static_cast<uint32_t>(static_cast<int32_t>(value) >> shift));
  }
}

void evalLocator(const BuiltinCall &call) {
  // Arguments are fetched only if the call has them, since NULL and SYSNULL take none. The cases
  // below rely on the argument count to know that a and b are not null.
  const EXP_OPERAND *a = call.count >= 1 ? builtinArgument(call, 1) : nullptr;
  const EXP_OPERAND *b = call.count >= 2 ? builtinArgument(call, 2) : nullptr;
  switch (call.code) {
  case 4: // ADDR
    if (a->storage_class == 9)
      failBuiltin(call, 1088);
    if (a->kind != 1 && a->kind != 2)
      failBuiltin(call, 1107);
    return pushResult(call, t_pointer, a->address);
  case 14: // BINVALUE
  case 16: // BINARYVALUE
    // Offsets are taken as stored, while pointers go through the byte-order swap.
    if (typeOf(a) == t_offset)
      return pushInteger(call, value32(a));
    if (typeOf(a) == t_pointer)
      return pushInteger(call, locator(a));
    if (typeOf(a) == t_ordinal)
      return pushInteger(call, value32(a));
    // This relies on failBuiltin not returning; otherwise control would run on into the OFFSET
    // case.
    failBuiltin(call, 1080);
  case 66: // OFFSET(p, a)
    if (typeOf(b) != t_area)
      failBuiltin(call, 1096);
    if (typeOf(a) != t_pointer)
      failBuiltin(call, 1094);
    // A null pointer becomes offset 0 instead of a difference from the area's address. With the
    // area at 0x1000, pointer 0x1040 gives 0x40.
    return pushResult(call, t_offset, locator(a) == 0 ? 0 : locator(a) - b->address);
  case 86: // POINTER(o, a)
  case 94: // PTR
    if (typeOf(b) != t_area)
      failBuiltin(call, 1096);
    if (typeOf(a) != t_offset)
      failBuiltin(call, 1095);
    // The reverse of OFFSET: offset 0 becomes a null pointer, and any other offset is added to the
    // area's address.
    return pushResult(call, t_pointer, value32(a) == 0 ? 0 : b->address + value32(a));
  case 154:   // OFFSETADD
  case 156:   // OFFSETSUBTRACT
  case 87:    // POINTERADD
  case 95:    // PTRADD
  case 164:   // POINTERSUBTRACT
  case 169: { // PTRSUBTRACT
    const bool offset = call.code == 154 || call.code == 156;
    if (!computational(b))
      failBuiltin(call, 1082);
    if (typeOf(a) != (offset ? t_offset : t_pointer))
      failBuiltin(call, offset ? 1095 : 1094);
    // A negative amount becomes its two's complement, so adding -4 adds 0xFFFFFFFC and wraps to
    // four bytes lower.
    const auto n = static_cast<uint32_t>(OPERAND_INTEGER(b));
    const uint32_t v = offset ? value32(a) : locator(a);
    const bool add = call.code == 154 || call.code == 87 || call.code == 95;
    return pushResult(call, offset ? t_offset : t_pointer, add ? v + n : v - n);
  }
  case 155:   // OFFSETDIFF
  case 163:   // POINTERDIFF
  case 168: { // PTRDIFF
    const bool offset = call.code == 155;
    const uint8_t want = offset ? t_offset : t_pointer;
    const bool bad_a = typeOf(a) != want, bad_b = typeOf(b) != want;
    if (bad_a || bad_b) {
      // Both arguments are reported before the escape.
      if (bad_a)
        REPORT_MESSAGE(offset ? 1095 : 1094);
      if (bad_b)
        REPORT_MESSAGE(offset ? 1097 : 1098);
      // Number 0 signals the escape without a further report, as the messages are already out.
      failWith(0, builtinEntry(call.code)->name);
    }
    const uint32_t va = offset ? value32(a) : locator(a);
    const uint32_t vb = offset ? value32(b) : locator(b);
    // The difference wraps and is then read as signed: 0x1000 - 0x1008 comes out as -8.
    return pushInteger(call, va - vb);
  }
  case 157: // OFFSETVALUE
    if (!computational(a))
      failBuiltin(call, 1076);
    return pushResult(call, t_offset, static_cast<uint32_t>(OPERAND_INTEGER(a)));
  case 88: // POINTERVALUE
  case 96: // PTRVALUE
    if (typeOf(a) == t_handle)
      return pushResult(call, t_pointer, value32(a));
    if (!computational(a))
      failBuiltin(call, 1076);
    return pushResult(call, t_pointer, static_cast<uint32_t>(OPERAND_INTEGER(a)));
  case 65:  // NULL
  case 112: // SYSNULL
    return pushResult(call, t_pointer, 0);
  case 243: // STACKSIZE: no result
    // Leaves the operand stack as it was, with nothing popped or pushed.
    return;
  default: // not available in the evaluator
    refuseBuiltin(builtinEntry(call.code)->name);
  }
}

} // namespace

void HEX_TEXT(const void *value, const PLI_DESCRIPTOR *type, uint32_t bytes) {
  // 16383 bytes make 32766 digits and fill the buffer exactly; further bytes are dropped.
  const uint32_t n = std::min<uint32_t>(bytes, 16383);
  ORXPBCHY(value, static_cast<int32_t>(n), reinterpret_cast<char *>(HEX_RESULT + 2),
           pliHexDigitPairs, type, nullptr);
  finishHex(2 * n);
}

void HEX_TEXT_SEPARATED(const void *value, const PLI_DESCRIPTOR *type, uint32_t bytes,
                        char separator) {
  // The cap is lower because separators need room too: 14563 bytes give 29126 digits and 3640
  // separators, again 32766.
  const uint32_t n = std::min<uint32_t>(bytes, 14563);
  ORXPBCHY(value, static_cast<int32_t>(n), reinterpret_cast<char *>(HEX_RESULT + 2),
           pliHexDigitPairs, type, &separator);
  // One separator stands between groups of four bytes and none at the end: 8 bytes give 17
  // characters, 9 bytes give 20. Zero is handled apart because n - 1 would wrap.
  finishHex(n == 0 ? 0 : 2 * n + (n - 1) / 4);
}

void EVAL_BUILTIN(const BuiltinCall &call) {
  switch (call.code) {
  case 142: // HEX
    return evalHex(call);
  case 143: // HEXIMAGE
    return evalHexImage(call);
  case 38:  // DIM
  case 49:  // HBOUND
  case 53:  // LBOUND
  case 136: // DIMENSION
    return evalBound(call);
  case 145: // IAND
  case 146: // IEOR
  case 147: // IOR
  case 150: // LOWER2
  case 171: // RAISE2
  case 192: // INOT
  case 193: // ISLL
  case 194: // ISRL
    return evalBits(call);
  // Codes not listed here go to evalLocator, which refuses by name those it does not know either.
  default:
    return evalLocator(call);
  }
}

} // namespace plieval
