// The once-only set-up. Built as its own test program, so its calls are the
// library's first.
#include "operands.hpp"

#include <gtest/gtest.h>

using namespace cobtest;

namespace {

TEST(FrameOnce, StandardTextsAreConvertedOnceForAHostProgram) {
  qtrTestReset();
  const Operand a = text("A");
  const Operand b = withCode(text("A"), 1010);
  int32_t result = 0;
  QTRGCHLT(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result);
  const int32_t first = qtrTestServiceCount("_qtrConvToEBCDIC");
  CobProgramBlock *block = qtrTestLastBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->name, "QTRGCHLT");
  EXPECT_NE(block->state & 0x40000000u, 0u);
  EXPECT_EQ(first, 4); // blank, "SYSOUT  ", shift-out, shift-in
  QTRGCHLT(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result);
  QTRGCHLT(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result);
  EXPECT_EQ(qtrTestServiceCount("_qtrConvToEBCDIC"), first);
}

} // namespace
