// Temporaries and text tables.
#include "driver_run_fixture.hpp"
#include "macro_dictionary.h"
#include "macro_instruction.h"
#include "macro_procedures.h"
#include "macro_text.h"
#include "semantic_stack.hpp"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::test::DriverRunFixture;
using pp::macro::test::SemanticStack;

// Pass 1 stands for the open code and pass 2 for a procedure. They share one pass table, but each
// has its own dictionary, and the service calls work on whichever pass state_.current_pass names.
// A test therefore sets that field before it takes temporaries.
class Passes : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    makePassTable(10);
    state_.pass_count = 2;
    for (int pass = 1; pass <= 2; ++pass)
      makePassDictionary(pass);
    state_.current_pass = 1;
    // ZAMKTXTI and ZAMKUTXT read the item from this buffer, so a test fills item_ first and then
    // passes only the length.
    state_.item_buffer = item_;
  }
  int32_t take() {
    // The start value matches no offset the tests expect, so a call that stored nothing would show
    // up in the comparisons.
    int32_t offset = -1;
    ZAMKUTMP(1, &offset);
    return offset;
  }
  // Passes count from 1 but their entries start at offset 0, so pass 2 is found at PT_ENTRY_SIZE.
  uint8_t *pass(int n) { return ZAMKUTR(state_.pass_table, (n - 1) * PT_ENTRY_SIZE); }
  // Goes from the pass entry to its dictionary table and reads the storage size kept in that
  // header. The size grows as temporaries are handed out.
  int32_t storageSize(int n) {
    return load<int32_t>(ZAMKUTR(load<int16_t>(pass(n) + PT_DICTIONARY), DH_STORAGE_SIZE));
  }
  uint8_t item_[4096];
};

TEST_F(Passes, OpenCodeFreesAllProcedureOnlyReleased) {
  // Each declarator is complete before the next begins, so a, b and c are taken in that order: 6,
  // 20 and 34, with 14 bytes for each temporary.
  const int32_t a = take(), b = take(), c = take();
  EXPECT_EQ(a, 4 + 2);
  EXPECT_EQ(b, a + 14);
  EXPECT_EQ(c, b + 14);
  int32_t none = 0;
  // Function 0 ends a round of use. In the open code it makes all three temporaries free, so the
  // next two calls get a and b again.
  ZAMKUTMP(0, &none);
  EXPECT_EQ(take(), a);
  EXPECT_EQ(take(), b);

  state_.current_pass = 2;
  const int32_t p = take(), q = take(), s = take();
  EXPECT_EQ(p, 6);
  // In a procedure function 0 frees only what function 2 has released before. With p, q and s at
  // 6, 20 and 34, the release of q lets 20 be used again, and the request after that must go on to
  // 48.
  int32_t release = q;
  ZAMKUTMP(2, &release);
  ZAMKUTMP(0, &none);
  EXPECT_EQ(take(), q);
  EXPECT_EQ(take(), s + 14); // p and s stay kept
  int32_t unknown = 12345;
  ZAMKUTMP(2, &unknown); // names no slot: ignored
  ZAMKUTMP(0, &none);
  // The temporaries at 20 and 48 were not released, so function 0 leaves them taken and the next
  // one is at 34 + 28 = 62.
  EXPECT_EQ(take(), s + 28);
}

TEST_F(Passes, SlotTableGrowsAtThe254thTemporary) {
  const int32_t base = storageSize(1);
  int32_t last = 0;
  for (int i = 1; i <= 253; ++i) {
    last = take();
    // The first temporary is 2 bytes past the old storage size and the others follow 14 bytes
    // apart. With a base of 4 the 253rd is at 4 + 2 + 252 * 14 = 3534.
    ASSERT_EQ(last, base + 2 + (i - 1) * 14);
  }
  // The table number is read before the growth and used again after it, so the test also requires
  // the larger slot table to keep its number.
  const int16_t slots = load<int16_t>(pass(1) + PT_TEMPORARY_SLOTS);
  EXPECT_EQ(load<int16_t>(ZAMKUTR(slots, TS_CAPACITY)), 253);
  const int32_t before = pp::macro::tableEntry(slots).size;
  EXPECT_EQ(take(), last + 14);
  // Growth adds 2048 bytes and raises the capacity from 253 to 509. That is 256 more slots of 8
  // bytes.
  EXPECT_EQ(pp::macro::tableEntry(slots).size, before + 2048);
  EXPECT_EQ(load<int16_t>(ZAMKUTR(slots, TS_CAPACITY)), 509);
  EXPECT_EQ(storageSize(1), base + 254 * 14);
}

TEST_F(Passes, ItemsReadBackInOrderAcrossTables) {
  // The fixed seed gives the same items in each run, so a failure can be repeated.
  std::mt19937 random(77);
  std::vector<std::vector<uint8_t>> written;
  std::vector<bool> marked;
  state_.source_reference = 0x01020304;
  state_.source_line_reference = 0x0A0B0C0D;
  for (int i = 0; i < 400; ++i) {
    // The item head takes 7 bytes: opcode, two bytes of length and four of source reference.
    // Lengths run from 7, a head with no operands, to 126.
    const int32_t length = 7 + static_cast<int32_t>(random() % 120);
    item_[0] = static_cast<uint8_t>(0x80 + random() % 0x40);
    store<int16_t>(item_ + 1, static_cast<int16_t>(length));
    for (int32_t k = 7; k < length; ++k)
      item_[k] = static_cast<uint8_t>(random());
    state_.line_marker = random() % 2;
    // The choice is kept for the reading loop, which has to expect an additional item in front of
    // this one when the marker was on.
    marked.push_back(state_.line_marker);
    ZAMKTXTI(length, 0);
    std::vector<uint8_t> expected(item_, item_ + length);
    // The stored item carries the source reference from the state in bytes 3 to 6, not what the
    // buffer had there, so the expected copy is changed to match.
    store<int32_t>(expected.data() + 3, state_.source_reference);
    written.push_back(expected);
  }
  // A length of 0 writes no item. The call with 0x80 closes the text, and the size checks below
  // depend on it.
  ZAMKTXTI(0, 0x80);
  // Every table is cut back to its used size.
  int tables = 0;
  for (int16_t t = load<int16_t>(pass(1) + PT_FIRST_CODE_TABLE); t != 0;
       t = load<int16_t>(ZAMKUTR(t, TT_NEXT))) {
    ++tables;
    const int32_t used = load<int16_t>(ZAMKUTR(t, TT_USED));
    // Twelve bytes are added to the used size, the sum is rounded up to a multiple of 4, and no
    // table goes below 256 bytes. For 301 used bytes that gives 316; for 100 it gives 256, with
    // 144 left free.
    EXPECT_EQ(pp::macro::tableEntry(t).size, std::max((used + 12 + 3) / 4 * 4, 256));
    EXPECT_EQ(load<int16_t>(ZAMKUTR(t, TT_FREE)), pp::macro::tableEntry(t).size - 12 - used);
  }
  // Several tables are needed, or the reading loop would never cross from one to the next.
  EXPECT_GE(tables, 5);
  EXPECT_FALSE(state_.cursor_on_chain);

  // The cursor is set back to the first item by hand. Table, offset and address describe the same
  // place and have to be changed together.
  state_.cursor.table = load<int16_t>(pass(1) + PT_FIRST_CODE_TABLE);
  state_.cursor.offset = TT_ITEMS;
  state_.cursor.address = ZAMKUTR(state_.cursor.table, TT_ITEMS);
  for (size_t i = 0; i < written.size(); ++i) {
    if (marked[i]) {
      // A line marker is an item of its own, 11 bytes long: the 7-byte head and the line
      // reference. It has to be stepped over before the written item can be compared.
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
  const auto printed = DriverRunFixture::printed();
  ASSERT_EQ(printed.size(), 2u);
  // A full line lists 60 bytes as 120 hex digits. The other 10 bytes of the item, 3C to 45, go on
  // the second line.
  EXPECT_EQ(printed[0].text.size(), 120u);
  EXPECT_EQ(printed[0].text.substr(0, 14), "00460003040506"); // opcode, length 70, bytes 3-6
  EXPECT_EQ(printed[1].text, "3C3D3E3F404142434445");
}

TEST(MacroInstruction, FieldsAtAnyOffset) {
  uint8_t bytes[32] = {};
  // The item starts at an odd offset, so the accessors must work without any alignment of their
  // 2-byte and 4-byte fields.
  MACRO_INSTRUCTION item{bytes + 3};
  item.setHead(OP_PROCREF, 0x1234, 0x0A0B0C0D);
  item.setOperand(MI_HEAD, {-2, VD_CHARACTER | VD_TEMPORARY});
  // Numbers are stored low byte first: the length 0x1234 becomes 34 12. The operand follows the
  // 7-byte head directly, with four bytes for the word -2 and one for the flags.
  const uint8_t expected[] = {0x8A, 0x34, 0x12, 0x0D, 0x0C, 0x0B,
                              0x0A, 0xFE, 0xFF, 0xFF, 0xFF, 0x48};
  EXPECT_EQ(std::vector<uint8_t>(bytes + 3, bytes + 15),
            std::vector<uint8_t>(std::begin(expected), std::end(expected)));
  EXPECT_EQ(item.opcode(), OP_PROCREF);
  EXPECT_EQ(item.length(), 0x1234);
  EXPECT_EQ(item.source(), 0x0A0B0C0D);
  EXPECT_EQ(item.operand(MI_HEAD).word, -2);
  EXPECT_EQ(item.operand(MI_HEAD).flags, VD_CHARACTER | VD_TEMPORARY);
  item.setLength(22);
  item.setSource(-1);
  EXPECT_EQ(bytes[4], 22);
  EXPECT_EQ(item.source(), -1);
}

// Adds a semantic stack to the passes so that labels can wait there for their item. The tests
// compare two records of a label's place, the stack entry and the entry in pass 1's dictionary.
class Labels : public Passes {
protected:
  void SetUp() override {
    Passes::SetUp();
    stack_ = std::make_unique<SemanticStack>();
    state_.statement.label_table = stack_->table();
  }
  int16_t dictionary() { return load<int16_t>(pass(1) + PT_DICTIONARY); }
  DICT_REQUEST request(const std::string &name, uint8_t function) {
    // The request starts zeroed, so fields a caller doesn't set, such as the label location, are
    // 0. The name is copied without a terminator and its length is passed separately.
    DICT_REQUEST r{};
    r.table = dictionary();
    r.function = function;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    return r;
  }
  void enter(const std::string &name, uint8_t kind, int16_t table = 0, int16_t offset = 0) {
    DICT_REQUEST r = request(name, DF_ATTRIBUTES | DF_NO_XREF);
    r.attributes[0] = kind;
    r.label_location[0] = table;
    r.label_location[1] = offset;
    ZAMKUDIC(&r);
  }
  // The entry's kind and location; kind 0 when the name is not there.
  std::tuple<uint8_t, int16_t, int16_t> find(const std::string &name) {
    // DF_LOOKUP_ONLY keeps the question from making an entry, which would spoil a later check that
    // the name is absent.
    DICT_REQUEST r = request(name, DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF);
    ZAMKUDIC(&r);
    if (r.function & DF_NOT_FOUND)
      return {0, 0, 0};
    return {r.attributes[0], r.label_location[0], r.label_location[1]};
  }
  // Labels from here on wait for the next item.
  void beginStatement() { state_.statement.labels_first = state_.statement.stack_top; }
  int32_t pending(const std::string &name, uint8_t flags = 0) {
    const int32_t at = stack_->pushLabel(name, state_.cursor.table,
                                         static_cast<int16_t>(state_.cursor.offset), flags);
    // The end mark is moved after the push, so the new label lies inside the range from
    // labels_first to labels_end.
    state_.statement.labels_end = state_.statement.stack_top;
    return at;
  }
  // The filler depends on the length as well as the position, so items of different lengths can be
  // told apart. Bytes 1 to 6 are left alone here; ZAMKUTXT stores the length itself.
  void write(int32_t length) {
    item_[0] = 0xA0;
    for (int32_t k = 7; k < length; ++k)
      item_[k] = static_cast<uint8_t>(length + k);
    ZAMKUTXT(length);
  }
  std::unique_ptr<SemanticStack> stack_;
};

TEST_F(Labels, PendingLabelsGetTheNewTableAndOffset6) {
  enter("V", DK_FIXED);
  const auto variable = find("V");
  enter("DUP", DK_LABEL, 40, 50);
  enter("R", DK_LABEL, 5, 5);

  beginStatement();
  const int32_t l1 = pending("L1");
  pending("V");
  pending("DUP", SL_ERROR);
  pending("R", SL_RESOLVED);
  stack_->pushValue({1, VD_FIXED | VD_IMMEDIATE}); // not a label: passed over
  // The value was pushed directly and not through pending, so the end mark has to be moved by hand
  // to bring it into the range.
  state_.statement.labels_end = state_.statement.stack_top;
  write(100);
  const int16_t first = load<int16_t>(pass(1) + PT_FIRST_CODE_TABLE);
  ASSERT_NE(first, 0);
  EXPECT_EQ(find("L1"), std::make_tuple(uint8_t{DK_LABEL}, first, int16_t{6}));
  EXPECT_EQ(load<int16_t>(stack_->at(l1) + SL_TABLE), first);
  EXPECT_EQ(load<int16_t>(stack_->at(l1) + SL_OFFSET), 6);
  EXPECT_TRUE(stack_->at(l1)[SL_FLAGS] & SL_RESOLVED);
  // V, DUP and R cover three reasons to leave an entry alone: the name belongs to a variable, the
  // label is marked in error, or it is already resolved.
  EXPECT_EQ(find("V"), variable); // a variable's location is not a label's
  EXPECT_EQ(find("DUP"), std::make_tuple(uint8_t{DK_LABEL}, int16_t{40}, int16_t{50}));
  EXPECT_EQ(find("R"), std::make_tuple(uint8_t{DK_LABEL}, int16_t{5}, int16_t{5}));

  // Later items of the same statement in a new table leave L1 where its statement begins.
  while (state_.cursor.table == first)
    write(1000);
  EXPECT_EQ(find("L1"), std::make_tuple(uint8_t{DK_LABEL}, first, int16_t{6}));

  // A label whose item fits where it was recorded is left to the statement compiler.
  beginStatement();
  const int32_t l2 = pending("L2");
  write(10);
  // The stack entry is marked resolved although the dictionary still has no L2.
  EXPECT_EQ(std::get<0>(find("L2")), 0);
  EXPECT_TRUE(stack_->at(l2)[SL_FLAGS] & SL_RESOLVED);

  // One whose item does not fit moves with it; the item is the first of the new table.
  beginStatement();
  pending("L3");
  const int16_t before = state_.cursor.table;
  // One byte more than the free space is the shortest item that forces a new table.
  const int32_t length = load<int16_t>(ZAMKUTR(before, TT_FREE)) + 1;
  write(length);
  ASSERT_NE(state_.cursor.table, before);
  EXPECT_EQ(find("L3"), std::make_tuple(uint8_t{DK_LABEL}, state_.cursor.table, int16_t{6}));
  const uint8_t *item = ZAMKUTR(state_.cursor.table, 6);
  // The comparison starts at byte 7 because the source reference in the stored head may differ
  // from the buffer.
  EXPECT_EQ(std::vector<uint8_t>(item + 7, item + length),
            std::vector<uint8_t>(item_ + 7, item_ + length));
  EXPECT_EQ(load<int16_t>(ZAMKUTR(before, TT_NEXT)), state_.cursor.table);
}

TEST_F(Passes, AssignmentItemsNoteTheirTargetTypeInAnExpressionList) {
  // Inside an expression list an assignment sets control_character to 0 for a FIXED target and to
  // 1 otherwise, even with no flag set. The first seven rows start from a value chosen to show a
  // change, or the lack of one outside a list.
  struct Case {
    uint8_t list, opcode, flags, before, after;
  };
  const Case cases[] = {
      {1, OP_ASSIGN, AS_CHARACTER, 0, 1},
      {1, OP_ASSIGN, AS_FIXED, 1, 0},
      {1, OP_ASSIGN, AS_CHARACTER | AS_SUBSTRING, 0, 1},
      {1, OP_ASSIGN, AS_FIXED | AS_SUBSCRIPTS, 1, 0},
      {1, OP_ASSIGN, 0, 0, 1},
      {0, OP_ASSIGN, AS_CHARACTER, 0, 0}, // no expression list
      {0, OP_ASSIGN, AS_FIXED, 1, 1},
      {1, 0xA0, AS_CHARACTER, 0, 0}, // not an assignment
      {1, 0xA0, 0, 1, 1},
  };
  for (const Case &c : cases) {
    std::memset(item_, 0, 17);
    item_[0] = c.opcode;
    item_[AS_FLAGS] = c.flags;
    state_.statement.expression_list = c.list;
    state_.statement.control_character = c.before;
    ZAMKUTXT(17);
    EXPECT_EQ(state_.statement.control_character, c.after)
        << int(c.list) << " " << int(c.opcode) << " " << int(c.flags);
    EXPECT_EQ(load<int16_t>(item_ + 1), 17);
    // After the write the cursor is just past the item, so its opcode is 17 bytes back.
    EXPECT_EQ(state_.cursor.address[-17], c.opcode);
  }
}

TEST_F(Passes, AnItemLongerThanATableGetsATableOfItsOwn) {
  std::vector<uint8_t> big(5000);
  for (size_t k = 0; k < big.size(); ++k)
    big[k] = static_cast<uint8_t>(k * 7);
  big[0] = 0xA0;
  store<int16_t>(big.data() + 1, 5000);
  const auto small = [this](uint8_t opcode) {
    item_[0] = opcode;
    std::memset(item_ + 7, opcode, 13);
    ZAMKUTXT(20);
  };
  small(0xA1);
  // The buffer pointer is switched for the long item only. It must be back on item_ before the
  // next small call, which fills item_ and not big.
  state_.item_buffer = big.data();
  ZAMKUTXT(5000);
  state_.item_buffer = item_;
  small(0xA2);
  ZAMKTXTI(0, 0x80);

  state_.cursor.table = load<int16_t>(pass(1) + PT_FIRST_CODE_TABLE);
  state_.cursor.offset = TT_ITEMS;
  state_.cursor.address = ZAMKUTR(state_.cursor.table, TT_ITEMS);
  EXPECT_EQ(state_.cursor.address[0], 0xA1);
  ZAMKTXTO(0);
  ASSERT_NE(state_.cursor.address, nullptr);
  std::vector<uint8_t> read(state_.cursor.address, state_.cursor.address + 5000);
  store<int32_t>(big.data() + 3, state_.source_reference);
  EXPECT_EQ(read, big);
  // The table must hold 12 bytes of its own, the 6 bytes before the first item and the item
  // itself, 5018 in all.
  EXPECT_GE(pp::macro::tableEntry(state_.cursor.table).size, 12 + 6 + 5000);
  ZAMKTXTO(0);
  ASSERT_NE(state_.cursor.address, nullptr);
  EXPECT_EQ(state_.cursor.address[0], 0xA2);
}

} // namespace
