// The capability queries read their bit of the toolkit's words when asked.
#include "capability_script.hpp"
#include "control/session_parts.hpp"
#include "model/data_representations.hpp"
#include "neighbour_fakes.hpp"
#include "recording_session_services.hpp"
#include "services/engine_capabilities.hpp"
#include "tkfake.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Clears the toolkit fake on both sides of a test, so neither its scripted answers nor its call
// log leak into the next one.
class Capabilities : public ::testing::Test {
protected:
  void SetUp() override { tkfake::reset(); }
  void TearDown() override { tkfake::reset(); }

  // Every word 0 except WORD, which answers VALUE.
  static void words(const std::string &word, uint32_t value) {
    // ASSERT_TRUE leaves only this helper when the script fails to load; the calling test runs on
    // and then fails at its own checks. A test that calls words() a second time resets the fake
    // first, so that only the new word is in force.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{word, value}})));
  }
};

// Each row is tried from both sides. For bit 23 the word is first 8388608, that bit alone, and the
// query must answer exactly 1, so returning the masked value would fail. Then the word is
// 4286578687, all bits but that one, and the answer must be 0, which catches a query that tests a
// neighbouring bit or a wider mask. A query that reads another word fails the first half, because
// the other words are 0.
TEST_F(Capabilities, EachQueryReadsItsOwnBit) {
  struct Case {
    const char *word;
    unsigned bit;
    // A pointer to a const member function, so one loop can call a different query for each row;
    // every query listed must take no arguments and return int.
    int (EngineCapabilities::*query)() const;
  };
  const Case cases[] = {
      {"cms_fct_run_options", 23, &EngineCapabilities::canCheckHeap},
      {"cms_fct_run_options", 24, &EngineCapabilities::canHalt},
      {"cms_fct_run_options", 31, &EngineCapabilities::canFreezeThreads},
      {"cms_fct_startup", 29, &EngineCapabilities::hasStartupOption29},
      {"cms_fct_general_functions", 21, &EngineCapabilities::hasGeneralFunction21},
      {"cms_fct_general_functions", 25, &EngineCapabilities::canSetEnvironment},
      {"cms_fct_file_options", 27, &EngineCapabilities::canAttachProcess},
      {"cms_fct_storage_options", 9, &EngineCapabilities::hasStorageOption9},
      {"cms_fct_breakpoint_options", 16, &EngineCapabilities::canWatch1Byte},
      {"cms_fct_breakpoint_options", 19, &EngineCapabilities::canWatch8Bytes},
      {"cms_fct_monitor_options", 31, &EngineCapabilities::hasMonitorOption31},
      {"cms_fct_windows_options", 28, &EngineCapabilities::hasStorageWindowForMonitors},
      {"cms_fct_windows_options", 29, &EngineCapabilities::hasStackWindow},
      {"cms_fct_exception_options", 31, &EngineCapabilities::hasExceptionFiltering},
      {"cms_fct_stack_options", 29, &EngineCapabilities::hasStackOption29},
  };
  // Made once, before any word is scripted, and used for all rows. That works because the queries
  // ask the toolkit when they are called, not when the object is built.
  const EngineCapabilities capabilities;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.word) + " bit " + std::to_string(c.bit));
    tkfake::reset();
    words(c.word, 1u << c.bit);
    EXPECT_EQ((capabilities.*c.query)(), 1);
    // Every other bit of the same word set: the query still answers 0.
    tkfake::reset();
    words(c.word, ~(1u << c.bit));
    EXPECT_EQ((capabilities.*c.query)(), 0);
  }
}

// The same object has to answer 1 and then 0 as the word changes under it. A value remembered from
// the first query would still give 1 at the second.
TEST_F(Capabilities, TheWordIsReadAtEveryQuery) {
  const EngineCapabilities capabilities;
  words("cms_fct_windows_options", 1u << 30);
  EXPECT_EQ(capabilities.hasRegistersWindow(), 1);
  tkfake::reset();
  words("cms_fct_windows_options", 0);
  EXPECT_EQ(capabilities.hasRegistersWindow(), 0);
  EXPECT_EQ(tkfake::unscriptedCount(), 0u);
}

} // namespace

namespace {

// The words are sums of bits: 2147483648 is bit 31 and gives flag 0, 1090519040 is bits 30 and 24
// and gives flags 5 and 11, and 134217728 is bit 27 and gives flag 15. The expected snapshot is
// thus 1 + 32 + 2048 + 32768 = 34849.
TEST_F(Capabilities, SnapshotKeepsTheSixteenFlagsInOrder) {
  // Line breakpoints (bit 0), step kind 2 (bit 5), halt (bit 11) and attach
  // (bit 15) offered; restart's word answers only other bits.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_breakpoint_options", 2147483648u},
                                                  {"cms_fct_run_options", 1090519040u},
                                                  {"cms_fct_file_options", 134217728u}})));
  // The constructor takes it.
  EngineFeatures features;
  EXPECT_EQ(features.capabilitySnapshot(), (1u << 0) | (1u << 5) | (1u << 11) | (1u << 15));
  // Taken once: a later change of the words does not reach it.
  tkfake::reset();
  ASSERT_TRUE(tkfake::loadScript(capabilityWords()));
  EXPECT_EQ(features.capabilitySnapshot(), (1u << 0) | (1u << 5) | (1u << 11) | (1u << 15));
  // The single queries still read the live word, so canHalt() is 0 here while flag 11 of the
  // snapshot stays set. Code that needs the present state must not use the snapshot.
  EXPECT_EQ(features.canHalt(), 0);
}

TEST_F(Capabilities, EachSnapshotFlagTakesItsOwnQuery) {
  struct Case {
    const char *word;
    unsigned bit;
    unsigned flag;
  };
  // Flag numbers rise while bit numbers fall, but not by a formula: the breakpoint word skips bit
  // 30, and flags 12 to 15 are gathered from three words. The pairs are therefore written out one
  // by one.
  const Case cases[] = {
      {"cms_fct_breakpoint_options", 31, 0}, {"cms_fct_breakpoint_options", 29, 1},
      {"cms_fct_breakpoint_options", 28, 2}, {"cms_fct_breakpoint_options", 27, 3},
      {"cms_fct_breakpoint_options", 26, 4}, {"cms_fct_run_options", 30, 5},
      {"cms_fct_run_options", 29, 6},        {"cms_fct_run_options", 28, 7},
      {"cms_fct_run_options", 27, 8},        {"cms_fct_run_options", 26, 9},
      {"cms_fct_run_options", 25, 10},       {"cms_fct_run_options", 24, 11},
      {"cms_fct_file_options", 30, 12},      {"cms_fct_exception_options", 31, 13},
      {"cms_fct_general_functions", 22, 14}, {"cms_fct_file_options", 27, 15},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.word) + " bit " + std::to_string(c.bit));
    tkfake::reset();
    words(c.word, 1u << c.bit);
    // Has to be built inside the loop and after words(), since the constructor takes the snapshot;
    // an object made earlier would keep the flags of an earlier script.
    EngineFeatures features;
    EXPECT_EQ(features.capabilitySnapshot(), 1u << c.flag);
  }
}

TEST_F(Capabilities, TheRepresentationModelIsMadeOnceAndGoesWithTheFeatures) {
  fakes::reset();
  // After the leading 0 the answer holds two pairs of number and name, which is why the model's
  // language list must have two entries below.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords() +
                                 "answer dbs_mon_get_languages 0 5 \"C\" 6 \"COBOL\"\n"));
  // Making the model reads the engine's languages.
  RecordingSessionServices services;
  // Counts engine calls by their logged text. The opening parenthesis is part of the prefix, so a
  // function whose name merely starts the same way is not counted.
  const auto languageQueries = [] {
    size_t count = 0;
    for (const std::string &line : tkfake::calls())
      count += line.rfind("dbs_mon_get_languages(", 0) == 0 ? 1 : 0;
    return count;
  };
  {
    EngineFeatures features;
    // Building the features alone must not query the languages; the first request for the model
    // does. The second request returns the same pointer and leaves the count at 1.
    EXPECT_EQ(languageQueries(), 0u);
    DataRepresentations *model = features.dataRepresentations(services);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->languageList.size(), 2u);
    EXPECT_EQ(features.dataRepresentations(services), model);
    EXPECT_EQ(languageQueries(), 1u);
  }
  // Other features make a model of their own.
  {
    EngineFeatures other;
    ASSERT_NE(other.dataRepresentations(services), nullptr);
    // The call log is not cleared between the blocks, so 2 means one query for each features
    // object that was asked for a model.
    EXPECT_EQ(languageQueries(), 2u);
  }
  // Features that never made one ask nothing.
  { EngineFeatures unused; }
  EXPECT_EQ(languageQueries(), 2u);
  EXPECT_EQ(services.count("reportToolkitFailure("), 0u);
}

} // namespace
