// Finding _SFI on the call stack and copying the run-time blocks it leads to.
#include "eval_fixture.hpp"
#include "runtime_snapshot.hpp"

#include <cstring>

namespace {

using namespace plieval;

// Holds a fake debuggee image that a test alters through image_ before passing it to install(),
// since the tables, counts and frame words are laid out from it there. snapshot() then runs the
// lookup and the copy in one entry. Blocks built this way outlive that entry, so a test that gets
// one frees it with FREE_CURRENT_BLK, and most check that keep_pool is back to zero bytes.
class Snapshot : public EvalFixture {
protected:
  void SetUp() override {
    EvalFixture::SetUp();
    image_.word_table = {11, 22, 33};
    image_.byte_area = {1, 2, 3, 4, 5};
    image_.translation = plisym::identityTable();
    plisym::Table classes{};
    classes['A'] = 7;
    image_.classes = classes;
    image_.block2_word0 = 0x5A5A5A5A;
    image_.option8 = 0x21;
    image_.option10 = 0x43;
    // The inner item comes first. Its 0x00120000 is the frame base expected by default, while
    // 0x00130000 belongs to the outer item.
    engine_.stack = {{kInner, 0x00120000, 0x0011F000}, {kOuter, 0x00130000, 0x0012F000}};
  }

  // GET_SFI_PTR then BUILD_CURRENT_BLK inside an entry; the code of GET_SFI_PTR.
  uint16_t snapshot(CURRENT_BLK **block) {
    // Preset to a nonzero code so that an entry that never runs the lambda cannot pass for a
    // successful lookup.
    uint16_t code = 0xFFFF;
    *block = nullptr;
    EXPECT_TRUE(entry([&] {
      SFI_RECORD *sfi = nullptr;
      code = GET_SFI_PTR(&sfi);
      // Building only after code 0 lets callers tell two outcomes apart: a nonzero code means the
      // lookup failed, while code 0 with a null block means the build gave up.
      if (code == 0)
        *block = BUILD_CURRENT_BLK(sfi);
    }));
    return code;
  }

  plisym::RuntimeImage image_;
};

TEST_F(Snapshot, CopiesEveryBlock) {
  const plisym::Placement where = install(image_);
  CURRENT_BLK *block = nullptr;
  ASSERT_EQ(snapshot(&block), 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->frame_base, 0x00120000u);
  EXPECT_EQ(word(block->sfi->raw, 5), where.block1);
  EXPECT_EQ(block->block1_word4, image_.block1_word4);
  ASSERT_NE(block->block1->word_table, nullptr);
  EXPECT_EQ(block->block1->word_table_count, 3u);
  EXPECT_EQ(block->block1->word_table[2], 33u);
  EXPECT_EQ(word(block->block1->raw, 12), where.word_table); // the debuggee word is kept
  ASSERT_NE(block->block1->translation_table, nullptr);
  EXPECT_EQ(block->block1->translation_table['Q'], 'Q');
  ASSERT_NE(block->block2->class_table, nullptr);
  EXPECT_EQ(block->block2->class_table['A'], 7);
  // The image put 0x5A5A5A5A here, so zero can only come from the copy step.
  EXPECT_EQ(word(block->block2->raw, 0), 0u); // cleared because word 1 was set
  // raw is indexed by byte here, whereas word() counts four-byte words; bytes 8 and 10 both lie in
  // word 2.
  EXPECT_EQ(block->block2->raw[8], 0x21);
  EXPECT_EQ(block->block2->raw[10], 0x43);
  ASSERT_EQ(block->block2->byte_area_length, 5u);
  EXPECT_EQ(std::memcmp(block->block2->byte_area, image_.byte_area.data(), 5), 0);
  // Every copy is freed again.
  const size_t used = poolUsedBytes(keep_pool);
  // Without a nonzero figure first, the zero after the free would prove nothing.
  EXPECT_GT(used, 0u);
  FREE_CURRENT_BLK(block);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

TEST_F(Snapshot, FoundOnlyFromAnOuterItem) {
  // The frame base has to move together with the context, because the record is checked against
  // the frame of the item it was found from.
  image_.frame_base = 0x00130000;
  install(image_, kOuter);
  CURRENT_BLK *block = nullptr;
  ASSERT_EQ(snapshot(&block), 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->frame_base, 0x00130000u);
  // One entry call for each item tried, inner then outer, with the stack count fetched just once.
  EXPECT_EQ(engine_.calls(plifake::w_call_stack_entry), 2);
  EXPECT_EQ(engine_.calls(plifake::w_call_stack_count), 1);
  FREE_CURRENT_BLK(block);
}

TEST_F(Snapshot, NoItemSeesIt) {
  install(image_, reinterpret_cast<DbgContext>(uintptr_t{0x1009}));
  CURRENT_BLK *block = nullptr;
  // The stack runs out: the last code (the failing item) is given, no record.
  EXPECT_NE(snapshot(&block), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

TEST_F(Snapshot, FrameWordNotTheFrameBase) {
  // Four bytes off the inner frame base 0x00120000: the symbol is found but its record is rejected
  // with 1000, a code distinct from a service's own.
  image_.sfi_frame_word = 0x00120004;
  install(image_);
  CURRENT_BLK *block = nullptr;
  EXPECT_EQ(snapshot(&block), 1000);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

TEST_F(Snapshot, ServiceFailuresAreReturned) {
  install(image_);
  for (int word : {plifake::w_search_symbol, plifake::w_call_stack_entry, plifake::w_read_memory}) {
    // Assigning replaces the previous entry, so exactly one service fails per pass and 77 must
    // come through unchanged.
    engine_.fail = {{word, 77}};
    CURRENT_BLK *block = nullptr;
    EXPECT_EQ(snapshot(&block), 77) << word;
    EXPECT_EQ(block, nullptr);
  }
  // Cleared so that short reads are the only cause of the failure below.
  engine_.fail.clear();
  engine_.short_reads = true;
  CURRENT_BLK *block = nullptr;
  EXPECT_NE(snapshot(&block), 0);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

TEST_F(Snapshot, ClassTableAddressZero) {
  image_.classes.reset();
  install(image_);
  CURRENT_BLK *block = nullptr;
  ASSERT_EQ(snapshot(&block), 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->block2->class_table, nullptr);
  EXPECT_EQ(word(block->block2->raw, 1), 0u);
  EXPECT_EQ(word(block->block2->raw, 0), 0x5A5A5A5Au); // left as read
  FREE_CURRENT_BLK(block);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

TEST_F(Snapshot, WordTableCountZero) {
  // An empty word table is valid and still yields a block, unlike a zero byte length, which makes
  // the whole build fail.
  image_.word_table.clear();
  install(image_);
  CURRENT_BLK *block = nullptr;
  ASSERT_EQ(snapshot(&block), 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->block1->word_table, nullptr);
  EXPECT_EQ(block->block1->word_table_count, 0u);
  FREE_CURRENT_BLK(block);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

TEST_F(Snapshot, UnreadableTablesBecomeNull) {
  install(image_);
  plisym::Placement where;
  plisym::layout(image_, &where);
  // Dropping these mappings after the install leaves nonzero addresses in the blocks whose reads
  // fail. Both tables are optional, so the build goes on without them.
  engine_.memory.erase(where.translation);
  engine_.memory.erase(where.classes);
  CURRENT_BLK *block = nullptr;
  ASSERT_EQ(snapshot(&block), 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->block1->translation_table, nullptr);
  EXPECT_EQ(block->block2->class_table, nullptr);
  FREE_CURRENT_BLK(block);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

TEST_F(Snapshot, CorruptCountsFailWithoutHugeCopies) {
  // The word counts are chosen for 32-bit wraparound: 0x40000001 words of 4 bytes make
  // 0x100000004, which truncates to a harmless-looking 4, so a cap tested on the product alone
  // would miss it.
  const struct {
    const char *name;
    void (*corrupt)(plisym::RuntimeImage &);
  } cases[] = {
      {"word count past the cap",
       [](plisym::RuntimeImage &i) { i.claimed_word_count = 0x40000001; }},
      {"word count overflowing",
       [](plisym::RuntimeImage &i) { i.claimed_word_count = 0xFFFFFFFF; }},
      {"byte length past the cap",
       [](plisym::RuntimeImage &i) { i.claimed_byte_length = 0x01000001; }},
      {"byte length beyond the data",
       [](plisym::RuntimeImage &i) { i.claimed_byte_length = 4096; }},
      {"byte length zero", [](plisym::RuntimeImage &i) { i.claimed_byte_length = 0; }},
  };
  for (const auto &c : cases) {
    // A fresh copy for each case keeps one corruption from leaking into the next.
    plisym::RuntimeImage image = image_;
    c.corrupt(image);
    engine_.memory.clear();
    engine_.reads.clear();
    install(image);
    CURRENT_BLK *block = nullptr;
    EXPECT_EQ(snapshot(&block), 0) << c.name;
    EXPECT_EQ(block, nullptr) << c.name;
    // A null block alone would not show that a huge read was attempted first, so the requested
    // sizes are checked too.
    for (const auto &read : engine_.reads)
      EXPECT_LE(read.second, kMaxDebuggeeCopy) << c.name;
    EXPECT_EQ(poolUsedBytes(keep_pool), 0u) << c.name;
  }
}

TEST_F(Snapshot, RefreshRenewsBlock1AndKeepsTables) {
  const plisym::Placement where = install(image_);
  CURRENT_BLK *block = nullptr;
  ASSERT_EQ(snapshot(&block), 0);
  ASSERT_NE(block, nullptr);
  // Kept to show by address that a refresh reuses the same table instead of copying a new one.
  const uint32_t *words = block->block1->word_table;
  // The debuggee's block changes its debuggee word and claims another count.
  plisym::Bytes block1 = engine_.peek(where.block1, 52);
  // Byte offset 16 is word 4, the one mirrored in block1_word4.
  plisym::writeWord(block1, 16, 0x00777000);
  // Byte offset 44 is word 11, the count. The kept table has 3 words, so taking over 99 would let
  // readers run past its end.
  plisym::writeWord(block1, 44, 99);
  engine_.map(where.block1, block1);
  ASSERT_TRUE(entry([&] {
    SFI_RECORD *sfi = nullptr;
    // A fatal assertion leaves only the lambda, which skips the refresh with an unset record but
    // lets the test body continue.
    ASSERT_EQ(GET_SFI_PTR(&sfi), 0);
    REFRESH_CURRENT_BLK(block, sfi);
  }));
  EXPECT_EQ(block->block1_word4, 0x00777000u);
  EXPECT_EQ(block->block1->word_table, words);
  EXPECT_EQ(block->block1->word_table_count, 3u);
  // A failed read keeps the previous copy.
  engine_.memory.erase(where.block1);
  ASSERT_TRUE(entry([&] {
    SFI_RECORD *sfi = nullptr;
    // The lookup still succeeds with block1 unmapped, so the failing read is the one inside the
    // refresh.
    ASSERT_EQ(GET_SFI_PTR(&sfi), 0);
    REFRESH_CURRENT_BLK(block, sfi);
  }));
  EXPECT_EQ(block->block1_word4, 0x00777000u);
  FREE_CURRENT_BLK(block);
  EXPECT_EQ(poolUsedBytes(keep_pool), 0u);
}

} // namespace
