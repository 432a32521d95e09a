// The DBCS program's once-only set-up, shared by its five entries. Its own test
// program, so that the first QTRGHDEQ call is the program's first.
#include "operands.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace cobtest;

namespace {

TEST(DbcsOnce, FirstComparisonInitialisesTheProgramForAllItsEntries) {
  qtrTestReset();
  qtrTestCaptureMessages(1);
  qtrTestFailConversion(1); // the first standard text
  Operand first = text("\x82\x60");
  Operand second = text("\x42\xC1");
  second.desc.type = 1035;
  int32_t result = 0;
  EXPECT_EQ(QTRGHDEQ(&first.desc, first.bytes.data(), &second.desc, second.bytes.data(), &result),
            0);
  EXPECT_EQ(result, 1);
  CobProgramBlock *block = qtrTestLastBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->name, "QTRGHDBC");
  EXPECT_STREQ(block->localeName, "ja_jp");
  EXPECT_STREQ(block->stamp, "97209");
  EXPECT_NE(block->state & 0x40000000u, 0u);
  EXPECT_EQ(qtrTestServiceCount("_qtrConvToEBCDIC"), 4);
  auto all = messages();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].number, 232);
  EXPECT_EQ(all[0].word, 4);
  EXPECT_STREQ(all[0].inserts[0].text, "QTRGHDBC");
  EXPECT_EQ(all[0].inserts[1].kind, QTR_INSERT_NUMBER);
  EXPECT_EQ(all[0].inserts[1].number, 0);

  // The other entries find the program set up.
  const uint16_t format = 11;
  const uint32_t length = 2;
  std::vector<char> buffer(16);
  _qtrDebugBuf = buffer.data();
  EXPECT_EQ(QTRGDBCF(&format, &length, second.bytes.data()), 0);
  _qtrDebugBuf = nullptr;
  EXPECT_EQ(qtrTestServiceCount("_qtrConvToEBCDIC"), 4);
  std::vector<unsigned char> target(2);
  CobItemDesc desc{1035, 1, 2};
  EXPECT_EQ(QTRGHDBC(&first.desc, first.bytes.data(), &desc, target.data()), 0);
  EXPECT_EQ(qtrTestServiceCount("_qtrConvToEBCDIC"), 5); // its own conversion only
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(qtrTestLastBlock(), block);
}

} // namespace
