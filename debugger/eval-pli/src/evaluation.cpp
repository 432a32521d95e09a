// The evaluation driver, the operand stack and the walk over the tree.
#include "evaluation.hpp"

#include "references.hpp"
#include "result_types.hpp"
#include "runtime_snapshot.hpp"

#include "orxws20.h"
#include "orxwstb.h"
#include "pli_guarded_frame.h"

#include <algorithm>
#include <cstring>

// Evaluates an expression tree on a fixed stack of operands. ORXQEXPE sets the options from the
// block, clears the stack and runs WALK_TEXT, which pushes references and constants and lets
// operators replace the topmost entries with their result. evalInfix picks arithmetic, locator,
// bit, concatenation or comparison code from the token and the two types. A condition raised
// during the walk ends in the guarded frame, where the storage journal is rolled back and the
// stack forgotten. Stack, work buffers, options and block are static, so evaluations must not
// overlap.
extern "C" EXP_OPERAND *COPY_OVER_EXP(EXP_OPERAND *destination, const EXP_OPERAND *source) {
  std::memcpy(static_cast<void *>(destination), source, sizeof(EXP_OPERAND));
  // An operand may point at its own inline type, extent or value. After a plain copy such a
  // pointer would still lead into the source, and the destination would change or go stale when
  // the source's stack slot is reused.
  if (source->type == &source->inline_type)
    destination->type = &destination->inline_type;
  if (source->extent == &source->inline_extent)
    destination->extent = &destination->inline_extent;
  if (source->data == source->value)
    destination->data = destination->value;
  return destination;
}

namespace plieval {

namespace {

EXP_OPERAND stack[kStackSize];
// The number of entries in use, so the topmost entry is stack[top - 1] and 0 means an empty stack.
uint32_t top = 0;
uint32_t stackGeneration = 0; // the pools the entries' storage came from
EvalOptions options;
const CURRENT_BLK *context = nullptr;

// Results are built here, apart from the two operand buffers below, because an operand's converted
// bytes may still be read from those while the result is written.
uint8_t scratch[kWorkBuffer];
uint8_t leftBits[kWorkBuffer];
uint8_t rightBits[kWorkBuffer];

constexpr PLI_DESCRIPTOR kFixedBin31 = {{t_fixed_bin, f_long, 31, 128}};

bool isAggregate(const EXP_OPERAND *o) { return o->kind == 2; }

// A kind-3 entry holding a copy of bytes; the bits past a bit string's end are cleared.
void pushBuffer(uint8_t code, uint8_t *bytes, uint32_t length) {
  // Clears the unused bits of the last byte: for 11 bits, 0xFF00 >> 3 cut to a byte is 0xE0, which
  // keeps the top three bits of byte 1.
  if (code == t_bit && length % 8 != 0)
    bytes[length / 8] &= static_cast<uint8_t>(0xFF00 >> (length % 8));
  PUSH_STRING_VALUE(code, 0, bytes, length);
}

// Gives the message its two keywords, left then right, so it must run before the fail that uses
// them.
void typeInserts(const EXP_OPERAND *left, const EXP_OPERAND *right) {
  uint8_t text[16];
  TYPE_KEYWORD(left->type, text);
  SET_INSERT_TEXT(1, text);
  TYPE_KEYWORD(right->type, text);
  SET_INSERT_TEXT(2, text);
}

void pushConstant(const TXT_NODE *node) {
  const TXT_TOKEN &token = node->token;
  switch (token.kind) {
  case LEX_INTEGER:
  case LEX_REAL:
  case LEX_IMAG: {
    PLI_DESCRIPTOR type{};
    std::memcpy(type.bytes, token.last.attributes, 4);
    // Pushes the entry with no data first; the number's text is then converted straight into the
    // entry's own value field.
    EXP_OPERAND *operand = PUSH_INLINE_VALUE(type, nullptr, 0);
    operand->storage_class = 9;
    if (type.arith.type == t_fixed_bin)
      BINARY_CONSTANT(token.text, operand->value, &type);
    else if (type.arith.type == t_fixed_dec)
      DECIMAL_CONSTANT(token.text, operand->value, &type);
    else
      ORXQPSF(token.text, operand->value, &type);
    return;
  }
  case LEX_STRING: {
    EXP_OPERAND *operand = PUSH_OPERAND();
    operand->kind = 3;
    operand->storage_class = 9;
    operand->inline_type = arithType(t_char, 0, 0, 0);
    // arithType stores scale 0 as 128, which is right for numbers; a string type needs a plain 0
    // in this byte.
    operand->inline_type.arith.scale = 0;
    operand->type = &operand->inline_type;
    operand->inline_extent.str.cls = 2;
    operand->inline_extent.str.form = PLI_FORM_CHAR;
    operand->inline_extent.str.length = token.value_length;
    operand->extent = &operand->inline_extent;
    // The entry points at the token's bytes without copying them, so the tree must live as long as
    // the operand does.
    operand->data = const_cast<uint8_t *>(token.last.content);
    if (options.ebcdic && token.value_length != 0) {
      operand->inline_extent.str.flags = x_ebcdic;
      const size_t length = textLength(token.text);
      const char last = length > 0 ? textChars(token.text)[length - 1] : 0;
      // A constant whose source text ends in X or M keeps its bytes as written; other text is
      // translated to EBCDIC.
      if (last != 'X' && last != 'M') {
        // The translation works in place, so it is done on a copy. Changing the token itself would
        // translate it a second time when the tree is evaluated again.
        auto *translated = static_cast<uint8_t *>(GET_STG(token.value_length, keep_pool));
        std::memcpy(translated, token.last.content, token.value_length);
        ORXPBA2E(reinterpret_cast<char *>(translated), token.value_length);
        operand->data = translated;
        operand->data_size = token.value_length;
      }
    }
    return;
  }
  case LEX_BIT_STR:
  case LEX_GRAPHIC_STR: {
    const bool bits = token.kind == LEX_BIT_STR;
    EXP_OPERAND *operand = PUSH_OPERAND();
    operand->kind = 3;
    operand->storage_class = 9;
    operand->inline_type = arithType(bits ? t_bit : t_graphic, 0, 0, 0);
    operand->inline_type.arith.scale = 0;
    operand->type = &operand->inline_type;
    operand->inline_extent.str.cls = 2;
    operand->inline_extent.str.form = bits ? PLI_FORM_BIT : PLI_FORM_GRAPHIC;
    operand->inline_extent.str.length = token.value_length;
    operand->extent = &operand->inline_extent;
    operand->data = const_cast<uint8_t *>(token.last.content);
    return;
  }
  case LEX_NATURAL: {
    EXP_OPERAND *operand = PUSH_INLINE_VALUE(kFixedBin31, &token.last.natural, 4);
    operand->storage_class = 9;
    operand->address = token.last.natural;
    return;
  }
  default:
    ORXPERNP("WALK_TEXT", 9);
  }
}

void prefixOperator(const TXT_NODE *node) {
  EXP_OPERAND *operand = OPERAND_AT(0);
  if (isAggregate(operand))
    fail(0);
  const uint16_t token = node->token.kind;
  if (token == LEX_PLUS || token == LEX_MINUS) {
    // A sign needs a numeric operand, so the switch picks the type to compute in: pictures become
    // their plain number type, character and graphic strings FIXED DEC(15,0), and bit strings
    // FIXED BIN(31,0).
    PLI_DESCRIPTOR target = *operand->type;
    const uint8_t code = target.arith.type;
    switch (code) {
    case t_fixed_bin:
      if (target.arith.flags & (f_unsigned | f_nonnative)) {
        target.arith.flags &= static_cast<uint8_t>(~(f_unsigned | f_nonnative));
        // Unsigned precision 16 fits in 2 bytes, but as a signed number it needs 4, so the long
        // flag must be set along with the change.
        if (target.arith.precision == 16)
          target.arith.flags |= f_long;
      }
      break;
    case t_fixed_dec:
      break;
    case t_float:
      target.arith.flags &= static_cast<uint8_t>(~f_nonnative);
      break;
    case t_picture_fixed:
      target.arith.type = t_fixed_dec;
      break;
    case t_picture_float:
      target.arith.type = t_float;
      break;
    case t_char:
    case t_char_varying:
    case t_char_picture:
    case t_graphic:
    case t_graphic_varying:
      target = arithType(t_fixed_dec, f_decimal, 15, 0);
      break;
    case t_bit:
    case t_bit_varying:
      target = kFixedBin31;
      break;
    default:
      fail(1049);
    }
    const bool converted = std::memcmp(target.bytes, operand->type->bytes, 4) != 0;
    alignas(16) uint8_t value[32] = {};
    if (converted)
      CONVERT_OPERAND(operand, value, &target);
    else if (operand->data != nullptr)
      std::memcpy(value, operand->data, std::min<uint32_t>(OPERAND_BYTE_SIZE(operand), 32));
    else
      fail(0);
    // Plus on an operand that already has the right type changes no bytes, so the entry stays
    // where it is and no new value is pushed.
    if (token == LEX_PLUS && !converted) {
      // The reference becomes a value: it keeps its buffers, not its symbol.
      if (operand->kind == 1) {
        FREE_STG(operand->ref.symbol, 28);
        std::memset(operand->value, 0, sizeof operand->value);
      }
      operand->kind = 3;
      return;
    }
    alignas(16) uint8_t result[32] = {};
    if (token == LEX_PLUS) {
      std::memcpy(result, value, sizeof result);
    } else if (target.arith.type == t_fixed_bin) {
      BIN_NEGATE(result, &target, value);
    } else if (target.arith.type == t_fixed_dec) {
      ORXPZXDP(result, &target, value);
    } else {
      ORXPZFPP(result, &target, value);
    }
    POP_OPERANDS(1);
    PUSH_INLINE_VALUE(target, result, sizeof result);
    return;
  }
  // NOT
  if (!isComputational(operand->type->arith.type))
    fail(0);
  const uint8_t *bits = nullptr;
  uint32_t n = 0;
  BIT_OPERAND(operand, leftBits, &bits, &n);
  // The pattern gives the result for the bit pairs 00, 01, 10 and 11 in turn. 1100 yields 1
  // exactly when the first bit is 0, so the absent second operand has no influence.
  static const uint8_t kNot = 0xC0; // '1100'B
  std::memset(scratch, 0, (n + 7) / 8);
  ORXPBBBO(bits, static_cast<int32_t>(n), 0, nullptr, 0, 0, scratch, static_cast<int32_t>(n), 0,
           &kNot, 4, 0);
  POP_OPERANDS(1);
  pushBuffer(t_bit, scratch, n);
}

void evalArith(const TXT_NODE *node) {
  EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  PLI_DESCRIPTOR lt{}, rt{}, result_type{};
  ORXQDEDC(&lt, &rt, left->type, right->type);
  alignas(16) uint8_t a[32] = {}, b[32] = {}, r[32] = {};
  CONVERT_OPERAND(left, a, &lt);
  CONVERT_OPERAND(right, b, &rt);
  const uint16_t token = node->token.kind;
  // The numbers 1 to 4 stand for add, subtract, multiply and divide, both in RESULT_TYPE and in
  // the three arithmetic routines.
  const int operation = token == LEX_PLUS ? 1 : token == LEX_MINUS ? 2 : token == LEX_STAR ? 3 : 4;
  RESULT_TYPE(&result_type, &lt, operation, &rt);
  if (result_type.arith.type == t_fixed_bin)
    ORXQXBI(r, &result_type, a, &lt, operation, b, &rt);
  else if (result_type.arith.type == t_fixed_dec)
    ORXPZXDI(r, &result_type, a, &lt, operation, b, &rt, 0);
  else
    ORXPZFPI(r, &result_type, a, &lt, operation, b, &rt);
  // The operands can go now because the result is in a local buffer; the push then reuses the slot
  // of the left operand.
  POP_OPERANDS(2);
  PUSH_INLINE_VALUE(result_type, r, sizeof r);
}

uint32_t locatorValue(const EXP_OPERAND *operand) {
  if (operand->data == nullptr)
    fail(0);
  uint32_t v;
  std::memcpy(&v, operand->data, 4);
  return (operand->type->arith.flags & f_nonnative) ? __builtin_bswap32(v) : v;
}

void evalLocatorArith(const TXT_NODE *node) {
  EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  const bool left_locator = !isComputational(left->type->arith.type);
  const bool right_locator = !isComputational(right->type->arith.type);
  PLI_DESCRIPTOR type{};
  uint32_t value;
  if (left_locator && right_locator) {
    // The difference of two locators is a signed number: 0x1000 - 0x1008 wraps to 0xFFFFFFF8,
    // which reads as -8 in FIXED BIN(31).
    value = locatorValue(left) - locatorValue(right);
    type = kFixedBin31;
  } else {
    const EXP_OPERAND *locator = left_locator ? left : right;
    const EXP_OPERAND *number = left_locator ? right : left;
    // Unsigned arithmetic also serves negative numbers: adding -4 adds 0xFFFFFFFC and wraps to the
    // address 4 lower.
    const auto n = static_cast<uint32_t>(OPERAND_INTEGER(number));
    value = node->token.kind == LEX_PLUS ? locatorValue(locator) + n : locatorValue(locator) - n;
    // Only the type code is taken over. The flags stay 0 because locatorValue has already brought
    // the address into native byte order.
    type.arith.type = locator->type->arith.type;
  }
  POP_OPERANDS(2);
  PUSH_INLINE_VALUE(type, &value, 4);
}

void evalBool(const TXT_NODE *node) {
  const EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  if (isAggregate(left) || isAggregate(right))
    fail(1042);
  if (!isComputational(left->type->arith.type) || !isComputational(right->type->arith.type))
    fail(1050);
  const uint8_t *a = nullptr, *b = nullptr;
  uint32_t la = 0, lb = 0;
  BIT_OPERAND(left, leftBits, &a, &la);
  BIT_OPERAND(right, rightBits, &b, &lb);
  const uint16_t token = node->token.kind;
  // The patterns list the results for the bit pairs 00, 01, 10 and 11: 0110 is exclusive or, 0111
  // is or, 0001 is and.
  const uint8_t pattern = token == LEX_NOT ? 0x60 : token == LEX_VRULE ? 0x70 : 0x10;
  // The result is as long as the longer operand: 3 bits with 8 bits give 8 bits.
  const uint32_t n = std::max(la, lb);
  std::memset(scratch, 0, (n + 7) / 8);
  ORXPBBBO(a, static_cast<int32_t>(la), 0, b, static_cast<int32_t>(lb), 0, scratch,
           static_cast<int32_t>(n), 0, &pattern, 4, 0);
  POP_OPERANDS(2);
  pushBuffer(t_bit, scratch, n);
}

void evalConcat() {
  const EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  if (isAggregate(left) || isAggregate(right))
    fail(1042);
  if (!isComputational(left->type->arith.type) || !isComputational(right->type->arith.type))
    fail(1052);
  // The binary rules are on, so FIXED BIN counts as bit here and two such numbers concatenate to a
  // bit string.
  const uint8_t kind = CONCAT_RESULT_KIND(left->type, right->type, true);
  const uint8_t *a = nullptr, *b = nullptr;
  uint32_t la = 0, lb = 0;
  if (kind == t_bit) {
    BIT_OPERAND(left, leftBits, &a, &la);
    BIT_OPERAND(right, rightBits, &b, &lb);
    // Lengths are tested before anything is written to scratch. They count bits or characters;
    // graphic characters take two bytes, hence the lower limit of 16383 in that branch.
    if (la + lb > 32767)
      fail(1124);
    std::memset(scratch, 0, (la + lb + 7) / 8);
    ORXPBBCC(a, static_cast<int32_t>(la), 0, b, static_cast<int32_t>(lb), 0, scratch,
             static_cast<int32_t>(la + lb), 0);
  } else if (kind == t_graphic) {
    GRAPHIC_OPERAND(left, leftBits, &a, &la);
    GRAPHIC_OPERAND(right, rightBits, &b, &lb);
    if (la + lb > 16383)
      fail(1124);
    std::memcpy(scratch, a, 2 * size_t{la});
    std::memcpy(scratch + 2 * size_t{la}, b, 2 * size_t{lb});
  } else {
    CHAR_OPERAND(left, leftBits, &a, &la);
    CHAR_OPERAND(right, rightBits, &b, &lb);
    if (la + lb > 32767)
      fail(1124);
    std::memcpy(scratch, a, la);
    std::memcpy(scratch + la, b, lb);
  }
  POP_OPERANDS(2);
  pushBuffer(kind, scratch, la + lb);
}

void evalInfix(const TXT_NODE *node) {
  const EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  const uint8_t lc = left->type->arith.type, rc = right->type->arith.type;
  const bool lcomp = isComputational(lc), rcomp = isComputational(rc);
  const uint16_t token = node->token.kind;
  switch (token) {
  case LEX_PLUS:
  case LEX_MINUS:
  case LEX_STAR:
  case LEX_SLASH: {
    if (isAggregate(left) || isAggregate(right))
      fail(1042);
    if (lcomp && rcomp)
      return evalArith(node);
    const auto locator = [](uint8_t c) { return c == t_offset || c == t_pointer; };
    // Adding takes a locator on either side, but not two of them. Subtracting needs the locator on
    // the left, with a number or a locator of the same type on the right, so a number minus a
    // pointer is refused.
    if (token == LEX_PLUS && ((lcomp && locator(rc)) || (locator(lc) && rcomp)))
      return evalLocatorArith(node);
    if (token == LEX_MINUS && ((lc == t_pointer && (rcomp || rc == t_pointer)) ||
                               (lc == t_offset && (rcomp || rc == t_offset))))
      return evalLocatorArith(node);
    typeInserts(left, right);
    fail(token == LEX_PLUS ? 1068 : token == LEX_MINUS ? 1070 : token == LEX_STAR ? 1072 : 1074);
  }
  case LEX_NOT:
  case LEX_VRULE:
  case LEX_AND:
    return evalBool(node);
  case LEX_DBL_VRULE:
    return evalConcat();
  default:
    break;
  }
  if (isAggregate(left) || isAggregate(right))
    fail(1042);
  // Two strings are compared as strings; as soon as one side is a number or a numeric picture, the
  // comparison is arithmetic.
  if (lcomp && rcomp) {
    if (isString(lc) && isString(rc))
      return COMPARE_STRINGS(node);
    return COMPARE_ARITHMETIC(node);
  }
  if (lcomp != rcomp)
    fail(1114);
  COMPARE_PROGRAM_CONTROL(node);
}

} // namespace

EvalOptions &evalOptions() { return options; }
const CURRENT_BLK *evalContext() { return context; }

// Returns a zeroed entry of the static array. Its address stays good while more entries are
// pushed, but after a pop the next push clears and reuses the same slot.
EXP_OPERAND *PUSH_OPERAND() {
  if (top >= kStackSize)
    fail(1041);
  EXP_OPERAND *operand = &stack[top++];
  std::memset(static_cast<void *>(operand), 0, sizeof *operand);
  return operand;
}

// Counts from the top: 0 is the topmost entry and -1 the one below. With two entries, -1 gives
// index 0. The index is signed so that an empty stack gives -1 and is caught instead of wrapping
// round.
EXP_OPERAND *OPERAND_AT(int n) {
  const int index = static_cast<int>(top) - 1 + n;
  if (index < 0 || index >= static_cast<int>(top))
    ORXPERNP("WALK_TEXT", 9);
  return &stack[index];
}

uint32_t stackDepth() { return top; }

void RELEASE_OPERAND(EXP_OPERAND *operand) {
  // A shared entry is a second view of storage that another entry owns, and releasing it here
  // would free that storage twice.
  if (operand->flags & o_shared)
    return;
  // A value made from a reference still owns the reference's buffers.
  if (operand->kind == 1 || operand->kind == 2 || operand->kind == 3)
    releaseReference(operand);
}

void POP_OPERANDS(uint32_t count) {
  for (uint32_t i = 0; i < count && top > 0; ++i)
    RELEASE_OPERAND(&stack[--top]);
}

// Forgets the entries without releasing what they hold, in contrast to POP_OPERANDS.
void ABANDON_OPERANDS() { top = 0; }

// For an entry whose contents were moved elsewhere: the new holder owns the storage now, so it
// must not be released here.
void DROP_MOVED_TOP() {
  if (top > 0)
    --top;
}

void SET_EVAL_CONTEXT(const CURRENT_BLK *block) {
  context = block;
  SET_EVAL_OPTIONS();
}

void SET_EVAL_OPTIONS() {
  ArithmeticRules &rules = arithmeticRules();
  // Both sets go back to their defaults before the unit is looked up, so a block without a unit
  // record does not inherit the settings of the block before it.
  rules = ArithmeticRules{};
  options = EvalOptions{};
  const uint8_t *unit = compilationUnitRecord(context);
  if (unit == nullptr)
    return;
  options.ebcdic = (unit[8] & 0x80) != 0;
  rules.binary_rule = (unit[8] & 0x20) != 0;
  // A limit outside 1 to 31 cannot come from a compiler: the default stands.
  if (unit[10] >= 1 && unit[10] <= 31)
    rules.fixed_decimal_limit = unit[10];
}

namespace {

// The operator a compound assignment applies before it stores.
uint16_t baseOperator(uint16_t token) {
  switch (token) {
  case LEX_PLUS_EQUALS:
    return LEX_PLUS;
  case LEX_MINUS_EQUALS:
    return LEX_MINUS;
  case LEX_STAR_EQUALS:
    return LEX_STAR;
  case LEX_SLASH_EQUALS:
    return LEX_SLASH;
  case LEX_VRULE_EQUALS:
    return LEX_VRULE;
  case LEX_AND_EQUALS:
    return LEX_AND;
  case LEX_DBL_VRULE_EQUALS:
    return LEX_DBL_VRULE;
  case LEX_NE:
    return LEX_NOT;
  default:
    return token; // already rewritten by an earlier evaluation
  }
}

} // namespace

// Turns a compound assignment into its operator followed by a plain store. For a target A and a
// value 2, the stack goes from A, 2 to A, 2, 2, then to A, A, 2 with the middle entry shared, and
// the operator leaves A, sum. The target stays below for ASSIGN_OPERAND.
void COMBINE_COMPOUND(TXT_NODE *node) {
  if (node->token.kind != LEX_EQUALS) {
    EXP_OPERAND *value = OPERAND_AT(0);
    COPY_OVER_EXP(PUSH_OPERAND(), value);
    EXP_OPERAND *slot = OPERAND_AT(-1);
    COPY_OVER_EXP(slot, OPERAND_AT(-2));
    slot->flags |= o_shared; // the target entry still owns the storage
    // The node is rewritten because evalInfix reads the operator from it. The change stays in the
    // tree, so a later evaluation finds the plain operator, which baseOperator returns as it is.
    node->token.kind = baseOperator(node->token.kind);
    evalInfix(node);
  }
}

namespace {

void evalAssignment(TXT_NODE *node) {
  COMBINE_COMPOUND(node);
  ASSIGN_OPERAND();
}

} // namespace

// Follows the list in order, so operands must come before their operator, as in A, 2, 3, *, +. A
// nested expression is walked by recursion and leaves its value on the same stack. Node kinds
// without a case are passed over.
void WALK_TEXT(const TXT_NODE *first) {
  for (const TXT_NODE *node = first; node != nullptr; node = node->next) {
    switch (node->kind) {
    case TXT_RFRNC:
      EVAL_REFERENCE(const_cast<TXT_NODE *>(node));
      break;
    case TXT_EXPRESSION:
      WALK_TEXT(node->expr.first);
      break;
    case TXT_CONSTANT:
      pushConstant(node);
      break;
    case TXT_PREFIX_OP:
      prefixOperator(node);
      break;
    case TXT_INFIX_OP:
      evalInfix(node);
      break;
    case TXT_ASSIGN_OP:
      // The const is cast away because a compound assignment changes its node.
      evalAssignment(const_cast<TXT_NODE *>(node));
      break;
    case TXT_TYPE_FUN:
      EVAL_TYPE_FUNCTION(node);
      break;
    default:
      break;
    }
  }
}

void ORXQEXPE(TXT_NODE *tree, const CURRENT_BLK *block, EXP_OPERAND **result, uint16_t *code) {
  *result = nullptr;
  context = block;
  SET_EVAL_OPTIONS();
  // What the last evaluation left on the stack (a result that was only looked
  // at) is released now; a result handed to the engine was moved off before.
  // Entries from pools since emptied are only forgotten.
  if (stackGeneration == poolGeneration())
    POP_OPERANDS(top);
  top = 0;
  // Remembers which pools the coming entries draw on. If the pools are emptied before the next
  // call, the numbers differ and the old entries are dropped without touching freed storage.
  stackGeneration = poolGeneration();
  // Any condition ends the walk with no result; what the walk took from the
  // keep pool goes back. A run-time condition of the arithmetic names its cause.
  uint8_t raised = 0;
  PliGuardedFrame frame(
      "ORXQEXPE",
      [](void *seen) {
        const PLI_CONDITION_RECORD *handled = ORXPERNG()->next;
        *static_cast<uint8_t *>(seen) = handled != nullptr ? handled->code : uint8_t{0};
      },
      &raised);
  // The mark must be taken before the walk, since a rollback gives back what was journalled after
  // it.
  const size_t mark = journalMark();
  if (frame.run([&] { WALK_TEXT(tree); }) != 0) {
    journalRollback(mark);
    // The rollback has already returned the storage of these entries, so popping them would
    // release it again.
    top = 0;
    // A refusal set during the walk names the cause more closely and is kept; the raised
    // condition's code is translated only when there is none.
    if (lastRefusal() == 0)
      setRefusal(conditionRefusal(raised));
    return;
  }
  journalCommit(mark);
  *code = 0;
  if (top == 0)
    return;
  // The result is the stack entry itself, not a copy, so the caller may use it only until the next
  // evaluation clears the stack.
  EXP_OPERAND *operand = &stack[top - 1];
  const uint8_t type_code = operand->type != nullptr ? operand->type->arith.type : 0;
  // References and arrays of program control types, such as LABEL, ENTRY or FILE, are evaluated
  // but give a null result with code 0. Offsets, pointers and handles are let through because they
  // have a value to show.
  const bool hidden = (operand->kind == 1 || (operand->kind == 2 && operand->array_descriptor)) &&
                      type_code >= 32 && type_code != t_offset && type_code != t_pointer &&
                      type_code != t_handle;
  if (hidden) {
    POP_OPERANDS(1);
    return;
  }
  *result = operand;
}

} // namespace plieval
