// Expressions compiled once against the debuggee's scopes and run again and again.
#include "driver/fe_listing.h"
#include "eval/debug_types.h"
#include "eval/eval_scope.h"
#include "eval/front_end_embedding.h"
#include "eval_fixture.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"
#include "front_end_fixture.h"

#include <utility>

namespace orx::cx {
namespace {

class CxEmbedding : public EvalTest {
protected:
  void SetUp() override {
    EvalTest::SetUp();
    ASSERT_EQ(feStart(), 1);
    ASSERT_EQ(makeStartScope(context(), &start_), 0);
    Static_Variable_Record g;
    g.segment = 1;
    g.type = primitiveType(codeLong);
    engine.declare(context(), "count", g);
    engine.sections[1] = 0x2000;
    setCount(41);
  }
  void TearDown() override {
    comp.reset();
    endFrontEnd();
    EvalTest::TearDown();
  }
  void setCount(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    engine.poke(0x2000, {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                         static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)});
  }
  const char *compile(const char *text) {
    comp = std::make_unique<FeCompilation>();
    const char *t = compileExpression(text, start_, &flag, *comp);
    stackClear();
    return t;
  }
  // Runs the compiled expression and answers the int value it leaves.
  int32_t run() {
    evalError() = 0;
    const char *t = runCompiledExpr(&flag, *comp);
    EXPECT_NE(t, nullptr);
    EXPECT_EQ(evalError(), 0u);
    ItemPtr item = stackPop();
    EXPECT_TRUE(item);
    EXPECT_EQ(evalState().stackTop, nullptr) << "one item is left";
    return item ? valueOf<int32_t>(*item) : 0;
  }
  std::unique_ptr<FeCompilation> comp;
  uint8_t flag = 0;

private:
  EvalScope *start_ = nullptr;
};

TEST_F(CxEmbedding, CompiledOnceRunAgainWithTheDebuggeesNewValues) {
  const char *type = compile("count * 2 + 1 ");
  ASSERT_NE(type, nullptr) << comp->firstMessageText;
  EXPECT_STREQ(type, "i") << "the 4-byte long of the debug information is an int";
  EXPECT_EQ(run(), 83);
  setCount(-5);
  EXPECT_EQ(run(), -9);
  setCount(0);
  EXPECT_EQ(run(), 1);
}

TEST_F(CxEmbedding, TrailingTokenFailsWithItsMessage) {
  EXPECT_EQ(compile("count count "), nullptr);
  EXPECT_EQ(comp->firstMessage, 3090);
  EXPECT_NE(comp->firstMessageText.find("count"), std::string::npos) << comp->firstMessageText;
  EXPECT_EQ(runCompiledExpr(&flag, *comp), nullptr) << "nothing was kept to run";
}

TEST_F(CxEmbedding, EmptyOrUnknownTextFails) {
  EXPECT_EQ(compile(" "), nullptr);
  EXPECT_NE(comp->firstMessage, 0);
  EXPECT_EQ(compile("missing + 1 "), nullptr);
  EXPECT_NE(comp->firstMessage, 0);
}

TEST_F(CxEmbedding, FreeingLeavesTheIdentifierTableAsItWas) {
  fe::FeTable &idents = fe::feIdentTables()->idents;
  // The table's two state words, read by exchanging them out and back.
  const auto words = [&idents] {
    const fe::FeTable::State s = idents.exchangeState({});
    idents.exchangeState(s);
    return std::pair(s.count, s.buckets);
  };
  const auto before = words();
  const size_t entries = idents.entryCount();
  ASSERT_NE(compile("count + 1 "), nullptr);
  int wrong = 0;
  for (int i = 0; i < 1000; ++i)
    wrong += run() != 42;
  EXPECT_EQ(wrong, 0);
  freeCompilation(*comp);
  EXPECT_EQ(words(), before);
  EXPECT_EQ(idents.entryCount(), entries);
  EXPECT_EQ(runCompiledExpr(&flag, *comp), nullptr);
}

TEST_F(CxEmbedding, LanguageSwitchesTheCplusplusKeywords) {
  EXPECT_NE(fe::feKeywordTable().kindOf("new"), 0);
  feSetLanguage(0);
  EXPECT_EQ(fe::feKeywordTable().kindOf("new"), 0);
  EXPECT_EQ(fe::feKeywordTable().kindOf("class"), 0);
  EXPECT_NE(fe::feKeywordTable().kindOf("int"), 0);
  feSetLanguage(0);
  EXPECT_EQ(fe::feKeywordTable().kindOf("new"), 0);
  feSetLanguage(1);
  EXPECT_NE(fe::feKeywordTable().kindOf("new"), 0);
}

TEST_F(CxEmbedding, StartingTheFrontEndTurnsTheListingOff) {
  listingActive = true;
  feListingSettings().listingRequested = true;
  ASSERT_EQ(feStart(), 1);
  EXPECT_FALSE(listingActive);
  EXPECT_FALSE(feListingSettings().listingRequested);
}

// Each compilation has identifiers of its own: the records a throw needs are made in it, so a
// later compilation compiles the same text as the first did.
TEST_F(CxEmbedding, EachCompilationMakesTheRecordsItNeedsWithItsOwnIdentifiers) {
  auto compiled = [this] {
    const char *type = compile("throw count");
    std::string text = std::string(type ? type : "(none)") + " " +
                       std::to_string(comp->firstMessage) + " " + comp->firstMessageText;
    comp.reset();
    return text;
  };
  const std::string first = compiled();
  // No record outlives the compilation whose identifiers it names.
  EXPECT_EQ(fe::feEhExceptionClass()->name, fe::identLookup("__E", -1, false));
  EXPECT_EQ(compiled(), first);
  ASSERT_EQ(feStart(), 1); // again, after the front end restarted
  EXPECT_EQ(compiled(), first);
}

TEST(CxCompareNoCase, OrdersAsUnsignedUpperCaseBytes) {
  const struct {
    const char *a, *b;
    int result;
  } cases[] = {{"", "", 0},      {"abc", "ABC", 0}, {"ab", "abc", -1},   {"abd", "ABC", 1},
               {"\xe0", "a", 1}, {"a_", "A^", 1},   {"Zeta", "alpha", 1}};
  for (const auto &c : cases)
    EXPECT_EQ(feCompareNoCase(c.a, c.b), c.result) << c.a << " " << c.b;
}

} // namespace
} // namespace orx::cx
