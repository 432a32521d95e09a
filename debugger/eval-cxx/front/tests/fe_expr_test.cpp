// Expression nodes: counting, lists, the operand block and the parser's token positions.
#include "fakes/fe_parser_feed.h"
#include "fakes/fe_token_feed.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_keywords.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "pp/pp_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace orx::fe {
namespace {

// Sets the line alone; the other fields keep their defaults. The line matters because 0 marks a
// node as generated.
FeSrcPos at(int line) {
  FeSrcPos p;
  p.line = line;
  return p;
}

// An uncounted node, to be handed to a store or a list. The default line of 1 keeps the generated
// flag clear.
FeExpr *leaf(int line = 1) { return std::make_unique<FeThisExpr>(nullptr, at(line)).release(); }

class ExprNodes : public ::testing::Test {
protected:
  // Runs after the test body's locals are gone, so nodes that a local list should have released
  // are counted here too.
  void TearDown() override { EXPECT_EQ(feLiveExprCount(), live_); }
  long live_ = feLiveExprCount();
};

TEST_F(ExprNodes, GeneratedFlagFollowsTheLine) {
  FeExpr *a = nullptr, *b = nullptr;
  feStoreExpr(a, leaf(0));
  feStoreExpr(b, leaf(1));
  EXPECT_TRUE(a->flags & kFeExprGenerated);
  EXPECT_FALSE(b->flags & kFeExprGenerated);
  EXPECT_TRUE(b->flags & kFeExprInherit);
  feStoreExpr(a, nullptr);
  feStoreExpr(b, nullptr);
}

TEST_F(ExprNodes, CountedStores) {
  FeExpr *holder = nullptr;
  FeExpr *n = leaf();
  feStoreExpr(holder, n);
  EXPECT_EQ(n->refCount, 1);
  // The count must neither rise to 2, which would leak the node, nor touch 0 on the way, which
  // would destroy it.
  feStoreExpr(holder, n); // the same node twice
  EXPECT_EQ(n->refCount, 1);
  // Read while the node is still alive, so the drop of one belongs to this node alone.
  const long before = feLiveExprCount();
  feStoreExpr(holder, nullptr);
  EXPECT_EQ(feLiveExprCount(), before - 1);
}

TEST_F(ExprNodes, SharedOperandIsOnlyLowered) {
  FeExpr *shared = nullptr;
  feStoreExpr(shared, leaf());
  FeExpr *a = nullptr, *b = nullptr;
  // Kept as pointers to the concrete types because the operand field is set through them; a and b
  // take over the counting afterwards.
  auto *na = std::make_unique<FeNegateExpr>(nullptr, at(1)).release();
  auto *nb = std::make_unique<FeNotExpr>(nullptr, at(1)).release();
  feStoreExpr(na->operand, shared);
  feStoreExpr(nb->operand, shared);
  feStoreExpr(a, na);
  feStoreExpr(b, nb);
  // One count each for the variable shared and the two operand fields. Releasing a and then b
  // lowers it to 2 and to 1 without destroying the operand.
  EXPECT_EQ(shared->refCount, 3);
  feStoreExpr(a, nullptr);
  EXPECT_EQ(shared->refCount, 2);
  feStoreExpr(b, nullptr);
  EXPECT_EQ(shared->refCount, 1);
  feStoreExpr(shared, nullptr);
}

// A node whose destructor sees its own count.
struct Watch final : FeThisExpr {
  using FeThisExpr::FeThisExpr;
  // Writes through seen without a null test, so seen must be set before the node dies and must
  // point to something that outlives it.
  ~Watch() override { *seen = refCount; }
  int32_t *seen = nullptr;
};

TEST_F(ExprNodes, CountIsMinusOneWhileDestroying) {
  int32_t seen = 0;
  auto *w = std::make_unique<Watch>(nullptr, at(1)).release();
  w->seen = &seen;
  FeExpr *holder = nullptr;
  feStoreExpr(holder, w);
  feStoreExpr(holder, nullptr);
  EXPECT_EQ(seen, -1);
}

TEST_F(ExprNodes, ListAppendsAfterTheLastFromAMiddleCursor) {
  FeExprList list;
  FeExpr *n[4];
  for (FeExpr *&x : n)
    x = leaf();
  list.append(n[0]);
  list.append(n[1]);
  list.append(n[2]);
  // The cursor is now on the cell of n[1]. An append that linked after the cursor would put n[3]
  // in third place and lose or shift n[2]; it has to look for the last cell first.
  list.cursor = list.first->next; // in the middle
  list.append(n[3]);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.first->next->next->next->node, n[3]);
  EXPECT_EQ(list.cursor->node, n[3]);
  FeExpr *p = leaf();
  list.prepend(p);
  EXPECT_EQ(list.first->node, p);
  // A prepend moves the cursor as well, to the new first cell.
  EXPECT_EQ(list.cursor->node, p);
  FeExprList moved;
  moved.moveFrom(list);
  EXPECT_EQ(list.first, nullptr);
  // Four appended nodes and one prepended. The cells change hands and the source is left empty, so
  // the two list destructors do not release the same nodes twice.
  EXPECT_EQ(moved.size(), 5u);
}

TEST_F(ExprNodes, OperatorTokensAndSpellings) {
  FeCallExpr call(nullptr, at(1));
  EXPECT_EQ(call.operatorToken(), 201);
  EXPECT_EQ(std::string(call.operatorSpelling()), ")");
  // Both increments answer the same token, so the token alone does not tell the postfix form from
  // the prefix form.
  EXPECT_EQ(FePostIncrementExpr(nullptr, at(1)).operatorToken(), 179);
  EXPECT_EQ(FePreIncrementExpr(nullptr, at(1)).operatorToken(), 179);
  EXPECT_EQ(FeDotExpr(nullptr, at(1)).operatorToken(), 212);
  // A colon node has no operator token and answers 0, although it has a kind code of its own, 86
  // below.
  EXPECT_EQ(FeColonExpr(nullptr, at(1)).operatorToken(), 0);
  EXPECT_EQ(FeAddAssignExpr(nullptr, at(1)).kindCode(), 62);
  EXPECT_EQ(FeAssignExpr(nullptr, at(1)).kindCode(), 1);
  EXPECT_EQ(FeColonExpr(nullptr, at(1)).kindCode(), 86);
}

TEST_F(ExprNodes, OperandBlockReleasesItsParts) {
  FeExpr *holder = nullptr;
  feStoreExpr(holder, leaf());
  FeOperandBlock &b = holder->operandBlock();
  feStoreExpr(b.sideEffect, leaf());
  feStoreExpr(b.left, leaf());
  // Asking again gives the same block, so the reference b stays good and the parts stored through
  // it are not lost.
  EXPECT_EQ(&holder->operandBlock(), &b);
  feStoreExpr(holder, nullptr);
}

TEST_F(ExprNodes, HoistingPutsTheSideEffectPartInTheNodesPlace) {
  FeExpr *holder = nullptr;
  FeExpr *node = leaf();
  feStoreExpr(holder, node);
  FeExpr *part = leaf();
  feStoreExpr(node->operandBlock().sideEffect, part);
  // The holder is passed by reference because the pass replaces what it points to. The side effect
  // part takes the node's place and the node becomes the part's base operand, which keeps it
  // alive.
  holder->hoistPass(holder);
  EXPECT_EQ(holder, part);
  EXPECT_EQ(part->operandBlock().baseOperand, node);
  // The link from node to part has to be cut. Otherwise the two would hold each other and neither
  // count could reach zero.
  EXPECT_EQ(node->operandBlock().sideEffect, nullptr);
  node->hoistPass(holder); // once per node
  EXPECT_EQ(holder, part);
  FeExpr *empty = nullptr;
  feStoreExpr(empty, leaf());
  FeExpr *before = empty;
  // Without a side effect part there is nothing to put in the node's place, so the holder keeps
  // its node.
  empty->hoistPass(empty); // no holder parts: nothing moves
  EXPECT_EQ(empty, before);
  feStoreExpr(empty, nullptr);
  // Releases the part, which in turn releases the node it holds as base operand.
  feStoreExpr(holder, nullptr);
}

// The parser over a fed token list.
class Parser : public testing::ParserFeedTest {};

// A higher mode takes in less. Mode 1 reads assignments and stops at a comma, mode 2 stops at "="
// but reads a whole conditional, and mode 3 stops at "+" but reads member access and subscripts.
// In "a = b , c" mode 1 takes "a = b" and leaves the comma current.
TEST_F(Parser, ModesStopWhereTheirLevelEnds) {
  struct Case {
    const char *text;
    uint8_t mode;
    const char *stopsAt; // the current token's text afterwards
  };
  const Case cases[] = {
      {"a , b", 1, ","},         {"a = b , c", 1, ","}, {"a = b", 2, "="},
      {"a ? b : c , d", 2, ","}, {"a + b", 3, "+"},     {"a . b [ 1 ] + c", 3, "+"},
      {"a + b ) c", 0, ")"},
  };
  for (const Case &c : cases) {
    // Drops the tokens left from the case before, since a parse stops in the middle of its text
    // and the cursor would still be there.
    feFreeTokenList(feed.list);
    feed_(c.text);
    FeExpr *e = nullptr;
    feStoreExpr(e, feParseExpression(c.mode));
    ASSERT_NE(e, nullptr) << c.text;
    EXPECT_EQ(feed.list.cursor->text(), c.stopsAt) << c.text;
    feStoreExpr(e, nullptr);
  }
}

TEST_F(Parser, FailureLeavesTheTokenWhereTheParseStarted) {
  // Each text breaks off inside a construct: an open argument list, subscript or parenthesis, or
  // an operator without its right operand.
  for (const char *text : {"f ( 1 ,", "a [ 1", "x .", "a + ", "( a", "f ( 1 2"}) {
    feFreeTokenList(feed.list);
    feed_(text);
    // The cursor is compared by address, so the parser has to return to this very token and not
    // just to one with the same text.
    FeToken *start = feed.list.cursor;
    EXPECT_EQ(feParseExpression(0), nullptr) << text;
    EXPECT_EQ(feed.list.cursor, start) << text;
    EXPECT_NE(fePendingNumber(), 0) << text;
    // A failed parse leaves its message pending. Cancelling it makes sure that the number seen for
    // the next text comes from that text.
    feCancelPendingMessage();
  }
}

TEST_F(Parser, ConditionalTakesTheOperandsInOrder) {
  feed_("a ? b : c ? d : e");
  FeExpr *e = nullptr;
  feStoreExpr(e, feParseExpression(0));
  auto *c = dynamic_cast<FeConditionalExpr *>(e);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(static_cast<FeNameExpr *>(c->condition)->ident->text, std::string("a"));
  // Conditionals nest to the right: the text reads as a ? b : (c ? d : e), so the inner one is the
  // last operand and not the condition.
  EXPECT_NE(dynamic_cast<FeConditionalExpr *>(c->last), nullptr);
  EXPECT_EQ(e->position.line, 1);
  feStoreExpr(e, nullptr);
}

TEST_F(Parser, LiteralsGetTheirTypesAndGeneratedTokensMarkNodes) {
  feed_("300");
  // Marked after feeding and before parsing, because the node takes its generated flag from the
  // token while it is built.
  feed.list.cursor->mark |= FeToken::kGenerated;
  FeExpr *e = nullptr;
  feStoreExpr(e, feParseExpression(0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kindCode(), 47);
  // Types are compared by address: the literal must carry the shared built-in type object and not
  // an equal copy.
  EXPECT_EQ(e->type, feBuiltinType('i'));
  EXPECT_EQ(e->integerValue(), 300);
  EXPECT_TRUE(e->flags & kFeExprGenerated);
  feStoreExpr(e, nullptr);
}

TEST_F(Parser, CheckVisitsEachNodeOnce) {
  feed_("1 + 2 * 3");
  FeExpr *e = nullptr;
  feStoreExpr(e, feParseExpression(0));
  // The holder goes in along with the node. The assertion stops the test before the flags of a
  // tree that failed its check are read.
  ASSERT_TRUE(e->check(0, e));
  EXPECT_TRUE(e->flags & kFeExprChecked);
  // Multiplication binds tighter, so the root is the addition and its right operand is the 2 * 3
  // node, which shows that the check went below the root.
  auto *add = static_cast<FeBinaryExpr *>(e);
  EXPECT_TRUE(add->right->flags & kFeExprChecked);
  feStoreExpr(e, nullptr);
}

// The whole corpus in one process, read by the preprocessor: every tree is released again, also
// after failed parses.
TEST_F(Parser, CorpusLeavesNoNodeAlive) {
  const char *dir = std::getenv("FE_PARSE_DIR");
  // Has to stop the test, since building a std::string from a null pointer is undefined.
  ASSERT_NE(dir, nullptr);
  std::ifstream in(std::string(dir) + "/corpus.txt");
  ASSERT_TRUE(in);
  ASSERT_TRUE(orx::pp::ppStartInput("corpus.txt", ""));
  FeTokenSource source;
  source.next = [] { return orx::pp::ppGetToken(); };
  source.settings.cplusplus = true;
  source.settings.keywords = &feKeywordTable();
  FeTokenList list;
  list.source = &source;
  // The parser reads its tokens through the shared context, so the local list takes the place of
  // the fixture's list for this test.
  feParserContext().tokens = &list;
  feDiagnosticServices().currentToken = [&list] { return list.cursor; };
  int parsed = 0, lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    // As the evaluator reads an expression: the text, then a line feed.
    orx::pp::ppInsertText("\n");
    // Inserted after the line feed because inserted text is read ahead of what is already waiting.
    orx::pp::ppInsertText(line.c_str());
    feFreeTokenList(list);
    feFetchTokens(list);
    FeExpr *e = nullptr;
    feStoreExpr(e, feParseExpression(0));
    // Null after a failed parse, which is allowed here: such a line is not counted as parsed but
    // must still leave no node behind.
    if (e) {
      ++parsed;
      // The result is not tested. The call is there so that nodes made or replaced by the check
      // are part of the count as well.
      e->check(0, e);
    }
    feStoreExpr(e, nullptr);
    feCancelPendingMessage();
    // Compared after each line and not just in TearDown, so that a failure names the text that
    // leaked.
    EXPECT_EQ(feLiveExprCount(), live_) << line;
    // Uses up what the parse left unread, or the rest of a failed line would be taken as the start
    // of the next one. The cursor jumps to the tail, and more tokens are fetched until the end of
    // input is current.
    while (list.cursor->kind != kFeEndOfInput) {
      list.cursor = list.tail;
      if (list.cursor->kind != kFeEndOfInput)
        feFetchTokens(list);
    }
  }
  feFreeTokenList(list);
  // The local list is about to go out of scope, so the context must point to the fixture's list
  // again.
  feParserContext().tokens = &feed.list;
  orx::pp::ppTerminate();
  // Guards against a run in which nearly all lines fail and the leak check proves little. An empty
  // corpus fails too, as 0 is not greater than 0.
  EXPECT_GT(parsed, lines / 2);
}

} // namespace
} // namespace orx::fe
