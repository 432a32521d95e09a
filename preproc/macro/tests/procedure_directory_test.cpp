// The procedure directory: primary and secondary names.
#include "driver_run_fixture.hpp"
#include "macro_dictionary.h"
#include "macro_procedures.h"

#include <gtest/gtest.h>

namespace {

using pp::macro::load;
using pp::macro::test::DriverRunFixture;

// Runs directory calls against a pass table with room for 100 entries, of which three count as in
// use. Only pass 2 is given names, so an answer of 2 means found and 0 means not found.
class Directory : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    makePassTable(100);
    state_.pass_count = 3;
  }
  // One variable carries the mode in and the answer out. Mode 1 registers the name for
  // state_.current_pass and mode 0 looks it up. The name area is blanked for 100 bytes first, so
  // nothing of a longer earlier name stays behind the new one.
  int32_t find(const std::string &name, int32_t mode, int32_t start = 0) {
    std::memset(state_.current_name, ' ', 100);
    std::memcpy(state_.current_name, name.data(), name.size());
    state_.current_name_length = static_cast<int32_t>(name.size());
    int32_t result = mode;
    ZAMKUDIR(&result, start);
    return result;
  }
};

TEST_F(Directory, FortySecondaryNamesAllFound) {
  state_.current_pass = 2;
  EXPECT_EQ(find("MAIN", 1), 0); // primary name of pass 2
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(find("ALIAS" + std::to_string(i), 1), 0);
  // Pass numbers count from 1, so the entry of pass 2 lies one PT_ENTRY_SIZE into the table.
  const int16_t names =
      load<int16_t>(ZAMKUTR(state_.pass_table, PT_ENTRY_SIZE) + PT_SECONDARY_NAMES);
  ASSERT_NE(names, 0);
  EXPECT_EQ(load<int32_t>(ZAMKUTR(names, 0)), 40);
  // The secondary names table is a four-byte count followed by the entries. The block may be
  // larger than the 40 names need, but not smaller.
  EXPECT_GE(pp::macro::tableEntry(names).size - BLOCK_HEADER, 4 + 40 * SN_ENTRY_SIZE);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(find("ALIAS" + std::to_string(i), 0), 2) << i;
    // The last argument is the pass the search begins at: from 2 the alias is still found, from 3
    // it is passed over.
    EXPECT_EQ(find("ALIAS" + std::to_string(i), 0, 2), 2) << i;
    EXPECT_EQ(find("ALIAS" + std::to_string(i), 0, 3), 0) << i;
  }
  EXPECT_EQ(find("MAIN", 0), 2);
  // A match needs the exact length. "MAIN " leaves the same blank-padded bytes as "MAIN", so only
  // its length of 5 against 4 tells them apart.
  EXPECT_EQ(find("MAI", 0), 0);
  EXPECT_EQ(find("MAIN ", 0), 0);
  EXPECT_EQ(find("UNKNOWN", 0), 0);
  EXPECT_EQ(find("UNKNOWN", 0), 0); // mode 0 registers nothing
}

class Definition : public DriverRunFixture {
protected:
  void SetUp() override { DriverRunFixture::SetUp(); }
  bool define(const std::string &name, pp::macro::InvocationForm form = {}) {
    return pp::macro::defineEntryName(name.data(), static_cast<int32_t>(name.size()), form);
  }
  // Looks a name up without entering it, and returns the whole request because the attributes come
  // back inside it.
  DICT_REQUEST global(const std::string &name) {
    DICT_REQUEST r{};
    r.table = state_.global_dictionary;
    r.function = DF_LOOKUP_ONLY | DF_ATTRIBUTES | DF_NO_XREF;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
    return r;
  }
  std::vector<int32_t> numbers() { return messageNumbers(); }
};

TEST_F(Definition, DirectoryGrowsByTwentyClearedEntries) {
  makePassTable(2);
  state_.pass_count = 1;
  // This entry lies past pass_count but inside the room, so it is handed out without any growth.
  // It must be cleared at that moment too.
  ZAMKUTR(state_.pass_table, PT_ENTRY_SIZE)[PT_STATE1] = 0xFF; // left over in the room
  EXPECT_EQ(pp::macro::newProcedure(), 2);
  EXPECT_EQ(ZAMKUTR(state_.pass_table, PT_ENTRY_SIZE)[PT_STATE1], 0);
  EXPECT_EQ(state_.pass_room, 2);
  // Both entries are taken by now, so the room grows from 2 to 22.
  EXPECT_EQ(pp::macro::newProcedure(), 3);
  EXPECT_EQ(state_.pass_room, 22);
  EXPECT_EQ(state_.current_pass, 3);
  // Numbers 4 to 22 use up the room, and 23 makes it grow once more, to 42.
  for (int n = 4; n <= 23; ++n)
    EXPECT_EQ(pp::macro::newProcedure(), n);
  EXPECT_EQ(state_.pass_room, 42);
  EXPECT_GE(pp::macro::tableEntry(state_.pass_table).size - BLOCK_HEADER, 42 * PT_ENTRY_SIZE);
}

TEST_F(Definition, EntryNamesGoToTheGlobalDictionaryWithTheirFormAndToTheDirectory) {
  const int32_t number = pp::macro::newProcedure();
  ASSERT_TRUE(define("A"));
  ASSERT_TRUE(define("B", {true, true}));
  const DICT_REQUEST a = global("A"), b = global("B");
  EXPECT_EQ(a.attributes[0], DK_PROCEDURE);
  EXPECT_EQ(a.attributes[2], 0);
  EXPECT_EQ(b.attributes[2], DA2_STATEMENT_FORM | DA2_NO_PARAMETERS);
  // The directory takes the name from current_name and its length. The 0 in found asks for a
  // lookup only.
  std::memcpy(state_.current_name, "B", 1);
  state_.current_name_length = 1;
  int32_t found = 0;
  ZAMKUDIR(&found, 0);
  EXPECT_EQ(found, number);
  EXPECT_TRUE(numbers().empty());
}

TEST_F(Definition, NameDefinedTwiceOrOfAnotherKindGives8347) {
  pp::macro::newProcedure();
  ASSERT_TRUE(define("A"));
  // A second procedure is opened so that the clash over A is between two procedures, not within
  // one.
  pp::macro::newProcedure();
  EXPECT_FALSE(define("A"));
  // The function field stays zero, so this request enters V in the dictionary, unlike the lookups
  // made by global().
  DICT_REQUEST v{};
  v.table = state_.global_dictionary;
  v.attributes[0] = DK_CHARACTER;
  v.name_length = 1;
  v.name[0] = 'V';
  ZAMKUDIC(&v);
  EXPECT_FALSE(define("V"));
  EXPECT_EQ(numbers(), (std::vector<int32_t>{8347, 8347}));
  // A refused definition must leave the existing entry's kind as it was.
  EXPECT_EQ(global("V").attributes[0], DK_CHARACTER);
}

} // namespace
