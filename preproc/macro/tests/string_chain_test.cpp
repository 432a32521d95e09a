// ZAMKUCTT into the activation's and the global string chains.
#include "driver_run_fixture.hpp"
#include "macro_activation.h"
#include "macro_values.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::tableEntry;
using pp::macro::test::DriverRunFixture;

// A chain position is one word, with the table number in its low half and the offset in its high
// half.
int16_t tableOf(int32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
// Shifted as unsigned, so that an offset of 0x8000 or more does not come out negative.
int32_t offsetOf(int32_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) >> 16); }

// Sets up by hand the tables that the copies work on: the static and the activation storage, and
// an activation record. Each test then looks at the chain's tables directly.
class StringChains : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    for (int16_t *table : {&state_.static_storage, &state_.activation_storage}) {
      int32_t data = 2036;
      *table = ZAMKUALB(&data, 0, KIND_STOR);
      std::memset(ZAMKUTR(*table, 0), 0, static_cast<size_t>(data));
      // The first word of a storage holds its size, so variables can start at offset 4, where the
      // substring test puts its own.
      store<int32_t>(ZAMKUTR(*table, 0), data);
    }
    int32_t size = AR_FIXED_SIZE;
    state_.activation = ZAMKUALB(&size, 0, KIND_STR);
    // The cleared record has 0 as its first and current string table, which means that the
    // activation has no chain yet.
    std::memset(ZAMKUTR(state_.activation, 0), 0, static_cast<size_t>(size));
  }

  int16_t activationFirst() { return load<int16_t>(ZAMKUTR(state_.activation, AR_STRING_FIRST)); }
  int16_t activationCurrent() {
    return load<int16_t>(ZAMKUTR(state_.activation, AR_STRING_CURRENT));
  }
  // The offset just behind the last character, counted from the start of the table: with 5
  // characters it is ST_TEXT + 5, not 5.
  static int32_t used(int16_t t) { return load<int16_t>(ZAMKUTR(t, ST_USED)); }
  static int16_t next(int16_t t) { return load<int16_t>(ZAMKUTR(t, ST_NEXT)); }
  static int32_t dataSize(int16_t t) { return tableEntry(t).size - BLOCK_HEADER; }

  // Copies text (given by address) into a chain.
  MOVE_REQUEST toChain(const std::string &text, bool global) {
    MOVE_REQUEST move{};
    move.options = static_cast<uint8_t>(MO_ADDRESS | (global ? MO_GLOBAL_CHAIN : 0));
    move.source_address = reinterpret_cast<const uint8_t *>(text.data());
    move.source_length = static_cast<int32_t>(text.size());
    ZAMKUCTT(&move);
    // Tests use the target and count of the returned request. Its source address may point into a
    // temporary string that is gone by then.
    return move;
  }
  // Reads n characters at (table, offset) table by table, as the chain's reader
  // would: each table's text ends at its used offset.
  static std::string readChain(int32_t where, int32_t n) {
    std::string out;
    int16_t t = tableOf(where);
    int32_t at = offsetOf(where);
    // Also stops where the chain ends, so a chain that is too short gives a short string and a
    // failed comparison instead of an endless loop.
    while (static_cast<int32_t>(out.size()) < n && t != 0) {
      if (at >= used(t)) {
        // Text goes on at ST_TEXT of the next table, behind that table's own fields.
        t = next(t);
        at = ST_TEXT;
        continue;
      }
      const int32_t k = std::min(used(t) - at, n - static_cast<int32_t>(out.size()));
      out.append(reinterpret_cast<const char *>(ZAMKUTR(t, at)), static_cast<size_t>(k));
      at += k;
    }
    return out;
  }
  // The same through ZAMKUCTT's chain source and a table of its own.
  static std::string readBack(const MOVE_REQUEST &stored) {
    MOVE_REQUEST move{};
    // Asks for the result in a new table, where the text starts at offset 0. That table belongs to
    // the caller and has to be given back with ZAMKUFLB below.
    move.options = MO_OWN_TABLE;
    move.source_kind = MS_CHAIN;
    move.source = stored.target;
    move.source_length = stored.count;
    ZAMKUCTT(&move);
    const int16_t t = tableOf(move.target);
    std::string text(reinterpret_cast<const char *>(ZAMKUTR(t, 0)),
                     static_cast<size_t>(move.count));
    ZAMKUFLB(t);
    return text;
  }
  static std::string pattern(size_t n, char base = 'a') {
    std::string text(n, ' ');
    // The letters repeat every 26 characters, and 4080 = 156 * 26 + 24, so a piece that is dropped
    // or repeated at a table's end shifts the letters and is noticed.
    for (size_t i = 0; i < n; ++i)
      text[i] = static_cast<char>(base + i % 26);
    return text;
  }
};

TEST_F(StringChains, ActivationChainHoldsBareCharacters) {
  const auto hello = toChain("HELLO", false);
  const int16_t first = activationFirst();
  ASSERT_NE(first, 0);
  EXPECT_EQ(activationCurrent(), first);
  EXPECT_EQ(dataSize(first), 4084);
  EXPECT_EQ(hello.target, static_cast<int32_t>(first | (ST_TEXT << 16)));
  EXPECT_EQ(hello.count, 5);
  EXPECT_EQ(hello.target_length, 5);
  EXPECT_EQ(used(first), ST_TEXT + 5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(ZAMKUTR(first, ST_TEXT)), 5), "HELLO");

  const auto world = toChain("WORLD!", false);
  EXPECT_EQ(tableOf(world.target), first);
  // The second string starts right behind the first, with no length or gap between them; 5 + 6 =
  // 11 characters are then in use.
  EXPECT_EQ(offsetOf(world.target), ST_TEXT + 5);
  EXPECT_EQ(used(first), ST_TEXT + 11);
  EXPECT_EQ(readBack(world), "WORLD!");
  EXPECT_EQ(state_.global_string_first, 0);
}

TEST_F(StringChains, LongStringsGrowTheChainFromTheCurrentTable) {
  toChain("0123456789", false);
  const int16_t first = activationFirst();
  const std::string text = pattern(20000);
  const auto stored = toChain(text, false);
  // It starts where the current table's text ends and runs on through two new
  // tables: 8180 bytes for the first one of the call, 16372 for the next.
  EXPECT_EQ(stored.target, static_cast<int32_t>(first | ((ST_TEXT + 10) << 16)));
  EXPECT_EQ(stored.count, 20000);
  const int16_t second = next(first);
  ASSERT_NE(second, 0);
  const int16_t third = next(second);
  ASSERT_NE(third, 0);
  EXPECT_EQ(next(third), 0);
  EXPECT_EQ(activationCurrent(), third);
  EXPECT_EQ(dataSize(second), 8180);
  EXPECT_EQ(dataSize(third), 16372);
  EXPECT_EQ(used(first), 4084);
  EXPECT_EQ(used(second), 8180);
  // The 20000 characters are split as 4084 - 4 - 10 = 4070 in the first table, 8180 - 4 = 8176 in
  // the second and the remaining 7754 in the third.
  EXPECT_EQ(used(third), ST_TEXT + 20000 - (4084 - ST_TEXT - 10) - (8180 - ST_TEXT));
  EXPECT_EQ(readChain(stored.target, stored.count), text);
  EXPECT_EQ(readBack(stored), text);

  // A later call's first new table is again of 8180 bytes.
  const std::string more = pattern(16372, 'A');
  const auto again = toChain(more, false);
  // The third table still has 16372 - 7758 = 8614 bytes free, and the string fills these before
  // the other 7758 characters go into a new table.
  EXPECT_EQ(tableOf(again.target), third);
  const int16_t fourth = next(third);
  ASSERT_NE(fourth, 0);
  EXPECT_EQ(dataSize(fourth), 8180);
  EXPECT_EQ(readChain(again.target, again.count), more);
}

TEST_F(StringChains, AnEmptyChainGrowsBy4084ByteTables) {
  const std::string text = pattern(9000);
  const auto stored = toChain(text, true);
  const int16_t first = state_.global_string_first;
  ASSERT_NE(first, 0);
  EXPECT_EQ(stored.target, static_cast<int32_t>(first | (ST_TEXT << 16)));
  int count = 0;
  for (int16_t t = first; t != 0; t = next(t)) {
    // A chain that was empty when the call began grows in equal steps, unlike the one above: 4080
    // + 4080 + 840 = 9000 characters.
    EXPECT_EQ(dataSize(t), 4084);
    ++count;
    if (next(t) == 0) {
      EXPECT_EQ(state_.global_string_current, t);
    }
  }
  EXPECT_EQ(count, 3); // 2 x 4080 < 9000
  EXPECT_EQ(readChain(stored.target, stored.count), text);
  EXPECT_EQ(activationFirst(), 0);
}

TEST_F(StringChains, VariableSubstringsAndTheirChecks) {
  const int32_t owner = 4;
  const std::string value = "ABCDEFGH";
  MOVE_REQUEST assign{};
  assign.options = MO_ADDRESS | MO_TARGET_STATIC;
  assign.source_address = reinterpret_cast<const uint8_t *>(value.data());
  assign.source_length = 8;
  assign.target = owner;
  ZAMKUCTV(&assign);

  MOVE_REQUEST part{};
  part.options = MO_GLOBAL_CHAIN;
  part.source_kind = MS_VARIABLE | MS_IN_STATIC;
  part.source = owner;
  // Positions count from 1, so position 3 with length 4 is CDEF.
  part.source_position = 3;
  part.source_length = 4;
  ZAMKUCTT(&part);
  EXPECT_EQ(part.count, 4);
  EXPECT_EQ(readChain(part.target, part.count), "CDEF");
  // Kept to prove below that a refused copy neither changes the current table nor uses any of its
  // space.
  const int16_t current = state_.global_string_current;
  const int32_t used_before = used(current);

  struct Case {
    // The value has 8 characters. 7 with 4 would end at 10, and 9 starts behind the end; then come
    // a negative position and a negative length. In the last case position plus length exceeds
    // int32_t, and a sum that wrapped round must not let it through.
    int32_t position, length;
  } outside[] = {{7, 4}, {9, 1}, {-1, 2}, {2, -1}, {2, 0x7FFFFFFF}};
  for (const auto &c : outside) {
    MOVE_REQUEST bad{};
    bad.options = MO_GLOBAL_CHAIN;
    bad.source_kind = MS_VARIABLE | MS_IN_STATIC;
    bad.source = owner;
    bad.source_position = c.position;
    bad.source_length = c.length;
    // Each case must give its own single 8708, so the messages of the case before are removed
    // first.
    clearMessages();
    ZAMKUCTT(&bad);
    EXPECT_EQ(messageNumbers(), std::vector<int32_t>{8708}) << c.position << "," << c.length;
    EXPECT_EQ(bad.target, 0);
    EXPECT_EQ(bad.count, 0);
    EXPECT_EQ(state_.global_string_current, current);
    EXPECT_EQ(used(current), used_before);
  }

  // The whole value, into the activation chain.
  MOVE_REQUEST whole{};
  // Position and length stay 0, which asks for the whole value.
  whole.source_kind = MS_VARIABLE | MS_IN_STATIC;
  whole.source = owner;
  ZAMKUCTT(&whole);
  EXPECT_EQ(readBack(whole), value);
}

TEST_F(StringChains, NothingToCopyLeavesTheRequestAndTheChain) {
  MOVE_REQUEST empty{};
  empty.options = MO_ADDRESS;
  empty.source_address = reinterpret_cast<const uint8_t *>("");
  // Arbitrary marks that must still be there afterwards. A length of 0 is no error: it leaves the
  // request as it was, where a refused substring sets target and count to 0, and it creates no
  // chain.
  empty.target = 12345;
  empty.count = 77;
  ZAMKUCTT(&empty);
  EXPECT_EQ(empty.target, 12345);
  EXPECT_EQ(empty.count, 77);
  EXPECT_EQ(activationFirst(), 0);
}

TEST_F(StringChains, TheActivationChainNeedsAnActivation) {
  state_.activation = 0;
  EXPECT_THROW(toChain("X", false), std::logic_error);
  // The global chain hangs on the run's state and not on an activation, so the same copy works
  // there.
  EXPECT_EQ(toChain("X", true).count, 1);
}

} // namespace
