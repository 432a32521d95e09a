// Member name texts of a whole class and the member functions the support declares in it.
#include "../src/tov_class_record.h"
#include "../src/tov_member_names.h"
#include "../src/tov_method_record.h"
#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

class TovMemberNamesTest : public testing::TovFixture {
protected:
  // Mangling is off for this fixture, so external names equal the declared ones and the tests can
  // compare with plain "f" and "x".
  TovMemberNamesTest() { stacks.push("TOVNoMangling", 1, true); }
  // Builds a data member by hand: type and storage are set before it is entered in the class, and
  // the record is attached last, to the entered declaration. `cls` needs a tovClassInfo, which is
  // dereferenced here.
  FeDecl *data(FeClassType *cls, const char *name, FeType *type, uint8_t storage = 0) {
    auto v = std::make_unique<FeMemberVarDecl>(id(name), cls);
    v->type = type;
    v->storage = storage;
    FeDecl *d = v.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachDataRecord(*d, *cls->tovClassInfo);
    return d;
  }
};

// One pass names the members of A: methods get names even when they clash, and so does a plain
// attribute, while the static s and t, whose type is the null node, stay unnamed. With mangling
// off both overloads of f ask for "f", so one 3508 is the expected outcome, and f2 still has a
// name.
TEST_F(TovMemberNamesTest, EveryMethodAndPlainAttributeIsNamed) {
  FeClassType *a = makeClass("A");
  FeDecl *f = tovDeclareGeneratedMethod(state(), "f", a, feBuiltinType('i'), nullptr, nullptr);
  FeDecl *f2 =
      tovDeclareGeneratedMethod(state(), "f", a, feBuiltinType('i'), feBuiltinType('i'), nullptr);
  FeDecl *x = data(a, "x", feBuiltinType('i'));
  FeDecl *s = data(a, "s", feBuiltinType('i'), kFeStatic);
  FeDecl *t = data(a, "t", feNullNode()); // of a template parameter not bound yet
  tovPrepareMemberNames(state(), *a->tovClassInfo, 0);
  EXPECT_EQ(tovMethodRecordOf(f)->externalName, "f");
  EXPECT_TRUE(tovMethodRecordOf(f2)->hasName);
  EXPECT_EQ(tovDataRecordOf(x)->externalName, "x");
  // The flag sets x apart from an attribute that got its name by default: a fixed name is no
  // longer replaced by a later one.
  EXPECT_TRUE(tovDataRecordOf(x)->flags & TovDataRecord::kNameFixed); // named explicitly
  EXPECT_FALSE(tovDataRecordOf(s)->hasName);
  EXPECT_FALSE(tovDataRecordOf(t)->hasName);
  // The two overloads of f share one name: the second is a clash.
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3508});
}

TEST_F(TovMemberNamesTest, AGeneratedMethodIsAPublicMemberOfTheClass) {
  FeClassType *a = makeClass("A");
  FeType *p = FeType::pointerTo(feBuiltinType('c'), nullptr);
  FeDecl *m = tovDeclareGeneratedMethod(state(), "made", a, feBuiltinType('v'), p, p);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->scope(), a);
  EXPECT_EQ(m->access(), kFePublic);
  // Found through the class scope, so the declaration was entered there and not just created.
  EXPECT_EQ(id("made")->findOrdinary(a)->decl, m);
  EXPECT_STREQ(m->declText("made"), "void made(char*,char*)");
  ASSERT_NE(tovMethodRecordOf(m), nullptr);
  EXPECT_EQ(tovMethodRecordOf(m)->owningClass, a->tovClassInfo);
}

TEST_F(TovMemberNamesTest, ADefaultAssignmentIsDeclaredOnce) {
  FeClassType *a = makeClass("A");
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *cv = tovDeclareDefaultAssign(state(), r, true, true);
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(cv->ident, id("tovDefaultConstVAssign"));
  const TovMethodRecord &m = *tovMethodRecordOf(cv);
  // The mask keeps the low three bits, where the generated, const and volatile flags lie; other
  // flags are not compared.
  EXPECT_EQ(m.flags1 & 0x07,
            TovMethodRecord::kGenerated | TovMethodRecord::kConst | TovMethodRecord::kVolatile);
  auto *fn = static_cast<FeFunctionType *>(cv->type);
  ASSERT_EQ(fn->params.size(), 2u);
  EXPECT_EQ(fn->result, tovObjectPtrType(state()));
  EXPECT_EQ(fn->params[0].type, tovAssignCtrlPtrType(state()));
  EXPECT_STREQ(fn->params[1].type->declText(), "const volatile TOVObject*");

  // Asking again for the same qualifiers returns the first declaration instead of adding a second.
  // The flag checks below follow this repeat call, so they hold for the reused declaration as
  // well.
  EXPECT_EQ(tovDeclareDefaultAssign(state(), r, true, true), cv);
  EXPECT_EQ(cv->tovFlags & 0x80, 0x80);
  EXPECT_EQ(cv->tovCallFlags & 0x03, 0x03);
  FeDecl *plain = tovDeclareDefaultAssign(state(), r, false, false);
  EXPECT_EQ(plain->ident, id("tovDefaultAssign"));
  EXPECT_EQ(static_cast<FeFunctionType *>(plain->type)->params[1].type, tovObjectPtrType(state()));
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(TovMemberNamesTest, AClassesOwnAssignmentIsMarkedAndUsed) {
  FeClassType *a = makeClass("A");
  FeDecl *own = tovDeclareGeneratedMethod(state(), "tovDefaultVAssign", a, feBuiltinType('v'),
                                          nullptr, nullptr);
  tovMethodName(state(), *tovMethodRecordOf(own), false);
  // Starts with the const bit 0x01 and the Environment bit 0x04. The request for volatile without
  // const must clear 0x01 and set 0x02, so 0x05 becomes 0x06.
  own->tovCallFlags = 0x05;
  EXPECT_EQ(tovDeclareDefaultAssign(state(), *a->tovClassInfo, false, true), own);
  EXPECT_EQ(own->tovCallFlags, 0x06); // volatile, not const; the Environment bit stays
  EXPECT_EQ(own->tovFlags & 0x80, 0x80);
}

TEST_F(TovMemberNamesTest, DefaultInitialisersAreDeclaredAndKept) {
  FeClassType *a = makeClass("A");
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *init = tovDeclareDefaultInit(state(), r);
  ASSERT_NE(init, nullptr);
  // The class record keeps the function in a field of its own, so it can be reached later without
  // a lookup by name.
  EXPECT_EQ(r.defaultInitFunction, init);
  EXPECT_STREQ(init->declText("__tovDefaultInit"), "void __tovDefaultInit(void)");
  FeDecl *copy = tovDeclareDefaultCopyInit(state(), r);
  EXPECT_EQ(r.defaultCopyInitFunction, copy);
  EXPECT_EQ(static_cast<FeFunctionType *>(copy->type)->params.size(), 2u);
  EXPECT_EQ(copy->access(), kFePublic);
  EXPECT_EQ(id("__tovDefaultCopyInit")->findOrdinary(a)->decl, copy);
}

} // namespace
} // namespace orx::fe
