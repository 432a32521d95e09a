// Data members reached through data tokens and the per-function temporary.
#include "fe/fe_block_scope.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_class_names.h"
#include "tov/tov_class_record.h"
#include "tov/tov_data_access.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::exprText;
using testing::takeText;

class TovDataAccessTest : public testing::TovFixture {
protected:
  TovDataAccessTest() {
    a = makeClass("A");
    tovSetClassExternalName(state(), *a->tovClassInfo, "A", true, true, nullptr);
    method = std::make_unique<FeBlockScope>(a).release();
    feRetain(method);
  }
  ~TovDataAccessTest() override {
    for (FeExpr *e : held)
      feRelease(e);
    method->close();
    feRelease(method);
  }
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
    int n = 0;
    for (FeBinding *b = method->bindings.head; b; b = b->link)
      n += b->decl && b->decl->ident == id("__tovThisTmp");
    return n;
  }

  FeClassType *a;
  FeBlockScope *method;
};

TEST_F(TovDataAccessTest, PrivateDataInOneMethodSharesOneTemporary) {
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *x = member(a, "x", kFePrivate);
  FeDecl *y = member(a, "y", kFeProtected);
  const std::string offset = "((ACClassData.parentMtab)->mtab)->__protectedDataOffset";
  EXPECT_EQ(takeText(tovDataMemberAccess(state(), r, x, x->type, self(method))),
            "((A*)((char*)__tovThisTmp + (" + offset + "))->x)");
  FeBlockScope *inner = std::make_unique<FeBlockScope>(method).release();
  feRetain(inner);
  takeText(tovDataMemberAccess(state(), r, y, y->type, self(inner)));
  EXPECT_EQ(temporaries(), 1);
  EXPECT_EQ(exprText(tovFunctionEntryExpression(state(), inner)),
            "(__tovThisTmp = ((char*(*)(void*))(ACClassData.instanceDataToken))((void*)this))");
  inner->close();
  feRelease(inner);
}

TEST_F(TovDataAccessTest, PublicDataOfTheClassItselfHasNoOffset) {
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *p = member(a, "p", kFePublic);
  EXPECT_EQ(takeText(tovInstanceDataPointer(state(), r, p, self(method), false)),
            "(char*)__tovThisTmp");
  EXPECT_EQ(takeText(tovInstanceDataPointer(state(), r, nullptr, self(method), false)),
            "(char*)__tovThisTmp");
}

TEST_F(TovDataAccessTest, AnotherClassesDataGoesThroughItsToken) {
  FeClassType *b = makeClass("B");
  tovSetClassExternalName(state(), *b->tovClassInfo, "B", true, true, nullptr);
  FeDecl *q = member(b, "q", kFePublic);
  FeDecl *hidden = member(b, "h", kFePrivate);
  FeExpr *object = makeDeclRefExpr(method, FeSrcPos{}, nullptr, id("bObject"), nullptr);
  feRetain(object);
  TovClassRecord &r = *b->tovClassInfo;
  EXPECT_EQ(takeText(tovDataMemberAccess(state(), r, q, q->type, object)),
            "((B*)((char*(*)(void*))(BCClassData.instanceDataToken))((void*)bObject)->q)");
  EXPECT_EQ(takeText(tovInstanceDataPointer(state(), r, hidden, object, true)),
            "(((BCClassData.parentMtab)->mtab)->__protectedDataToken)");
  EXPECT_EQ(temporaries(), 0); // another object: never the temporary
  feRelease(object);
}

TEST_F(TovDataAccessTest, AnObjectModelMemberTakesOneMoreIndirection) {
  FeClassType *t = makeClass("T");
  FeDecl *o = member(a, "o", kFePublic, t);
  FeExpr *object = makeDeclRefExpr(method, FeSrcPos{}, nullptr, id("aObject"), nullptr);
  feRetain(object);
  EXPECT_EQ(takeText(tovDataMemberAccess(state(), *a->tovClassInfo, o, t, object)),
            "**(T**)(((char*(*)(void*))(ACClassData.instanceDataToken))((void*)aObject) + 8)");
  FeType *i = feBuiltinType('i');
  EXPECT_EQ(
      takeText(tovMemberThroughToken(state(), *a->tovClassInfo, object, i,
                                     makeDeclRefExpr(nullptr, {}, nullptr, id("tok"), nullptr),
                                     makeIntConstExpr(nullptr, {}, 4, 0, i), nullptr, false)),
      "*(int*)(((char*(*)(void*))*tok)((void*)aObject) + 4)");
  EXPECT_EQ(
      tovMemberThroughToken(state(), *a->tovClassInfo, object, i, nullptr, nullptr, nullptr, false),
      nullptr);
  feRelease(object);
}

} // namespace
} // namespace orx::fe
