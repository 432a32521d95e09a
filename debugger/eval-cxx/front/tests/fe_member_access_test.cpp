// The member access nodes over hand-made classes and members: an incomplete class refused once,
// the bit-field load, and the modes that generate nothing for the member.
#include "fakes/fe_defined_types.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_recording_steps.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_il_records.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;
using testing::RecordingSteps;

// A bit-field member: 3 bits, 5 bits into its unit.
class BitFieldDecl : public FeVarDecl {
public:
  using FeVarDecl::FeVarDecl;
  int32_t bitWidth() const override { return 3; }
  int32_t bitOffset() const override { return 5; }
};

class MemberAccess : public ::testing::Test {
protected:
  void TearDown() override {
    feStoreExpr(root, nullptr);
    feBuiltinTypeCacheClear();
  }
  // A name node that already designates DECL (as a checked name does).
  FeNameExpr *nameOf(FeDecl &decl, FeType *type, uint32_t word = 0) {
    auto *n = new FeNameExpr(nullptr, FeSrcPos{1, 0, 1, 1});
    n->ident = decl.ident;
    n->decl = &decl;
    n->type = type;
    n->word = word;
    n->flags |= kFeExprChecked | kFeExprLvalue;
    return n;
  }
  template <class Node> Node *access(FeExpr *object, FeExpr *member) {
    auto *node = new Node(nullptr, FeSrcPos{1, 0, 1, 2});
    feStoreExpr(node->left, object);
    feStoreExpr(node->right, member);
    feStoreExpr(root, node);
    return node;
  }
  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  FeExpr *root = nullptr;
};

TEST_F(MemberAccess, AnIncompleteClassIsRefusedOnce) {
  FeClassType open(identLookup("Open", -1, true));
  FeVarDecl object(identLookup("o", -1, true), nullptr);
  object.type = &open;
  for (int n = 0; n < 2; ++n) {
    auto *member = new FeNameExpr(nullptr, FeSrcPos{1, 0, 1, 3});
    member->ident = identLookup("m", -1, true);
    access<FeDotExpr>(nameOf(object, &open), member);
    EXPECT_FALSE(root->check(0, root));
    EXPECT_EQ(root->type, nullptr);
  }
  ASSERT_EQ(diags.numbers(), (std::vector<int>{3292}));
  EXPECT_EQ(diags.insert(0, 0), ".");
}

TEST_F(MemberAccess, ABitFieldHasItsOwnLoad) {
  FeClassType cls(identLookup("B", -1, true));
  FeVarDecl object(identLookup("b", -1, true), nullptr);
  object.type = &cls;
  BitFieldDecl bits(identLookup("bits", -1, true), &cls);
  bits.type = feBuiltinType('i');
  FeVarDecl plainMember(identLookup("k", -1, true), &cls);
  plainMember.type = feBuiltinType('i');

  RecordingSteps steps;
  access<FeDotExpr>(nameOf(object, &cls), nameOf(bits, bits.type, 16))->type = bits.type;
  root->generate(1);
  // The width in the low byte, the bit offset above it.
  EXPECT_EQ(steps.text(), "addr b field 16 1283");

  // The member's address for a store does not load.
  steps.words.clear();
  access<FeDotExpr>(nameOf(object, &cls), nameOf(plainMember, plainMember.type, 4));
  root->generate(3);
  EXPECT_EQ(steps.text(), "addr b const 4 padd");
}

// A name answers its declaration when that is a bit field (a debuggee's member included), and
// `.` and `->` answer what their member answers: the question `sizeof` asks.
TEST_F(MemberAccess, AccessesAnswerTheBitFieldTheyReach) {
  FeClassType cls(identLookup("B", -1, true));
  FeVarDecl object(identLookup("b", -1, true), nullptr);
  object.type = &cls;
  FeMemberVarDecl bits(identLookup("bits", -1, true), &cls);
  bits.type = feBuiltinType('i');
  bits.setBitField(3, 0, false);
  FeMemberVarDecl whole(identLookup("k", -1, true), &cls);
  whole.type = feBuiltinType('i');
  const auto answer = [](FeDecl &d) { return reinterpret_cast<uintptr_t>(&d); };

  FeNameExpr *name = nameOf(bits, bits.type);
  feStoreExpr(root, name);
  EXPECT_EQ(name->forwardQuery(), answer(bits));
  EXPECT_EQ(access<FeDotExpr>(nameOf(object, &cls), nameOf(bits, bits.type))->forwardQuery(),
            answer(bits));
  EXPECT_EQ(access<FeArrowExpr>(nameOf(object, &cls), nameOf(bits, bits.type))->forwardQuery(),
            answer(bits));
  EXPECT_EQ(access<FeDotExpr>(nameOf(object, &cls), nameOf(whole, whole.type))->forwardQuery(), 0u);
  EXPECT_EQ(access<FeArrowExpr>(nameOf(object, &cls), nullptr)->forwardQuery(), 0u);
}

TEST_F(MemberAccess, ArrowModesThatGenerateNothingForTheMember) {
  FeClassType cls(identLookup("P", -1, true));
  FeType *pointer = FeType::pointerTo(&cls, nullptr);
  FeVarDecl object(identLookup("q", -1, true), nullptr);
  object.type = pointer;
  FeVarDecl member(identLookup("x", -1, true), &cls);
  member.type = feBuiltinType('i');

  RecordingSteps steps;
  access<FeArrowExpr>(nameOf(object, pointer), nameOf(member, member.type, 12));
  root->generate(6);
  EXPECT_EQ(steps.text(), "");
  root->generate(8);
  EXPECT_EQ(steps.text(), "");
  root->generate(1);
  EXPECT_EQ(steps.text(), "addr q load p4 const 12 padd load i4");
  // A mode above 255 is taken modulo 256.
  steps.words.clear();
  root->generate(256 + 4);
  EXPECT_EQ(steps.text(), "addr q load p4 const 12 padd");
}

// A subscript asks for its array operand in mode 2: `p->arr[i]` indexes from
// the array member's address, as `s.arr[i]` does.
TEST_F(MemberAccess, AnArrayMemberThroughAPointerIsItsAddressInModeTwo) {
  FeClassType cls(identLookup("G", -1, true));
  FeType *pointer = FeType::pointerTo(&cls, nullptr);
  FeVarDecl object(identLookup("p", -1, true), nullptr);
  object.type = pointer;
  FeVarDecl member(identLookup("arr", -1, true), &cls);
  FeArrayType *five = FeType::arrayOf(feBuiltinType('i'));
  five->bound = 5;
  member.type = five;
  RecordingSteps steps;
  access<FeArrowExpr>(nameOf(object, pointer), nameOf(member, member.type, 16));
  root->generate(2);
  EXPECT_EQ(steps.text(), "addr p load p4 const 16 padd") << "no load of the array";
  FeVarDecl whole(identLookup("k", -1, true), &cls);
  whole.type = feBuiltinType('i');
  steps.words.clear();
  access<FeArrowExpr>(nameOf(object, pointer), nameOf(whole, whole.type, 4));
  root->generate(2);
  EXPECT_EQ(steps.text(), "addr p load p4 const 4 padd load i4");
}

// Read for effect, a volatile member is still read, and the read is marked in the records.
TEST_F(MemberAccess, AVolatileMemberReadForEffectIsMarked) {
  feOutSettings() = FeOutSettings{};
  for (int i = 0; i < kFeOutItemCount; ++i)
    feOutItem(i) = FeOutItem{};
  feOutPoolReset();
  feOutPushBuffer(feOutItem(1));
  feOutRecordCount() = 0;

  FeClassType cls(identLookup("V", -1, true));
  FeVarDecl object(identLookup("v", -1, true), nullptr);
  object.type = &cls;
  FeVarDecl member(identLookup("x", -1, true), &cls);
  member.type = FeType::qualifiedVariant(false, true, feBuiltinType('i'));
  RecordingSteps steps;
  access<FeDotExpr>(nameOf(object, &cls), nameOf(member, member.type, 4))->type = member.type;
  root->generate(0);
  EXPECT_EQ(steps.text(), "addr v const 4 padd load i4");
  std::vector<uint8_t> written;
  for (FeOutChunk *c = feOutItem(1).bufferTop->first; c; c = c->next)
    written.insert(written.end(), c->data, c->data + c->used());
  EXPECT_EQ(written, (std::vector<uint8_t>{4, 0, 52, 1}));

  // A plain member read for effect reads nothing.
  steps.words.clear();
  FeVarDecl plainMember(identLookup("k", -1, true), &cls);
  plainMember.type = feBuiltinType('i');
  access<FeDotExpr>(nameOf(object, &cls), nameOf(plainMember, plainMember.type, 0));
  root->generate(0);
  EXPECT_EQ(steps.text(), "");

  while (FeOutBuf *b = feOutPopBuffer(feOutItem(1)))
    std::unique_ptr<FeOutBuf> gone(b);
  for (int i = 0; i < kFeOutItemCount; ++i)
    feOutItem(i) = FeOutItem{};
  feOutPoolReset();
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// Member functions named without a call: an overload set stands for its static member, or is
// refused (3248); a member function of the implicit object is refused (3267); a callee is left to
// the call.
TEST_F(MemberAccess, MemberFunctionsNamedAsValues) {
  FeClassType cls(identLookup("C", -1, true));
  cls.markDefined();
  FeVarDecl object(identLookup("c", -1, true), nullptr);
  object.type = &cls;
  FeFunctionType *fn = feNewFunctionType(feBuiltinType('i'));
  auto overloads = [&](const char *name, uint8_t secondStorage) {
    auto first = std::make_unique<FeFunctionDecl>(identLookup(name, -1, true), &cls);
    first->type = fn;
    first->storage = 99;
    auto *second = new FeFunctionDecl(identLookup(name, -1, true), &cls); // owned by the first
    second->type = fn;
    second->storage = secondStorage;
    first->nextOverload = second;
    return first;
  };
  auto f = overloads("f", 99);
  auto g = overloads("g", 'K');
  FeFunctionDecl h(identLookup("h", -1, true), &cls);
  h.type = fn;
  h.storage = 99;

  access<FeDotExpr>(nameOf(object, &cls), nameOf(*f, feNullNode()));
  EXPECT_FALSE(root->check(0, root));
  ASSERT_EQ(diags.numbers(), (std::vector<int>{3248}));
  EXPECT_EQ(diags.insert(0, 0), "f");

  // As a callee the set is the call's to resolve.
  diags.reports.clear();
  access<FeDotExpr>(nameOf(object, &cls), nameOf(*f, feNullNode()));
  root->check(0x4000, root);
  EXPECT_TRUE(diags.numbers().empty());

  diags.reports.clear();
  access<FeDotExpr>(nameOf(object, &cls), nameOf(*g, feNullNode()));
  root->check(0, root);
  EXPECT_TRUE(diags.numbers().empty());
  ASSERT_EQ(root->kindCode(), 31) << "the address of the static member";
  EXPECT_EQ(static_cast<FeAddressOfExpr *>(root)->operand->kindCode(), 42);

  diags.reports.clear();
  FeExpr *self = makeThisExpr(nullptr, FeSrcPos{});
  self->type = FeType::pointerTo(&cls, nullptr);
  self->flags |= kFeExprChecked;
  access<FeArrowExpr>(self, nameOf(h, fn));
  EXPECT_FALSE(root->check(0, root));
  EXPECT_EQ(diags.numbers(), (std::vector<int>{3267}));
  feStoreExpr(root, nullptr); // the nodes hold the class, which goes first
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// `q->m` through class objects with `operator->`: each operator is called in turn until a pointer
// is reached; a chain that comes back to a class it met ends, and the arrow finds no pointer.
class ArrowOperators : public ::testing::Test {
protected:
  void TearDown() override {
    feStoreExpr(root, nullptr);
    classes.clear();
    feTearDownFileLevel();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  FeClassType *make(const char *name) { return testing::definedClass(classes, name); }
  static void arrowOperator(FeClassType *cls, FeType *result) {
    feDeclareVariable(feOperatorIdent(178), feNewFunctionType(result), cls, false, false);
  }
  // `object->m` with OBJECT a variable of TYPE.
  void arrow(const char *object, FeType *type) {
    FeDecl *d = feDeclareVariable(identLookup(object, -1, true), type, nullptr, false, false)->decl;
    auto *node = new FeArrowExpr(nullptr, FeSrcPos{1, 0, 1, 2});
    feStoreExpr(node->left, makeDeclRefExpr(nullptr, FeSrcPos{1, 0, 1, 1}, nullptr, d->ident, d));
    node->left->flags &= ~kFeExprGenerated;
    auto *member = new FeNameExpr(nullptr, FeSrcPos{1, 0, 1, 3});
    member->ident = identLookup("m", -1, true);
    feStoreExpr(node->right, member);
    node->flags &= ~kFeExprGenerated;
    feStoreExpr(root, node);
  }
  // The callee classes of the operator calls the object went through, outermost first.
  static std::vector<std::string> chain(FeExpr *object) {
    std::vector<std::string> out;
    while (auto *call = dynamic_cast<FeCallExpr *>(object)) {
      auto *dot = static_cast<FeDotExpr *>(call->operand);
      out.push_back(feClassOrReferredClass(dot->left->type)->name->text);
      object = dot->left;
    }
    return out;
  }
  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  std::vector<std::unique_ptr<FeClassType>> classes;
  FeExpr *root = nullptr;
};

TEST_F(ArrowOperators, EachOperatorIsAppliedUntilAPointer) {
  FeClassType *a = make("A");
  feDeclareVariable(identLookup("m", -1, true), feBuiltinType('s'), a, false, false);
  FeClassType *p = make("P");
  arrowOperator(p, FeType::pointerTo(a, nullptr));
  FeClassType *q = make("Q");
  arrowOperator(q, p);
  arrow("q", q);
  EXPECT_TRUE(root->check(0, root)) << (diags.reports.empty() ? 0 : diags.numbers()[0]);
  EXPECT_TRUE(diags.reports.empty());
  ASSERT_EQ(root->kindCode(), 43);
  EXPECT_EQ(root->type, feBuiltinType('s'));
  EXPECT_EQ(chain(static_cast<FeArrowExpr *>(root)->left), (std::vector<std::string>{"P", "Q"}));
}

TEST_F(ArrowOperators, AChainBackToAClassItMetEnds) {
  FeClassType *r = make("R");
  arrowOperator(r, r);            // R operator->() returns R
  FeClassType *plain = make("N"); // no operator->
  for (FeClassType *cls : {r, plain}) {
    diags.clear();
    arrow(cls == r ? "r" : "n", cls);
    EXPECT_FALSE(root->check(0, root));
    EXPECT_EQ(root->type, nullptr);
    EXPECT_EQ(diags.numbers(), std::vector<int>{3056}) << cls->name->text;
    EXPECT_EQ(chain(static_cast<FeArrowExpr *>(root)->left).size(), cls == r ? 1u : 0u);
  }
}

} // namespace
} // namespace orx::fe
