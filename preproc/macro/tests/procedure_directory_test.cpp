// The procedure directory: primary and secondary names.
#include "macro_procedures.h"
#include "macro_run_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using pp::macro::load;
using pp::macro::test::MacroRunFixture;

class Directory : public MacroRunFixture {
protected:
  void SetUp() override {
    MacroRunFixture::SetUp();
    makePassTable(100);
    state_.pass_count = 3;
  }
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
  const int16_t names =
      load<int16_t>(ZAMKUTR(state_.pass_table, PT_ENTRY_SIZE) + PT_SECONDARY_NAMES);
  ASSERT_NE(names, 0);
  EXPECT_EQ(load<int32_t>(ZAMKUTR(names, 0)), 40);
  EXPECT_GE(pp::macro::tableEntry(names).size - BLOCK_HEADER, 4 + 40 * SN_ENTRY_SIZE);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(find("ALIAS" + std::to_string(i), 0), 2) << i;
    EXPECT_EQ(find("ALIAS" + std::to_string(i), 0, 2), 2) << i;
    EXPECT_EQ(find("ALIAS" + std::to_string(i), 0, 3), 0) << i;
  }
  EXPECT_EQ(find("MAIN", 0), 2);
  EXPECT_EQ(find("MAI", 0), 0);
  EXPECT_EQ(find("MAIN ", 0), 0);
  EXPECT_EQ(find("UNKNOWN", 0), 0);
  EXPECT_EQ(find("UNKNOWN", 0), 0); // mode 0 registers nothing
}

} // namespace
