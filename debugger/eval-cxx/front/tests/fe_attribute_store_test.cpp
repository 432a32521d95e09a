// Stores into object-model attributes over a class whose members the test's object-model
// services treat as attributes: the accessor call, the value read back, and the refusals.
#include "fakes/fe_expr_shape.h"
#include "fakes/fe_source_test.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace orx::fe {
namespace {

using testing::shape;

// m and k (const) have a set accessor, r has none, ro is read-only.
constexpr const char *kAttributeFixture = "var s 3Foo\n"
                                          "var x i\n"
                                          "class Foo size 28\n"
                                          "member m i @0\n"
                                          "member k Ci @4\n"
                                          "member r i @8\n"
                                          "member ro i @12\n"
                                          "member a A3_i @16\n";

// A declaration without an identifier, or whose identifier has no text, matches no name, so strcmp
// is not reached with a null text.
bool named(const FeDecl &d, const char *name) {
  return d.ident && d.ident->text && std::strcmp(d.ident->text, name) == 0;
}

// Replaces two object-model services for the length of one test and checks stores with the
// generation switch off. The service table and the switch are global, so SetUp keeps their old
// values and TearDown puts them back; a test may therefore install further services without
// undoing them itself.
class AttributeStore : public testing::SourceTest {
protected:
  AttributeStore() : SourceTest(kAttributeFixture) {}
  void SetUp() override {
    SourceTest::SetUp();
    // This is a copy, while the variable tov below is a reference to the live table that the
    // lambdas are written into.
    saved_ = feTovStoreServices();
    savedGenerate_ = generateEnabled();
    generateEnabled() = false;
    // The accessor returns void and takes one int, so the constant 5 can be passed to it
    // unchanged.
    FeFunctionType *proc = feNewFunctionType(feBuiltinType('v'));
    proc->params.push_back(FeParamEntry{feBuiltinType('i')});
    setter_ = std::make_unique<FeDecl>(identLookup("_set_attr", -1, true), nullptr);
    setter_->type = proc;
    FeTovStoreServices &tov = feTovStoreServices();
    tov.attributeSetter = [this](FeDecl &a) -> FeDecl * {
      // Counting the queries lets a test prove that the accessor was not even asked for, which the
      // messages alone would not show. The lambda holds this, so it must leave the global table
      // before the fixture dies.
      ++setterQueries;
      return named(a, "m") || named(a, "k") || named(a, "a") ? setter_.get() : nullptr;
    };
    tov.attributeReadOnly = [](FeDecl &a) { return named(a, "ro"); };
  }
  void TearDown() override {
    // The checked tree can name the setter declaration, so it is released before the base class
    // tears down.
    feStoreExpr(root, nullptr);
    feTovStoreServices() = saved_;
    generateEnabled() = savedGenerate_;
    SourceTest::TearDown();
  }
  // The service hands out a plain pointer to this declaration, and the fixture is its only owner.
  void dropOwned() override { setter_.reset(); }
  // Parses TEXT, marks its target as an attribute access and checks the store with MODE; the
  // messages as number(inserts).
  // With CONVERTED the target is reached through a conversion node.
  std::string store(const std::string &text, uint32_t mode, uint32_t storeFlags = 0,
                    bool converted = false) {
    feed(text);
    feStoreExpr(root, feParseExpression(0));
    // The text returned here equals no expected message list, so a failed parse shows up as a
    // failed comparison instead of a null access.
    if (!root)
      return "no parse";
    root->flags |= storeFlags;
    // A reference to the slot, not a copy of the pointer: the check and the conversion below may
    // put another node there, and the store must see that one.
    FeExpr *&target = *root->leftHolder();
    target->check(kFeModeStored, target);
    if (converted) {
      // The conversion goes to the type the target already has, so it changes the shape of the
      // tree and nothing else. The new node has not been through a check, hence the checked flag
      // set by hand.
      feStoreExpr(target, makeConvertExpr(target->scope, target->position, target->type, target));
      target->flags |= kFeExprChecked;
    }
    // Set last, so that the mark sits on whichever node finally occupies the slot. With a
    // conversion that is the outer node, not the member access beneath it.
    target->flags |= kFeExprAccessor;
    // Drops whatever parsing and checking the target reported; the returned text covers the check
    // of the store alone.
    messages.clear();
    root->check(mode, root);
    std::string out;
    for (const testing::SourceMessage &m : messages) {
      out += (out.empty() ? "" : " ") + std::to_string(m.number) + "(";
      for (size_t i = 0; i < m.inserts.size(); ++i)
        out += (i ? "," : "") + m.inserts[i];
      out += ")";
    }
    return out;
  }

  FeExpr *root = nullptr;
  int setterQueries = 0;

private:
  FeTovStoreServices saved_;
  bool savedGenerate_ = false;
  std::unique_ptr<FeDecl> setter_;
};

// The replacement's parts: the temporary's name varies, so it is read from the tree.
struct Replacement {
  std::string temp;
  FeCallExpr *call = nullptr;
};
// Walks down the left operands of nested commas (kind 0) until one has a call (kind 37) on its
// right. For ,(,(store(T,&(s)),call),->(T,m)) the outer right side is the value read back, so the
// walk goes one level down, finds the call and stops on the store to its left.
Replacement partsOf(FeExpr *e) {
  Replacement r;
  while (e && e->kindCode() == 0 && !r.call) {
    FeExpr *left = *e->leftHolder();
    FeExpr *right = *e->rightHolder();
    if (right && right->kindCode() == 37)
      r.call = static_cast<FeCallExpr *>(right);
    e = left;
  }
  // The name is filled in only if the walk ended on the store of a temporary (kind 59). An element
  // store has further commas left of its call, so temp would stay empty there.
  if (e && e->kindCode() == 59)
    r.temp = shape(*e->leftHolder());
  return r;
}

TEST_F(AttributeStore, AssignmentBecomesTheAccessorCall) {
  // The object's address is kept in a temporary (3350); the call is not refused (3348).
  EXPECT_EQ(store("s.m = 5", 0), "3350()");
  ASSERT_NE(root->type, nullptr);
  const Replacement r = partsOf(root);
  ASSERT_FALSE(r.temp.empty()) << shape(root);
  ASSERT_NE(r.call, nullptr) << shape(root);
  EXPECT_EQ(shape(root), ",(store(" + r.temp + ",&(s)),call(->(" + r.temp + ",_set_attr),5))");
  EXPECT_TRUE(r.call->flags & kFeExprChecked);
  // Mode 0 does not ask for the value, so nothing follows the call, and the call keeps the void
  // result of the setter.
  EXPECT_TRUE(r.call->type->isVoid());
}

TEST_F(AttributeStore, AttributeThroughAConversionIsStoredAsTheAttribute) {
  EXPECT_EQ(store("s.m = 5", 0, 0, true), "3350()");
  ASSERT_NE(root->type, nullptr);
  const Replacement r = partsOf(root);
  // This is the same tree as without the conversion: the conversion node is gone and the object's
  // address is still taken once.
  EXPECT_EQ(shape(root), ",(store(" + r.temp + ",&(s)),call(->(" + r.temp + ",_set_attr),5))");
}

TEST_F(AttributeStore, UsedValueIsTheAttributeReadBack) {
  EXPECT_EQ(store("s.m = 5", kFeModeFetched), "3350()");
  ASSERT_NE(root->type, nullptr);
  const Replacement r = partsOf(root);
  ASSERT_FALSE(r.temp.empty()) << shape(root);
  // An outer comma is added whose right side reads m through the same temporary, so s is not
  // evaluated again. The whole expression then has type int, not the void of the call.
  EXPECT_EQ(shape(root), ",(,(store(" + r.temp + ",&(s)),call(->(" + r.temp +
                             ",_set_attr),5)),->(" + r.temp + ",m))");
  EXPECT_EQ(root->type, feBuiltinType('i'));
}

TEST_F(AttributeStore, EnvironmentComesFirstAndAddressedValuesByAddress) {
  FeFunctionType *proc = feNewFunctionType(feBuiltinType('v'));
  proc->params.push_back(FeParamEntry{FeType::pointerTo(feBuiltinType('i'), nullptr)});
  proc->params.push_back(FeParamEntry{FeType::pointerTo(feBuiltinType('i'), nullptr)});
  FeTovStoreServices &tov = feTovStoreServices();
  bool askedWithEnvironment = false;
  // The environment is handed over as an already checked constant 7, which makes it easy to find
  // in the argument list.
  tov.methodEnvironment = [](FeExpr *&out, FeScope *scope, const FeSrcPos &position) {
    feStoreExpr(out, makeIntConstExpr(scope, position, 7, 0, feBuiltinType('i')));
    out->check(kFeModeFetched, out);
    return out;
  };
  // This type takes the place of the setter's own one-int type. Setting byAddress turns the stored
  // x into &(x), while the environment 7 goes in front as it is. The lambda refers to locals of
  // this test, so it is of use only until the body ends.
  tov.methodProcType = [&](FeType *, bool withEnvironment, uint8_t *byAddress) -> FeType * {
    askedWithEnvironment = withEnvironment;
    *byAddress = 1;
    return proc;
  };
  EXPECT_EQ(store("s.m = x", 0), "3350()");
  ASSERT_NE(root->type, nullptr);
  const Replacement r = partsOf(root);
  EXPECT_EQ(shape(root), ",(store(" + r.temp + ",&(s)),call(->(" + r.temp + ",_set_attr),7,&(x)))");
  EXPECT_TRUE(askedWithEnvironment);
}

// The tree with its temporaries renamed t0, t1, ... in the order they first appear.
std::string withTemporaries(const std::string &tree) {
  std::map<std::string, std::string> names;
  std::string out;
  for (size_t i = 0; i < tree.size();) {
    // Two underscores start a name, and the digits after them belong to it:
    // store(__7,&(s)),store(__9,x) becomes store(t0,&(s)),store(t1,x). Other characters are copied
    // one by one.
    if (tree.compare(i, 2, "__") != 0) {
      out += tree[i++];
      continue;
    }
    size_t j = i + 2;
    while (j < tree.size() && std::isdigit(static_cast<unsigned char>(tree[j])))
      ++j;
    const std::string name = tree.substr(i, j - i);
    // Since C++17 the right side of the assignment is evaluated first, so size() does not yet
    // count the new entry and the first name gets t0.
    if (!names.count(name))
      names[name] = "t" + std::to_string(names.size());
    out += names[name];
    i = j;
  }
  return out;
}

TEST_F(AttributeStore, ElementStoreHandsTheWholeAttributeToTheAccessor) {
  // One 3350 is for t0, the address of s, and one for t1, the index x. The element is written in
  // place first, and then the whole array goes to the accessor.
  EXPECT_EQ(store("s.a[x] = 5", kFeModeFetched), "3350() 3350()");
  ASSERT_NE(root->type, nullptr) << shape(root);
  // The index is kept once; the element is read back after the accessor call.
  EXPECT_EQ(withTemporaries(shape(root)),
            ",(,(,(,(store(t0,&(s)),store(t1,x)),store([](->(t0,a),t1),5)),"
            "call(->(t0,_set_attr),->(t0,a))),[](->(t0,a),t1))");
  EXPECT_EQ(root->type, feBuiltinType('i'));
  // A constant index needs no temporary.
  EXPECT_EQ(store("s.a[1] = 5", 0), "3350()");
  EXPECT_EQ(withTemporaries(shape(root)),
            ",(,(store(t0,&(s)),store([](->(t0,a),1),5)),call(->(t0,_set_attr),->(t0,a)))");
}

TEST_F(AttributeStore, AttributesWithoutAccessorAreRefused) {
  struct Case {
    const char *text;
    const char *messages;
  };
  // Neither member gets a setter from the service, but ro is also reported as read-only, and that
  // gives it a message of its own.
  const Case cases[] = {
      {"s.r = 5", "3277(Foo::r)"},
      {"s.ro = 5", "3605(Foo::ro)"},
  };
  for (const Case &k : cases) {
    EXPECT_EQ(store(k.text, 0), k.messages) << k.text;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, nullptr) << k.text;
    EXPECT_EQ(root->kindCode(), 1) << k.text; // the store stays, not rewritten
  }
}

TEST_F(AttributeStore, FrontEndStoreIntoConstAttributeIsRewritten) {
  EXPECT_EQ(store("s.k = 5", 0, kFeExprGenerated), "3350()");
  ASSERT_NE(root->type, nullptr);
  EXPECT_NE(partsOf(root).call, nullptr) << shape(root);
  // Written by the user, the const attribute is not offered to its accessor.
  setterQueries = 0;
  // Only the presence of a message is required here, not its number. The counter was reset because
  // the generated store above did query the setter.
  EXPECT_NE(store("s.k = 5", 0), "");
  EXPECT_EQ(root->type, nullptr);
  EXPECT_EQ(setterQueries, 0);
}

TEST_F(AttributeStore, PlainVariablesAreStoredAsBefore) {
  // Does not go through store(), which would mark the target as an accessor; an unmarked target
  // must keep its plain assignment.
  feed("x = 5");
  feStoreExpr(root, feParseExpression(0));
  ASSERT_NE(root, nullptr);
  root->check(0, root);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(shape(root), "=(x,5)");
  EXPECT_EQ(setterQueries, 0);
}

} // namespace
} // namespace orx::fe
