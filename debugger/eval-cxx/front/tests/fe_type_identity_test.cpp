// The object-model identities a typeid generates: the identity of the object a pointer designates
// is a call of "__TovObjectTypeid" with the pointer, declared once for every such typeid; without
// class data a class has no identity to generate.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_recording_steps.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

class TypeIdentity : public ::testing::Test {
protected:
  // The nodes are built as the checker builds them, with no evaluation steps asked for (as at
  // the start of a program), whatever a test before left switched on.
  void SetUp() override {
    generate_was_ = generateEnabled();
    generateEnabled() = false;
  }
  void TearDown() override {
    generateEnabled() = generate_was_;
    feStoreExpr(root, nullptr);
    classes.clear();
    feTearDownFileLevel();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    EXPECT_EQ(feLiveExprCount(), liveAtStart);
  }
  bool generate_was_ = false;
  FeClassType *make(const char *name) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
    classes.back()->markDefined();
    return classes.back().get();
  }
  static FeExpr *value(FeType *type) {
    FeExpr *e = makeTypedLeafExpr(nullptr, FeSrcPos{}, type);
    e->flags |= kFeExprChecked;
    return e;
  }
  // A copy of the object a pointer points to: a value, but no temporary of its own.
  static FeExpr *copyThroughPointer(FeType *type) {
    FeExpr *star = makeIndirectExpr(nullptr, FeSrcPos{}, value(FeType::pointerTo(type, nullptr)));
    star->type = type;
    star->flags |= kFeExprChecked;
    FeExpr *e = value(type);
    e->setPrimaryOperand(star);
    return e;
  }
  // The run-time call that now stands in NODE's operand: its callee and its one argument.
  static FeCallExpr *callIn(FeExpr *node) {
    return dynamic_cast<FeCallExpr *>(*node->operandHolder());
  }
  static const FeDecl *callee(FeCallExpr *call) {
    auto *name = dynamic_cast<FeNameExpr *>(call->operand);
    return name ? name->decl : nullptr;
  }
  testing::ScopedIdentTables tables;
  std::vector<std::unique_ptr<FeClassType>> classes;
  FeExpr *root = nullptr;
  long liveAtStart = feLiveExprCount();
};

TEST_F(TypeIdentity, TwoTypeidsOfObjectsShareOneDeclaration) {
  FeClassType *s = make("S");
  FeType *ps = FeType::pointerTo(s, nullptr);
  const FeDecl *declared[2] = {nullptr, nullptr};
  for (const FeDecl *&d : declared) {
    FeExpr *pointer = value(ps);
    FeExprRef star(makeIndirectExpr(nullptr, FeSrcPos{}, pointer));
    star.node->type = s;
    FeExprRef keep(pointer);
    star.node->generateClassIdentity();
    FeCallExpr *call = callIn(star.node);
    ASSERT_NE(call, nullptr);
    d = callee(call);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->ident->text, "__TovObjectTypeid");
    ASSERT_EQ(call->args.size(), 1u);
    EXPECT_EQ(call->args.first->node, pointer);
  }
  EXPECT_EQ(declared[0], declared[1]);
  // void *__TovObjectTypeid(void *)
  auto *fn = static_cast<const FeFunctionType *>(declared[0]->type);
  ASSERT_TRUE(declared[0]->type->isFunction());
  EXPECT_STREQ(fn->result->declText(), "void*");
  ASSERT_EQ(fn->params.size(), 1u);
  EXPECT_STREQ(fn->params[0].type->declText(), "void*");
}

// Without class data (the object model is off) a class has no identity to generate; a subscript
// asks its operand's type, and a typeid marked for the object model asks its operand.
TEST_F(TypeIdentity, TheTypeidAsksItsOperandAndASubscriptItsOperandsType) {
  FeClassType *s = make("S");
  FeType *ps = FeType::pointerTo(s, nullptr);
  auto declared = [](const char *name) {
    FeBinding *b = identLookup(name, -1, true)->findOrdinary(nullptr);
    return b ? b->decl : nullptr;
  };
  testing::RecordingSteps steps;
  {
    FeExprRef sub(makeSubscriptExpr(nullptr, FeSrcPos{}, value(FeType::arrayOf(s)),
                                    value(feBuiltinType('i'))));
    sub.node->generateClassIdentity();
    FeExprRef object(value(s));
    object.node->generateClassIdentity();
    EXPECT_EQ(callIn(object.node), nullptr);
    EXPECT_EQ(declared("__TovClassTypeid"), nullptr);
  }
  {
    // The subscript has no operand field of its own: the call is only declared and generated.
    FeExprRef sub(makeSubscriptExpr(nullptr, FeSrcPos{}, value(ps), value(feBuiltinType('i'))));
    EXPECT_EQ(declared("__TovObjectTypeid"), nullptr);
    sub.node->generateClassIdentity();
    EXPECT_NE(declared("__TovObjectTypeid"), nullptr);
  }
  {
    FeExpr *pointer = value(ps);
    FeExpr *star = makeIndirectExpr(nullptr, FeSrcPos{}, pointer);
    star->type = s;
    FeExpr *node = makeOperand<FeTypeidExpr>(nullptr, FeSrcPos{}, star);
    feStoreExpr(root, node);
    auto *t = static_cast<FeTypeidExpr *>(node);
    t->generate(1);
    EXPECT_EQ(callIn(star), nullptr); // not marked: nothing of the object model
    t->mode |= FeTypeidExpr::kObjectModel;
    t->generate(0);
    EXPECT_EQ(callIn(star), nullptr); // nothing for effect
    t->generate(1);
    ASSERT_NE(callIn(star), nullptr);
    EXPECT_EQ(callee(callIn(star)), declared("__TovObjectTypeid"));
    EXPECT_EQ(callIn(star)->args.first->node, pointer);
  }
  EXPECT_TRUE(steps.words.empty()); // the calls themselves are the evaluator's to generate
}

// typeid(*p) of a class with virtual functions reads the object's type from its table: `(T = p),
// (T ? (const type_info *)T->__vfp->__faddr : (const type_info *)__ThrowBadTypeid())`, built once;
// a class without the table pointer "__vfp" has nothing to read.
TEST_F(TypeIdentity, ThroughAPointerTheTypeIsReadFromTheObjectsTable) {
  testing::RecordingDiagnostics diags;
  FeClassType *s = make("S");
  FeType *ps = FeType::pointerTo(s, nullptr);
  auto declared = [](const char *name) {
    FeBinding *b = identLookup(name, -1, true)->findOrdinary(nullptr);
    return b ? b->decl : nullptr;
  };
  auto typeidOf = [&](FeExpr *pointer) {
    FeExpr *star = makeIndirectExpr(nullptr, FeSrcPos{}, pointer);
    star->type = s;
    star->flags |= kFeExprChecked;
    auto *t = static_cast<FeTypeidExpr *>(makeOperand<FeTypeidExpr>(nullptr, FeSrcPos{}, star));
    t->mode |= FeTypeidExpr::kThroughPointer;
    feStoreExpr(root, t);
    return t;
  };
  FeTypeidExpr *plainClass = typeidOf(value(ps));
  plainClass->generate(1);
  EXPECT_EQ(plainClass->operand->kindCode(), 30); // left as it was
  EXPECT_TRUE(diags.reports.empty());

  feDeclareVariable(identLookup("__vfp", -1, true),
                    FeType::pointerTo(feDeclareVtableEntryClass(), nullptr), s, false, false);
  // A pointer value that is no temporary of its own (one would be constructed in T's place).
  FeExpr *pointer = copyThroughPointer(ps);
  FeTypeidExpr *node = typeidOf(pointer);
  EXPECT_EQ(declared("__ThrowBadTypeid"), nullptr);
  node->generate(1);
  auto *comma = dynamic_cast<FeCommaExpr *>(node->operand);
  ASSERT_NE(comma, nullptr);
  ASSERT_NE(comma->type, nullptr);
  EXPECT_STREQ(comma->type->declText(), "const type_info*");
  auto *store = dynamic_cast<FeAssignExpr *>(comma->left);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->right, pointer);
  auto *temporary = dynamic_cast<FeNameExpr *>(store->left);
  ASSERT_NE(temporary, nullptr);
  ASSERT_NE(temporary->decl, nullptr);
  EXPECT_EQ(temporary->decl->type, ps);
  auto *choice = dynamic_cast<FeConditionalExpr *>(comma->right);
  ASSERT_NE(choice, nullptr);
  ASSERT_NE(choice->middle->type, nullptr);
  ASSERT_NE(choice->last->type, nullptr);
  EXPECT_STREQ(choice->middle->type->declText(), "const type_info*");
  EXPECT_STREQ(choice->last->type->declText(), "const type_info*");
  EXPECT_NE(declared("__ThrowBadTypeid"), nullptr);
  // Only the temporary's own note is reported.
  EXPECT_EQ(diags.numbers(), std::vector<int>{3350});
  // A second generation uses the built expression again.
  node->generate(1);
  EXPECT_EQ(node->operand, comma);
  EXPECT_EQ(diags.numbers(), std::vector<int>{3350});

  // p[2] kept as a subscript asks the object at p + 2.
  FeExpr *sub = makeSubscriptExpr(nullptr, FeSrcPos{}, value(ps), value(feBuiltinType('i')));
  sub->type = s;
  sub->flags |= kFeExprChecked;
  auto *indexed = static_cast<FeTypeidExpr *>(makeOperand<FeTypeidExpr>(nullptr, FeSrcPos{}, sub));
  indexed->mode |= FeTypeidExpr::kThroughPointer;
  feStoreExpr(root, indexed);
  indexed->generate(1);
  comma = dynamic_cast<FeCommaExpr *>(indexed->operand);
  ASSERT_NE(comma, nullptr);
  store = dynamic_cast<FeAssignExpr *>(comma->left);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->right->kindCode(), 16);
  EXPECT_EQ(store->right->type, ps);
  feStoreExpr(root, nullptr);
  feVtableEntryClassForget();
}

} // namespace
} // namespace orx::fe
