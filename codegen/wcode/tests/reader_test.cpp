// Reading W-code in blocks: straddling records, block ends, memory buffers.
#include "cgtest/support.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"
#include "wcode/interpreter.h"
#include "wcode/reader.h"
#include "wcode/statements.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

// Feeds the reader units built record by record and checks what comes out across block boundaries,
// block ends and file changes. Most tests build the files, open them as a unit and drain the read
// loop, then look at the nodes, the symbols and the messages. One test works a single input file
// directly, moving it from a memory buffer back to disk. The last one checks the parsing of a
// directory value and needs no fixture.
class Reader : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
  }
  void TearDown() override { cgtest::reset_all(); }
  cgtest::RecordingServices fake;
};

// Operator nodes of a unit, in order.
std::vector<IlNode *> all_nodes() {
  // Declarations and header records give no nodes, so the result holds the code operators alone.
  // The loop's null return ends it.
  std::vector<IlNode *> nodes;
  while (IlNode *n = wcode_read_loop())
    nodes.push_back(n);
  return nodes;
}

TEST_F(Reader, RecordStraddlingTheBlockBoundaryArrivesWhole) {
  wcb::UnitBuilder b;
  b.options({});
  b.declare("a", 4, 5, 4);
  b.declare("main", 10, 14, 0);
  uint32_t a = b.symbol("a");
  b.op(40, 18, {{"sym", b.symbol("main")}});
  // 8-byte loads up to 32764, then a 16-byte record across the boundary.
  for (int i = 0; i < 32764 / 8; ++i)
    b.op(30, 18, {{"sym", a}});
  b.op(27, 6, {{"v1", 0x5152}, {"v2", 7}, {"dtype", 5}, {"size", 4}});
  b.op(31, 1, {});
  wcb::UnitFiles files = b.finish();
  // Makes sure the code file really runs into a second 32768-byte block; otherwise the test would
  // prove nothing.
  ASSERT_GT(files.w.size(), 32768u);
  cgtest::open_unit(files);
  std::vector<IlNode *> nodes = all_nodes();
  // The integer division gives 4095 loads. With the operator 40 before them and three nodes after,
  // that is 4099, and the straddling record sits at index 4096.
  ASSERT_EQ(nodes.size(), 1u + 32764 / 8 + 3);
  IlNode *c = nodes[1 + 32764 / 8];
  EXPECT_EQ(c->opcode, 27);
  EXPECT_EQ(c->value1, 0x5152);
  EXPECT_EQ(c->value2, 7);
  EXPECT_EQ(nodes.back()->opcode, 43);
}

TEST_F(Reader, Operator43EndsAHeaderBlock) {
  wcb::UnitBuilder b;
  // Without the builder's own layout, the records and filler bytes stand exactly where the test
  // puts them.
  b.auto_layout = false;
  // A .wh block: the .ws load, a declaration, the block end, then bytes that
  // would be a malformed record if they were read.
  b.add(wcb::WH, wcb::Record(36, 9).set("v1", 14).set("v3", 1));
  b.ws("a");
  b.add(wcb::WH, wcb::Record(0, 15)
                     .set("sym", 1)
                     .set("class", 4)
                     .set("dtype", 5)
                     .set("size", 4)
                     .set("namelen", 1)
                     .set("name", 0));
  b.add(wcb::WH, wcb::Record(43, 3));
  // The three records above take 16, 36 and 12 bytes, so 32704 filler bytes complete the block and
  // the next declaration starts at offset 32768.
  b.raw(wcb::WH, wcb::Bytes(32768 - 16 - 36 - 12, 0xEE));
  b.add(wcb::WH, wcb::Record(0, 15)
                     .set("sym", 2)
                     .set("class", 4)
                     .set("dtype", 5)
                     .set("size", 8)
                     .set("namelen", 1)
                     .set("name", 0));
  b.add(wcb::WH, wcb::Record(43, 3));
  b.add(wcb::W, wcb::Record(31, 1));
  wcb::UnitFiles files = b.finish();
  ASSERT_EQ(files.wh.size(), 32768u + 36 + 12);
  cgtest::open_unit(files);
  std::vector<IlNode *> nodes = all_nodes();
  // Neither the declarations nor the header's two operators 43 may show up as nodes.
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->opcode, 31);
  ASSERT_NE(sym_of_number(2), nullptr);
  EXPECT_EQ(sym_of_number(2)->size, 8);
  EXPECT_EQ(wcode_reader.phase, 3);
}

TEST_F(Reader, EmptyInitialValuesAndFullHeaderGoOnToTheCode) {
  for (bool pad : {false, true}) {
    cgtest::reset_all();
    fake.install();
    wcb::UnitBuilder b;
    b.pad_last_wh_block = pad;
    b.options({});
    b.declare("main", 10, 14, 0);
    b.op(40, 18, {{"sym", b.symbol("main")}});
    b.op(31, 1, {});
    b.op(35, 1, {});
    wcb::UnitFiles files = b.finish();
    EXPECT_EQ(files.wi.size(), 0u);
    cgtest::open_unit(files);
    std::vector<IlNode *> nodes = all_nodes();
    ASSERT_EQ(nodes.size(), 4u) << pad;
    EXPECT_EQ(nodes[0]->opcode, 40);
  }
}

TEST_F(Reader, MemoryBufferContinuesFromTheReopenedFile) {
  std::string path = cgtest::temp_dir() + "/mem.bin";
  {
    std::ofstream out(path, std::ios::binary);
    // Every byte holds its own offset, so a value read later tells where it came from.
    for (int i = 0; i < 100; ++i)
      out.put(static_cast<char>(i));
  }
  pool_init();
  WcodeInputFile *in = wcode_open(path);
  uint8_t first[40];
  ASSERT_EQ(wcode_read(first, 40, in), 40);
  // Keep the next 20 bytes in memory and close the file, as kept procedures do.
  auto *kept = static_cast<uint8_t *>(std::malloc(20));
  ASSERT_EQ(wcode_read(kept, 20, in), 20);
  in->memory = kept;
  // Hands the malloc block over to the input file, so the test does not free it.
  in->memory_owned = true;
  in->mem_end = 20;
  in->mem_pos = 0;
  in->reopen = true;
  ::close(in->handle);
  in->handle = -1;
  const uint8_t *block = wcode_load_block(in, 8);
  EXPECT_EQ(block[0], 40);
  uint8_t rest[60] = {};
  // Memory still holds 12 bytes (48 to 59) after the 8-byte block, and the reopened file gives 40
  // more (60 to 99). The request for 60 therefore returns 52.
  EXPECT_EQ(wcode_read(rest, 60, in), 52);
  for (int i = 0; i < 52; ++i)
    ASSERT_EQ(rest[i], 48 + i);
  EXPECT_EQ(in->memory, nullptr);
  EXPECT_GE(in->handle, 0);
  wcode_close(in);
}

TEST_F(Reader, OversizedIntegerDeclarationIsCutTo8) {
  wcb::UnitBuilder b;
  b.options({});
  b.declare("big", 4, 5, 16);
  b.declare("ubig", 4, 6, 9);
  b.declare("ok", 4, 5, 8);
  cgtest::open_unit(b.finish());
  ::testing::internal::CaptureStdout();
  // Declarations take effect as the unit is read, so the loop is drained for its side effects.
  all_nodes();
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(sym_of_number(1)->size, 8);
  EXPECT_EQ(sym_of_number(2)->size, 8);
  EXPECT_EQ(sym_of_number(3)->size, 8);
  EXPECT_EQ(msg_final_severity(), 12u);
  // Sizes 16 and 9 are each reported once; size 8 passes without a message.
  size_t lines = 0;
  for (size_t p = out.find("4017"); p != std::string::npos; p = out.find("4017", p + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << out;
}

TEST(TmpDirectory, Rules) {
  struct Case {
    const char *value;
    bool ok;
    const char *dir;
  };
  // A quoted value runs to its closing quote and may hold semicolons, while an unquoted one stops
  // at the first semicolon. A trailing slash or backslash is dropped, an empty value is accepted
  // and an unclosed quote is refused.
  const Case cases[] = {
      {"\"a;b\"", true, "a;b"}, {"a;b", true, "a"}, {"dir\\", true, "dir"},
      {"dir/", true, "dir"},    {"", true, ""},     {"\"open", false, ""},
      {"\"\";x", true, ""},
  };
  for (const Case &c : cases) {
    std::string dir;
    EXPECT_EQ(wcode_tmp_directory(c.value, dir), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(dir, c.dir) << c.value;
    }
  }
}

} // namespace
