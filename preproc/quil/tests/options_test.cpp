// The option string: switches, PARM and SUBSYS, and the messages of bad options.
#include "quil_fixture.hpp"

#include <gtest/gtest.h>

namespace quil::test {
namespace {

// Runs option strings through processOptions and compares the resulting run state, then follows a
// SUBSYS value to the library that startBackend tries to fetch. Each table row holds the string,
// the compiler's flag byte and the expected state; the defaults stand for what an empty string
// gives with flags 0, so a row need only spell out fields up to the last one that differs. Each
// row gets a new QuilFixture, so no switch or message carries over to the next.
struct Options {
  std::string text;
  uint8_t compiler_flags = 0;
  bool print = false, deck = false, source = false, outsource = false, nonprod = false, edf = true,
       debug = true;
  std::string parm{}, subsys{};
  std::vector<Queued> messages{};
};

TEST(Options, Table) {
  // The rows rest on these rules: compiler flag 0x80 turns source on until the string says
  // otherwise, the later of two opposed switches wins (S then NS leaves it off), and words match
  // in either case. A bad word queues 6993 and the words after it still count. Values are folded
  // to upper case unless quoted and cut to their limit with a 6990, so 40 letters p become 31
  // letters P.
  const std::vector<Options> cases = {
      {"", 0x80, false, false, true},
      {"", 0x00},
      {"print,deck source outsource NONPROD noedf NODEBUG", 0, true, true, true, true, true, false,
       false},
      {"S NS D ND EDF DEBUG", 0x80, false, false, false},
      {"PRINT,,DECK", 0, true, true, false, false, false, true, true, "", "", {{6993, 2, {","}}}},
      {"NOSOURCEXX",
       0x80,
       false,
       false,
       true,
       false,
       false,
       true,
       true,
       "",
       "",
       {{6993, 2, {"NOSOURCEXX"}}}},
      {"SUBSYS(ABCDE)",
       0,
       false,
       false,
       false,
       false,
       false,
       true,
       true,
       "",
       "ABCD",
       {{6990, 2, {"ABCD"}}}},
      {"SUBSYS('A/B')",
       0,
       false,
       false,
       false,
       false,
       false,
       true,
       true,
       "",
       "",
       {{6993, 2, {"\"/\""}}}},
      {"SUBSYS(quilmts)", 0, false, false, false, false, false, true, true, "", "QUILMTS"},
      {"SUBSYS(TEST)", 0, false, false, false, false, false, true, true, "", "TEST"},
      {"PARM('Mixed')", 0, false, false, false, false, false, true, true, "Mixed"},
      {"PARM(name)", 0, false, false, false, false, false, true, true, "NAME"},
      {"PARM(abc", 0, false, false, false, false, false, true, true, "", "", {{6993, 2, {";"}}}},
      {"PARM", 0, false, false, false, false, false, true, true, "", "", {{6993, 2, {";"}}}},
      // The words up to the next ")" are skipped.
      {"PARM(abc DECK) PRINT",
       0,
       true,
       false,
       false,
       false,
       false,
       true,
       true,
       "",
       "",
       {{6993, 2, {"DECK"}}}},
      {"PARM(" + std::string(40, 'p') + ")",
       0,
       false,
       false,
       false,
       false,
       false,
       true,
       true,
       std::string(31, 'P'),
       "",
       {{6990, 2, {std::string(31, 'P')}}}},
  };
  for (const auto &c : cases) {
    QuilFixture f(c.text);
    // The flag byte has to be in place before processOptions, which takes the source default from
    // it.
    f.compiler().options().flags = c.compiler_flags;
    processOptions(f.run());
    const quil::Run &run = f.run();
    EXPECT_EQ(run.opt_print, c.print) << c.text;
    EXPECT_EQ(run.opt_deck, c.deck) << c.text;
    EXPECT_EQ(run.opt_source, c.source) << c.text;
    EXPECT_EQ(run.opt_outsource, c.outsource) << c.text;
    EXPECT_EQ(run.opt_nonprod, c.nonprod) << c.text;
    EXPECT_EQ(run.opt_edf, c.edf) << c.text;
    EXPECT_EQ(run.opt_debug, c.debug) << c.text;
    EXPECT_EQ(run.parm, c.parm) << c.text;
    EXPECT_EQ(run.subsys, c.subsys) << c.text;
    EXPECT_EQ(f.queued(), c.messages) << c.text;
    EXPECT_EQ(run.output_request.flags, c.deck ? 0x80 : 0) << c.text;
  }
}

// The library a SUBSYS value names, as the fetch sees it.
TEST(Options, LibraryNames) {
  // An empty string and QUILKAVOS lead to the same library, QUILMTS and QUILTNT have a fixed one
  // each, and ABCD is put behind QUIL.
  const std::vector<std::pair<std::string, std::string>> cases = {{"", "QUILKVBE"},
                                                                  {"SUBSYS(QUILKAVOS)", "QUILKVBE"},
                                                                  {"SUBSYS(QUILMTS)", "QLHXQUIL"},
                                                                  {"SUBSYS(QUILTNT)", "QUILPLBE"},
                                                                  {"SUBSYS(ABCD)", "QUILABCD"}};
  for (const auto &[options, library] : cases) {
    QuilFixture f(options);
    // The test registers none of these libraries, so the start fails and the last message, 6988,
    // carries the name that was looked for.
    EXPECT_FALSE(f.startBackend()) << options;
    const auto queued = f.queued();
    ASSERT_FALSE(queued.empty()) << options;
    EXPECT_EQ(queued.back().number, 6988) << options;
    EXPECT_EQ(queued.back().inserts, std::vector<std::string>{library}) << options;
    EXPECT_EQ(f.run().fetch.entry, nullptr);
  }
}

} // namespace
} // namespace quil::test
