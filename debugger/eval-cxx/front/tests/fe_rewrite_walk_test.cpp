// The one-time rewrite walk over calls, logical operators and conditionals: each operand is walked
// once in its own field (where it may replace itself), and nodes whose operands are evaluated only
// on some paths mark the walk's record.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// A leaf that logs each walk it is given; with a replacement it puts that node in its field.
class Probe : public FeLeafExpr {
public:
  Probe(std::vector<std::string> &log, std::string name, FeExpr *replacement = nullptr)
      : FeLeafExpr(nullptr, FeSrcPos{}), log_(log), name_(std::move(name)) {
    feStoreExpr(replacement_, replacement);
  }
  ~Probe() override { feStoreExpr(replacement_, nullptr); }
  uint8_t kindCode() const override { return 61; }
  bool check(uint32_t, FeExpr *&) override { return true; }
  FeExpr *clone() const override { return nullptr; }
  void rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&slot) override {
    log_.push_back(name_ + ":" + std::to_string(word) + (record ? "+r" : ""));
    if (replacement_)
      feStoreExpr(slot, replacement_);
  }

private:
  std::vector<std::string> &log_;
  std::string name_;
  FeExpr *replacement_ = nullptr; // counted
};

class RewriteWalk : public ::testing::Test {
protected:
  void TearDown() override { EXPECT_EQ(feLiveExprCount(), liveAtStart); }
  FeExpr *probe(const char *name, FeExpr *replacement = nullptr) {
    // Owned through the counted stores, as the factories' nodes are.
    return std::make_unique<Probe>(log, name, replacement).release();
  }
  testing::ScopedIdentTables tables;
  std::vector<std::string> log;
  long liveAtStart = feLiveExprCount();
};

TEST_F(RewriteWalk, ACallWalksEachPartOnceInItsOwnField) {
  FeExprList args;
  args.append(probe("a1"));
  FeExpr *replacement = probe("new");
  args.append(probe("a2", replacement));
  args.append(probe("a3"));
  FeExprRef call(makeCallExpr(nullptr, FeSrcPos{}, probe("callee"), &args));
  auto *c = static_cast<FeCallExpr *>(call.node);
  feStoreExpr(c->object, probe("object"));
  feStoreExpr(c->operandBlock().sideEffect, probe("effect"));
  FeExpr *leftReplacement = probe("newLeft");
  feStoreExpr(c->operandBlock().left, probe("left", leftReplacement));
  feStoreExpr(c->extra, probe("extra"));

  FeRewriteRecord record;
  FeExpr *slot = call.node;
  call.node->rewriteOnce(7, &record, slot);
  EXPECT_EQ(slot, call.node);
  EXPECT_EQ(log, (std::vector<std::string>{"callee:7+r", "object:7+r", "effect:7+r", "left:7+r",
                                           "a1:7+r", "a2:7+r", "a3:7+r"}));
  // The replacements stand in the fields the walk gave them.
  EXPECT_EQ(c->args.first->next->node, replacement);
  EXPECT_EQ(c->block->left, leftReplacement);
  EXPECT_EQ(record.flags, 0);
  EXPECT_TRUE(c->flags & kFeExprRewritten);

  // A call reached again (shared by another parent) is not walked twice.
  log.clear();
  call.node->rewriteOnce(7, &record, slot);
  EXPECT_TRUE(log.empty());
}

TEST_F(RewriteWalk, LogicalOperatorsWalkBothOperandsAndMarkTheRecord) {
  for (bool isAnd : {true, false}) {
    log.clear();
    FeExpr *l = probe("l");
    FeExpr *r = probe("r");
    FeExprRef node(isAnd ? makeBinary<FeLogicalAndExpr>(nullptr, FeSrcPos{}, l, r)
                         : makeBinary<FeLogicalOrExpr>(nullptr, FeSrcPos{}, l, r));
    FeRewriteRecord record;
    record.flags = 0x01;
    node.node->rewriteOnce(3, &record, node.node);
    EXPECT_EQ(log, (std::vector<std::string>{"l:3+r", "r:3+r"})) << isAnd;
    EXPECT_EQ(record.flags, 0x01 | kFeRewriteConditional) << isAnd;
    log.clear();
    node.node->rewriteOnce(3, &record, node.node);
    EXPECT_TRUE(log.empty()) << isAnd;
  }
}

TEST_F(RewriteWalk, AConditionalOnlyMarksTheRecord) {
  FeExprRef node(makeConditionalExpr(nullptr, FeSrcPos{}, probe("c"), probe("t"), probe("f")));
  FeRewriteRecord record;
  node.node->rewriteOnce(1, &record, node.node);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(record.flags, kFeRewriteConditional);
}

TEST_F(RewriteWalk, OtherNodesDoNothingByDefault) {
  FeExprRef node(makeAddExpr(nullptr, FeSrcPos{}, probe("l"), probe("r")));
  FeRewriteRecord record;
  node.node->rewriteOnce(1, &record, node.node);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(record.flags, 0);
  EXPECT_FALSE(node.node->flags & kFeExprRewritten);
}

// A temporary of an inline copy lives in the copy's scope: the declaration found there, or a
// copy of its own entered there; one with an operand leaves the walk to the operand.
TEST_F(RewriteWalk, ATemporaryTakesItsDeclarationInTheCopysScope) {
  FeType t;
  FeVarDecl original(identLookup("tmp", -1, true), nullptr);
  original.type = &t;
  original.position.line = 3;
  original.flags |= kFeDeclDebuggee;
  FeLocalScope *into = std::make_unique<FeLocalScope>(1, nullptr).release();
  feRetain(into);
  FeRewriteRecord record;
  record.scope = into;
  {
    FeExprRef node(makeTypedLeafExpr(nullptr, FeSrcPos{}, &t));
    auto *temp = static_cast<FeTypedLeafExpr *>(node.node);
    temp->decl = &original;
    temp->rewriteOnce(0, &record, node.node);
    EXPECT_EQ(node.node, temp);
    FeDecl *copy = temp->decl;
    ASSERT_NE(copy, &original);
    EXPECT_EQ(copy->ident, original.ident);
    EXPECT_EQ(copy->type, &t);
    EXPECT_EQ(copy->position.line, 3);
    EXPECT_TRUE(copy->flags & kFeDeclDebuggee);
    EXPECT_TRUE(copy->isCompleted());
    EXPECT_FALSE(original.isCompleted());
    int tag = -1;
    FeBinding *entered = original.ident->findInScope(into, &tag);
    ASSERT_NE(entered, nullptr);
    EXPECT_EQ(entered->decl, copy);
    // A second temporary of the same body in the same scope reuses that declaration.
    FeExprRef other(makeTypedLeafExpr(nullptr, FeSrcPos{}, &t));
    static_cast<FeTypedLeafExpr *>(other.node)->decl = &original;
    other.node->rewriteOnce(0, &record, other.node);
    EXPECT_EQ(static_cast<FeTypedLeafExpr *>(other.node)->decl, copy);

    FeExprRef initialised(makeValueExpr(nullptr, FeSrcPos{}, probe("operand")));
    initialised.node->rewriteOnce(5, &record, initialised.node);
    EXPECT_EQ(log, std::vector<std::string>{"operand:5+r"});
    EXPECT_EQ(static_cast<FeTypedLeafExpr *>(initialised.node)->decl, nullptr);
  }
  into->close();
  feRelease(into);
}

// A class conversion in the copy marks the function the copy is made of.
TEST_F(RewriteWalk, ClassConversionsMarkTheCopiedFunction) {
  FeType t;
  for (bool toBase : {true, false}) {
    FeVarDecl fn(identLookup("f", -1, true), nullptr);
    FeExprRef node(toBase ? makeBasePathConvertExpr(nullptr, FeSrcPos{}, &t, probe("p"), 0, nullptr)
                          : makeReversePathConvertExpr(nullptr, FeSrcPos{}, &t, probe("p")));
    FeRewriteRecord none;
    node.node->rewriteOnce(0, &none, node.node); // no function: nothing to mark
    EXPECT_EQ(fn.thirdFlags, 0u) << toBase;
    FeRewriteRecord record;
    record.declaration = &fn;
    node.node->rewriteOnce(0, &record, node.node);
    EXPECT_EQ(fn.thirdFlags, kFeDeclCopyConverts) << toBase;
  }
}

// `this` in an inline copy becomes a copy of the value the call gives for it, typed as `this`
// was, once.
TEST_F(RewriteWalk, ThisBecomesACopyOfTheCallsValue) {
  struct CallValues : FeInlineRecord {
    FeExpr *value = nullptr;
    FeExpr *thisValue() override { return value; }
  };
  FeType intType;
  FeType pointerType;
  FeExprRef value(makeIntConstExpr(nullptr, FeSrcPos{}, 5, 0, &intType));
  CallValues call;
  call.value = value.node;
  FeRewriteRecord record;
  record.call = &call;

  FeExpr *slot = nullptr;
  feStoreExpr(slot, std::make_unique<FeThisExpr>(nullptr, FeSrcPos{}).release());
  slot->type = &pointerType;
  slot->rewriteOnce(0, &record, slot);
  ASSERT_NE(slot, nullptr);
  EXPECT_NE(slot, value.node) << "a copy, not the call's own node";
  EXPECT_NE(dynamic_cast<FeIntConstExpr *>(slot), nullptr);
  EXPECT_EQ(slot->integerValue(), 5);
  EXPECT_EQ(slot->type, &pointerType);
  EXPECT_EQ(value.node->type, &intType);
  EXPECT_EQ(value.node->attached, nullptr) << "the copy pass has ended";
  feStoreExpr(slot, nullptr);

  // A `this` the walk has passed, or one the call gives nothing for, stays.
  FeExprRef passed(std::make_unique<FeThisExpr>(nullptr, FeSrcPos{}).release());
  passed.node->flags |= kFeExprRewritten;
  passed.node->rewriteOnce(0, &record, passed.node);
  EXPECT_EQ(passed.node->kindCode(), FeThisExpr::kKind);
  call.value = nullptr;
  FeExprRef alone(std::make_unique<FeThisExpr>(nullptr, FeSrcPos{}).release());
  alone.node->rewriteOnce(0, &record, alone.node);
  EXPECT_EQ(alone.node->kindCode(), FeThisExpr::kKind);
}

} // namespace
} // namespace orx::fe
