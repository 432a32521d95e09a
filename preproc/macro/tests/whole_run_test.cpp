// A whole run over the services: everything goes back to the ledger, and runs repeat exactly.
#include "macro_activation.h"
#include "macro_char_storage.h"
#include "macro_dictionary.h"
#include "macro_procedures.h"
#include "macro_run_fixture.hpp"
#include "macro_text.h"
#include "macro_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::tableEntry;
using pp::macro::test::MacroRunFixture;

class WholeRun : public MacroRunFixture {
protected:
  // Builds a run's worth of data; answers a digest of every table but table 1.
  std::string scenario() {
    state_.item_buffer = item_;
    makePassTable(4);
    state_.pass_count = 2;
    state_.current_pass = 1;
    state_.xref_on = 1;
    DICT_CONTROL global{0x08 | 0x04 | 0x02, 0, 0, 0};
    ZAMKUDAL(&global);
    state_.global_dictionary = global.dictionary;
    state_.static_storage = global.storage;
    store<int16_t>(ZAMKUTR(state_.pass_table, PT_DICTIONARY), global.dictionary);
    int32_t data = 2036;
    state_.activation_storage = ZAMKUALB(&data, 0, KIND_STOR);
    std::memset(ZAMKUTR(state_.activation_storage, 0), 0, static_cast<size_t>(data));
    store<int32_t>(ZAMKUTR(state_.activation_storage, 0), data);

    std::mt19937 random(11);
    std::vector<int32_t> character_vars;
    for (int i = 0; i < 10000; ++i) {
      DICT_REQUEST r{};
      r.table = global.dictionary;
      const std::string name = "N" + std::to_string(random() % 100000) + "_" + std::to_string(i);
      r.name_length = static_cast<int32_t>(name.size());
      std::memcpy(r.name, name.data(), name.size());
      r.attributes[0] = i % 3 == 0 ? DK_CHARACTER : DK_FIXED;
      if (i % 97 == 0) {
        r.attributes[0] |= DK_DIMENSION;
        r.dimension_count = 2;
        r.bounds[0][0] = r.bounds[1][0] = 1;
        r.bounds[0][1] = 3;
        r.bounds[1][1] = 4;
      }
      ZAMKUDIC(&r);
      if (r.attributes[0] == DK_CHARACTER && character_vars.size() < 200)
        character_vars.push_back(load<int32_t>(ZAMKUTR(global.dictionary, r.entry + DE_LOCATION)) +
                                 2);
    }
    for (int i = 0; i < 600; ++i) {
      int32_t temporary = 0;
      ZAMKUTMP(1, &temporary);
      item_[0] = 0x90;
      ZAMKUTXT(7 + static_cast<int32_t>(random() % 40));
      if (i % 10 == 9)
        ZAMKUTMP(0, &temporary);
    }
    ZAMKTXTI(0, 0x80);
    for (int i = 0; i < 300; ++i) {
      const std::string text(random() % 3000, static_cast<char>('a' + i % 26));
      MOVE_REQUEST move{};
      move.options = MO_ADDRESS | MO_TARGET_STATIC;
      move.source_address = reinterpret_cast<const uint8_t *>(text.data());
      move.source_length = static_cast<int32_t>(text.size());
      move.target = character_vars[random() % character_vars.size()];
      ZAMKUCTV(&move);
      if (i % 5 == 0) {
        MOVE_REQUEST constant = move;
        constant.options = MO_ADDRESS;
        ZAMKUCTC(&constant);
      }
    }
    std::ostringstream digest;
    for (int32_t n = 2; n <= state_.table_count; ++n) {
      const auto entry = tableEntry(static_cast<int16_t>(n));
      if (!entry.block)
        continue;
      uint64_t hash = 1469598103934665603ull;
      for (int32_t k = 0; k < entry.size; ++k)
        hash = (hash ^ entry.block[k]) * 1099511628211ull;
      digest << n << ':' << entry.size << ':' << hash << '\n';
    }
    freeAllTables();
    return digest.str();
  }
  std::string ledgerText() const {
    std::ostringstream out;
    for (const auto &e : compiler_->ledger())
      out << (e.get ? 'G' : 'F') << e.size << '\n';
    return out.str();
  }
  uint8_t item_[256] = {};
};

TEST_F(WholeRun, EverythingButTableOneGoesBack) {
  scenario();
  EXPECT_EQ(compiler_->blocksHeld(), 1u);
  EXPECT_TRUE(compiler_->findings().empty());
}

TEST_F(WholeRun, SecondRunRepeatsTheFirst) {
  const std::string first = scenario();
  const std::string first_ledger = ledgerText();
  endRun();
  startRun();
  const std::string second = scenario();
  EXPECT_EQ(second, first);
  EXPECT_EQ(ledgerText(), first_ledger);

  // The same as a run in a fresh process.
  const char *out = std::getenv("PP_WHOLE_RUN_OUT");
  if (out) {
    std::ofstream(out) << first << "--\n" << first_ledger;
    return;
  }
  const std::string path =
      std::string(std::getenv("ORX_TEST_TMPDIR") ? std::getenv("ORX_TEST_TMPDIR") : "/tmp") +
      "/whole_run.txt";
  const std::string command = "PP_WHOLE_RUN_OUT='" + path + "' /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=WholeRun.SecondRunRepeatsTheFirst >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(path);
  std::stringstream fresh;
  fresh << in.rdbuf();
  EXPECT_EQ(fresh.str(), first + "--\n" + first_ledger);
}

} // namespace

namespace {

using pp::macro::test::MacroRunFixture;

class DriverRun : public MacroRunFixture {};

TEST_F(DriverRun, DriverTablesFollowTheirMoves) {
  driverSetUp(true);
  EXPECT_EQ(ZAMKUTR(state_.pass_table, 0)[PT_NAME], '%');
  EXPECT_EQ(pp::macro::load<int32_t>(ZAMKUTR(state_.global_dictionary, DH_NEXT_FREE)),
            DH_FIRST_ENTRY);
  EXPECT_NE(pp::macro::load<int16_t>(ZAMKUTR(state_.global_dictionary, DH_XREF_TABLE)), 0);
  // Growing the global dictionary moves it; its static anchor follows.
  for (int i = 0; i < 500; ++i) {
    DICT_REQUEST r{};
    r.table = state_.global_dictionary;
    r.attributes[0] = DK_FIXED;
    const std::string name = "G" + std::to_string(i);
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
  }
  EXPECT_EQ(global_anchor_.address, ZAMKUTR(state_.global_dictionary, 0));
  EXPECT_EQ(pass_anchor_.address, ZAMKUTR(state_.pass_table, 0));
  EXPECT_EQ(invocation_anchor_.address, ZAMKUTR(invocation_table_, 0));
  int32_t temporary = 0;
  ZAMKUTMP(1, &temporary);
  EXPECT_GT(temporary, 0);
  endRun();
  EXPECT_EQ(global_anchor_.table, 0);
  startRun();
}

} // namespace
