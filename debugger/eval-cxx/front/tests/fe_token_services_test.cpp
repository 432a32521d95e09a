// Token fetching by statement, position snapshots and the token services' reset.
#include "fakes/fe_token_feed.h"
#include "fe/fe_arena.h"
#include "fe/fe_token.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>

using namespace orx::fe;
using orx::pp::PpTok;
using orx::pp::PpTokKind;

using orx::fe::testing::Feed;
using orx::fe::testing::kinds;
using orx::fe::testing::tok;

// Runs token fetching and the services around it against a feed that queues preprocessor tokens in
// toks and logs each read and snapshot in events. A test fills the queue, feFetchTokens converts
// tokens up to a boundary into the list, and the result is read from the list's cursor. The pool
// of kept texts and the list of pending texts live outside the feed and outlast a test, so their
// tests take a baseline or clear them first.
TEST(FeTokenFetchTest, StatementKindsAndBoundaries) {
  {
    Feed f;
    for (const char *s : {"a", "+", "b", ";"})
      f.add(s[0] == 'a' || s[0] == 'b' ? PpTokKind::Ident : PpTokKind::Punct, s);
    feFetchTokens(f.list);
    EXPECT_EQ(kinds(f.list.cursor), (std::vector<int>{7, 166, 7, 207}));
  }
  struct Case {
    const char *stop;
    int kind;
  } cases[] = {{";", 207}, {"{", 202}, {"}", 203}, {":", 209}, {"\n", 2}};
  for (const Case &c : cases) {
    Feed f;
    f.add(PpTokKind::Ident, "x");
    f.add(PpTokKind::Punct, c.stop);
    f.add(PpTokKind::Ident, "after");
    feFetchTokens(f.list);
    EXPECT_EQ(kinds(f.list.cursor), (std::vector<int>{7, c.kind})) << c.kind;
    // Three tokens were queued and two read, so only "after" is left.
    EXPECT_EQ(f.toks.size(), 1u) << "the token after the boundary is not read";
  }
  Feed f; // no boundary: the first token of the next line ends the fetch
  f.add(PpTokKind::Ident, "x", 1);
  f.add(PpTokKind::Ident, "y", 1);
  f.add(PpTokKind::Ident, "z", 2);
  f.add(PpTokKind::Ident, "w", 2);
  feFetchTokens(f.list);
  EXPECT_EQ(kinds(f.list.cursor), (std::vector<int>{7, 7, 7}));
  EXPECT_STREQ(f.list.tail->identText(), "z");
  // The line change shows only once z has been read, so z stays in the list, flagged as starting a
  // line, while w remains in the queue.
  EXPECT_TRUE(f.list.tail->flags & FeToken::kStartsLine);
}

TEST(FeTokenFetchTest, PositionSnapshotsBeforeEachConversionWhenTracking) {
  Feed f;
  f.add(PpTokKind::Ident, "a");
  f.add(PpTokKind::Punct, ";");
  feFetchTokens(f.list);
  EXPECT_EQ(f.events, (std::vector<std::string>{"token a", "token ;"}));
  f.events.clear();
  f.source.trackPositions = true;
  f.add(PpTokKind::Ident, "b");
  f.add(PpTokKind::Punct, ";");
  // Moves past the first statement, as a reader that had consumed it would, before more is
  // fetched.
  f.list.cursor = f.list.tail;
  feFetchTokens(f.list);
  // Each token is read before its snapshot is taken, so the order of the log matters as well as
  // the count.
  EXPECT_EQ(f.events, (std::vector<std::string>{"token b", "snapshot", "token ;", "snapshot"}));
}

TEST(FeTokenServicesTest, DrainReadsToTheEndWithSnapshots) {
  struct Case {
    bool track, pponly, driverFlag;
    // Tracking adds one snapshot per read, and preprocess-only mode or the driver flag adds one of
    // its own; the last row has both sources and so expects two.
    int perToken;
  } cases[] = {{false, false, false, 0},
               {true, false, false, 1},
               {false, true, false, 1},
               {false, false, true, 1},
               {true, true, false, 2}};
  for (const Case &c : cases) {
    Feed f;
    f.add(PpTokKind::Ident, "a");
    f.add(PpTokKind::Punct, ";");
    f.source.trackPositions = c.track;
    f.source.driverFlag = c.driverFlag;
    f.list.pponly = c.pponly;
    ppDrainInput(f.list);
    EXPECT_TRUE(f.toks.empty());
    const auto snapshots = std::count(f.events.begin(), f.events.end(), "snapshot");
    // The end of input counts as a read too: a, the semicolon and the end make 3, so the last row
    // expects 3 * 2 = 6.
    EXPECT_EQ(snapshots, 3 * c.perToken) << c.track << c.pponly << c.driverFlag;
    EXPECT_EQ(f.events.back(), c.perToken ? "snapshot" : "end");
  }
}

TEST(FeTokenServicesTest, ResetFreesTheListAndStopsAStartedPreprocessor) {
  Feed f;
  int terminated = 0;
  f.source.terminate = [&] { ++terminated; };
  f.add(PpTokKind::Ident, "a");
  f.add(PpTokKind::Punct, ";");
  feFetchTokens(f.list);
  feResetTokenList(f.list);
  EXPECT_EQ(f.list.cursor, nullptr);
  EXPECT_EQ(terminated, 0); // never started
  // Only a started preprocessor is terminated, and the reset clears the flag, so the third reset
  // does not terminate it again. The list is already empty by now, which a reset must accept.
  f.source.started = true;
  feResetTokenList(f.list);
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(f.source.started);
  feResetTokenList(f.list);
  EXPECT_EQ(terminated, 1);
}

TEST(FeTokenServicesTest, MacroWrappers) {
  Feed f;
  std::vector<std::string> calls;
  f.source.definePredefined = [&](const char *n, const char *v, int p) {
    calls.push_back(std::string("define ") + n + "=" + v + " " + std::to_string(p));
  };
  f.source.undefine = [&](const char *n) { calls.push_back(std::string("undefine ") + n); };
  // The number is not the macro's value: both macros are defined as 1, and the number is passed on
  // as the third argument.
  feDefineMacro(f.source, "__cplusplus", 1);
  feDefineMacro(f.source, "_M_IX86", 2);
  feUndefineMacro(f.source, "X");
  EXPECT_EQ(calls, (std::vector<std::string>{"define __cplusplus=1 1", "define _M_IX86=1 2",
                                             "undefine X"}));
}

TEST(FeTokenServicesTest, KeptTokenTextsComeFromThePool) {
  EXPECT_EQ(feKeepTokenText(tok(PpTokKind::Ident, "")), nullptr);
  const int64_t left = feTokenTextPool().bytesLeft();
  const size_t blocks = feTokenTextPool().blockCount();
  const char *a = feKeepTokenText(tok(PpTokKind::Ident, "alpha"));
  const char *b = feKeepTokenText(tok(PpTokKind::Ident, "beta"));
  EXPECT_STREQ(a, "alpha");
  EXPECT_STREQ(b, "beta");
  EXPECT_NE(a, b);
  // A new block can raise bytesLeft, so either a further block or fewer bytes left counts as proof
  // that the pool was used.
  EXPECT_TRUE(feTokenTextPool().blockCount() > blocks || feTokenTextPool().bytesLeft() < left);
  const char *first = feFirstKeptTokenText();
  ASSERT_NE(first, nullptr);
  if (blocks == 0) { // nothing kept before this test
    EXPECT_EQ(first, a);
  }
  // a text longer than a block gets one of its own
  const std::string big(FeArena::kStandardSize + 10, 'q');
  const char *c = feKeepTokenText(tok(PpTokKind::String, big));
  EXPECT_EQ(std::strlen(c), big.size());
  // Adding a block must not move earlier texts, since callers hold plain pointers into the pool.
  EXPECT_STREQ(a, "alpha");
}

TEST(FeTokenServicesTest, PendingTextsKeepTheirOrder) {
  feClearPendingTexts();
  for (int i = 0; i < 20; ++i)
    feAddPendingText(("#define P" + std::to_string(i) + " 1\n").c_str());
  ASSERT_EQ(fePendingTexts().size(), 20u);
  EXPECT_EQ(fePendingTexts().front(), "#define P0 1\n");
  EXPECT_EQ(fePendingTexts().back(), "#define P19 1\n");
  // Capacity grows in steps of 8, so 20 texts need room for at least 24.
  EXPECT_EQ(fePendingTexts().capacity() % 8, 0u);
  feClearPendingTexts();
  EXPECT_TRUE(fePendingTexts().empty());
}

TEST(FeTokenServicesTest, LiteralCodeSetName) {
  EXPECT_STREQ(feLiteralCodeSetName(0), "ORX-037");
  EXPECT_STREQ(feLiteralCodeSetName(2), "ORX-037");
  EXPECT_STREQ(feLiteralCodeSetName(1), "");
}

TEST(FeTokenServicesTest, NoIdentifierTableIsAClearError) {
  // Holds only while no other test has left its tables in place; the lookup must then throw rather
  // than go through a null pointer.
  ASSERT_EQ(feIdentTables(), nullptr);
  EXPECT_THROW(identLookup("x", -1, true), std::logic_error);
  orx::fe::testing::ScopedIdentTables tables;
  FeIdent *x = identLookup("x", -1, true);
  // The length limits the lookup to the first character, so "xyz" finds the existing x without
  // adding an entry.
  EXPECT_EQ(identLookup("xyz", 1, false), x);
  // The explicit length of 4 carries the text past its embedded zero byte.
  const FeTextEntry *e = feTextLookup("ab\0c", 4, true);
  EXPECT_EQ(e->view(), std::string_view("ab\0c", 4));
  EXPECT_EQ(feTextLookup("ab\0c", 4, false), e);
}

TEST(FeTokenFetchTest, TovAsDefaultOnSwitchesTheObjectModelOnAndIsNotAToken) {
  Feed f;
  int enabled = 0;
  f.source.enableObjectModel = [&] { ++enabled; };
  f.add(PpTokKind::Punct, "#pragma TOVAsDefault(on)");
  f.add(PpTokKind::Ident, "x");
  std::unique_ptr<FeToken> t(feTokenFromPp(f.list));
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(t->kind, kFeIdentifier);
  EXPECT_STREQ(t->identText(), "x");
  f.add(PpTokKind::Punct, "#pragma TOVAsDefault");
  std::unique_ptr<FeToken> p(feTokenFromPp(f.list));
  EXPECT_EQ(p->kind, 134);
  EXPECT_EQ(enabled, 1);
}
