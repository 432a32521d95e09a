// Logical tables in runs the driver starts: allocation, addressing, moves, anchors, failures and
// the dump.
#include "driver_run_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>

namespace {

using pp::macro::ScopedAnchor;
using pp::macro::tableEntry;
using pp::macro::test::DriverRunFixture;
using pp::test::Service;

class LogicalTables : public DriverRunFixture {
protected:
  int16_t alloc(int32_t size = 16, uint8_t kind = KIND_STR) { return ZAMKUALB(&size, 0, kind); }
  // Takes every free number up to 255, lowest first; answers the numbers taken.
  std::vector<int16_t> fillFirstBlock() {
    std::vector<int16_t> taken;
    for (int16_t n = 3; n <= 255; ++n)
      if (!tableEntry(n).block) {
        EXPECT_EQ(alloc(), n);
        taken.push_back(n);
      }
    return taken;
  }
  // A fresh run after one that ended.
  void restart(const std::string &options = "") {
    endRun();
    startRun(options);
  }
  // The insert of the message that ended the run.
  std::string endedInsert() {
    const auto issued = messages();
    if (issued.empty() || issued.back().inserts.empty())
      return {};
    return issued.back().inserts.front();
  }
  // Gives back a block whose free the compiler refused: it is the compiler's again.
  void freeRefused(void *block, int32_t size) {
    PP_STORAGE_REQUEST request{PP_LEN_STORAGE, block, size};
    int32_t rc = 0, reason = 0;
    compiler_->freeStorage(request, rc, reason);
    EXPECT_EQ(rc, 0);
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
  // The driver's first table took the first number.
  EXPECT_EQ(state_.pass_table, 3);
  EXPECT_EQ(state_.table_count, 255);
  const std::vector<int16_t> taken = fillFirstBlock();
  ASSERT_FALSE(taken.empty());
  ASSERT_LT(taken.front(), 200);
  EXPECT_EQ(alloc(), 256);
  EXPECT_EQ(state_.table_count, 271);
  EXPECT_EQ(state_.first_free_hint, 257);
  EXPECT_EQ(alloc(), 257);
  EXPECT_EQ(state_.table_count, 271);
  ZAMKUFLB(taken.front());
  ZAMKUFLB(200);
  EXPECT_EQ(alloc(), taken.front());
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

// A table under 4 KiB is got again at exactly its new size; one past it with half that again,
// which later extensions take in place. Its size, its header and the dump show what was asked
// for, and its free gives back what was got.
TEST_F(LogicalTables, ATableGrowingPastFourKiBKeepsSpareRoom) {
  struct Case {
    int32_t asked, extension, size, got;
  } cases[] = {{1000, 256, 1268, 1268}, {3828, 256, 4096, 6144}, {4096, 256, 4364, 6548}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    const int16_t a = alloc(c.asked);
    std::memcpy(ZAMKUTR(a, 0), "KEEP", 4);
    size_t before = compiler_->ledger().size();
    int32_t extension = c.extension;
    ZAMKUEXT(a, &extension);
    EXPECT_EQ(extension, c.extension);
    EXPECT_EQ(getSizes(before), std::vector<int32_t>{c.got});
    EXPECT_EQ(tableEntry(a).size, c.size);
    EXPECT_EQ(pp::macro::load<int32_t>(tableEntry(a).block + 4), c.size);
    ScopedAnchor anchor(a, 4);
    uint8_t *at = anchor.address();
    before = compiler_->ledger().size();
    extension = c.got - c.size;
    if (extension > 0) {
      ZAMKUEXT(a, &extension);
      EXPECT_TRUE(getSizes(before).empty());
      EXPECT_EQ(anchor.address(), at);
      EXPECT_EQ(tableEntry(a).size, c.got);
    }
    extension = 4;
    ZAMKUEXT(a, &extension);
    EXPECT_EQ(getSizes(before).size(), 1u);
    EXPECT_NE(anchor.address(), at);
    EXPECT_EQ(anchor.address(), ZAMKUTR(a, 4));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(ZAMKUTR(a, 0)), 4), "KEEP");
    ZAMKUFLB(a);
  }
  EXPECT_TRUE(compiler_->findings().empty());
  // One left with its spare room goes back at the run's end at the size it was got with.
  const int16_t kept = alloc(4096);
  int32_t extension = 256;
  ZAMKUEXT(kept, &extension);
  endRun();
}

TEST_F(LogicalTables, SmallStepsToAMegabyteMoveATableFewTimes) {
  const int16_t a = alloc(1000);
  std::memcpy(ZAMKUTR(a, 0), "KEEP", 4);
  const size_t before = compiler_->ledger().size();
  while (tableEntry(a).size < (1 << 20)) {
    int32_t extension = 256;
    ZAMKUEXT(a, &extension);
  }
  // Every step got the table again up to 4 KiB; past that, each get is half as large again as
  // the one before, which makes 14 of them to a megabyte.
  const std::vector<int32_t> got = getSizes(before);
  size_t large = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] < LT_SPARE_FROM) {
      EXPECT_EQ(got[i], 1012 + 256 * static_cast<int32_t>(i + 1));
      continue;
    }
    ++large;
    if (i > 0 && got[i - 1] >= LT_SPARE_FROM)
      EXPECT_GE(int64_t{got[i]} * 2, int64_t{got[i - 1]} * 3);
  }
  EXPECT_EQ(got.size() - large, 12u);
  EXPECT_LE(large, 14u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(ZAMKUTR(a, 0)), 4), "KEEP");
  // Cut back, the table is got at exactly its new size.
  const size_t cut = compiler_->ledger().size();
  int32_t size = 100;
  ZAMKUTRC(a, &size);
  EXPECT_EQ(getSizes(cut), std::vector<int32_t>{256});
  ZAMKUFLB(a);
  EXPECT_TRUE(compiler_->findings().empty());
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
  const std::vector<std::function<void(int16_t)>> uses = {[](int16_t n) { ZAMKUTR(n, 0); },
                                                          [](int16_t n) {
                                                            int32_t e = 4;
                                                            ZAMKUEXT(n, &e);
                                                          },
                                                          [](int16_t n) {
                                                            int32_t s = 4;
                                                            ZAMKUTRC(n, &s);
                                                          },
                                                          [](int16_t n) { ZAMKUFLB(n); }};
  for (const int16_t n : {int16_t{0}, int16_t{-1}, int16_t{256}})
    for (size_t use = 0; use < uses.size(); ++use) {
      SCOPED_TRACE(std::to_string(n) + " in use " + std::to_string(use));
      restart();
      alloc();
      ASSERT_EQ(state_.table_count, 255); // 256 is one past the last number
      EXPECT_EQ(runEndsWith([&] { uses[use](n); }), 9395);
      // The terminating end issues its message and calls TERM once; the next start checks that
      // all storage came back.
      EXPECT_EQ(messageNumbers(), std::vector<int32_t>{9395});
      EXPECT_EQ(compiler_->callCount(Service::Term), 1);
      EXPECT_EQ(state_.control->return_code, 16);
    }
}

TEST_F(LogicalTables, StorageFailuresEndTheRun) {
  struct Case {
    const char *what;
    Service service;
    int32_t rc, reason;
    int32_t message;
    const char *insert;
    bool free_refused; // the block whose free failed stays with the compiler
    std::function<void(int16_t)> body;
  };
  const auto extend = [](int16_t a) {
    int32_t e = 4;
    ZAMKUEXT(a, &e);
  };
  const auto resize = [](int16_t a) {
    int32_t s = 600;
    ZAMKUTRC(a, &s);
  };
  const std::vector<Case> cases = {
      {"extend, get 4", Service::Get, 4, 0, 9400, "", false, extend},
      {"extend, get 8/3", Service::Get, 8, 3, 9304, "    8/    3", false, extend},
      {"resize, free 4", Service::Free, 4, 0, 9400, "", true, resize},
      {"resize, free 8/2", Service::Free, 8, 2, 9304, "    8/    2", true, resize},
      {"free, free 12/1", Service::Free, 12, 1, 9308, "   12/    1", true, ZAMKUFLB},
      {"allocate, get 8", Service::Get, 8, 0, 9307, "    8/    0", false,
       [&](int16_t) { alloc(); }}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    const int16_t a = alloc();
    const LOGICAL_TABLE_ENTRY before = tableEntry(a);
    compiler_->script(c.service, compiler_->callCount(c.service) + 1, c.rc, c.reason);
    EXPECT_EQ(runEndsWith([&] { c.body(a); }), c.message);
    EXPECT_EQ(endedInsert(), c.insert);
    EXPECT_EQ(state_.control->return_code, 16);
    EXPECT_EQ(compiler_->callCount(Service::Term), 1);
    // Everything else came back at the end; a moved table's copy too.
    if (c.free_refused)
      freeRefused(before.block, before.size);
  }
}

TEST_F(LogicalTables, ARefusedTableOfTablesEndsTheStartWith9307) {
  // The get that starts the storage manager, counted in a clean start.
  int get = 0;
  bool found = false;
  for (const auto &event : compiler_->ledger())
    if (event.get) {
      ++get;
      if (event.size == LT_INITIAL_BLOCK) {
        found = true;
        break;
      }
    }
  ASSERT_TRUE(found);
  endRun();
  EXPECT_EQ(runEndsWith([&] {
              startRun("", [&](pp::test::PpTestCompiler &c) { c.script(Service::Get, get, 8, 2); });
            }),
            9307);
  EXPECT_EQ(endedInsert(), "    8/    2");
  EXPECT_EQ(state_.control->return_code, 16);
  EXPECT_EQ(compiler_->callCount(Service::Term), 1);
}

TEST_F(LogicalTables, PastCount32767EndsWith9400) {
  int16_t last = 0;
  const int32_t ended = runEndsWith([&] {
    for (int i = 0; i < 40000; ++i)
      last = alloc(0);
  });
  EXPECT_EQ(ended, 9400);
  EXPECT_EQ(state_.table_count, 32767);
  EXPECT_EQ(last, 32767);
}

TEST_F(LogicalTables, FreeingTheTablesGotGivesBackTheirBlocks) {
  const size_t held = compiler_->blocksHeld();
  std::vector<int16_t> got;
  for (int i = 0; i < 300; ++i)
    got.push_back(alloc(i * 7));
  EXPECT_GT(state_.table_count, 255); // table 1 grew and moved meanwhile
  EXPECT_EQ(compiler_->blocksHeld(), held + got.size());
  for (const int16_t n : got)
    ZAMKUFLB(n);
  EXPECT_EQ(compiler_->blocksHeld(), held);
}

TEST_F(LogicalTables, ScopedAnchorsUnwindOnRunEnd) {
  const int16_t a = alloc();
  TABLE_ANCHOR *before = state_.anchor_head; // the driver's anchors
  ScopedAnchor outer(a, 0);
  std::function<void(int)> frames = [&](int depth) {
    ScopedAnchor frame(a, depth);
    if (depth == 4)
      ZAMKUTR(0, 0);
    frames(depth + 1);
  };
  EXPECT_EQ(state_.anchor_head, outer.get());
  EXPECT_EQ(runEndsWith([&] { frames(1); }), 9395);
  // The terminating end let go of the chain with the tables, and each frame's anchor took itself
  // off as its frame unwound.
  EXPECT_EQ(state_.anchor_head, nullptr);
  EXPECT_EQ(outer.get()->previous, nullptr);
  EXPECT_EQ(outer.get()->next, before);
}

// One line of the dump as the columns of the layout place it: the entry's number, size,
// flags and disk address, the block address masked.
std::string tableLine(int n, const LOGICAL_TABLE_ENTRY &entry) {
  char line[128];
  if (entry.size == 0) {
    std::snprintf(line, sizeof line, " %6d FREE ENTRY   NEXT FREE ENTRY IS %6d", n,
                  static_cast<int>(reinterpret_cast<uintptr_t>(entry.block) & 0xFFFF));
    return line;
  }
  auto flag = [&](uint8_t bit) { return (entry.flags & bit) != 0 ? "YES" : "NO "; };
  std::snprintf(line, sizeof line,
                " %6d  %6d    XXXXXXXX    %s        %s        %s        %s        %6X", n,
                entry.size, flag(LT_IN_CORE), flag(LT_IN_TRANSIT), flag(LT_SWAPPABLE),
                flag(LT_PERMANENT), static_cast<unsigned>(entry.disk_address) & 0xFFFFFF);
  return line;
}

TEST_F(LogicalTables, DebugDumpAtGrowthListsEveryTable) {
  // The driver's tables come first; the test's own begin at F.
  int16_t f = 3;
  while (tableEntry(f).block)
    ++f;
  for (int16_t n = f; n <= 255; ++n)
    ASSERT_EQ(tableEntry(n).block, nullptr) << n;
  // What the dump must show of each table, as the driver holds its own and as the test asks
  // for the rest: 256-byte blocks, a 1000-byte one with its 12-byte header, one permanent.
  std::vector<LOGICAL_TABLE_ENTRY> expected(256);
  for (int16_t n = 1; n < f; ++n)
    expected[static_cast<size_t>(n)] = tableEntry(n);
  state_.storage_debug = 1;
  for (int16_t n = f; n <= 255; ++n) {
    int32_t size = n == f + 2 ? 1000 : 0;
    bool permanent = n == f + 6;
    ASSERT_EQ(ZAMKUALB(&size, permanent ? 0x80 : 0, KIND_STR), n);
    expected[static_cast<size_t>(n)] = {
        n == f + 2 ? 1012 : 256, nullptr,
        static_cast<uint8_t>(LT_IN_CORE | (permanent ? LT_PERMANENT : 0)), 0};
  }
  ZAMKUFLB(static_cast<int16_t>(f + 1));
  EXPECT_EQ(alloc(), f + 1);
  ZAMKUFLB(static_cast<int16_t>(f + 3));
  EXPECT_EQ(alloc(), f + 3);
  ZAMKUFLB(static_cast<int16_t>(f + 7));
  // F + 7 is free: no growth yet, no dump.
  EXPECT_EQ(alloc(), f + 7);
  EXPECT_TRUE(printed().empty());
  alloc(); // grows
  // The tables taken again hold the default 16 bytes: 256-byte blocks, as before.
  std::string want = "1|           CALLING MODULE: ZAMKUALB\n"
                     "3|                    LOGICAL  TABLE  INFORMATION\n"
                     "2|     TOTAL NUMBER OF ENTRIES =    255\n"
                     "2|     FIRST FREE ENTRY IS      3\n" // the start's hint: nothing grew before
                     "2|   ID      SIZE     ADDRESS  IN CORE  IN TRANSIT  SWAPPABLE  PERMANENT  "
                     "DISK ADDRESS\n";
  for (int n = 1; n <= 255; ++n)
    want += "1|" + tableLine(n, expected[static_cast<size_t>(n)]) + "\n";
  std::string text;
  const std::regex address(R"(^( {1,7}\d+ +\d+ +)[0-9A-F ]{8})");
  for (const auto &line : printed()) {
    std::string masked = line.text;
    if (masked.size() >= 27 && std::regex_search(masked, address) &&
        masked.find("FREE ENTRY") == std::string::npos)
      masked.replace(19, 8, "XXXXXXXX");
    text += std::to_string(line.carriage_control) + "|" + masked + "\n";
  }
  EXPECT_EQ(text, want);
}

} // namespace
