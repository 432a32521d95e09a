// A test fixture for the parsers: a fed token list as the parser context's tokens, pending
// messages cancelled around each test, and no node left alive afterwards.
#pragma once

#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe_token_feed.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

namespace orx::fe::testing {

class ParserFeedTest : public ::testing::Test {
protected:
  void SetUp() override {
    feParserContext().tokens = &feed.list;
    feDiagnosticServices().currentToken = [this] { return feed.list.cursor; };
    feCancelPendingMessage();
  }
  void TearDown() override {
    feCancelPendingMessage();
    feParserContext().tokens = nullptr;
    feDiagnosticServices().currentToken = nullptr;
    // What the parse declared at file level goes before the fed tables' identifiers.
    feTearDownFileLevel();
    feBuiltinTypeCacheClear();
    EXPECT_EQ(feLiveExprCount(), live_);
  }
  // Feeds the words of TEXT as tokens (identifiers, numbers and punctuators).
  void feed_(const std::string &text) {
    uint32_t col = 1;
    std::string w;
    std::istringstream in(text);
    while (in >> w) {
      using orx::pp::PpTokKind;
      const PpTokKind k = std::isdigit(static_cast<unsigned char>(w[0]))   ? PpTokKind::Number
                          : std::isalpha(static_cast<unsigned char>(w[0])) ? PpTokKind::Ident
                                                                           : PpTokKind::Punct;
      feed.add(k, w, 1, col);
      col += static_cast<uint32_t>(w.size()) + 1;
    }
    feFetchTokens(feed.list);
  }
  Feed feed;
  long live_ = feLiveExprCount();
};

} // namespace orx::fe::testing
