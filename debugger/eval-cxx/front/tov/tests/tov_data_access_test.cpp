// Data members reached through data tokens and the per-function temporary.
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_data_access.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::exprText;
using testing::golden;
using testing::GoldenLines;
using testing::takeText;

// Builds accesses to data members and checks both their text and the temporary they leave behind.
// The fixture's block scope, enclosed by class A, plays the body of a method; `this` expressions
// are made inside it, and accesses through them may declare `__tovThisTmp` there. Objects given by
// name instead stand for instances other than the current one. Expressions are counted by the
// test, so one object can be passed to several builders whose trees are freed after printing.
class TovDataAccessTest : public testing::TovFixture {
protected:
  TovDataAccessTest() {
    a = makeClass("A");
    tovSetClassExternalName(state(), *a->tovClassInfo, "A", true, true, nullptr);
    // The scope is handed from the unique_ptr to reference counting; the count taken next is the
    // one the destructor gives back.
    method = std::make_unique<FeBlockScope>(a).release();
    feRetain(method);
  }
  ~TovDataAccessTest() override {
    // The `this` expressions were made in scopes of this method, so they go first. The scope is
    // then closed before its last count held here is dropped.
    for (FeExpr *e : held)
      feRelease(e);
    method->close();
    feRelease(method);
  }
  // The type defaults to int. The offset is 8 for all members made here, so x and y of one class
  // share it and cannot be told apart by offset.
  FeDecl *member(FeClassType *cls, const char *name, uint8_t access, FeType *type = nullptr) {
    auto v = std::make_unique<FeMemberVarDecl>(id(name), cls);
    v->type = type ? type : feBuiltinType('i');
    v->access_ = access;
    v->setMemberOffset(8);
    FeDecl *d = v.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    return d;
  }
  // The object the caller holds.
  FeExpr *self(FeScope *in) {
    FeExpr *e = makeThisExpr(in, FeSrcPos{5, 0, 1, 2});
    feRetain(e);
    held.push_back(e);
    return e;
  }
  std::vector<FeExpr *> held;
  int temporaries() {
    // Counts bindings of the method's own block and does not descend into nested ones. Identifiers
    // are shared by spelling, so comparing pointers is enough.
    int n = 0;
    for (FeBinding *b = method->bindings.head; b; b = b->link)
      n += b->decl && b->decl->ident == id("__tovThisTmp");
    return n;
  }

  FeClassType *a;
  FeBlockScope *method;
};

TEST_F(TovDataAccessTest, PrivateDataInOneMethodSharesOneTemporary) {
  GoldenLines lines;
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *x = member(a, "x", kFePrivate);
  FeDecl *y = member(a, "y", kFeProtected);
  lines.add("tovDataMemberAccess",
            takeText(tovDataMemberAccess(state(), r, x, x->type, self(method))));
  // A nested block stands for an inner pair of braces in the same method.
  FeBlockScope *inner = std::make_unique<FeBlockScope>(method).release();
  feRetain(inner);
  // The text is not needed; takeText is called to free the tree. What matters is the side effect
  // on the scopes.
  takeText(tovDataMemberAccess(state(), r, y, y->type, self(inner)));
  // The access from the inner block must reuse the temporary in the outer one: x made it, y finds
  // it, and the count stays 1.
  EXPECT_EQ(temporaries(), 1);
  // Asked from the inner block, this still has to find the expression of the whole function. It is
  // printed with exprText because takeText could free a tree the test does not own.
  lines.add("tovFunctionEntryExpression", exprText(tovFunctionEntryExpression(state(), inner)));
  inner->close();
  feRelease(inner);
  EXPECT_EQ(lines.text(),
            golden("data_access_private_data_in_one_method_shares_one_temporary.txt"));
}

TEST_F(TovDataAccessTest, PublicDataOfTheClassItselfHasNoOffset) {
  GoldenLines lines;
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *p = member(a, "p", kFePublic);
  lines.add("tovInstanceDataPointer",
            takeText(tovInstanceDataPointer(state(), r, p, self(method), false)));
  // A null member is allowed and asks for a pointer without naming a data member.
  lines.add("tovInstanceDataPointer",
            takeText(tovInstanceDataPointer(state(), r, nullptr, self(method), false)));
  EXPECT_EQ(lines.text(), golden("data_access_public_data_of_the_class_itself_has_no_offset.txt"));
}

TEST_F(TovDataAccessTest, AnotherClassesDataGoesThroughItsToken) {
  GoldenLines lines;
  FeClassType *b = makeClass("B");
  tovSetClassExternalName(state(), *b->tovClassInfo, "B", true, true, nullptr);
  FeDecl *q = member(b, "q", kFePublic);
  FeDecl *hidden = member(b, "h", kFePrivate);
  FeExpr *object = makeDeclRefExpr(method, FeSrcPos{}, nullptr, id("bObject"), nullptr);
  // The same object goes into two trees that are both freed, so the test needs a count of its own
  // until the end.
  feRetain(object);
  TovClassRecord &r = *b->tovClassInfo;
  lines.add("tovDataMemberAccess", takeText(tovDataMemberAccess(state(), r, q, q->type, object)));
  lines.add("tovInstanceDataPointer",
            takeText(tovInstanceDataPointer(state(), r, hidden, object, true)));
  EXPECT_EQ(temporaries(), 0); // another object: never the temporary
  feRelease(object);
  EXPECT_EQ(lines.text(), golden("data_access_another_classes_data_goes_through_its_token.txt"));
}

TEST_F(TovDataAccessTest, AnObjectModelMemberTakesOneMoreIndirection) {
  GoldenLines lines;
  // makeClass gives T a class record, which is what sets member `o` apart from the int members of
  // the other tests.
  FeClassType *t = makeClass("T");
  FeDecl *o = member(a, "o", kFePublic, t);
  FeExpr *object = makeDeclRefExpr(method, FeSrcPos{}, nullptr, id("aObject"), nullptr);
  feRetain(object);
  lines.add("tovDataMemberAccess",
            takeText(tovDataMemberAccess(state(), *a->tovClassInfo, o, t, object)));
  FeType *i = feBuiltinType('i');
  lines.add("tovMemberThroughToken", takeText(tovMemberThroughToken(
                                         state(), *a->tovClassInfo, object, i,
                                         makeDeclRefExpr(nullptr, {}, nullptr, id("tok"), nullptr),
                                         makeIntConstExpr(nullptr, {}, 4, 0, i), nullptr, false)));
  // With null for the three expressions after the type there is nothing to add to the object, and
  // the result is null.
  EXPECT_EQ(
      tovMemberThroughToken(state(), *a->tovClassInfo, object, i, nullptr, nullptr, nullptr, false),
      nullptr);
  feRelease(object);
  EXPECT_EQ(lines.text(),
            golden("data_access_an_object_model_member_takes_one_more_indirection.txt"));
}

} // namespace
} // namespace orx::fe
