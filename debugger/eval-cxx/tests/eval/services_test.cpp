// The engine service wrappers: forwarding, empty words and byte reversal.
#include "eval/eval_services.h"
#include "eval_fixture.h"

namespace orx::cx {
namespace {

using Bytes = std::vector<unsigned char>;

// Calls the engine through the service words in evalState and checks what the wrappers add on the
// way. A null word gives 1 without a call, otherwise arguments and result codes pass through, and
// reverseBytes turns on byte reversal for the plain memory calls but not for the raw ones. The
// fake engine's call counters, registers and memory show what arrived.
class CxServices : public EvalTest {};

TEST_F(CxServices, EmptyWordAnswersOneWithoutACall) {
  evalState().services.DbgExprReadMemory = nullptr;
  // Filled with 9 so that an untouched buffer can be told from one that was read into.
  unsigned char buffer[4] = {9, 9, 9, 9};
  uint32_t count = 77;
  EXPECT_EQ(DbgExprReadMemory(context(), 0x100, 4, buffer, &count), 1);
  EXPECT_EQ(engine.calls[8], 0u);
  EXPECT_EQ(buffer[0], 9);
  uint16_t mode = 0;
  evalState().services.DbgExprGetCallStackEntry = nullptr;
  EXPECT_EQ(DbgExprGetCallStackEntry(context(), 0, nullptr), 1);
  EXPECT_EQ(engine.calls[15], 0u);
  // Two words are null by now, yet this service still reaches the engine: each word counts for
  // itself.
  EXPECT_EQ(DbgExprGetContextMode(context(), &mode), 0);
  EXPECT_EQ(mode, 2);
}

TEST_F(CxServices, ForwardsArgumentsAndCodes) {
  const void *reg = nullptr;
  // The engine's codes come back unchanged: 9 for an unknown register, 2 for a null context, 0
  // once EAX has been added.
  EXPECT_EQ(DbgExprFindRegister(context(), "EAX", &reg), 9);
  EXPECT_EQ(DbgExprFindRegister(nullptr, "EAX", &reg), 2);
  engine.addRegister({"EAX", 1, 32, {1, 2, 3, 4}, 0});
  ASSERT_EQ(DbgExprFindRegister(context(), "EAX", &reg), 0);
  uint16_t cls = 0, bits = 0;
  EXPECT_EQ(DbgExprGetRegisterType(context(), reg, &cls, &bits), 0);
  EXPECT_EQ(cls, 1);
  EXPECT_EQ(bits, 32);
  uint32_t flat = 0;
  EXPECT_EQ(DbgExprConvertAddress(context(), 0x10, 0x20, &flat), 0);
  // The segment goes into the upper half: 0x10 shifted left by 16 bits, plus 0x20.
  EXPECT_EQ(flat, 0x100020u);
  EXPECT_EQ(engine.calls[1], 3u);
}

TEST_F(CxServices, ReadsUnchangedWithoutReversal) {
  engine.poke(0x200, {1, 2, 3, 4});
  Bytes buffer(4);
  uint32_t count = 0;
  EXPECT_EQ(DbgExprReadMemory(context(), 0x200, 4, buffer.data(), &count), 0);
  EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4}));
  Bytes out = {5, 6, 7};
  EXPECT_EQ(DbgExprWriteMemory(context(), 0x300, 3, out.data(), &count), 0);
  EXPECT_EQ(out, (Bytes{5, 6, 7}));
  EXPECT_EQ(engine.peek(0x300, 3), (Bytes{5, 6, 7}));
}

TEST_F(CxServices, ShortReadReversesOnlyTheBytesRead) {
  evalState().reverseBytes = 1;
  engine.poke(0x200, {1, 2, 3, 4});
  engine.shortReads(3);
  Bytes buffer = {0, 0, 0, 0xEE};
  uint32_t count = 0;
  EXPECT_EQ(DbgExprReadMemory(context(), 0x200, 4, buffer.data(), &count), 6);
  EXPECT_EQ(count, 3u);
  // Reversal goes by the count read, 3. Going by the 4 requested would have carried 0xEE to the
  // front.
  EXPECT_EQ(buffer, (Bytes{3, 2, 1, 0xEE}));
}

TEST_F(CxServices, ReversedWriteLeavesTheCallersBytesReversed) {
  evalState().reverseBytes = 1;
  Bytes out = {1, 2, 3, 4, 5};
  uint32_t count = 0;
  EXPECT_EQ(DbgExprWriteMemory(context(), 0x400, 5, out.data(), &count), 0);
  EXPECT_EQ(engine.peek(0x400, 5), (Bytes{5, 4, 3, 2, 1}));
  // The reversal happens in the caller's own buffer and is not undone, so a caller that needs its
  // bytes again must keep a copy.
  EXPECT_EQ(out, (Bytes{5, 4, 3, 2, 1}));
  // The raw forms never reverse.
  Bytes raw = {7, 8};
  EXPECT_EQ(DbgExprWriteMemoryRaw(context(), 0x500, 2, raw.data(), &count), 0);
  EXPECT_EQ(engine.peek(0x500, 2), (Bytes{7, 8}));
  Bytes back(2);
  EXPECT_EQ(DbgExprReadMemoryRaw(context(), 0x500, 2, back.data(), &count), 0);
  EXPECT_EQ(back, (Bytes{7, 8}));
}

TEST(CxByteReversal, LengthsZeroOneAndOdd) {
  unsigned char one[1] = {9};
  reverseByteOrder(one, 1);
  EXPECT_EQ(one[0], 9);
  // A null pointer is accepted with length 0, as there is no byte to touch.
  reverseByteOrder(nullptr, 0);
  unsigned char three[3] = {1, 2, 3};
  reverseByteOrder(three, 3);
  EXPECT_EQ(three[0], 3);
  // With an odd length the middle byte stays in place.
  EXPECT_EQ(three[1], 2);
  EXPECT_EQ(three[2], 1);
}

} // namespace
} // namespace orx::cx
