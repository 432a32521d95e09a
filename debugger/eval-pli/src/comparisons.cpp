// Comparisons of two operands; each ends by replacing them with a BIT(1) value.
#include "evaluation.hpp"
#include "result_types.hpp"

#include "orxws20.h"

#include <cstring>
#include <memory>

namespace plieval {

namespace {

// Compares the two topmost stack operands by the rules of their types and replaces them with a
// BIT(1) value. Each path reduces its operands to one three-way number, below, at or above zero,
// or just 0 and 1 where equality alone counts. PUSH_COMPARE_RESULT turns that number and the
// node's token into the bit, pops both operands and pushes the result. Arithmetic operands are
// first converted to a derived pair of types and strings to a shared kind, while program control
// data is compared by its stored words. The two work buffers are separate because the texts of
// both operands are needed at the same time.
uint8_t leftWork[kWorkBuffer];
uint8_t rightWork[kWorkBuffer];

// The scale byte is stored with 128 added, so a stored 130 means scale 2 and a stored 126 means
// scale -2.
int scaleOf(const PLI_DESCRIPTOR &t) { return int(t.arith.scale) - 128; }

uint32_t locatorValue(const EXP_OPERAND *operand) {
  const auto *bytes = static_cast<const uint8_t *>(operand->data);
  if (bytes == nullptr)
    fail(0);
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  // A nonnative locator has its bytes in the opposite order. On a little-endian host the bytes 00
  // 00 10 00 load as 0x00100000 and are swapped to 0x00001000.
  if (operand->type->arith.flags & f_nonnative)
    v = __builtin_bswap32(v);
  return v;
}

} // namespace

// Tests the sign of a three-way result, so its size does not matter. A token outside the five
// cases is taken as not-equal. The answer sits in the leftmost bit of the byte, where a BIT(1)
// value has its one bit: 0x80 or 0x00.
uint8_t RELATION_HOLDS(uint16_t token, int result) {
  bool holds;
  switch (token) {
  case LEX_EQUALS:
    holds = result == 0;
    break;
  case LEX_GT:
    holds = result > 0;
    break;
  case LEX_GE:
    holds = result >= 0;
    break;
  case LEX_LT:
    holds = result < 0;
    break;
  case LEX_LE:
    holds = result <= 0;
    break;
  default:
    holds = result != 0;
    break;
  }
  return holds ? 0x80 : 0x00;
}

void PUSH_COMPARE_RESULT(uint16_t token, int result) {
  const uint8_t outcome = RELATION_HOLDS(token, result);
  // The popped entries may own the storage that was compared, so callers must be done with the
  // operands' data before they come here.
  POP_OPERANDS(2);
  PUSH_STRING_VALUE(t_bit, 0, &outcome, 1);
}

void COMPARE_ARITHMETIC(const TXT_NODE *node) {
  const EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  PLI_DESCRIPTOR lt{}, rt{};
  // The type switch below looks at the left type alone, which relies on this call giving both
  // sides the same base.
  ORXQDEDC(&lt, &rt, left->type, right->type);
  alignas(16) uint8_t a[32] = {}, b[32] = {};
  // Each buffer has 32 bytes, enough for a complex value with two extended parts of 16 bytes.
  CONVERT_OPERAND(left, a, &lt);
  CONVERT_OPERAND(right, b, &rt);
  const uint16_t token = node->token.kind;
  // Complex values have no order, so they can be tested for equality and inequality but not for
  // greater or less.
  if (((lt.arith.flags | rt.arith.flags) & f_complex) && token != LEX_EQUALS && token != LEX_NE)
    fail(1110);
  int result;
  // The fixed-point routines are called with the operand of larger scale first, and a swapped call
  // has its sign turned back. For 1 with scale 0 against 1.25 with scale 2, the call sees 1.25
  // first and gives a positive number, which becomes negative: left is less.
  const bool left_smaller = scaleOf(lt) < scaleOf(rt);
  switch (lt.arith.type) {
  case t_fixed_bin:
    result = left_smaller ? -BIN_COMPARE(b, &rt, a, &lt) : BIN_COMPARE(a, &lt, b, &rt);
    break;
  case t_fixed_dec:
    result = left_smaller ? -ORXPZXDC(b, &rt, a, &lt) : ORXPZXDC(a, &lt, b, &rt);
    break;
  default:
    result = ORXPZFPC(a, &lt, b, &rt);
    break;
  }
  PUSH_COMPARE_RESULT(token, result);
}

void COMPARE_STRINGS(const TXT_NODE *node) {
  const EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  const uint8_t lc = left->type->arith.type, rc = right->type->arith.type;
  const uint8_t *a = nullptr, *b = nullptr;
  uint32_t la = 0, lb = 0;
  int result;
  // One graphic operand makes the comparison graphic. Bit comparison needs two bit operands, so
  // BIT against CHARACTER falls through to the character branch.
  if (lc == t_graphic || lc == t_graphic_varying || rc == t_graphic || rc == t_graphic_varying) {
    GRAPHIC_OPERAND(left, leftWork, &a, &la);
    GRAPHIC_OPERAND(right, rightWork, &b, &lb);
    result = ORXPBGCM(a, static_cast<int32_t>(la), 0, b, static_cast<int32_t>(lb), 0);
  } else if ((lc == t_bit || lc == t_bit_varying) && (rc == t_bit || rc == t_bit_varying)) {
    BIT_OPERAND(left, leftWork, &a, &la);
    BIT_OPERAND(right, rightWork, &b, &lb);
    result = ORXPBBCM(a, static_cast<int32_t>(la), 0, b, static_cast<int32_t>(lb), 0);
  } else {
    CHAR_OPERAND(left, leftWork, &a, &la);
    CHAR_OPERAND(right, rightWork, &b, &lb);
    // The options of the current unit choose the routine, because EBCDIC and ASCII order
    // characters differently; digits, for example, come after letters in EBCDIC and before them in
    // ASCII.
    result = (evalOptions().ebcdic ? ORXPBCCE : ORXPBCCA)(a, static_cast<int32_t>(la), b,
                                                          static_cast<int32_t>(lb));
  }
  PUSH_COMPARE_RESULT(node->token.kind, result);
}

// Compares without subtracting, since a difference could overflow. The signedness decides the
// order of high values: 0x80000000 against 0x7FFFFFFF is greater when unsigned and less when
// signed.
void COMPARE_LOCATORS(const TXT_NODE *node, bool is_unsigned) {
  const uint32_t l = locatorValue(OPERAND_AT(-1)), r = locatorValue(OPERAND_AT(0));
  int result;
  if (is_unsigned)
    result = l < r ? -1 : l > r ? 1 : 0;
  else
    result = int32_t(l) < int32_t(r) ? -1 : int32_t(l) > int32_t(r) ? 1 : 0;
  PUSH_COMPARE_RESULT(node->token.kind, result);
}

namespace {

const uint8_t *bytesOf(const EXP_OPERAND *operand, size_t n) {
  // A data_size of 0 means that no size is recorded, so only a nonzero size is held against the n
  // bytes wanted.
  if (operand->data == nullptr || (operand->data_size != 0 && operand->data_size < n))
    fail(0);
  return static_cast<const uint8_t *>(operand->data);
}

// Only equality has a meaning for these kinds.
void equalityOnly(const TXT_NODE *node) {
  if (node->token.kind != LEX_EQUALS && node->token.kind != LEX_NE)
    fail(1116);
}

// Two ordinals or handles belong together when the second words of their type records match. That
// word is bytes 4 to 7, so a record shorter than 8 bytes counts as different.
bool sameDefinition(const EXP_OPERAND *a, const EXP_OPERAND *b) {
  auto size = [](const EXP_OPERAND *o) {
    return o->type == &o->inline_type ? uint32_t{sizeof o->inline_type} : o->type_size;
  };
  return size(a) >= 8 && size(b) >= 8 && word(a->type, 1) == word(b->type, 1);
}

void labelOf(const EXP_OPERAND *o, uint8_t out[12]) {
  if (o->type->arith.type == t_label_constant)
    return MAKE_LABEL_VALUE(out, o);
  std::memcpy(out, bytesOf(o, 12), 12);
}

// Constants and LIMITED entries (f_complex on an ENTRY) go through MAKE_ENTRY_VALUE; other
// variables give their first stored word. The frame word takes no part in the comparison.
uint32_t entryAddressOf(const EXP_OPERAND *o) {
  if (o->type->arith.type == t_entry_constant || (o->type->arith.flags & f_complex)) {
    uint8_t value[8];
    MAKE_ENTRY_VALUE(value, o);
    return word(value, 0);
  }
  return word(bytesOf(o, 4), 0);
}

// A FILE constant is its file word; a FILE variable holds one.
uint32_t fileOf(const EXP_OPERAND *o) { return word(bytesOf(o, 4), 0); }

} // namespace

void MAKE_LABEL_VALUE(uint8_t out[12], const EXP_OPERAND *operand) {
  uint32_t frame = operand->address;
  const auto *symbol = reinterpret_cast<const uint8_t *>(operand->ref.symbol);
  // A kind-3 operand is a value and not a reference, so its ref fields are not used, neither here
  // nor for the first word below.
  if (operand->kind != 3 && symbol != nullptr &&
      symbol[1] != 0) { // dimensioned: the frame word is stored there
    uint8_t b[4];
    if (!readDebuggee(operand->address, 4, b))
      fail(0);
    frame = word(b, 0);
  }
  setWord(out, 0, operand->kind != 3 ? operand->ref.frame_base : 0);
  setWord(out, 1, frame);
  // The last word must be set, because labels are compared over all 12 bytes and leftover data
  // would make equal labels differ.
  setWord(out, 2, 0);
}

void MAKE_ENTRY_VALUE(uint8_t out[8], const EXP_OPERAND *operand) {
  if (operand->type->arith.type == t_entry_constant) {
    setWord(out, 0, operand->address);
    const bool limited = (operand->type->arith.flags & f_complex) != 0;
    // A LIMITED entry carries no frame, and a kind-3 operand has no reference to take one from, so
    // both get 0 in the second word.
    setWord(out, 1, limited || operand->kind == 3 ? 0 : operand->ref.frame_base);
    return;
  }
  setWord(out, 0, word(bytesOf(operand, 4), 0));
  setWord(out, 1, 0);
}

void COMPARE_PROGRAM_CONTROL(const TXT_NODE *node) {
  const EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  const uint8_t lc = left->type->arith.type, rc = right->type->arith.type;
  // Folds each constant code onto the code of its variable, so a LABEL variable and a label
  // constant both become t_label and reach the same case.
  auto kindOf = [](uint8_t code) {
    return code == t_label_constant   ? uint8_t{t_label}
           : code == t_entry_constant ? uint8_t{t_entry}
           : code == t_file_constant  ? uint8_t{t_file}
                                      : code;
  };
  // A variable and a constant of one kind may meet; nothing else of two codes.
  if (kindOf(lc) != kindOf(rc))
    fail(1115);
  switch (kindOf(lc)) {
  case t_label: {
    equalityOnly(node);
    uint8_t l[12], r[12];
    labelOf(left, l);
    labelOf(right, r);
    return PUSH_COMPARE_RESULT(node->token.kind, std::memcmp(l, r, 12) == 0 ? 0 : 1);
  }
  case t_entry:
    equalityOnly(node);
    return PUSH_COMPARE_RESULT(node->token.kind,
                               entryAddressOf(left) == entryAddressOf(right) ? 0 : 1);
  case t_file:
    // The file words are the debuggee's: the same word is the same file.
    equalityOnly(node);
    return PUSH_COMPARE_RESULT(node->token.kind, fileOf(left) == fileOf(right) ? 0 : 1);
  case t_control:
    equalityOnly(node);
    return PUSH_COMPARE_RESULT(node->token.kind,
                               std::memcmp(bytesOf(left, 8), bytesOf(right, 8), 8) == 0 ? 0 : 1);
  case t_offset:
    return COMPARE_LOCATORS(node, false);
  case t_pointer:
    return COMPARE_LOCATORS(node, true);
  case t_handle:
    if (!sameDefinition(left, right))
      fail(1111);
    return COMPARE_LOCATORS(node, true);
  case t_ordinal: {
    if (!sameDefinition(left, right))
      fail(1111);
    // ORDINAL_SIZE gives the number of bytes that must be present before the fetch, and the values
    // are then ordered as signed integers.
    const int32_t l = FETCH_ORDINAL(bytesOf(left, ORDINAL_SIZE(left->type)), left->type);
    const int32_t r = FETCH_ORDINAL(bytesOf(right, ORDINAL_SIZE(right->type)), right->type);
    return PUSH_COMPARE_RESULT(node->token.kind, l < r ? -1 : l > r ? 1 : 0);
  }
  case t_area:
    fail(1118);
  case t_task:
    fail(1133);
  default:
    fail(1062);
  }
}

} // namespace plieval
