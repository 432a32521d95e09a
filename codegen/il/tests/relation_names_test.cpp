// Relational opcodes: the printed names (operands in print order, operand 1 first) and the
// left/right reading of selection (left = operand 2) denote the same relation.
#include "il/il.h"
#include "wcode/profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

// A printed relation applied to its operands in print order.
bool printed(std::string_view name, int op1, int op2) {
  if (name == "eq")
    return op1 == op2;
  if (name == "ne")
    return op1 != op2;
  if (name == "le")
    return op1 <= op2;
  if (name == "lt")
    return op1 < op2;
  if (name == "ge")
    return op1 >= op2;
  if (name == "gt")
    return op1 > op2;
  ADD_FAILURE() << "not a relation name: " << name;
  return false;
}

// Selection's reading: EQ, GE, GT, LE, LT, NE of left (operand 2) against right (operand 1).
bool selected(uint8_t op, int left, int right) {
  switch (op) {
  case 18:
    return left == right;
  case 19:
    return left >= right;
  case 20:
    return left > right;
  case 21:
    return left <= right;
  case 22:
    return left < right;
  default:
    return left != right;
  }
}

TEST(RelationNames, PrintedNamesAgreeWithSelection) {
  const int values[] = {-7, -1, 0, 2, 9};
  for (uint8_t op = 18; op <= 23; ++op) {
    std::string_view name = wcp::opcode_name(op);
    for (int op1 : values)
      for (int op2 : values) {
        EXPECT_EQ(printed(name, op1, op2), selected(op, op2, op1))
            << name << " op1=" << op1 << " op2=" << op2;
        EXPECT_EQ(selected(il_negate_relation(op), op2, op1), !selected(op, op2, op1)) << +op;
        EXPECT_EQ(selected(il_reverse_relation(op), op1, op2), selected(op, op2, op1)) << +op;
        EXPECT_EQ(printed(wcp::opcode_name(il_negate_relation(op)), op1, op2),
                  !printed(name, op1, op2))
            << name;
      }
    EXPECT_EQ(wcp::opcode_of(name), op);
  }
}

} // namespace
