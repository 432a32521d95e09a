// The variable trace: marking listed variables and printing old and new values.
#include "driver_run_fixture.hpp"
#include "macro_activation.h"
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_values.h"

#include <gtest/gtest.h>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::test::DriverRunFixture;

// Runs as pass 2 with a dictionary and activation storage. A test declares variables, then either
// builds an activation record and lets ZAMKUDVT mark the listed names, or calls ZAMKUDVP directly
// and reads the printed lines.
class VariableTrace : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    makePassTable(4);
    state_.pass_count = 2;
    state_.current_pass = 2;
    dictionary_ = makePassDictionary(2);
    int32_t data = 4084;
    state_.activation_storage = ZAMKUALB(&data, 0, KIND_STOR);
    std::memset(ZAMKUTR(state_.activation_storage, 0), 0, static_cast<size_t>(data));
    // The first word of the storage records its size, so it is stored after the area has been
    // cleared.
    store<int32_t>(ZAMKUTR(state_.activation_storage, 0), data);
  }

  // Each dimension gets the bounds 1 to 4. The result is the entry's offset in the dictionary, not
  // the variable's place in storage; location() makes that step.
  int32_t declare(const std::string &name, uint8_t kind, int dims = 0) {
    DICT_REQUEST r{};
    r.table = dictionary_;
    r.attributes[0] = kind;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    r.dimension_count = dims;
    for (int i = 0; i < dims; ++i) {
      r.bounds[i][0] = 1;
      r.bounds[i][1] = 4;
    }
    ZAMKUDIC(&r);
    return r.entry;
  }
  int32_t location(int32_t entry) {
    return load<int32_t>(ZAMKUTR(dictionary_, entry + DE_LOCATION));
  }
  // The first byte at a variable's location holds its status, where 0x40 is the trace mark. The
  // value begins 2 bytes further on.
  uint8_t status(int32_t entry) { return *ZAMKUTR(state_.activation_storage, location(entry)); }

  // An activation record whose VBLTRC keyword lists the names.
  void activation(const std::vector<std::string> &names) {
    std::string text = "?P(VBLTRC(";
    std::vector<std::pair<int32_t, int32_t>> items;
    for (size_t i = 0; i < names.size(); ++i) {
      if (i)
        text += ",";
      // Positions count from 1 and are taken before the name is added. The opening text has 10
      // characters, so alpha starts at 11; after it and the comma, Beta starts at 17.
      items.emplace_back(static_cast<int32_t>(text.size()) + 1,
                         static_cast<int32_t>(names[i].size()));
      text += names[i];
    }
    text += "))";
    const auto length = static_cast<int32_t>(text.size());
    // The record is laid out in one block: fixed part, text, an 8-byte index with a count and one
    // keyword offset, the keyword, and 12 bytes for each listed name. The offsets are from the
    // start of the record, so each part is placed by the size of those before it.
    const int32_t index = AR_FIXED_SIZE + length;
    const int32_t keyword = index + 8;
    const int32_t subs = keyword + KW_SUBS + 4 * static_cast<int32_t>(names.size());
    int32_t size = subs + 12 * static_cast<int32_t>(names.size()) + 16;
    state_.activation = ZAMKUALB(&size, 0, KIND_STR);
    uint8_t *a = ZAMKUTR(state_.activation, 0);
    // Clearing comes first, because the fields not set below must read as 0.
    std::memset(a, 0, static_cast<size_t>(size));
    std::memcpy(a + AR_FIXED_SIZE, text.data(), text.size());
    store<int32_t>(a + AR_TEXT_OFFSET, AR_FIXED_SIZE);
    store<int32_t>(a + AR_TEXT_LENGTH, length);
    store<int16_t>(a + AR_VBLTRC, 1);
    a[AR_FLAGS1] = AR_VARIABLE_TRACE;
    store<int32_t>(a + index, 1);
    store<int32_t>(a + index + 4, keyword);
    // The keyword's name field is filled with blanks before the name goes in. Done the other way
    // round, the blanks would wipe it out.
    std::memset(a + keyword, ' ', 100);
    std::memcpy(a + keyword, "VBLTRC", 6);
    a[keyword + KW_NAME_LENGTH] = 6;
    // VBLTRC begins at the fourth character of the text, after the question mark, the P and the
    // parenthesis.
    store<int32_t>(a + keyword + KW_POSITION, 4);
    store<int32_t>(a + keyword + KW_COUNT, static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      const int32_t sub = subs + 12 * static_cast<int32_t>(i);
      // The keyword holds one offset for each name, and each offset leads to a 12-byte entry with
      // the name's position and length in the text.
      store<int32_t>(a + keyword + KW_SUBS + 4 * static_cast<int32_t>(i), sub);
      store<int32_t>(a + sub + SA_POSITION, items[i].first);
      store<int32_t>(a + sub + SA_LENGTH, items[i].second);
      store<int32_t>(a + sub + 8, 0);
    }
  }
  // ZAMKUDVT clears this bit when it meets a bad list, so the tests read it to see whether tracing
  // is still on.
  bool switchOn() { return *ZAMKUTR(state_.activation, AR_FLAGS1) & AR_VARIABLE_TRACE; }
  std::vector<std::pair<int32_t, std::vector<std::string>>> messages() {
    std::vector<std::pair<int32_t, std::vector<std::string>>> out;
    for (const auto &m : DriverRunFixture::messages())
      out.emplace_back(m.number, m.inserts);
    clearMessages();
    return out;
  }
  // Clears the printed lines after copying them, so each comparison sees only the output of the
  // latest call.
  std::vector<std::string> printed() {
    std::vector<std::string> lines;
    for (const auto &l : DriverRunFixture::printed())
      lines.push_back(l.text);
    clearPrinted();
    return lines;
  }
  void assign(int32_t entry, const std::string &text) {
    MOVE_REQUEST move{};
    move.options = MO_ADDRESS;
    move.source_address = reinterpret_cast<const uint8_t *>(text.data());
    move.source_length = static_cast<int32_t>(text.size());
    // The move is given the value's offset, which is 2 bytes past the status byte.
    move.target = location(entry) + 2;
    ZAMKUCTV(&move);
  }
  int16_t dictionary_ = 0;
};

TEST_F(VariableTrace, EmptyListGives8333) {
  const int32_t v = declare("V", DK_FIXED);
  activation({});
  // The record has the keyword but no names. That is reported without inserts, and the trace is
  // switched off.
  ZAMKUDVT();
  EXPECT_FALSE(switchOn());
  EXPECT_EQ(messages(), (decltype(messages()){{8333, {}}}));
  EXPECT_EQ(status(v) & 0x40, 0);
}

TEST_F(VariableTrace, LongNameStopsMarking) {
  const int32_t a = declare("A", DK_FIXED);
  const std::string long_name(101, 'L');
  activation({long_name, "a"});
  // The ledger already holds the storage taken by the declarations and the record, so its length
  // is noted to pick out what ZAMKUDVT adds.
  const size_t gets = compiler_->ledger().size();
  ZAMKUDVT();
  // The only storage taken is the message queue's first table (800 bytes and the block header).
  const std::vector<pp::test::LedgerEvent> taken(compiler_->ledger().begin() + gets,
                                                 compiler_->ledger().end());
  EXPECT_FALSE(switchOn());
  // The name is cut to 100 characters with message 8614, and the cut name is then looked up and
  // not found, which gives 8674. That ends the marking, so the second name in the list gets no
  // mark.
  EXPECT_EQ(messages(), (decltype(messages()){{8614, {std::string(100, 'L')}},
                                              {8674, {std::string(100, 'L')}}}));
  EXPECT_EQ(status(a) & 0x40, 0);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_TRUE(taken[0].get);
  EXPECT_EQ(taken[0].size, 800 + 12);
}

TEST_F(VariableTrace, MarksFoldedNamesAndReportsUnknown) {
  const int32_t a = declare("ALPHA", DK_FIXED);
  const int32_t b = declare("BETA", DK_CHARACTER);
  const int32_t c = declare("GAMMA", DK_FIXED);
  activation({"alpha", "Beta", "zz", "gamma"});
  ZAMKUDVT();
  // Names are folded to upper case before the lookup, so the message shows ZZ for zz, and alpha
  // and Beta find their entries.
  EXPECT_EQ(messages(), (decltype(messages()){{8674, {"ZZ"}}}));
  EXPECT_FALSE(switchOn());
  EXPECT_EQ(status(a) & 0x40, 0x40);
  EXPECT_EQ(status(b) & 0x40, 0x40);
  EXPECT_EQ(status(c) & 0x40, 0); // looked up after the switch went off
}

TEST_F(VariableTrace, FixedValueLines) {
  const int32_t v = declare("V", DK_FIXED);
  store<int32_t>(ZAMKUTR(state_.activation_storage, location(v) + 2), -5);
  // A second argument of 0 asks for the old value and prints the heading with the name first; 1
  // asks for the new value without a heading. A plain variable has no subscripts, hence the null
  // pointer.
  ZAMKUDVP(v, 0, nullptr);
  EXPECT_EQ(printed(),
            (std::vector<std::string>{"Variable trace for: V", "   Old value was: '-5"}));
  store<int32_t>(ZAMKUTR(state_.activation_storage, location(v) + 2), 0);
  ZAMKUDVP(v, 1, nullptr);
  EXPECT_EQ(printed(), (std::vector<std::string>{"   New value is:  '0"}));
}

TEST_F(VariableTrace, CharacterValueLines) {
  const int32_t s = declare("S", DK_CHARACTER);
  ZAMKUDVP(s, 1, nullptr);
  EXPECT_EQ(printed(), (std::vector<std::string>{"   New string is a null string."}));
  ZAMKUDVP(s, 0, nullptr);
  EXPECT_EQ(printed(), (std::vector<std::string>{"Variable trace for: S",
                                                 "   Old string was a null string."}));
  std::string text(200, ' ');
  // The alphabet repeats every 26 characters, which does not divide 80, so a line cut at the wrong
  // place would show different letters.
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>('A' + i % 26);
  assign(s, text);
  ZAMKUDVP(s, 1, nullptr);
  const auto lines = printed();
  // One line gives the length, and the 200 characters are split into 80, 80 and 40.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "   New string length is:  200");
  EXPECT_EQ(lines[1], "   New value is:  '" + text.substr(0, 80) + "'");
  EXPECT_EQ(lines[1].size(), 100u); // closing quote in column 100
  // The following lines begin with 18 blanks, as many columns as the words before the first quote
  // take, so the quotes stand under each other.
  EXPECT_EQ(lines[2], std::string(18, ' ') + "'" + text.substr(80, 80) + "'");
  EXPECT_EQ(lines[3], std::string(18, ' ') + "'" + text.substr(160, 40) + "'");
}

TEST_F(VariableTrace, ArrayElementHeader) {
  const int32_t a = declare("A", DK_FIXED | DK_DIMENSION, 2);
  const int32_t subscripts[] = {2, 3};
  // Element (2,3) of A(1:4,1:4) is element 6 from 0.
  store<int32_t>(ZAMKUTR(state_.activation_storage, location(a) + 2 + 6 * 4), 77);
  ZAMKUDVP(a, 0, subscripts);
  EXPECT_EQ(printed(),
            (std::vector<std::string>{"Variable trace for: A(2,3)", "   Old value was: '77"}));
}

} // namespace
