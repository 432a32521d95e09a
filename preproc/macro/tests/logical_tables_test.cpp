// Logical tables: allocation, addressing, moves, anchors, failures and the
// dump.
#include "macro_run_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using pp::macro::ScopedAnchor;
using pp::macro::tableEntry;
using pp::macro::test::MacroRunFixture;
using pp::macro::test::statementCompilerFake;
using pp::test::Service;

class LogicalTables : public MacroRunFixture {
protected:
  int16_t alloc(int32_t size = 16, uint8_t kind = KIND_STR) { return ZAMKUALB(&size, 0, kind); }
  // Fills tables 3..255.
  void fillFirstBlock() {
    for (int16_t n = 3; n <= 255; ++n)
      ASSERT_EQ(alloc(), n);
  }
  std::vector<int32_t> getSizes(size_t from) const {
    std::vector<int32_t> sizes;
    const auto &ledger = compiler_->ledger();
    for (size_t i = from; i < ledger.size(); ++i)
      if (ledger[i].get)
        sizes.push_back(ledger[i].size);
    return sizes;
  }
};

TEST_F(LogicalTables, NumbersStartAtThreeGrowAndReuseLowestFree) {
  EXPECT_EQ(state_.table_count, 255);
  fillFirstBlock();
  EXPECT_EQ(alloc(), 256);
  EXPECT_EQ(state_.table_count, 271);
  EXPECT_EQ(state_.first_free_hint, 257);
  EXPECT_EQ(alloc(), 257);
  EXPECT_EQ(state_.table_count, 271);
  ZAMKUFLB(7);
  ZAMKUFLB(200);
  EXPECT_EQ(alloc(), 7);
  EXPECT_EQ(alloc(), 200);
  EXPECT_EQ(alloc(), 258);
}

TEST_F(LogicalTables, DataSizesAndBlockSizes) {
  struct Case {
    int32_t asked, data, block;
  } cases[] = {{0, 244, 256}, {10, 244, 256}, {245, 248, 260}, {1000, 1000, 1012}};
  for (const auto &c : cases) {
    const size_t before = compiler_->ledger().size();
    int32_t size = c.asked;
    const int16_t n = ZAMKUALB(&size, 0x80, KIND_DICT);
    EXPECT_EQ(size, c.data) << c.asked;
    EXPECT_EQ(getSizes(before), std::vector<int32_t>{c.block}) << c.asked;
    const auto entry = tableEntry(n);
    EXPECT_EQ(entry.size, c.block);
    EXPECT_EQ(entry.flags, LT_IN_CORE | LT_PERMANENT);
    EXPECT_EQ(entry.block[0], KIND_DICT);
    EXPECT_EQ(pp::macro::load<int16_t>(entry.block + 2), n);
    EXPECT_EQ(pp::macro::load<int32_t>(entry.block + 4), c.block);
    EXPECT_EQ(ZAMKUTR(n, 5), entry.block + BLOCK_HEADER + 5);
  }
}

TEST_F(LogicalTables, ExtendRoundsAndMovesAnchorsOfThatTableOnly) {
  const int16_t a = alloc(100);
  const int16_t b = alloc(100);
  std::memcpy(ZAMKUTR(a, 0), "ABCDEFGHIJ", 10);
  std::memcpy(ZAMKUTR(b, 0), "0123456789", 10);
  ScopedAnchor a0(a, 0), a7(a, 7), b3(b, 3), a2(a, 2), b0(b, 0);
  uint8_t *old_a = ZAMKUTR(a, 0);
  uint8_t *b_before3 = b3.address();
  uint8_t *b_before0 = b0.address();
  int32_t extension = 1;
  ZAMKUEXT(a, &extension);
  EXPECT_EQ(extension, 4);
  EXPECT_EQ(tableEntry(a).size, 256 + 4);
  EXPECT_EQ(pp::macro::load<int32_t>(tableEntry(a).block + 4), 260);
  EXPECT_NE(ZAMKUTR(a, 0), old_a);
  EXPECT_EQ(a0.address(), ZAMKUTR(a, 0));
  EXPECT_EQ(a7.address(), ZAMKUTR(a, 7));
  EXPECT_EQ(a2.address(), ZAMKUTR(a, 2));
  EXPECT_EQ(*a7.address(), 'H');
  EXPECT_EQ(b3.address(), b_before3);
  EXPECT_EQ(b0.address(), b_before0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(ZAMKUTR(a, 0)), 10), "ABCDEFGHIJ");
}

TEST_F(LogicalTables, SwappableTableMovesWithoutAnchorWalk) {
  const int16_t a = alloc();
  ScopedAnchor anchor(a, 4);
  auto entry = tableEntry(a);
  entry.flags |= LT_SWAPPABLE;
  pp::macro::setTableEntry(a, entry);
  uint8_t *before = anchor.address();
  int32_t extension = 400;
  ZAMKUEXT(a, &extension);
  EXPECT_EQ(anchor.address(), before);
}

TEST_F(LogicalTables, ExtendingTableOneMovesTheTableOfTables) {
  const int16_t a = alloc();
  uint8_t *old = state_.table_of_tables;
  int32_t extension = 8;
  ZAMKUEXT(1, &extension);
  EXPECT_NE(state_.table_of_tables, old);
  EXPECT_EQ(tableEntry(1).block + BLOCK_HEADER, state_.table_of_tables);
  EXPECT_EQ(tableEntry(a).size, 256);
  std::memcpy(ZAMKUTR(a, 0), "Z", 1);
  EXPECT_EQ(*ZAMKUTR(a, 0), 'Z');
}

TEST_F(LogicalTables, ResizeKeepsFirstBytes) {
  const int16_t a = alloc(1000);
  std::memcpy(ZAMKUTR(a, 0), "KEEPME", 6);
  int32_t size = 10;
  ZAMKUTRC(a, &size);
  EXPECT_EQ(size, 244);
  EXPECT_EQ(tableEntry(a).size, 256);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(ZAMKUTR(a, 0)), 6), "KEEPME");
  size = 2000;
  ZAMKUTRC(a, &size);
  EXPECT_EQ(size, 2000);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(ZAMKUTR(a, 0)), 6), "KEEPME");
}

TEST_F(LogicalTables, InvalidNumbersEndTheRunWith9395) {
  alloc();
  const int16_t bad[] = {0, -1, static_cast<int16_t>(state_.table_count + 1)};
  for (int16_t n : bad) {
    EXPECT_EQ(runEndsWith([&] { ZAMKUTR(n, 0); }), 9395) << n;
    int32_t e = 4;
    EXPECT_EQ(runEndsWith([&] { ZAMKUEXT(n, &e); }), 9395) << n;
    int32_t s = 4;
    EXPECT_EQ(runEndsWith([&] { ZAMKUTRC(n, &s); }), 9395) << n;
    EXPECT_EQ(runEndsWith([&] { ZAMKUFLB(n); }), 9395) << n;
  }
}

TEST_F(LogicalTables, StorageFailuresEndTheRun) {
  const int16_t a = alloc();
  int32_t e = 4;
  compiler_->script(Service::Get, compiler_->callCount(Service::Get) + 1, 4);
  EXPECT_EQ(runEndsWith([&] { ZAMKUEXT(a, &e); }), 9400);
  compiler_->script(Service::Get, compiler_->callCount(Service::Get) + 1, 8, 3);
  EXPECT_EQ(runEndsWith([&] { ZAMKUEXT(a, &e); }), 9304);
  EXPECT_EQ(endedInsert(), "    8/    3");
  compiler_->script(Service::Free, compiler_->callCount(Service::Free) + 1, 4);
  int32_t s = 600;
  EXPECT_EQ(runEndsWith([&] { ZAMKUTRC(a, &s); }), 9400);
  compiler_->script(Service::Free, compiler_->callCount(Service::Free) + 1, 12, 1);
  EXPECT_EQ(runEndsWith([&] { ZAMKUFLB(alloc()); }), 9308);
  EXPECT_EQ(endedInsert(), "   12/    1");
  compiler_->script(Service::Get, compiler_->callCount(Service::Get) + 1, 8);
  EXPECT_EQ(runEndsWith([&] { alloc(); }), 9307);
  EXPECT_EQ(state_.control->return_code, 16);
}

TEST(LogicalTablesStart, FailingFirstGetGives9307) {
  int32_t ended = 0;
  try {
    pp::test::PpTestCompiler compiler;
    compiler.script(Service::Get, 1, 8, 2);
    MACRO_RUN_STATE state{};
    PP_STORAGE_REQUEST get{}, free{};
    state.control = compiler.control();
    state.get_request = &get;
    state.free_request = &free;
    pp::macro::RunBinding binding(state);
    ZAMKUSTI();
  } catch (const pp::macro::RunEnded &e) {
    ended = e.message();
  }
  EXPECT_EQ(ended, 9307);
  EXPECT_EQ(statementCompilerFake().ended_insert, "    8/    2");
}

TEST_F(LogicalTables, PastCount32767EndsWith9400) {
  int32_t ended = runEndsWith([&] {
    for (int i = 0; i < 40000; ++i)
      alloc(0);
  });
  EXPECT_EQ(ended, 9400);
  EXPECT_EQ(state_.table_count, 32767);
  EXPECT_TRUE(tableEntry(32767).block != nullptr);
}

TEST_F(LogicalTables, FreeingEveryTableLeavesOnlyTableOne) {
  for (int i = 0; i < 300; ++i)
    alloc(i * 7);
  freeAllTables();
  EXPECT_EQ(compiler_->blocksHeld(), 1u);
}

TEST_F(LogicalTables, ScopedAnchorsUnwindOnRunEnd) {
  const int16_t a = alloc();
  ScopedAnchor outer(a, 0);
  TABLE_ANCHOR *before = state_.anchor_head;
  std::function<void(int)> frames = [&](int depth) {
    ScopedAnchor frame(a, depth);
    if (depth == 4)
      ZAMKUTR(0, 0);
    frames(depth + 1);
  };
  EXPECT_EQ(runEndsWith([&] { frames(1); }), 9395);
  EXPECT_EQ(state_.anchor_head, before);
  EXPECT_EQ(outer.get()->next, nullptr);
  EXPECT_EQ(outer.get()->previous, nullptr);
}

std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(LogicalTables, DebugDumpAtGrowthMatchesGolden) {
  state_.storage_debug = 1;
  for (int16_t n = 3; n <= 255; ++n) {
    int32_t size = n == 5 ? 1000 : 0;
    ZAMKUALB(&size, n == 9 ? 0x80 : 0, KIND_STR);
  }
  ZAMKUFLB(4);
  alloc(); // takes 4
  ZAMKUFLB(6);
  alloc(); // takes 6
  ZAMKUFLB(10);
  // 10 is free: no growth yet, no dump.
  alloc();
  EXPECT_TRUE(printed().empty());
  alloc(); // grows
  std::string text;
  const std::regex address(R"(^( {1,7}\d+ +\d+ +)[0-9A-F ]{8})");
  for (const auto &line : printed()) {
    std::string masked = line.text;
    if (masked.size() >= 27 && std::regex_search(masked, address) &&
        masked.find("FREE ENTRY") == std::string::npos)
      masked.replace(19, 8, "XXXXXXXX");
    text += std::to_string(line.carriage_control) + "|" + masked + "\n";
  }
  const std::string golden =
      std::string(std::getenv("ORX_SOURCE_DIR")) + "/preproc/macro/tests/golden/dump.txt";
  if (text != slurp(golden)) {
    std::ofstream("dump.actual.txt") << text;
    std::system(("diff -u '" + golden + "' dump.actual.txt").c_str());
    ADD_FAILURE() << "dump differs";
  }
}

} // namespace
