// Intermediate-code records, byte for byte as they reach a stream's buffer in memory.
#include "fe/fe_front_state.h"
#include "fe/fe_il_records.h"
#include "fe/fe_target.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks the exact bytes that intermediate-code records leave in the output streams. The fixture
// resets the process-wide stream state and gives streams 1 and 2 one buffer each; tests emit
// through feIlRecord() and compare what written() collects from a stream's chunks. Stream 2 is set
// as uncounted, so its records do not raise the record count.
struct RecordFixture : ::testing::Test {
  void SetUp() override {
    feOutSettings() = FeOutSettings{};
    for (int i = 0; i < kFeOutItemCount; ++i)
      feOutItem(i) = FeOutItem{};
    feOutPoolReset();
    feOutPushBuffer(feOutItem(1));
    feOutPushBuffer(feOutItem(2));
    feOutItem(2).uncounted = 1;
    feOutRecordCount() = 0;
    feFrontState() = FeFrontState{};
  }
  void TearDown() override {
    for (int i = 0; i < kFeOutItemCount; ++i) {
      // Popping hands over ownership, so each buffer is freed here until none is left. Blanking
      // the item first would lose the pointers.
      while (FeOutBuf *b = feOutPopBuffer(feOutItem(i)))
        std::unique_ptr<FeOutBuf> gone(b);
      feOutItem(i) = FeOutItem{};
    }
    feOutSettings() = FeOutSettings{};
    feOutPoolReset();
    feFrontState() = FeFrontState{};
  }
  // Swaps the top buffer for an empty one, so that written() shows only what is emitted
  // afterwards.
  static void freshBuffer(int n) {
    std::unique_ptr<FeOutBuf> gone(feOutPopBuffer(feOutItem(n)));
    feOutPushBuffer(feOutItem(n));
  }
  // What stream N's buffer holds.
  static Bytes written(int n) {
    Bytes out;
    for (FeOutChunk *c = feOutItem(n).bufferTop->first; c; c = c->next)
      out.insert(out.end(), c->data, c->data + c->used());
    return out;
  }
};

TEST_F(RecordFixture, OperatorRecordFormatFollowsTheOperator) {
  struct Case {
    uint8_t op;
    uint8_t format;
  };
  // The record is its length in two bytes, the operator and the format. 18, 20 and 23 give format
  // 25, while the neighbours 17 and 24 give 1, which pins both ends of the range.
  for (const Case &c : {Case{17, 1}, Case{18, 25}, Case{20, 25}, Case{23, 25}, Case{24, 1}}) {
    SCOPED_TRACE(int{c.op});
    freshBuffer(1);
    feEmitOpRecord(feIlRecord(), c.op, 1);
    EXPECT_EQ(written(1), (Bytes{4, 0, c.op, c.format}));
  }
}

TEST_F(RecordFixture, EveryFormatLittleAndBigEndian) {
  struct Case {
    bool bigEndian;
    // A function rather than ready bytes, because the record must be emitted after the loop has
    // set the byte order.
    void (*emit)();
    Bytes bytes;
  };
  // Byte order affects the length and the 32-bit words: 0x100 is 0, 1, 0, 0 or 0, 0, 1, 0. A byte
  // operand stays first with three zeros behind it in both orders. In the row for operator 29 the
  // last two operands also change places: 1, 2 is written as 2, 1.
  const Case cases[] = {
      {false, [] { feEmitByteRecord(feIlRecord(), 103, 1, 1); }, {8, 0, 103, 4, 1, 0, 0, 0}},
      {true, [] { feEmitByteRecord(feIlRecord(), 32, 7, 1); }, {0, 8, 32, 4, 7, 0, 0, 0}},
      {false,
       [] { feEmitWordByteRecord(feIlRecord(), 102, 0x01020304, 9, 1); },
       {12, 0, 102, 5, 4, 3, 2, 1, 9, 0, 0, 0}},
      {true,
       [] { feEmitWordByteRecord(feIlRecord(), 102, 0x01020304, 9, 1); },
       {0, 12, 102, 5, 1, 2, 3, 4, 9, 0, 0, 0}},
      {false,
       [] { feEmitConstRecord(feIlRecord(), 7, 0x11, 1, 2, 1); },
       {16, 0, 7, 9, 0x11, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
      {true,
       [] { feEmitConstRecord(feIlRecord(), 29, 0x11, 1, 2, 1); },
       {0, 16, 29, 13, 0, 0, 0, 0x11, 0, 0, 0, 2, 0, 0, 0, 1}},
      {false,
       [] { feEmitConstRecord(feIlRecord(), 62, 5, 0xAABBCCDD, 0, 1); },
       {16, 0, 62, 9, 5, 0, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA, 0, 0, 0, 0}},
      {false,
       [] { feEmitPairRecord(feIlRecord(), 43, 3, 0x100, 1); },
       {12, 0, 43, 3, 3, 0, 0, 0, 0, 1, 0, 0}},
      {true,
       [] { feEmitPairRecord(feIlRecord(), 12, 3, 0x100, 1); },
       {0, 12, 12, 36, 0, 0, 0, 3, 0, 0, 1, 0}},
      {false, [] { feEmitWordRecord(feIlRecord(), 54, 1, 1); }, {8, 0, 54, 2, 1, 0, 0, 0}},
      {true, [] { feEmitWordRecord(feIlRecord(), 105, 1, 1); }, {0, 8, 105, 2, 0, 0, 0, 1}},
      {false, [] { feEmitWordRecord(feIlRecord(), 55, 0x0201, 1); }, {8, 0, 55, 18, 1, 2, 0, 0}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n++);
    freshBuffer(1);
    feOutSettings().bigEndian = c.bigEndian;
    c.emit();
    EXPECT_EQ(written(1), c.bytes);
  }
}

TEST_F(RecordFixture, PaddingNeverCarriesAnEarlierRecord) {
  // Fills all three operands with 0xFF bytes, and goes to stream 2 so that stream 1 holds just the
  // two shorter records. Leftovers would show in the three bytes after each byte operand.
  feEmitConstRecord(feIlRecord(), 7, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 2);
  feEmitByteRecord(feIlRecord(), 103, 1, 1);
  feEmitWordByteRecord(feIlRecord(), 102, 2, 3, 1);
  EXPECT_EQ(written(1), (Bytes{8, 0, 103, 4, 1, 0, 0, 0, 12, 0, 102, 5, 2, 0, 0, 0, 3, 0, 0, 0}));
}

TEST_F(RecordFixture, SideStreamRecordsAreNotCounted) {
  feEmitOpRecord(feIlRecord(), 52, 2);
  feEmitWordRecord(feIlRecord(), 4, 9, 2);
  EXPECT_EQ(feOutRecordCount(), 0u);
  // 4 bytes for the operator record plus 8 for the word record: uncounted records are still
  // written.
  EXPECT_EQ(written(2).size(), 12u);
  feEmitOpRecord(feIlRecord(), 52, 1);
  EXPECT_EQ(feOutRecordCount(), 1u);
  EXPECT_EQ(written(1), (Bytes{4, 0, 52, 1}));
}

TEST_F(RecordFixture, TargetHooksWriteSegmentAndKindRecords) {
  FeCodeGenOptions options;
  options.emitKindRecord(0, 5); // nothing
  options.emitKindRecord(2, 5); // nothing
  EXPECT_TRUE(written(1).empty());
  options.emitKindRecord(1, 5);
  options.emitSegmentRecord(1);
  // The segment record takes its first word from the front state at the time of the call: 0 in
  // stream 1 above, then 0x0A0B as 0x0B, 0x0A in stream 2.
  feFrontState().currentSegment = 0x0A0B;
  options.emitSegmentRecord(2);
  EXPECT_EQ(written(1), (Bytes{8, 0, 32, 4, 5, 0, 0, 0, 12, 0, 43, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(written(2), (Bytes{12, 0, 43, 3, 0x0B, 0x0A, 0, 0, 0, 0, 0, 0}));
}

} // namespace
} // namespace orx::fe
