// Temporaries and text tables.
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_run_fixture.hpp"
#include "macro_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::test::MacroRunFixture;
using pp::macro::test::statementCompilerFake;

class Passes : public MacroRunFixture {
protected:
  void SetUp() override {
    MacroRunFixture::SetUp();
    int32_t size = 10 * PT_ENTRY_SIZE;
    state_.pass_table = ZAMKUALB(&size, 0x80, KIND_DIR);
    std::memset(ZAMKUTR(state_.pass_table, 0), 0, static_cast<size_t>(size));
    state_.pass_count = 2;
    for (int pass = 1; pass <= 2; ++pass) {
      DICT_CONTROL control{0x08, 0, 0, 0};
      ZAMKUDAL(&control);
      store<int16_t>(ZAMKUTR(state_.pass_table, (pass - 1) * PT_ENTRY_SIZE) + PT_DICTIONARY,
                     control.dictionary);
    }
    state_.current_pass = 1;
    state_.item_buffer = item_;
  }
  int32_t take() {
    int32_t offset = -1;
    ZAMKUTMP(1, &offset);
    return offset;
  }
  uint8_t *pass(int n) { return ZAMKUTR(state_.pass_table, (n - 1) * PT_ENTRY_SIZE); }
  int32_t storageSize(int n) {
    return load<int32_t>(ZAMKUTR(load<int16_t>(pass(n) + PT_DICTIONARY), DH_STORAGE_SIZE));
  }
  uint8_t item_[4096];
};

TEST_F(Passes, OpenCodeFreesAllProcedureOnlyReleased) {
  const int32_t a = take(), b = take(), c = take();
  EXPECT_EQ(a, 4 + 2);
  EXPECT_EQ(b, a + 14);
  EXPECT_EQ(c, b + 14);
  int32_t none = 0;
  ZAMKUTMP(0, &none);
  EXPECT_EQ(take(), a);
  EXPECT_EQ(take(), b);

  state_.current_pass = 2;
  const int32_t p = take(), q = take(), s = take();
  EXPECT_EQ(p, 6);
  int32_t release = q;
  ZAMKUTMP(2, &release);
  ZAMKUTMP(0, &none);
  EXPECT_EQ(take(), q);
  EXPECT_EQ(take(), s + 14); // p and s stay kept
  int32_t unknown = 12345;
  ZAMKUTMP(2, &unknown); // names no slot: ignored
  ZAMKUTMP(0, &none);
  EXPECT_EQ(take(), s + 28);
}

TEST_F(Passes, SlotTableGrowsAtThe254thTemporary) {
  const int32_t base = storageSize(1);
  int32_t last = 0;
  for (int i = 1; i <= 253; ++i) {
    last = take();
    ASSERT_EQ(last, base + 2 + (i - 1) * 14);
  }
  const int16_t slots = load<int16_t>(pass(1) + PT_TEMPORARY_SLOTS);
  EXPECT_EQ(load<int16_t>(ZAMKUTR(slots, TS_CAPACITY)), 253);
  const int32_t before = pp::macro::tableEntry(slots).size;
  EXPECT_EQ(take(), last + 14);
  EXPECT_EQ(pp::macro::tableEntry(slots).size, before + 2048);
  EXPECT_EQ(load<int16_t>(ZAMKUTR(slots, TS_CAPACITY)), 509);
  EXPECT_EQ(storageSize(1), base + 254 * 14);
}

TEST_F(Passes, ItemsReadBackInOrderAcrossTables) {
  std::mt19937 random(77);
  std::vector<std::vector<uint8_t>> written;
  std::vector<bool> marked;
  state_.source_reference = 0x01020304;
  state_.source_line_reference = 0x0A0B0C0D;
  for (int i = 0; i < 400; ++i) {
    const int32_t length = 7 + static_cast<int32_t>(random() % 120);
    item_[0] = static_cast<uint8_t>(0x80 + random() % 0x40);
    store<int16_t>(item_ + 1, static_cast<int16_t>(length));
    for (int32_t k = 7; k < length; ++k)
      item_[k] = static_cast<uint8_t>(random());
    state_.line_marker = random() % 2;
    marked.push_back(state_.line_marker);
    ZAMKTXTI(length, 0);
    std::vector<uint8_t> expected(item_, item_ + length);
    store<int32_t>(expected.data() + 3, state_.source_reference);
    written.push_back(expected);
  }
  ZAMKTXTI(0, 0x80);
  // Every table is cut back to its used size.
  int tables = 0;
  for (int16_t t = load<int16_t>(pass(1) + PT_FIRST_CODE_TABLE); t != 0;
       t = load<int16_t>(ZAMKUTR(t, TT_NEXT))) {
    ++tables;
    const int32_t used = load<int16_t>(ZAMKUTR(t, TT_USED));
    EXPECT_EQ(pp::macro::tableEntry(t).size, std::max((used + 12 + 3) / 4 * 4, 256));
    EXPECT_EQ(load<int16_t>(ZAMKUTR(t, TT_FREE)), pp::macro::tableEntry(t).size - 12 - used);
  }
  EXPECT_GE(tables, 5);
  EXPECT_FALSE(state_.cursor_on_chain);

  state_.cursor.table = load<int16_t>(pass(1) + PT_FIRST_CODE_TABLE);
  state_.cursor.offset = TT_ITEMS;
  state_.cursor.address = ZAMKUTR(state_.cursor.table, TT_ITEMS);
  for (size_t i = 0; i < written.size(); ++i) {
    if (marked[i]) {
      ASSERT_EQ(state_.cursor.address[0], OP_LINE_MARKER);
      ASSERT_EQ(load<int16_t>(state_.cursor.address + 1), 11);
      ASSERT_EQ(load<int32_t>(state_.cursor.address + 7), 0x0A0B0C0D);
      ZAMKTXTO(0);
    }
    ASSERT_NE(state_.cursor.address, nullptr) << i;
    const std::vector<uint8_t> read(state_.cursor.address,
                                    state_.cursor.address + written[i].size());
    ASSERT_EQ(read, written[i]) << i;
    ZAMKTXTO(0);
  }
}

TEST_F(Passes, DebugListsItemsInHex) {
  state_.storage_debug = 1;
  for (int k = 0; k < 70; ++k)
    item_[k] = static_cast<uint8_t>(k);
  store<int16_t>(item_ + 1, 70);
  ZAMKTXTI(70, 0x80);
  const auto &printed = statementCompilerFake().printed;
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0].text.size(), 120u);
  EXPECT_EQ(printed[0].text.substr(0, 14), "00460003040506"); // opcode, length 70, bytes 3-6
  EXPECT_EQ(printed[1].text, "3C3D3E3F404142434445");
}

} // namespace
