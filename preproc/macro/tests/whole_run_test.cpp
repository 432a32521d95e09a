// A whole run over the services: everything goes back to the ledger, and runs repeat exactly.
#include "driver_run_fixture.hpp"
#include "macro_activation.h"
#include "macro_char_storage.h"
#include "macro_dictionary.h"
#include "macro_procedures.h"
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
using pp::macro::test::DriverRunFixture;

// Starts a complete run and puts a large, repeatable load on the dictionary, the text tables and
// the character storage. The tests then compare a digest of the tables and the list of storage
// requests, or check that nothing is still held at the end.
class WholeRun : public DriverRunFixture {
protected:
  void SetUp() override { startRun("XREF"); }
  // Builds a run's worth of data; answers a digest of every table but table 1.
  std::string scenario() {
    // The driver's tables of a run under XREF, with a procedure pass as the code's owner.
    state_.item_buffer = item_;
    state_.pass_count = 2;
    state_.current_pass = 1;

    // All variation comes from this fixed seed. A different number or order of random() calls
    // changes everything built after it.
    std::mt19937 random(11);
    std::vector<int32_t> character_vars;
    for (int i = 0; i < 10000; ++i) {
      DICT_REQUEST r{};
      r.table = state_.global_dictionary;
      // The loop number makes each name unique, even when the random part repeats, so each request
      // makes a new entry.
      const std::string name = "N" + std::to_string(random() % 100000) + "_" + std::to_string(i);
      r.name_length = static_cast<int32_t>(name.size());
      std::memcpy(r.name, name.data(), name.size());
      r.attributes[0] = i % 3 == 0 ? DK_CHARACTER : DK_FIXED;
      // Every 97th variable is an array with bounds 1:3 and 1:4, 12 elements in all.
      if (i % 97 == 0) {
        r.attributes[0] |= DK_DIMENSION;
        r.dimension_count = 2;
        r.bounds[0][0] = r.bounds[1][0] = 1;
        r.bounds[0][1] = 3;
        r.bounds[1][1] = 4;
      }
      ZAMKUDIC(&r);
      // The comparison is exact, so arrays of CHARACTER, which also carry the dimension bit, are
      // left out. The offset kept for each scalar is that of its value, 2 bytes past the status.
      if (r.attributes[0] == DK_CHARACTER && character_vars.size() < 200)
        character_vars.push_back(
            load<int32_t>(ZAMKUTR(state_.global_dictionary, r.entry + DE_LOCATION)) + 2);
    }
    for (int i = 0; i < 600; ++i) {
      int32_t temporary = 0;
      ZAMKUTMP(1, &temporary);
      item_[0] = 0x90;
      ZAMKUTXT(7 + static_cast<int32_t>(random() % 40));
      // The temporaries are given back after every tenth round, so the run both reuses old ones
      // and asks for new ones.
      if (i % 10 == 9)
        ZAMKUTMP(0, &temporary);
    }
    ZAMKTXTI(0, 0x80);
    for (int i = 0; i < 300; ++i) {
      // Lengths run from 0 to 2999, so variables are also set to an empty string and values grow
      // and shrink as they are replaced.
      const std::string text(random() % 3000, static_cast<char>('a' + i % 26));
      MOVE_REQUEST move{};
      move.options = MO_ADDRESS | MO_TARGET_STATIC;
      move.source_address = reinterpret_cast<const uint8_t *>(text.data());
      move.source_length = static_cast<int32_t>(text.size());
      move.target = character_vars[random() % character_vars.size()];
      ZAMKUCTV(&move);
      // Every fifth text is also stored as a constant, so 60 constants are added among the
      // assignments.
      if (i % 5 == 0) {
        MOVE_REQUEST constant = move;
        constant.options = MO_ADDRESS;
        ZAMKUCTC(&constant);
      }
    }
    std::ostringstream digest;
    for (int32_t n = 2; n <= state_.table_count; ++n) {
      const auto entry = tableEntry(static_cast<int16_t>(n));
      // A number without a block has no contents to add to the digest.
      if (!entry.block)
        continue;
      // Each byte is mixed in before the multiplication, so the order of the bytes counts as well
      // as their values. The unsigned arithmetic wraps by definition and gives the same result
      // each time.
      uint64_t hash = 1469598103934665603ull;
      for (int32_t k = 0; k < entry.size; ++k)
        hash = (hash ^ entry.block[k]) * 1099511628211ull;
      // Number and size are written beside the hash, so a table that was numbered or sized
      // differently also makes the digests differ.
      digest << n << ':' << entry.size << ':' << hash << '\n';
    }
    return digest.str();
  }
  // Lists requests and returns in order with their sizes. Addresses are left out, as they may
  // differ from one process to the next.
  std::string ledgerText() const {
    std::ostringstream out;
    for (const auto &e : compiler_->ledger())
      out << (e.get ? 'G' : 'F') << e.size << '\n';
    return out.str();
  }
  uint8_t item_[256] = {};
};

TEST_F(WholeRun, EverythingGoesBackAtTheRunsEnd) {
  scenario();
  // The run has to be ended first, because its tables are still held until then.
  endRun();
  EXPECT_EQ(compiler_->blocksHeld(), 0u);
  EXPECT_TRUE(compiler_->findings().empty());
}

TEST_F(WholeRun, SecondRunRepeatsTheFirst) {
  const std::string first = scenario();
  // Taken before endRun, so that both texts cover the same stretch, from the start of the run to
  // the end of the scenario.
  const std::string first_ledger = ledgerText();
  endRun();
  startRun("XREF");
  const std::string second = scenario();
  EXPECT_EQ(second, first);
  EXPECT_EQ(ledgerText(), first_ledger);

  // The same as a run in a fresh process.
  const char *out = std::getenv("PP_WHOLE_RUN_OUT");
  // Set only in the process started below. That process writes its first result and returns here;
  // without the return it would start another copy of itself, and so on.
  if (out) {
    std::ofstream(out) << first << "--\n" << first_ledger;
    return;
  }
  const std::string path =
      std::string(std::getenv("ORX_TEST_TMPDIR") ? std::getenv("ORX_TEST_TMPDIR") : "/tmp") +
      "/whole_run.txt";
  // The path names this process by number because the shell runs the command, and /proc/self would
  // mean the shell or its child. The filter limits the new process to this one test.
  const std::string command = "PP_WHOLE_RUN_OUT='" + path + "' /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=WholeRun.SecondRunRepeatsTheFirst >/dev/null";
  // The status is 0 only if the new process passed its own checks, so a stale or partly written
  // file is not compared after a failure.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(path);
  std::stringstream fresh;
  fresh << in.rdbuf();
  EXPECT_EQ(fresh.str(), first + "--\n" + first_ledger);
}

} // namespace

namespace {

using pp::macro::test::DriverRunFixture;

// Looks at the state directly after startRun, before any test has added to it.
class DriverRun : public DriverRunFixture {
protected:
  void SetUp() override { startRun("XREF"); }
};

// The tables the driver's start-up makes: open code as pass 1 with its dictionary and the
// activation's storage, and an empty global dictionary with its cross reference, which grows in
// place of its number.
TEST_F(DriverRun, StartUpMakesTheRunsTables) {
  const uint8_t *open_code = ZAMKUTR(state_.pass_table, 0);
  EXPECT_EQ(open_code[PT_NAME], '%');
  EXPECT_NE(pp::macro::load<int16_t>(open_code + PT_DICTIONARY), 0);
  EXPECT_EQ(state_.pass_count, 1);
  EXPECT_EQ(pp::macro::load<int16_t>(ZAMKUTR(state_.activation, AR_AUTOMATIC)),
            state_.activation_storage);
  // The next free place equals the place of the first entry, which means that the dictionary has
  // no entries yet.
  EXPECT_EQ(pp::macro::load<int32_t>(ZAMKUTR(state_.global_dictionary, DH_NEXT_FREE)),
            DH_FIRST_ENTRY);
  EXPECT_NE(pp::macro::load<int16_t>(ZAMKUTR(state_.global_dictionary, DH_XREF_TABLE)), 0);
  auto request = [&](const std::string &name, uint8_t function) {
    DICT_REQUEST r{};
    r.table = state_.global_dictionary;
    r.function = function;
    r.attributes[0] = DK_FIXED;
    r.name_length = static_cast<int32_t>(name.size());
    std::memcpy(r.name, name.data(), name.size());
    ZAMKUDIC(&r);
    return r;
  };
  const int16_t global = state_.global_dictionary;
  // The first entry's offset is kept so that it can be compared after 499 more names have been
  // added.
  const int32_t first = request("G0", 0).entry;
  for (int i = 1; i < 500; ++i)
    request("G" + std::to_string(i), 0);
  EXPECT_EQ(state_.global_dictionary, global);
  // The lookup may not make an entry, or a G0 lost in the growth would quietly come back as a new
  // one.
  const DICT_REQUEST found = request("G0", DF_LOOKUP_ONLY | DF_NO_XREF);
  EXPECT_FALSE(found.function & DF_NOT_FOUND);
  EXPECT_EQ(found.entry, first);
  int32_t temporary = 0;
  // Temporaries must be available straight after start-up, with no further preparation of the
  // pass.
  ZAMKUTMP(1, &temporary);
  EXPECT_GT(temporary, 0);
}

} // namespace
