// What a typeid node becomes, by its operand's static type and its operand.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"

#include <gtest/gtest.h>

#include <memory>

namespace orx::fe {
namespace {

// Each test presets the node's descriptor to the address of a sentinel, then calls a hook and
// looks at what changed. A replaced descriptor means the type was settled statically; a sentinel
// left in place with a mode set means the answer waits for the run time.
class TypeidHooks : public ::testing::Test {
protected:
  void SetUp() override { node.descriptor = &sentinel; }
  void TearDown() override { feBuiltinTypeCacheClear(); }
  // The node's descriptor was replaced by TYPE's.
  bool describes(FeType *type) const {
    // The comparison is by address, so it relies on feExtendedTypeInfoDecl giving the same
    // declaration each time it is asked about the same type.
    return node.descriptor != &sentinel && node.descriptor == feExtendedTypeInfoDecl(type);
  }
  bool untouched() const { return node.descriptor == &sentinel && node.mode == 0; }
  // The tables come before the class member because members are built in order, and the class
  // looks up its identifier while it is being built.
  testing::ScopedIdentTables tables;
  FeDecl sentinel{nullptr, nullptr};
  FeTypeidExpr node{nullptr, FeSrcPos{}};
  FeClassType cls{identLookup("C", -1, true)};
};

TEST_F(TypeidHooks, PlainTypesAndQualifiedVariantsGiveTheirDescriptor) {
  FeType *i = feBuiltinType('i');
  EXPECT_EQ(i->typeidHook(node), &node);
  EXPECT_TRUE(describes(i));
  // Without this reset the descriptor left by the first call would satisfy the next check, even if
  // the qualified variant did nothing.
  node.descriptor = &sentinel;
  // A qualified variant answers as its base.
  FeType *ci = FeType::qualifiedVariant(true, false, i);
  EXPECT_EQ(ci->typeidHook(node), &node);
  EXPECT_TRUE(describes(i));
  EXPECT_EQ(node.mode, 0u);
}

TEST_F(TypeidHooks, ClassWithoutVirtualFunctionsIsKnownStatically) {
  auto *operand = std::make_unique<FeIndirectExpr>(nullptr, FeSrcPos{}).release();
  feStoreExpr(node.operand, static_cast<FeExpr *>(operand));
  EXPECT_EQ(cls.typeidHook(node), &node);
  EXPECT_TRUE(describes(&cls));
  EXPECT_EQ(node.mode, 0u); // the operand was not asked
  feStoreExpr(node.operand, nullptr);
}

TEST_F(TypeidHooks, ClassWithVirtualFunctionsAsksTheOperand) {
  // With virtual functions the static type no longer settles the answer. For `*p` the object may
  // be of a derived class, so the hook sets the mode and leaves the descriptor alone; the other
  // two rows still get the class's own.
  cls.hasVirtualFunctions = true;
  struct Row {
    const char *what;
    FeExpr *operand;
    uint32_t mode;
    bool describesClass;
  } rows[] = {
      {"*p", std::make_unique<FeIndirectExpr>(nullptr, FeSrcPos{}).release(),
       FeTypeidExpr::kThroughPointer, false},
      {"other operand", std::make_unique<FeThisExpr>(nullptr, FeSrcPos{}).release(), 0, true},
      {"no operand", nullptr, 0, true},
  };
  for (const Row &r : rows) {
    node.descriptor = &sentinel;
    node.mode = 0;
    feStoreExpr(node.operand, r.operand);
    EXPECT_EQ(cls.typeidHook(node), &node) << r.what;
    EXPECT_EQ(node.mode, r.mode) << r.what;
    EXPECT_EQ(describes(&cls), r.describesClass) << r.what;
  }
  feStoreExpr(node.operand, nullptr);
}

TEST_F(TypeidHooks, ObjectModelClassIsMarked) {
  cls.hasVirtualFunctions = true;
  int info = 0;
  // A non-null pointer here is enough to mark the class, and the mark outweighs the virtual
  // functions set above. The node has no operand, which for an ordinary class would have given the
  // class's descriptor and mode 0.
  cls.tovClassInfo = reinterpret_cast<FeTovClassData *>(&info);
  EXPECT_EQ(cls.typeidHook(node), &node);
  EXPECT_EQ(node.mode, FeTypeidExpr::kObjectModel);
  EXPECT_EQ(node.descriptor, &sentinel);
  cls.tovClassInfo = nullptr; // a stand-in, not the class's to free
}

TEST_F(TypeidHooks, SubscriptAsksItsLeftOperandsType) {
  FeType *i = feBuiltinType('i');
  // An array's elements are exactly of the element type, so the class's descriptor can be used at
  // once. A pointer may lead to a derived object, so that row only sets the mode.
  FeArrayType *array = FeType::arrayOf(&cls);
  struct Row {
    const char *what;
    FeType *leftType;
    uint32_t mode;
    bool describesClass;
  } rows[] = {
      {"pointer", FeType::pointerTo(&cls, nullptr), FeTypeidExpr::kThroughPointer, false},
      {"array", array, 0, true},
      {"other", i, 0, false},
      {"untyped", nullptr, 0, false},
  };
  for (const Row &r : rows) {
    node.descriptor = &sentinel;
    node.mode = 0;
    auto s = std::make_unique<FeSubscriptExpr>(nullptr, FeSrcPos{});
    feStoreExpr(s->left,
                static_cast<FeExpr *>(std::make_unique<FeThisExpr>(nullptr, FeSrcPos{}).release()));
    feStoreExpr(s->right,
                static_cast<FeExpr *>(std::make_unique<FeThisExpr>(nullptr, FeSrcPos{}).release()));
    // The type is set by hand because the subscript is never checked in this test; the hook reads
    // it from the left operand.
    s->left->type = r.leftType;
    FeExprRef subscript(s.release());
    EXPECT_EQ(subscript.node->typeidOperandHook(&cls, node), &node) << r.what;
    EXPECT_EQ(node.mode, r.mode) << r.what;
    EXPECT_EQ(describes(&cls), r.describesClass) << r.what;
    if (!r.describesClass) {
      EXPECT_EQ(node.descriptor, &sentinel) << r.what;
    }
  }
}

} // namespace
} // namespace orx::fe
