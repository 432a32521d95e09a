// CHARACTER moves and FIXED/CHARACTER conversion.
#include "driver_run_fixture.hpp"
#include "macro_char_storage.h"
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_text.h"
#include "macro_values.h"

#include <gtest/gtest.h>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::test::DriverRunFixture;

// Gives the conversion and move routines one pass and two storage areas, static and activation. A
// variable is named by its offset in one of them, and the helpers choose the area by a flag.
class Values : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    makePassTable(4);
    state_.pass_count = 1;
    state_.current_pass = 1;
    makePassDictionary(1);
    for (int16_t *table : {&state_.static_storage, &state_.activation_storage}) {
      int32_t data = 2036;
      *table = ZAMKUALB(&data, 0, KIND_STOR);
      // The area is cleared because a zero length word means an empty string, and tests read
      // variables that were not assigned before. The first word then records the area's size, so
      // it must be stored after the clearing.
      std::memset(ZAMKUTR(*table, 0), 0, static_cast<size_t>(data));
      store<int32_t>(ZAMKUTR(*table, 0), data);
    }
    state_.item_buffer = item_;
  }
  // Position and length 0 assign the whole value. Otherwise they select a substring of the target,
  // counted from 1. The source is passed by address, so the text has to live until ZAMKUCTV
  // returns.
  void assign(bool is_static, int32_t owner, const std::string &text, int32_t position = 0,
              int32_t length = 0) {
    MOVE_REQUEST move{};
    move.options = static_cast<uint8_t>(MO_ADDRESS | (is_static ? MO_TARGET_STATIC : 0));
    move.source_address = reinterpret_cast<const uint8_t *>(text.data());
    move.source_length = static_cast<int32_t>(text.size());
    move.target = owner;
    move.target_position = position;
    move.target_length = length;
    ZAMKUCTV(&move);
  }
  // ZAMKUCTT puts the value into a table made for this request and returns its number in the low
  // half of target. An empty value is answered from the count alone, before any table number is
  // used.
  std::string valueOf(bool is_static, int32_t owner) {
    MOVE_REQUEST move{};
    move.options = MO_OWN_TABLE;
    move.source_kind = static_cast<uint8_t>(MS_VARIABLE | (is_static ? MS_IN_STATIC : 0));
    move.source = owner;
    ZAMKUCTT(&move);
    if (move.count == 0)
      return "";
    const int16_t t = static_cast<int16_t>(move.target & 0xFFFF);
    std::string text(reinterpret_cast<char *>(ZAMKUTR(t, 0)), static_cast<size_t>(move.count));
    // The characters are already copied into the string, so the table can go back. Without this
    // each look at a value would keep a table.
    ZAMKUFLB(t);
    return text;
  }
  // Hides the fixture's function of the same name and clears the list, so each call reports only
  // what came since the last one.
  std::vector<int32_t> messages() {
    std::vector<int32_t> numbers;
    for (const auto &m : DriverRunFixture::messages())
      numbers.push_back(m.number);
    clearMessages();
    return numbers;
  }
  uint8_t item_[256];
};

TEST_F(Values, CharacterToFixedInEveryMode) {
  // Blanks around a number are accepted but not inside it, and an empty string gives 0. K
  // multiplies by 1024, and X marks hex digits: 1FX is 1 * 16 + 15 = 31. A hex number must begin
  // with a decimal digit, so 0FX is 15 while FFX fails.
  struct Case {
    const char *text;
    bool ok;
    int32_t value;
  } cases[] = {{" 12 ", true, 12},  {"12 3", false, 0}, {"", true, 0},      {"-0", true, 0},
               {"1K", true, 1024},  {"0FX", true, 15},  {"FFX", false, 0},  {"-0FX", false, 0},
               {"1FX", true, 31},   {"0X", true, 0},    {"-12", true, -12}, {"+7", true, 7},
               {"100000", false, 0}};
  for (const auto &c : cases) {
    assign(true, 100, c.text);
    const VALUE_DESCRIPTOR source{100, VD_CHARACTER | VD_STATIC};
    // The start value differs from both outcomes. On success the target becomes an immediate FIXED
    // value; on failure it takes over the source's word and flags.
    VALUE_DESCRIPTOR target{-1, 0};
    EXPECT_EQ(ZAMKUC2F(&source, &target, 0), c.ok ? 0 : 1) << c.text;
    if (c.ok) {
      EXPECT_EQ(target.word, c.value) << c.text;
      EXPECT_EQ(target.flags, VD_FIXED | VD_IMMEDIATE);
      EXPECT_TRUE(messages().empty()) << c.text;
    } else {
      EXPECT_EQ(target.word, source.word);
      EXPECT_EQ(target.flags, source.flags);
      // The fixture's own list is needed here for the inserts. The plain call to messages() below
      // then empties it.
      const auto reported = DriverRunFixture::messages();
      ASSERT_EQ(reported.size(), 1u);
      EXPECT_EQ(reported[0].number, 8658);
      EXPECT_EQ(reported[0].inserts, std::vector<std::string>{c.text});
      messages();
    }
    // Mode 2: the value 8 bytes after the temporary, unset exactly on failure.
    int32_t temporary = 0;
    ZAMKUTMP(1, &temporary);
    VALUE_DESCRIPTOR result{temporary, VD_FIXED | VD_TEMPORARY};
    EXPECT_EQ(ZAMKUC2F(&source, &result, 2), c.ok ? 0 : 1);
    // A failed conversion stores 0 here, which is the value the failing rows carry, so the unset
    // mark 2 bytes before the temporary is what tells it from a real 0.
    EXPECT_EQ(load<int32_t>(ZAMKUTR(state_.activation_storage, temporary + 8)), c.value);
    EXPECT_EQ((*ZAMKUTR(state_.activation_storage, temporary - 2) & UNSET_MARK) != 0, !c.ok);
    // Drops what mode 2 reported, so that the next row starts with an empty list.
    messages();
  }
  EXPECT_TRUE(compiler_->findings().empty());
}

TEST_F(Values, CharacterToFixedEmitsItemForRunTime) {
  int32_t temporary = 0;
  ZAMKUTMP(1, &temporary);
  const VALUE_DESCRIPTOR source{temporary, VD_CHARACTER | VD_TEMPORARY};
  VALUE_DESCRIPTOR target{};
  // Mode 1 does not convert now. It chooses a temporary for the result and writes an item that
  // names both operands.
  EXPECT_EQ(ZAMKUC2F(&source, &target, 1), 0);
  EXPECT_EQ(target.flags, VD_FIXED | VD_TEMPORARY);
  const int16_t code = load<int16_t>(ZAMKUTR(state_.pass_table, PT_FIRST_CODE_TABLE));
  const uint8_t *item = ZAMKUTR(code, TT_ITEMS);
  EXPECT_EQ(item[0], 0x97);
  // The 16 bytes are the 7-byte head, the source word and its flag byte at 7 and 11, and the
  // target word at 12.
  EXPECT_EQ(load<int16_t>(item + 1), 16);
  EXPECT_EQ(load<int32_t>(item + 7), temporary);
  EXPECT_EQ(item[11], VD_CHARACTER | VD_TEMPORARY);
  EXPECT_EQ(load<int32_t>(item + 12), target.word);
}

TEST_F(Values, FixedToCharacterByMode) {
  struct Case {
    int32_t value;
    bool decimal;
    const char *text;
  } cases[] = {
      {42, true, "      42"}, {-7, true, "      -7"}, {42, false, "42"}, {-7, false, "-7"}};
  for (const auto &c : cases) {
    // With the switch on, the number is right-aligned in 8 columns: 42 gets six blanks in front.
    // With it off, the text has just the sign and digits.
    state_.fixed_decimal = c.decimal;
    const VALUE_DESCRIPTOR source{c.value, VD_FIXED | VD_IMMEDIATE};
    VALUE_DESCRIPTOR target{};
    EXPECT_EQ(ZAMKUF2C(&source, &target, 0), 0);
    EXPECT_EQ(target.flags, VD_CHARACTER | VD_TEMPORARY);
    EXPECT_EQ(valueOf(false, target.word), c.text);
  }
  // Mode 2 copies the unset mark.
  state_.fixed_decimal = 0;
  int32_t from = 0, to = 0;
  ZAMKUTMP(1, &from);
  ZAMKUTMP(1, &to);
  store<int32_t>(ZAMKUTR(state_.activation_storage, from + 8), 99);
  *ZAMKUTR(state_.activation_storage, from - 2) = UNSET_MARK;
  const VALUE_DESCRIPTOR source{from, VD_FIXED | VD_TEMPORARY};
  VALUE_DESCRIPTOR target{to, VD_CHARACTER | VD_TEMPORARY};
  // An unset source still gives its text, and the return value 1 reports the mark. Both
  // temporaries exist beforehand because mode 2 converts between operands it is given.
  EXPECT_EQ(ZAMKUF2C(&source, &target, 2), 1);
  EXPECT_EQ(valueOf(false, to), "99");
  EXPECT_TRUE(*ZAMKUTR(state_.activation_storage, to - 2) & UNSET_MARK);
  *ZAMKUTR(state_.activation_storage, from - 2) = 0;
  // The target still carries the mark from the call before, so this shows that mode 2 also takes
  // it away.
  EXPECT_EQ(ZAMKUF2C(&source, &target, 2), 0);
  EXPECT_FALSE(*ZAMKUTR(state_.activation_storage, to - 2) & UNSET_MARK);
}

TEST_F(Values, SubstringAssignment) {
  assign(true, 40, "XXXXXX");
  // The source is padded with blanks to the target length. AB becomes four characters and replaces
  // positions 2 to 5, leaving the first and last X.
  assign(true, 40, "AB", 2, 4);
  EXPECT_EQ(valueOf(true, 40), "XAB  X");
  EXPECT_TRUE(messages().empty());
  // Outside the string: 8708 and nothing changes.
  struct Case {
    // The string has 6 characters. Position 5 with length 3 would end at 7, one too far. In the
    // last two rows position plus length exceeds a 32-bit int, so a bounds check may not rely on
    // that sum.
    int32_t position, length;
  } bad[] = {{7, 1}, {5, 3}, {-1, 2}, {2, -1}, {2, 2147483647}, {2147483647, 2}};
  for (const auto &c : bad) {
    assign(true, 40, "ZZ", c.position, c.length);
    EXPECT_EQ(messages(), std::vector<int32_t>{8708}) << c.position << "," << c.length;
    EXPECT_EQ(valueOf(true, 40), "XAB  X");
  }
  // An empty target: position 2 is outside, position 1 takes the length.
  assign(true, 60, "Q", 2, 3);
  EXPECT_EQ(messages(), std::vector<int32_t>{8708});
  EXPECT_EQ(load<int32_t>(ZAMKUTR(state_.static_storage, 60)), 0);
  assign(true, 60, "Q", 1, 3);
  EXPECT_EQ(valueOf(true, 60), "Q  ");
  // A source substring ending past its value.
  MOVE_REQUEST move{};
  move.source_kind = MS_VARIABLE | MS_IN_STATIC;
  move.source = 40;
  // Position 5 with length 3 asks for characters 5 to 7 of a 6-character value. The target must
  // keep its old text when the source is refused.
  move.source_position = 5;
  move.source_length = 3;
  move.options = MO_TARGET_STATIC;
  move.target = 60;
  ZAMKUCTV(&move);
  EXPECT_EQ(messages(), std::vector<int32_t>{8708});
  EXPECT_EQ(valueOf(true, 60), "Q  ");
  move.source_length = 2; // characters 5 and 6: " X"
  ZAMKUCTV(&move);
  EXPECT_EQ(valueOf(true, 60), " X");
}

TEST_F(Values, LongConstantSpansPassTables) {
  // The filler takes up room first, so that the long constant cannot simply start at the beginning
  // of the table in use.
  std::string filler(4000, 'f');
  MOVE_REQUEST first{};
  first.options = MO_ADDRESS;
  first.source_address = reinterpret_cast<const uint8_t *>(filler.data());
  first.source_length = static_cast<int32_t>(filler.size());
  ZAMKUCTC(&first);
  std::string text(9000, ' ');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>('a' + i % 26);
  MOVE_REQUEST constant = first;
  constant.source_address = reinterpret_cast<const uint8_t *>(text.data());
  constant.source_length = static_cast<int32_t>(text.size());
  ZAMKUCTC(&constant);
  // 9004 bytes do not fit beside the first constant: they start in a new table.
  EXPECT_NE(constant.target & 0xFFFF, first.target & 0xFFFF);
  EXPECT_EQ(constant.target >> 16, ST_TEXT);
  for (const MOVE_REQUEST *m : {&first, &constant}) {
    MOVE_REQUEST back{};
    back.options = MO_OWN_TABLE;
    back.source_kind = MS_PASS;
    back.source = m->target;
    ZAMKUCTT(&back);
    const int16_t t = static_cast<int16_t>(back.target & 0xFFFF);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(ZAMKUTR(t, 0)), static_cast<size_t>(back.count)),
              m == &first ? filler : text);
    ZAMKUFLB(t);
  }
  // A constant whose length prefix straddles two tables.
  const int16_t current = load<int16_t>(ZAMKUTR(state_.pass_table, PT_CHAIN_CURRENT));
  const int32_t used = load<int16_t>(ZAMKUTR(current, ST_USED));
  // Six bytes are held back: four for the length word and two to remain free. The used size
  // therefore ends at ST_DATA_SIZE - 2.
  std::string pad(static_cast<size_t>(ST_DATA_SIZE - used - 6), 'p');
  MOVE_REQUEST padding = first;
  padding.source_address = reinterpret_cast<const uint8_t *>(pad.data());
  padding.source_length = static_cast<int32_t>(pad.size());
  ZAMKUCTC(&padding);
  EXPECT_EQ(load<int16_t>(ZAMKUTR(current, ST_USED)), ST_DATA_SIZE - 2);
  // Two bytes left: the next constant starts a new table.
  MOVE_REQUEST next = first;
  next.source_length = 1;
  ZAMKUCTC(&next);
  // Two bytes cannot hold the 4-byte length word, so it is not split between tables; the constant
  // starts at ST_TEXT in another one.
  EXPECT_NE(next.target & 0xFFFF, current);
  EXPECT_EQ(next.target >> 16, ST_TEXT);
}

} // namespace
