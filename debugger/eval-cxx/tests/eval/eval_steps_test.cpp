// The front end's generate steps as the evaluator carries them out.
#include "eval/eval_steps.h"
#include "eval_fixture.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"
#include "fe_test_tables.h"

namespace orx::cx {
namespace {

class CxSteps : public EvalTest {
protected:
  void SetUp() override {
    EvalTest::SetUp();
    saved_ = fe::feEvalSteps();
    installEvalSteps();
    steps = fe::feEvalSteps();
  }
  void TearDown() override {
    fe::feBuiltinTypeCacheClear();
    fe::feEvalSteps() = saved_;
    EvalTest::TearDown();
  }
  ItemPtr top() {
    ItemPtr item = stackPop();
    EXPECT_TRUE(item);
    EXPECT_EQ(evalState().stackTop, nullptr);
    return item;
  }
  int32_t binary(uint8_t kind, int32_t a, int32_t b, fe::FeType *type = nullptr) {
    steps->genLoadIntegralConstant(static_cast<uint32_t>(a), a < 0 ? ~0u : 0, type, 4);
    steps->genLoadIntegralConstant(static_cast<uint32_t>(b), b < 0 ? ~0u : 0, type, 4);
    steps->genBinaryOperator(kind, type);
    EXPECT_EQ(evalError(), 0u) << int(kind);
    return valueOf<int32_t>(*top());
  }
  fe::FeEvalSteps *steps = nullptr;
  fe::testing::ScopedIdentTables tables;

private:
  fe::FeEvalSteps *saved_ = nullptr;
};

TEST_F(CxSteps, InstalledAndStartedWithTheEvaluator) {
  EXPECT_NE(dynamic_cast<EvalSteps *>(steps), nullptr);
}

TEST_F(CxSteps, OperatorsByNodeKind) {
  const struct {
    uint8_t kind;
    int32_t a, b, result;
  } cases[] = {{5, 6, 3, 2},   {6, 6, 3, 7},   {7, 6, 3, 5},     {8, 1, 1, 0},
               {9, 1, 1, 1},   {10, 1, 2, 1},  {11, 2, 2, 1},    {12, 1, 2, 0},
               {13, 1, 2, 0},  {14, 1, 4, 16}, {15, -16, 2, -4}, {16, 2, 3, 5},
               {17, 2, 3, -1}, {18, 2, 3, 6},  {19, 7, 2, 3},    {20, 7, 2, 1}};
  for (const auto &c : cases)
    EXPECT_EQ(binary(c.kind, c.a, c.b), c.result) << int(c.kind);
  // An unsigned shift right brings in zeros.
  fe::FeType *u = fe::feBuiltinType('i', fe::kFeUnsignedMod);
  EXPECT_EQ(static_cast<uint32_t>(binary(15, -16, 2, u)), 0xfffffff0u >> 2);
}

TEST_F(CxSteps, UnknownOperatorKindFails) {
  steps->genLoadIntegralConstant(1, 0, nullptr, 4);
  steps->genLoadIntegralConstant(1, 0, nullptr, 4);
  steps->genBinaryOperator(21, nullptr);
  EXPECT_EQ(evalError(), 1u);
}

// A segmented address and a value only the front end holds are not supported (1); a failure
// reported before stays the request's.
TEST_F(CxSteps, ColonsAndFrontEndOnlyValuesAreNotSupported) {
  for (bool colon : {true, false}) {
    evalError() = 0;
    steps->genLoadIntegralConstant(1, 0, nullptr, 4);
    steps->genLoadIntegralConstant(2, 0, nullptr, 4);
    colon ? steps->genColon() : steps->genUnsupported();
    EXPECT_EQ(evalError(), 1u) << colon;
    evalError() = 14;
    colon ? steps->genColon() : steps->genUnsupported();
    EXPECT_EQ(evalError(), 14u) << colon;
  }
  evalError() = 0;
}

TEST_F(CxSteps, ConstantsTakeTheirTypes) {
  steps->genLoadIntegralConstant(7, 0, fe::feBuiltinType('i', fe::kFeUnsignedMod), 4);
  EXPECT_EQ(top()->typeId.index, 134u);
  steps->genLoadFloatingConstant(2.5L, fe::feBuiltinType('d'));
  ItemPtr d = top();
  EXPECT_EQ(d->typeId.index, 137u);
  EXPECT_EQ(valueOf<double>(*d), 2.5);
  steps->genLoadFloatingConstant(2.5L, fe::feBuiltinType('f'));
  EXPECT_EQ(valueOf<float>(*top()), 2.5f);
  steps->genLoadNull();
  EXPECT_EQ(top()->typeId.index, 183u);
}

TEST_F(CxSteps, ConversionByTheFrontEndsTypeText) {
  steps->genLoadFloatingConstant(-3.9L, fe::feBuiltinType('d'));
  steps->genConvert(fe::feBuiltinType('s'));
  ItemPtr item = top();
  EXPECT_EQ(item->typeId.index, 129u);
  EXPECT_EQ(valueOf<int16_t>(*item), -3);
}

TEST_F(CxSteps, BitFieldMembers) {
  // Bits 3 to 5 of the byte at 0x201 hold 101.
  engine.poke(0x200, {0x00, 0x28, 0x00, 0x00});
  const struct {
    uint32_t layout;
    int32_t value;
    uint32_t code;
  } cases[] = {{3 | 3 << 8, -3, 130},
               {3 | 3 << 8 | 0x1000000, 5, 134},
               // One bit keeps the sign of its type: an int's set bit is -1.
               {1 | 3 << 8, -1, 130},
               {1 | 3 << 8 | 0x1000000, 1, 134},
               {1 | 4 << 8, 0, 130}};
  for (const auto &c : cases) {
    ItemPtr object = heldOf<uint32_t>(0, 0x200);
    stackPush(std::move(object));
    steps->genLoadMember(1, c.layout);
    ASSERT_EQ(evalError(), 0u);
    ItemPtr item = top();
    EXPECT_EQ(item->typeId.index, c.code);
    EXPECT_EQ(item->size, 4u);
    EXPECT_EQ(valueOf<int32_t>(*item), c.value);
  }
}

// A field wider than an int is a long long, up to 64 bits from any bit of its first byte.
TEST_F(CxSteps, WideBitFieldMembers) {
  // From 0x301 on, as a little-endian number: 0x7fffffffff123456789a.
  engine.poke(0x300, {0x00, 0x9a, 0x78, 0x56, 0x34, 0x12, 0xff, 0xff, 0xff, 0xff, 0x7f});
  const struct {
    uint32_t layout;
    int64_t value;
    uint32_t code;
  } cases[] = {
      {40 | 0x1000000, 0x123456789aLL, 156},
      // Bits 4 to 36, the top one set.
      {33 | 4 << 8, -3703216247LL, 155},
      // 64 bits from bit 7 take the ninth byte's low seven bits.
      {64 | 7 << 8 | 0x1000000, static_cast<int64_t>(0xfffffffe2468acf1ULL), 156},
      {64 | 8 << 8, -3989547400LL, 155},
  };
  for (const auto &c : cases) {
    ItemPtr object = heldOf<uint32_t>(0, 0x300);
    stackPush(std::move(object));
    steps->genLoadMember(1, c.layout);
    ASSERT_EQ(evalError(), 0u) << std::hex << c.layout;
    ItemPtr item = top();
    EXPECT_EQ(item->typeId.index, c.code) << std::hex << c.layout;
    EXPECT_EQ(item->size, 8u);
    EXPECT_EQ(valueOf<int64_t>(*item), c.value) << std::hex << c.layout;
  }
  stackPush(heldOf<uint32_t>(0, 0x300));
  steps->genLoadMember(1, 65);
  EXPECT_NE(evalError(), 0u) << "no field is wider than 64 bits";
}

TEST_F(CxSteps, UnaryAndPointerSteps) {
  steps->genLoadIntegralConstant(5, 0, nullptr, 4);
  steps->genNegate();
  steps->genComplement();
  EXPECT_EQ(valueOf<int32_t>(*top()), 4);
  steps->genLoadIntegralConstant(0, 0, nullptr, 4);
  steps->genNot();
  EXPECT_EQ(valueOf<int32_t>(*top()), 1);
  steps->genLoadIntegralConstant(0x1000, 0, nullptr, 4);
  steps->genLoadIntegralConstant(2, 0, nullptr, 4);
  steps->GenIndex(8);
  steps->genIncrement();
  steps->genDupValue();
  steps->genEqual();
  EXPECT_EQ(valueOf<int32_t>(*top()), 1);
}

// Moving a pointer to or from a base at offset 8: a null pointer stays null.
TEST_F(CxSteps, APointerMovedAlongABasePathStaysNullWhenNull) {
  fe::FeType *pointer = fe::FeType::pointerTo(fe::feBuiltinType('i'), nullptr);
  const struct {
    uint32_t value;
    bool reverse;
    uint32_t result;
  } cases[] = {{0, false, 0}, {0x1000, false, 0x1008}, {0, true, 0}, {0x1000, true, 0xff8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    SCOPED_TRACE(c.reverse);
    const fe::FeSrcPos at{};
    fe::FeExpr *value =
        fe::makeConvertExpr(nullptr, at, pointer,
                            fe::makeIntConstExpr(nullptr, at, c.value, 0, fe::feBuiltinType('i')));
    fe::FeExpr *move = nullptr;
    if (c.reverse) {
      move = fe::makeReversePathConvertExpr(nullptr, at, pointer, value);
      static_cast<fe::FeReversePathConvertExpr *>(move)->offset = 8;
    } else {
      move = fe::makeBasePathConvertExpr(nullptr, at, pointer, value, 0, nullptr);
      static_cast<fe::FeBasePathConvertExpr *>(move)->offset = 8;
    }
    fe::FeExprRef held(move);
    move->generate(1);
    ASSERT_EQ(evalError(), 0u);
    ItemPtr item = top();
    ASSERT_TRUE(item);
    EXPECT_EQ(valueOf<uint32_t>(*item), c.result);
  }
}

} // namespace
} // namespace orx::cx
