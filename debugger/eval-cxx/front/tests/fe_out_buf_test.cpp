// Output buffers and records, byte for byte against a file in memory.
#include "driver/fe_driver.h"
#include "fakes/fe_memory_file.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_out_buf.h"

#include <gtest/gtest.h>

#include <vector>

namespace orx::fe {
namespace {

using Bytes = std::vector<uint8_t>;

// Item 1 writes to `file` and the string table to `strings`, both in memory, so the tests can
// compare output byte for byte. The settings, items, string table, record count and chunk pool are
// global; SetUp gives each test a fresh state, without which counts and recycled chunks would leak
// from one test into the next.
struct OutFixture : ::testing::Test {
  testing::MemoryFile file;
  testing::MemoryFile strings;
  void SetUp() override {
    feOutSettings() = FeOutSettings{};
    for (int i = 0; i < kFeOutItemCount; ++i)
      feOutItem(i) = FeOutItem{};
    feOutItem(1).file = &file;
    feStringTable() = FeStringTableItem{0, &strings};
    feOutRecordCount() = 0;
    feOutPoolReset();
  }
  void TearDown() override {
    for (int i = 0; i < kFeOutItemCount; ++i) {
      // Popping hands the buffer to the caller and gives null once the stack is empty, which ends
      // the loop. Buffers go before the pool is reset, since a pooled buffer returns its chunks to
      // the free list when it is destroyed.
      while (FeOutBuf *b = feOutPopBuffer(feOutItem(i)))
        std::unique_ptr<FeOutBuf> gone(b);
      feOutItem(i) = FeOutItem{};
    }
    feOutSettings() = FeOutSettings{};
    feStringTable() = FeStringTableItem{};
    feOutPoolReset();
  }
};

TEST_F(OutFixture, ReservationsAndChunks) {
  FeOutBuf b(&feOutItem(1), FeOutBuf::kPooled);
  // A request of 600 gets a chunk of twice that size, 1200, which leaves 600 free. Small requests
  // get 512 bytes, as the reservation of 1 shows further down.
  uint8_t *p = b.reserve(600);
  ASSERT_NE(b.current, nullptr);
  EXPECT_EQ(b.current->size, 1200u);
  EXPECT_EQ(b.current->remaining, 600u);
  EXPECT_EQ(p, b.current->data);
  uint8_t *q = b.reserve(600); // exactly the free bytes: same chunk
  EXPECT_EQ(q, p + 600);
  EXPECT_EQ(b.current->remaining, 0u);
  EXPECT_EQ(b.first, b.current);
  // The chunk is full, so even one byte needs a new one. `first` stays on the old chunk while
  // `current` moves on, and the new data starts out zeroed.
  b.reserve(1);
  EXPECT_NE(b.first, b.current);
  EXPECT_EQ(b.current->size, 512u);
  EXPECT_EQ(b.current->data[0], 0);
}

TEST_F(OutFixture, RecycledChunkOnlyWhenStrictlyLarger) {
  {
    FeOutBuf a(&feOutItem(1), FeOutBuf::kPooled);
    a.reserve(300);
    // The chunk has 512 bytes with 300 used. Trimming cuts it to 300 and puts the other 212 on the
    // free list as a chunk of their own; the shortened chunk follows when the buffer is destroyed,
    // and so ends up in front.
    feOutTrimBuffer(a); // tail of 212 bytes goes to the pool
  }
  // the free list now starts with the 512-byte chunk (shortened to 300), then the tail (212)
  FeOutChunk *head = feOutPoolFreeList();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->size, 300u);
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->next->size, 212u);
  FeOutBuf b(&feOutItem(1), FeOutBuf::kPooled);
  b.reserve(600); // 1200 wanted: nothing recycled is larger than 600, so fresh
  EXPECT_EQ(b.current->size, 1200u);
  FeOutBuf c(&feOutItem(1), FeOutBuf::kPooled);
  c.reserve(300); // the 300-byte chunk is not strictly larger: passed over
  EXPECT_NE(c.current, head);
  FeOutBuf d(&feOutItem(1), FeOutBuf::kPooled);
  d.reserve(299);
  EXPECT_EQ(d.current, head); // strictly larger: taken, zeroed
  EXPECT_EQ(d.current->remaining, 1u);
}

TEST_F(OutFixture, TrimLeavesSmallTails) {
  FeOutBuf a(&feOutItem(1), FeOutBuf::kPooled);
  // Uses 433 of 512 bytes. The 79 left over stay with the buffer, whereas the tail of 212 in the
  // test above was cut off.
  a.reserve(512 - 79);
  FeOutChunk *before = feOutPoolFreeList();
  feOutTrimBuffer(a);
  EXPECT_EQ(feOutPoolFreeList(), before);
  EXPECT_EQ(a.current->remaining, 79u);
  FeOutBuf own(&feOutItem(1), 256);
  own.reserve(10);
  feOutTrimBuffer(own); // not pooled: untouched
  EXPECT_EQ(own.current->remaining, 246u);
  EXPECT_EQ(feOutPoolFreeList(), before);
}

TEST_F(OutFixture, HugePooledReservationGetsItsOwnChunk) {
  FeOutBuf a(&feOutItem(1), FeOutBuf::kPooled);
  uint8_t *p = a.reserve(40000);
  std::memset(p, 7, 40000); // every byte writable (the sanitizer build checks)
  EXPECT_EQ(a.current->size, 80000u);
}

TEST_F(OutFixture, RecordsGoToTheBufferOrStraightToTheFile) {
  FeRecordObject r;
  // The arguments are code 36, length 8, a third byte 13 and item 1. In the output the length
  // comes first, as two bytes with the low one leading, then the code and the third byte.
  feSetRecordHeader(r, 36, 8, 13, 1);
  feSetRecordWord(r, 4, 0x01020304);
  // Item 1 has no buffer pushed, so the record goes directly to its file.
  r.write();
  EXPECT_EQ(file.bytes, (Bytes{8, 0, 36, 13, 4, 3, 2, 1}));
  EXPECT_EQ(feOutRecordCount(), 1u);

  feOutItem(2).uncounted = 1;
  testing::MemoryFile other;
  feOutItem(2).file = &other;
  feOutPushBuffer(feOutItem(2));
  feSetRecordHeader(r, 40, 4, 1, 2);
  r.write();
  EXPECT_EQ(feOutRecordCount(), 1u); // uncounted item
  EXPECT_TRUE(other.bytes.empty());  // still in the buffer
  // The popped buffer belongs to the test, yet it still knows its item: the flush reaches the file
  // of item 2.
  std::unique_ptr<FeOutBuf> top(feOutPopBuffer(feOutItem(2)));
  top->flush(nullptr);
  EXPECT_EQ(other.bytes, (Bytes{4, 0, 40, 1}));
  EXPECT_EQ(feOutPopBuffer(feOutItem(2)), nullptr);
}

TEST_F(OutFixture, WriteWithTextSendsTheTextToTheStringTable) {
  FeRecordObject r;
  feSetRecordHeader(r, 9, 6, 2, 1);
  const uint8_t extra[3] = {0xa, 0xb, 0xc};
  // The file receives the four header bytes followed by the three extra bytes; the name goes to
  // the string table's file without a terminating zero.
  r.writeWithText(4, 3, extra, "name");
  EXPECT_EQ(file.bytes, (Bytes{6, 0, 9, 2, 0xa, 0xb, 0xc}));
  EXPECT_EQ(strings.bytes, (Bytes{'n', 'a', 'm', 'e'}));
}

TEST_F(OutFixture, MergeTopAndMergeInto) {
  FeOutItem &item = feOutItem(1);
  feOutPushBuffer(item);
  item.bufferTop->appendBytes("ab", 2);
  feOutPushBuffer(item);
  item.bufferTop->newRecord(5, 4, 6);
  // The record in the top buffer is appended to the buffer below it, which becomes the top again
  // and keeps its "ab" in front.
  feOutMergeTop(item);
  auto extra = std::make_unique<FeOutBuf>(&item, 64);
  extra->appendBytes("z", 1);
  // The extra buffer was never pushed. Ownership passes with the call, and its bytes land behind
  // what the top buffer already holds.
  feOutMergeInto(item, extra.release());
  std::unique_ptr<FeOutBuf> last(feOutPopBuffer(item));
  last->flush(nullptr);
  EXPECT_EQ(file.bytes, (Bytes{'a', 'b', 4, 0, 5, 6, 'z'}));
}

struct FinishFixture : OutFixture {
  // Each buffer gets one record whose code is the buffer's own number, and each counter a
  // different value, so the output shows where every piece came from.
  void fill(FeSectionBuffers &s) {
    for (int p = 7; p <= 15; ++p)
      s.buffer(p).newRecord(static_cast<uint8_t>(p), 4, 0x70);
    s.counters[0] = 21;
    s.counters[1] = 22;
    s.counters[2] = 23;
    s.counters[3] = 24;
    s.counters[4] = 25;
    s.counters[5] = 3;
    s.counters[6] = 4;
  }
  // The header area of 48 bytes, then whatever was written before the finish.
  void prepare() {
    // Room for three header records of 16 bytes. The 0xee filler would show up in the comparison
    // if the finish left a byte unwritten, and the 0x99 at offset 48 must survive it.
    file.bytes.assign(48, 0xee);
    file.bytes.push_back(0x99);
    file.position = 49;
    feOutItem(1).headerPos = 0;
    feStringTable().size = 0x20;
  }
};

// Builds the expected 16 bytes of a value record: a two-byte length, 36, 9, then the words code, 0
// and v. `big` turns round the length and the words but not the single bytes.
Bytes value(uint32_t code, uint32_t v, bool big = false) {
  auto word = [big](uint32_t w) {
    return big ? Bytes{uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)}
               : Bytes{uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
  };
  Bytes out = big ? Bytes{0, 16, 36, 9} : Bytes{16, 0, 36, 9};
  for (uint32_t w : {code, 0u, v}) {
    Bytes b = word(w);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

TEST_F(FinishFixture, HeaderRecordsThenSectionsInOrder) {
  prepare();
  FeSectionBuffers s;
  fill(s);
  feOutFinishObject(s);
  // The first record has code 14 and the string table's size, 0x20. Codes 1 and 2 follow with
  // counters 5 and 6, which fills the 48 bytes exactly.
  Bytes expected = {0x10, 0x00, 0x24, 0x09, 0x0e, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0};
  for (Bytes b : {value(1, 3), value(2, 4)})
    expected.insert(expected.end(), b.begin(), b.end());
  expected.push_back(0x99);
  // Buffer 13 comes before 11 and 12, and buffer 14 is left out because debug information is off.
  for (int p : {7, 8, 9, 10, 13, 11, 12, 15})
    for (uint8_t byte : Bytes{4, 0, uint8_t(p), 0x70})
      expected.push_back(byte);
  EXPECT_EQ(file.bytes, expected);
}

TEST_F(FinishFixture, BigEndianTargetAndDebugInformation) {
  feOutSettings().bigEndian = true;
  feOutSettings().debugInfo = true;
  int endRecords = 0;
  feOutSettings().endRecord = [&] {
    ++endRecords;
    FeRecordObject r;
    feSetRecordHeader(r, 54, 4, 1, 1);
    r.write();
  };
  prepare();
  FeSectionBuffers s;
  fill(s);
  feOutFinishObject(s);
  const Bytes first(file.bytes.begin(), file.bytes.begin() + 16);
  EXPECT_EQ(first, (Bytes{0x00, 0x10, 0x24, 0x09, 0, 0, 0, 0x0e, 0, 0, 0, 0, 0, 0, 0, 0x20}));
  Bytes tail;
  // With debug information on, counters 0 to 4 are written under codes 12, 11, 10, 9 and 13. The
  // record of buffer 14 and the callback's own record close the file.
  for (auto [code, v] : {std::pair{12u, 21u}, {11u, 22u}, {10u, 23u}, {9u, 24u}, {13u, 25u}}) {
    Bytes b = value(code, v, true);
    tail.insert(tail.end(), b.begin(), b.end());
  }
  for (uint8_t byte : Bytes{0, 4, 14, 0x70, 0, 4, 54, 1})
    tail.push_back(byte);
  const Bytes end(file.bytes.end() - static_cast<long>(tail.size()), file.bytes.end());
  EXPECT_EQ(end, tail);
  EXPECT_EQ(endRecords, 1);
}

TEST_F(OutFixture, MarkerNamesAndDesignationRecords) {
  std::vector<int> records;
  feOutSettings().designationRecord = [&](uint8_t kind) { records.push_back(kind); };
  {
    FeOutputDesignation d;
    EXPECT_EQ(feSetMarkerName(d, 1, "out.obj"), 0);
    EXPECT_EQ(d.kind, 1);
    EXPECT_EQ(d.name, "out.obj");
    EXPECT_EQ(feSetMarkerName(d, 7, "other"), 7); // not a designation kind: unchanged
    EXPECT_EQ(d.name, "out.obj");
    EXPECT_EQ(feSetMarkerName(d, 2, "third"), 0);
    EXPECT_EQ(feSetMarkerName(d, 1, "out.obj"), 0);
  }
  // Checked after the block, so that the destructor of `d` has run as well: the three accepted
  // names leave two records in all, and the refused kind 7 adds none.
  EXPECT_EQ(records, (std::vector<int>{32, 43}));
  records.clear();
  { FeOutputDesignation empty; }
  EXPECT_TRUE(records.empty());
  testing::RecordingDiagnostics rec;
  FeOutputDesignation d("x");
  d.kind = 0;
  EXPECT_THROW(feSetMarkerName(d, 0, nullptr), FeFatalStop);
  EXPECT_EQ(rec.numbers(), std::vector<int>{3764});
  // The callback refers to the local vector, so it is dropped before the body ends; `d` is then
  // destroyed with no callback set.
  feOutSettings().designationRecord = nullptr;
  feResetMessageCounts();
}

} // namespace
} // namespace orx::fe
