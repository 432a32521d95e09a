// Pointers: shown as flat addresses in 16-bit contexts, and stored back.
#include "cob_fixture.hpp"

namespace {

// Pointer items are put into the fake engine's memory, evaluated by name, and then formatted or
// overwritten through a tree node that carries the pointer's type. Far pointers keep the offset in
// the low half and the selector in the high half, near pointers hold an offset alone. The display
// tests switch the main context to mode 1 before they evaluate.
class CobPointer : public CobFixture {};

TEST_F(CobPointer, FarPointerOfASegmentedContextShowsFlat) {
  engine.main.mode = 1;
  const DbgTypeId far_pointer = engine.pointer(2);
  engine.static_symbol("FP", 0x30, far_pointer);
  // Offset 0x1234, selector 0x0002: the fake makes selector:offset 0x00021234.
  engine.poke(engine.base + 0x30, bytes_of({0x34, 0x12, 0x02, 0x00}));
  ExprIntRep rep = build("FP = 5");
  ASSERT_NE(rep, nullptr);
  EvalResultInfo result = nullptr;
  ASSERT_EQ(t.DbgEvaluateExpr(rep, engine.context(), &result, nullptr), 32);
  t.DbgFreeEvalResultInfo(result);
  t.DbgFreeExprIntRep(rep);
  // An operator expression leaves the single-operand flag clear.
  CobTreeNode node;
  node.type = far_pointer;
  EvalResultInfo item = nullptr;
  rep = build("FP");
  ASSERT_EQ(t.DbgEvaluateExpr(rep, engine.context(), &item, nullptr), 32);
  // Cleared after the evaluation of FP alone, so that the formatting starts from the state an
  // operator expression leaves.
  cob().text_result = 0;
  const char *text = nullptr;
  EXPECT_EQ(t.DbgFormatTreeValue(&node, 9, item, &text), 38);
  EXPECT_STREQ(text, "X\"00021234\"");
  t.DbgFreeEvalResultInfo(item);
  t.DbgFreeExprIntRep(rep);
}

TEST_F(CobPointer, NearPointerIsReadThroughItsAddress) {
  engine.main.mode = 1;
  const DbgTypeId near_pointer = engine.pointer(0);
  engine.static_symbol("NP", 0x40, near_pointer);
  engine.poke(engine.base + 0x40, bytes_of({0x78, 0x56}));
  ASSERT_EQ(evaluate("NP"), 32);
  cob().text_result = 0;
  CobTreeNode node;
  node.type = near_pointer;
  const char *text = nullptr;
  ASSERT_EQ(t.DbgFormatTreeValue(&node, 9, result_, &text), 38);
  // The offset 0x5678 in the selector of the pointer's own address.
  const uint32_t selector = (engine.base + 0x40) >> 16;
  // The expected text is computed because the selector depends on the engine's base. A selector of
  // 2 would give X"00025678".
  char expected[32];
  std::snprintf(expected, sizeof expected, "X\"%8.8X\"", (selector << 16) + 0x5678);
  EXPECT_STREQ(text, expected);
}

TEST_F(CobPointer, PointersAreStored) {
  const DbgTypeId pointer = engine.pointer(1);
  engine.static_symbol("P", 0x50, pointer);
  ASSERT_EQ(evaluate("P"), 32);
  CobTreeNode node;
  node.type = pointer;
  EXPECT_EQ(t.DbgUpdateTreeValue(engine.context(), result_, &node, 9, "X'00ABCDEF'"), 46);
  EXPECT_EQ(engine.peek(engine.base + 0x50, 4), bytes_of({0xEF, 0xCD, 0xAB, 0x00}));
  // Decimal text is accepted as well: 4096 is 0x1000, stored low byte first as 00 10 00 00.
  EXPECT_EQ(t.DbgUpdateTreeValue(engine.context(), result_, &node, 9, "4096"), 46);
  EXPECT_EQ(engine.peek(engine.base + 0x50, 4), bytes_of({0x00, 0x10, 0x00, 0x00}));
  // A far pointer target takes the offset and the selector.
  const DbgTypeId far_pointer = engine.pointer(2);
  engine.static_symbol("FP", 0x60, far_pointer);
  ASSERT_EQ(evaluate("FP"), 32);
  node.type = far_pointer;
  // The low half 1234 is stored first as 34 12, then the selector 0003 as 03 00.
  EXPECT_EQ(t.DbgUpdateTreeValue(engine.context(), result_, &node, 9, "X'00031234'"), 46);
  EXPECT_EQ(engine.peek(engine.base + 0x60, 4), bytes_of({0x34, 0x12, 0x03, 0x00}));
}

} // namespace
