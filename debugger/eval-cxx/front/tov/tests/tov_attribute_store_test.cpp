// Stores into attributes of an object-model class once the support is on: the set accessor call
// with the Environment argument, the value read back, and the refusals.
#include "../src/tov_attribute_accessors.h"
#include "../src/tov_class_record.h"
#include "fakes/fe_expr_shape.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

using testing::shape;

// Each test here gives class A some attributes, assigns to one of them through the variable s, and
// inspects what the check leaves in place of the assignment. store() builds the assignment, checks
// its target on its own, marks that target as an accessor, and then checks the whole. That order
// matters because the mark belongs on the resolved target. The check may put another node in root,
// so tests read the result from root and compare it with written to see whether anything was
// replaced. A null type on root stands for a refused store.
class TovAttributeStore : public testing::TovFixture {
protected:
  TovAttributeStore() {
    stacks.push("TOVNoMangling", 1, true);
    tovEnsureInitialised(state());
    cls = makeClass("A");
    m = &attribute("m", feBuiltinType('i'));
    attribute("ro", feBuiltinType('i'), kTovReadonly);
    attribute("c", FeType::qualifiedVariant(true, false, feBuiltinType('i')));
    cls->defined = true;
    cls->setSize(16);
    feDeclareVariable(id("s"), cls, nullptr, true, true);
  }
  // Storing null lets go of the tree the last check left in root, so no test has to do it.
  ~TovAttributeStore() override { feStoreExpr(root, nullptr); }

  // kTovAttribute is added here, so callers pass just the extra flags. The class needs its
  // tovClassInfo by now, since the record is attached to it; the returned reference is that
  // record.
  TovDataRecord &attribute(const char *name, FeType *type, uint8_t attributeFlags = 0) {
    auto v = std::make_unique<FeMemberVarDecl>(id(name), cls);
    v->type = type;
    v->access_ = kFePublic;
    v->attributeFlags = attributeFlags | kTovAttribute;
    FeDecl *d = v.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    return tovAttachDataRecord(*d, *cls->tovClassInfo);
  }
  // `s.NAME = 5` (with STORE_FLAGS) with its target marked an attribute access, checked under
  // MODE; the message numbers reported by the store's check.
  std::vector<int> store(const char *name, uint32_t mode, uint32_t storeFlags = 0) {
    // Both references carry an identifier and no declaration, so s and the attribute are found by
    // the check, not here.
    FeExpr *target =
        makeDotExpr(nullptr, {}, makeDeclRefExpr(nullptr, {}, nullptr, id("s"), nullptr),
                    makeDeclRefExpr(nullptr, {}, nullptr, id(name), nullptr));
    feStoreExpr(root,
                makeStoreExpr(nullptr, {}, target,
                              makeIntConstExpr(nullptr, {}, 5, 0, feBuiltinType('i')), storeFlags));
    // A reference to the holder inside the store: the check can swap the target node and the store
    // sees the new one.
    FeExpr *&left = *root->leftHolder();
    left->check(kFeModeStored, left);
    EXPECT_NE(left->type, nullptr) << shape(left);
    left->flags |= kFeExprAccessor;
    // Drops whatever checking the target reported, so the returned numbers belong to the store
    // alone.
    diagnostics.clear();
    written = root;
    root->check(mode, root);
    return diagnostics.numbers();
  }
  // The temporary that holds the object's address, read from the replacement.
  std::string temporary() const {
    // For `,(,(store(t,&(s)),call),read)` the loop steps left twice and stops at the store, whose
    // left operand is t. A tree of another form gives an empty string, which callers test for.
    FeExpr *e = root;
    while (e && e->kindCode() == 0)
      e = *e->leftHolder();
    return e && e->kindCode() == 59 ? shape(*e->leftHolder()) : "";
  }

  FeClassType *cls;
  TovDataRecord *m;
  FeExpr *root = nullptr;
  FeExpr *written = nullptr; // the assignment as made, before its check
};

TEST_F(TovAttributeStore, StoreBecomesTheSetAccessorCallWithTheEnvironment) {
  // 3350 is expected although the store succeeds: a typed root, not an empty message list, tells
  // success here.
  EXPECT_EQ(store("m", 0), std::vector<int>{3350});
  ASSERT_NE(root->type, nullptr);
  const std::string t = temporary();
  ASSERT_FALSE(t.empty()) << shape(root);
  EXPECT_EQ(shape(root), ",(store(" + t + ",&(s)),call(->(" + t + ",_set_m),__TOVEnv,5))");
  // The accessor is the class's own, declared on first use; the call is typed by its procedure.
  FeDecl *setter = tovAttributeSetter(state(), *m);
  ASSERT_NE(setter, nullptr);
  EXPECT_STREQ(setter->ident->text, "_set_m");
  EXPECT_TRUE(root->type->isVoid());
}

TEST_F(TovAttributeStore, UsedValueIsTheAttributeReadBack) {
  EXPECT_EQ(store("m", kFeModeFetched), std::vector<int>{3350});
  ASSERT_NE(root->type, nullptr);
  const std::string t = temporary();
  // The outer comma adds the read after the call. Both go through the temporary, so the address of
  // s is taken once.
  EXPECT_EQ(shape(root),
            ",(,(store(" + t + ",&(s)),call(->(" + t + ",_set_m),__TOVEnv,5)),->(" + t + ",m))");
  EXPECT_EQ(root->type, feBuiltinType('i'));
}

TEST_F(TovAttributeStore, ObjectValuedAttributeIsHandedOverByItsAddress) {
  FeClassType *t = makeClass("T");
  t->defined = true;
  t->setSize(4);
  attribute("o", t);
  feDeclareVariable(id("u"), t, nullptr, true, true);
  FeExpr *target = makeDotExpr(nullptr, {}, makeDeclRefExpr(nullptr, {}, nullptr, id("s"), nullptr),
                               makeDeclRefExpr(nullptr, {}, nullptr, id("o"), nullptr));
  // store() always assigns the constant 5, so its steps are repeated by hand for a source of class
  // type.
  feStoreExpr(root, makeAssignExpr(nullptr, {}, target,
                                   makeDeclRefExpr(nullptr, {}, nullptr, id("u"), nullptr)));
  FeExpr *&left = *root->leftHolder();
  left->check(kFeModeStored, left);
  ASSERT_NE(left->type, nullptr);
  left->flags |= kFeExprAccessor;
  diagnostics.clear();
  root->check(0, root);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3350});
  ASSERT_NE(root->type, nullptr) << shape(root);
  const std::string tmp = temporary();
  EXPECT_EQ(shape(root), ",(store(" + tmp + ",&(s)),call(->(" + tmp + ",_set_o),__TOVEnv,&(u)))");
}

TEST_F(TovAttributeStore, ReadOnlyAndSetterlessAttributesAreRefused) {
  // The const attribute is stored by the front end itself: a user's store is refused before.
  struct Case {
    const char *name;
    uint32_t storeFlags;
    int message;
  } const cases[] = {{"ro", 0, 3605}, {"c", kFeExprGenerated, 3277}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // store() puts a new tree in root on each round, so the cases do not affect each other.
    EXPECT_EQ(store(k.name, 0, k.storeFlags), std::vector<int>{k.message});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, nullptr);
    EXPECT_EQ(root, written); // the assignment stays as written
  }
}

TEST_F(TovAttributeStore, AccessorNameTakenByAMemberIsReportedAndTheStoreStillCallsIt) {
  // An ordinary data member takes the name the set accessor of n would get, before n is declared.
  auto other = std::make_unique<FeMemberVarDecl>(id("_set_n"), cls);
  other->type = feBuiltinType('i');
  other->position = FeSrcPos{7, 0, 1, 2};
  feEnterDecl(other.release(), cls, false, kFeBindDeclared);
  TovDataRecord &n = attribute("n", feBuiltinType('i'));
  EXPECT_EQ(store("n", 0), (std::vector<int>{3601, 3377, 3350}));
  ASSERT_NE(root->type, nullptr) << shape(root);
  FeDecl *setter = tovAttributeSetter(state(), n);
  ASSERT_NE(setter, nullptr);
  // The accessor gets a different identifier, so the expected shape below takes its text from the
  // declaration.
  EXPECT_NE(setter->ident, id("_set_n"));
  const std::string t = temporary();
  EXPECT_EQ(shape(root),
            ",(store(" + t + ",&(s)),call(->(" + t + "," + setter->ident->text + "),__TOVEnv,5))");
}

TEST_F(TovAttributeStore, WithTheSupportOffNoAttributeHasAnAccessor) {
  // The class and its attribute records were made with the support on; dropping the state
  // afterwards is enough to have the store refused.
  tovClearState();
  EXPECT_EQ(store("m", 0), std::vector<int>{3277});
  EXPECT_EQ(root->type, nullptr);
}

} // namespace
} // namespace orx::fe
