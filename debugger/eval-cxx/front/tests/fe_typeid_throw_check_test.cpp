// The checks of `typeid`, of the object-model class test and of `throw`, and the thrown-type
// text a throw hands to the run time.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_options.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// A test stores its expression in `root`, runs the check and then inspects `root`, the node and
// the recorded diagnostics. The check receives `root` as a slot too, so it may put a different
// node there. The switches, declarations and type caches used here are shared by the whole process
// and are put back after each test.
class TypeidThrow : public ::testing::Test {
protected:
  // The expression goes first, while the types and declarations it refers to still exist; the
  // declarations follow, and the type caches come last. The identifier tables are a member, so
  // they outlive this whole body.
  ~TypeidThrow() override {
    feStoreExpr(root, nullptr);
    generateEnabled() = savedGenerate_;
    feExceptionsOff() = false;
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  FeExpr *nameOf(const char *name, FeType *type) {
    FeIdent *ident = identLookup(name, -1, true);
    FeBinding *b = feDeclareVariable(ident, type, nullptr, false, true);
    return makeDeclRefExpr(nullptr, here, b, ident, nullptr);
  }
  // A laid-out class NAME with one int member and the given direct bases.
  FeClassType *classOf(const char *name, std::vector<FeBaseEntry> bases = {}) {
    // feKeepMadeType takes over ownership of the class, so callers only borrow the pointer, which
    // is good until the teardown clears the types.
    auto *c = static_cast<FeClassType *>(
        feKeepMadeType(std::make_unique<FeClassType>(identLookup(name, -1, true), 76)));
    feDeclareVariable(identLookup("m", -1, true), feBuiltinType('i'), c, false, true);
    c->bases = std::move(bases);
    // The member and the bases have to be in place before this point, since the layout is computed
    // from them.
    c->markDefined();
    c->layOut();
    feDeclareTypeName(c->name, c, nullptr);
    return c;
  }
  std::vector<int> errors() const {
    std::vector<int> n = diags.numbers();
    n.erase(std::remove(n.begin(), n.end(), 3350), n.end()); // the temporaries' notes
    return n;
  }
  bool check() { return root->check(0, root); }

  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  FeExpr *root = nullptr;
  FeSrcPos here{1, 3, 2, 2};
  // Saved when the fixture is built, before a test body can change the switch.
  bool savedGenerate_ = generateEnabled();
};

TEST_F(TypeidThrow, ThrownTypeTextOfQualifiersAndPointers) {
  FeType *i = feBuiltinType('i');
  FeType *c = feBuiltinType('c');
  const std::string ic = i->encodedName();
  const std::string cc = c->encodedName();
  // The lower-case text spells each mark of the upper-case one in its own way: P as `p`, C as `x`,
  // N as `zn` and V as `zv`. So `PCNV` pairs with `pxznzv`. An entry is the upper-case text, the
  // encoded base name and an offset, which is 0 for a type without bases.
  struct Row {
    const char *what;
    FeType *type;
    std::string text, catchText, entries;
  } rows[] = {
      {"int", i, "", "", ic + ":0"},
      {"const char*", FeType::pointerTo(FeType::qualifiedVariant(true, false, c), nullptr), "PC",
       "px", "PC" + cc + ":0"},
      {"const volatile int", FeType::qualifiedVariant(true, true, i), "CV", "xzv",
       "CV" + ic + ":0"},
      // A pointee's qualifiers in the order const, __unaligned, volatile.
      {"const volatile __unaligned int*",
       FeType::pointerTo(FeType::qualifiedVariant(true, true, i, nullptr, true), nullptr), "PCNV",
       "pxznzv", "PCNV" + ic + ":0"},
      {"int* const", FeType::qualifiedVariant(true, false, FeType::pointerTo(i, nullptr)), "CP",
       "xp", "CP" + ic + ":0"},
  };
  for (const Row &r : rows) {
    const FeThrowTypeText t = feThrowTypeText(r.type);
    EXPECT_EQ(t.text, r.text) << r.what;
    EXPECT_EQ(t.catchText, r.catchText) << r.what;
    EXPECT_EQ(t.entries, r.entries) << r.what;
    EXPECT_EQ(t.count, 1) << r.what;
  }
}

TEST_F(TypeidThrow, ThrownClassListsItselfAndItsPublicBasesWithOffsets) {
  FeClassType *a = classOf("A");
  FeClassType *b = classOf("B", {FeBaseEntry{a, 4, 0}});
  FeClassType *hidden = classOf("H");
  // Offsets add up along the path: B lies at 8 in D and A at 4 in B, so A is listed at 12. H is a
  // direct base too but is not public, so it gets no entry and the count stays at 3.
  FeClassType *d =
      classOf("D", {FeBaseEntry{hidden, 0, FeBaseEntry::kNotPublic}, FeBaseEntry{b, 8, 0}});
  const std::string ac = a->encodedName(), bc = b->encodedName(), dc = d->encodedName();
  const FeThrowTypeText t = feThrowTypeText(FeType::pointerTo(d, nullptr));
  EXPECT_EQ(t.text, "P");
  EXPECT_EQ(t.entries, "P" + dc + ":0,P" + bc + ":8,P" + ac + ":12");
  EXPECT_EQ(t.catchEntries, "p" + dc + ":0,p" + bc + ":8,p" + ac + ":12");
  EXPECT_EQ(t.count, 3);
}

TEST_F(TypeidThrow, TypeidOfATypeIsAConstTypeInfoLvalueWithItsDescriptor) {
  auto *node = new FeTypeidExpr(nullptr, here);
  node->typeOperand = feBuiltinType('i', kFeUnsignedMod);
  feStoreExpr(root, node);
  ASSERT_TRUE(check());
  EXPECT_TRUE(diags.numbers().empty());
  // A checked typeid keeps its own node and only gains a type and a descriptor, unlike the class
  // test below, which is replaced by a constant.
  ASSERT_EQ(root, node);
  ASSERT_TRUE(node->type && node->type->isReference());
  FeType *referred = static_cast<FeDerivedType *>(node->type)->base;
  ASSERT_TRUE(referred->isQualified());
  EXPECT_EQ(referred->unqualified(), feTypeInfoClass());
  EXPECT_TRUE(node->flags & kFeExprLvalue);
  EXPECT_EQ(node->descriptor, feExtendedTypeInfoDecl(feBuiltinType('i', kFeUnsignedMod)));
  EXPECT_EQ(std::string(node->descriptor->ident->spelling()), "__extended_type_infoXTUi_");
}

TEST_F(TypeidThrow, TypeidOfAnExpressionRecordsItsType) {
  auto *node = new FeTypeidExpr(nullptr, here);
  feStoreExpr(node->operand, nameOf("x", feBuiltinType('i')));
  feStoreExpr(root, node);
  ASSERT_TRUE(check());
  // The check copies the operand's type into typeOperand, so both forms of typeid end with the
  // same field filled in.
  EXPECT_EQ(node->typeOperand, feBuiltinType('i'));
  EXPECT_EQ(node->descriptor, feExtendedTypeInfoDecl(feBuiltinType('i')));
  // An operand without a type leaves the node without one.
  auto *bad = new FeTypeidExpr(nullptr, here);
  // The name is made with a null binding, so there is no declaration from which it could get a
  // type.
  feStoreExpr(bad->operand,
              makeDeclRefExpr(nullptr, here, nullptr, identLookup("nowhere", -1, true), nullptr));
  feStoreExpr(root, bad);
  EXPECT_FALSE(check());
  EXPECT_EQ(bad->type, nullptr);
}

TEST_F(TypeidThrow, ClassTestIsAConstantOfInt) {
  auto *node = new FeIsQvdClassExpr(nullptr, here);
  node->typeOperand = classOf("S");
  feStoreExpr(root, node);
  ASSERT_TRUE(check());
  // The check has put a constant in the slot, so the result is read through `root` from here on.
  // It is 0 because S was never given an object-model record.
  ASSERT_NE(root, node);
  EXPECT_EQ(root->type, feBuiltinType('i'));
  EXPECT_TRUE(root->flags & kFeExprConstant);
  EXPECT_EQ(root->integerValue(), 0);
}

TEST_F(TypeidThrow, ThrowIsRefusedWithExceptionsOff) {
  feExceptionsOff() = true;
  auto *node = new FeThrowExpr(nullptr, here);
  feStoreExpr(node->operand, nameOf("x", feBuiltinType('i')));
  feStoreExpr(root, node);
  EXPECT_FALSE(check());
  ASSERT_EQ(diags.numbers(), std::vector<int>{3347});
  EXPECT_EQ(diags.insert(0, 0), "throw");
  EXPECT_EQ(node->type, nullptr);
}

TEST_F(TypeidThrow, TheExceptionsOptionTurnsThrowOff) {
  FeSettings s;
  FePpOptions pp;
  s.eh = false;
  feApplyOptions(s, pp);
  EXPECT_TRUE(feExceptionsOff());
  // The option and the switch have opposite senses, and the switch is global, so applying the
  // option again must also clear it.
  s.eh = true;
  feApplyOptions(s, pp);
  EXPECT_FALSE(feExceptionsOff());
}

TEST_F(TypeidThrow, ThrowOfVoidIsReported) {
  auto *node = new FeThrowExpr(nullptr, here);
  feStoreExpr(node->operand, nameOf("vp", FeType::pointerTo(feBuiltinType('v'), nullptr)));
  // The name is wrapped in place, so what is thrown is `*vp`, an expression of type void.
  feStoreExpr(node->operand, makeIndirectExpr(nullptr, here, node->operand));
  feStoreExpr(root, node);
  EXPECT_FALSE(check());
  ASSERT_EQ(errors(), std::vector<int>{3197});
  EXPECT_EQ(diags.insert(0, 0), "void");
}

TEST_F(TypeidThrow, ThrowFillsTheExceptionRecordAndIsVoid) {
  // The destructor restores this switch from the value saved when the fixture was built.
  generateEnabled() = false;
  auto *node = new FeThrowExpr(nullptr, here);
  FeExpr *thrown = nameOf("x", feBuiltinType('i'));
  feStoreExpr(node->operand, thrown);
  feStoreExpr(root, node);
  ASSERT_TRUE(check());
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(node->type, feBuiltinType('v'));
  EXPECT_EQ(node->value, 1);
  ASSERT_NE(node->recordTemporary, nullptr);
  EXPECT_EQ(node->recordTemporary->type, feEhExceptionClass());
  EXPECT_EQ(node->recordTemporary->storageClass(), kFeStatic);
  // The operand is now the chain of stores; the thrown value is copied first.
  ASSERT_NE(dynamic_cast<FeCommaExpr *>(node->operand), nullptr);
  // Commas nest to the left and the left side is evaluated first, so following `left` to its end
  // finds the step that runs first. It has to be the copy of the thrown value.
  FeExpr *first = node->operand;
  while (auto *c = dynamic_cast<FeCommaExpr *>(first))
    first = c->left;
  auto *copy = dynamic_cast<FeAssignExpr *>(first);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->right, thrown);
  // A second check reports nothing more.
  const size_t reported = diags.numbers().size();
  // Checking the same tree again must succeed and stay silent, although its operand has already
  // been rewritten into the chain.
  EXPECT_TRUE(check());
  EXPECT_EQ(diags.numbers().size(), reported);
}

} // namespace
} // namespace orx::fe
