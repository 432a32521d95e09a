// Brace initializer lists.
#include "fakes/fe_parser_feed.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

// Exercises feParseInitializerList on short texts turned into tokens, checking both the tree it
// returns and where it leaves the cursor. feedWords replaces the fixture's token list, the parser
// reads from feed.list, and count measures one nesting level by following next. A successful parse
// gives the test a tree to free with feFreeLinkTree, while a failed one leaves the pointer null,
// the cursor at its start and a message pending.
class InitializerLists : public testing::ParserFeedTest {
protected:
  // The words of TEXT as tokens, from the first one after `{`.
  void feedWords(const std::string &text) {
    feFreeTokenList(feed.list);
    feed_(text);
  }
  static size_t count(const FeLinkTree *t) {
    size_t n = 0;
    for (; t; t = t->next)
      ++n;
    return n;
  }
};

TEST_F(InitializerLists, ElementsAndNestedLists) {
  feedWords("1 , { 2 , 3 } , x }");
  FeLinkTree *list = nullptr;
  ASSERT_TRUE(feParseInitializerList(list));
  EXPECT_EQ(count(list), 3u);
  ASSERT_NE(list->next->nested, nullptr);
  EXPECT_EQ(count(list->next->nested), 2u);
  EXPECT_EQ(list->expressions.first->node->kindCode(), 47);
  EXPECT_EQ(list->next->next->expressions.first->node->kindCode(), 42);
  EXPECT_EQ(feed.list.cursor->text(), "}"); // left to the caller
  feFreeLinkTree(list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(InitializerLists, ATrailingCommaEndsTheList) {
  feedWords("1 , 2 , }");
  FeLinkTree *list = nullptr;
  ASSERT_TRUE(feParseInitializerList(list));
  EXPECT_EQ(count(list), 2u);
  EXPECT_EQ(feed.list.cursor->text(), "}");
  feFreeLinkTree(list);
}

TEST_F(InitializerLists, FailuresPutTheTokenBack) {
  for (const char *text : {"{ } }", "1 , { 2 ", "1 , ) }"}) {
    feedWords(text);
    FeToken *start = feed.list.cursor;
    FeLinkTree *list = nullptr;
    EXPECT_FALSE(feParseInitializerList(list)) << text;
    EXPECT_EQ(list, nullptr) << text;
    EXPECT_EQ(feed.list.cursor, start) << text;
    EXPECT_NE(fePendingNumber(), 0) << text;
    // Without this cancel, the next text's nonzero check on fePendingNumber could pass on the
    // message left by the previous text.
    feCancelPendingMessage();
  }
}

} // namespace
} // namespace orx::fe
