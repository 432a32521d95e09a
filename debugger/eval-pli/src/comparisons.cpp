// Comparisons of two operands; each ends by replacing them with a BIT(1) value.
#include "evaluation.hpp"
#include "result_types.hpp"

#include "orxws20.h"

#include <cstring>
#include <memory>

namespace plieval {

namespace {

uint8_t leftWork[kWorkBuffer];
uint8_t rightWork[kWorkBuffer];

int scaleOf(const PLI_DESCRIPTOR &t) { return int(t.arith.scale) - 128; }

uint32_t locatorValue(const EXP_OPERAND *operand) {
  const auto *bytes = static_cast<const uint8_t *>(operand->data);
  if (bytes == nullptr)
    fail(0);
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  if (operand->type->arith.flags & f_nonnative)
    v = __builtin_bswap32(v);
  return v;
}

} // namespace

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
  POP_OPERANDS(2);
  PUSH_STRING_VALUE(t_bit, 0, &outcome, 1);
}

void COMPARE_ARITHMETIC(const TXT_NODE *node) {
  const EXP_OPERAND *left = OPERAND_AT(-1), *right = OPERAND_AT(0);
  PLI_DESCRIPTOR lt{}, rt{};
  ORXQDEDC(&lt, &rt, left->type, right->type);
  alignas(16) uint8_t a[32] = {}, b[32] = {};
  CONVERT_OPERAND(left, a, &lt);
  CONVERT_OPERAND(right, b, &rt);
  const uint16_t token = node->token.kind;
  if (((lt.arith.flags | rt.arith.flags) & f_complex) && token != LEX_EQUALS && token != LEX_NE)
    fail(1110);
  int result;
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
    result = (evalOptions().ebcdic ? ORXPBCCE : ORXPBCCA)(a, static_cast<int32_t>(la), b,
                                                          static_cast<int32_t>(lb));
  }
  PUSH_COMPARE_RESULT(node->token.kind, result);
}

void COMPARE_LOCATORS(const TXT_NODE *node, bool is_unsigned) {
  const uint32_t l = locatorValue(OPERAND_AT(-1)), r = locatorValue(OPERAND_AT(0));
  int result;
  if (is_unsigned)
    result = l < r ? -1 : l > r ? 1 : 0;
  else
    result = int32_t(l) < int32_t(r) ? -1 : int32_t(l) > int32_t(r) ? 1 : 0;
  PUSH_COMPARE_RESULT(node->token.kind, result);
}

} // namespace plieval
