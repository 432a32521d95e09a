// The text of a run of tokens: blanks where the source had white space, tokens of real lines
// only, the mark's offset, and more tokens fetched at the end of the list.
#include "fakes/fe_token_feed.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_token.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

using orx::pp::PpTokKind;

struct TokenRangeTextTest : ::testing::Test {
  testing::Feed feed;
  void add(PpTokKind k, const char *text, uint32_t line, uint32_t column, bool ws) {
    feed.add(k, text, line, column);
    feed.toks.back().ws = ws;
  }
  void SetUp() override {
    add(PpTokKind::Ident, "x", 1, 1, false);
    add(PpTokKind::Punct, "=", 1, 3, true);
    add(PpTokKind::Ident, "y", 1, 5, true);
    add(PpTokKind::Punct, "+", 2, 1, true);
    add(PpTokKind::Ident, "z", 2, 2, false);
    feFetchTokens(feed.list); // the first line
  }
  void TearDown() override { feFreeTokenList(feed.list); }
};

TEST_F(TokenRangeTextTest, BlanksFollowTheSourceAndTheListIsFetchedOnDemand) {
  FeToken *first = feed.list.cursor;
  ASSERT_EQ(first->text(), "x");
  ASSERT_EQ(first->next->next->next->text(), "+"); // the first line and the next line's start
  ASSERT_EQ(first->next->next->next->next, nullptr);
  int32_t offset = 99;
  // y stands at column 5, recorded as 4
  EXPECT_EQ(feTokenRangeText(feed.list, first, nullptr, false, 4, &offset), "x = y +z");
  EXPECT_EQ(offset, 4);
  EXPECT_EQ(feed.list.cursor->kind, kFeEndOfInput);
  EXPECT_EQ(feTokenRangeText(feed.list, first, first->next, false, 40, &offset), "x");
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(feed.list.cursor, first->next);
  EXPECT_EQ(feTokenRangeText(feed.list, first, first, false, 0, nullptr), "");
}

TEST_F(TokenRangeTextTest, TokensTheFrontEndMadeNeedAll) {
  FeToken *first = feed.list.cursor;
  FeToken *equals = first->next;
  equals->line = 0;
  EXPECT_EQ(feTokenRangeText(feed.list, first, equals->next->next, false, -1, nullptr), "x y");
  EXPECT_EQ(feTokenRangeText(feed.list, first, equals->next->next, true, -1, nullptr), "x = y");
  // a first token that is left out does not make the next one lose its blank
  EXPECT_EQ(feTokenRangeText(feed.list, equals, equals->next->next, false, -1, nullptr), "y");
}

} // namespace
} // namespace orx::fe
