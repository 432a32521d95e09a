// Method references, resolution, static members and the assignment through the class's method.
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_generated_records.h"
#include "../src/tov_method_record.h"
#include "../src/tov_method_refs.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orx::fe {
namespace {

using testing::exprText;
using testing::golden;
using testing::GoldenLines;
using testing::takeText;

class TovMethodRefsTest : public testing::TovFixture {
protected:
  TovMethodRefsTest() { stacks.push("TOVNoMangling", 1, true); }
  FeClassType *named(const char *name) {
    FeClassType *c = makeClass(name);
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return c;
  }
  // Makes a void() method that is called through a method token, which kTovFnTokenCall marks.
  // `flags` are set before the method is entered and its record attached, so the later steps see a
  // virtual method as such.
  FeFunctionDecl *method(FeClassType *cls, const char *name, uint32_t flags = 0) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    auto *type = feFunctionOf(feBuiltinType('v'), {}, 0);
    type->functionFlags |= kTovFnTokenCall;
    f->type = type;
    f->flags |= flags;
    f->setMemberOffset(0);
    FeFunctionDecl *d = f.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachMethodRecord(state(), *d, *cls->tovClassInfo);
    return d;
  }
  // Makes an unresolved name as an operand for the expressions under test. The fixture holds a
  // reference of its own until the destructor, so a node stays valid after the expression built
  // around it has been released.
  FeExpr *object(const char *name) {
    FeExpr *e = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, id(name), nullptr);
    feRetain(e);
    held.push_back(e);
    return e;
  }
  ~TovMethodRefsTest() override {
    for (FeExpr *e : held)
      feRelease(e);
  }
  std::vector<FeExpr *> held;
};

TEST_F(TovMethodRefsTest, AnOrdinaryMethodIsReachedThroughItsSlot) {
  GoldenLines lines;
  FeClassType *a = named("A");
  FeFunctionDecl *f = method(a, "f");
  tovMethodName(state(), *tovMethodRecordOf(f), false);
  lines.add("tovMethodReference",
            takeText(tovMethodReference(state(), *a->tovClassInfo, f, nullptr, 0, true, 0)));
  // Access through the slot needs no symbol, so no temporary has been made.
  EXPECT_EQ(tovMethodRecordOf(f)->symbolTemporary, nullptr);
  // A derived class's override reaches the introducing class's slot.
  FeClassType *d = named("D");
  FeFunctionDecl *df = method(d, "f");
  // The override belongs to D, but the slot is that of the class that introduced the method, so
  // the reference made through D's record leads to A.
  tovSetIntroducingClass(state(), *tovMethodRecordOf(df), a->tovClassInfo);
  lines.add("tovMethodReference",
            takeText(tovMethodReference(state(), *d->tovClassInfo, df, nullptr, 0, false, 0)));
  EXPECT_EQ(lines.text(), golden("method_refs_an_ordinary_method_is_reached_through_its_slot.txt"));
}

TEST_F(TovMethodRefsTest, AnAbiStyle3MethodIsReachedThroughItsSymbol) {
  GoldenLines lines;
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  FeFunctionDecl *p = method(a, "p");
  FeFunctionDecl *v = method(a, "v", kFeDeclVirtual);
  FeFunctionDecl *s = method(a, "s");
  // The special name gives s an init stub although it is not virtual. Of the three calls on s
  // below, the second and third each change one argument of the first, so the golden text shows
  // the effect of the style and of the argument before the bool.
  tovSetMethodName(state(), *tovMethodRecordOf(s), "tovDefaultInit", true, true); // has "__tovI_"
  lines.add("tovMethodReference",
            takeText(tovMethodReference(state(), r, p, nullptr, 0, false, 0)));
  lines.add("tovMethodReference",
            takeText(tovMethodReference(state(), r, v, nullptr, 0, false, 0)));
  lines.add("tovMethodReference",
            takeText(tovMethodReference(state(), r, s, nullptr, 0, false, 0)));
  lines.add("tovMethodReference",
            takeText(tovMethodReference(state(), r, s, nullptr, 0, false, kTovStyleDestruct)));
  lines.add("tovMethodReference",
            takeText(tovMethodReference(state(), r, s, nullptr, 1, false, 0)));
  // With indirect symbols a temporary is made when the bool argument is true; with false the
  // symbol __tovM_A_p is still used directly.
  state().host.indirectMethodSymbols = true;
  EXPECT_EQ(takeText(tovMethodReference(state(), r, p, nullptr, 0, false, 0)), "__tovM_A_p");
  lines.add("tovMethodReference", takeText(tovMethodReference(state(), r, p, nullptr, 0, true, 0)));
  ASSERT_NE(tovMethodRecordOf(p)->symbolTemporary, nullptr);
  // Remembered to show that a second reference reuses it. Its identifier is generated, so the
  // golden file takes it as a parameter instead of fixing the text.
  FeDecl *temporary = tovMethodRecordOf(p)->symbolTemporary;
  takeText(tovMethodReference(state(), r, p, nullptr, 0, true, 0));
  EXPECT_EQ(tovMethodRecordOf(p)->symbolTemporary, temporary); // once per method
  EXPECT_EQ(lines.text(),
            golden("method_refs_an_abi_style3_method_is_reached_through_its_symbol.txt",
                   {{"temporary", temporary->ident->text}}));
}

TEST_F(TovMethodRefsTest, TwoResolutionsShareOneVariable) {
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  // The class and method names give the variable's name, __A_f_resolved. A second resolution of f
  // in A therefore finds the first variable and yields the same text, even with new operand nodes.
  const std::string one =
      takeText(tovResolvedMethodPointer(state(), r, object("token"), "f", object("obj")));
  EXPECT_EQ(one + "\n", golden("method_refs_two_resolutions_share_one_variable.txt"));
  FeBinding *b = id("__A_f_resolved")->findOrdinary(nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->decl->storageClass(), kFeStatic);
  // The initialiser of a generated variable is fetched from the state by its declaration. The
  // static starts at 0, so it holds no method pointer before the first resolution.
  const FeInitNode *init = tovGeneratedInitialiser(state(), b->decl);
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(exprText(init->nested->chain.at(0)), "0");
  EXPECT_EQ(takeText(tovResolvedMethodPointer(state(), r, object("token"), "f", object("obj"))),
            one);
  EXPECT_EQ(id("__A_f_resolved")->findOrdinary(nullptr), b);
}

TEST_F(TovMethodRefsTest, TheRenewCallGoesThroughTheClassTable) {
  GoldenLines lines;
  TovClassRecord &r = *named("A")->tovClassInfo;
  lines.add("tovBuildRenewCall", takeText(tovBuildRenewCall(state(), r, object("obj"))));
  FeVarDecl temporary(id("tmp"), nullptr);
  FeCounted *hook = tovBuildResolveCall(r, &temporary, nullptr);
  ASSERT_NE(hook, nullptr);
  lines.add("tovBuildResolveCall", takeText(static_cast<FeExpr *>(hook)));
  EXPECT_EQ(lines.text(), golden("method_refs_the_renew_call_goes_through_the_class_table.txt"));
}

TEST_F(TovMethodRefsTest, StaticMembersAndTheClassObject) {
  GoldenLines lines;
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  FeFunctionDecl *f = method(a, "f");
  auto s = std::make_unique<FeExternObjectDecl>(id("s"), a);
  s->type = feBuiltinType('l');
  s->storage = kFeStatic;
  FeDecl *sd = s.release();
  feEnterDecl(sd, a, false, kFeBindDeclared);
  tovAttachDataRecord(*sd, r);
  lines.add("tovStaticMemberReference",
            takeText(tovStaticMemberReference(state(), r, sd, nullptr)));
  // Taking the reference marks the class as used, as a side effect. The flag is tested before the
  // later references, so the first one alone must have set it.
  EXPECT_TRUE(r.flags & TovClassRecord::kInUse);
  lines.add("tovStaticMemberReference", takeText(tovStaticMemberReference(state(), r, f, nullptr)));
  FeVarDecl classObject(id("__ClassObject"), a);
  lines.add("tovStaticMemberReference",
            takeText(tovStaticMemberReference(state(), r, &classObject, nullptr)));
  EXPECT_EQ(lines.text(), golden("method_refs_static_members_and_the_class_object.txt"));
}

TEST_F(TovMethodRefsTest, AnAssignmentPicksTheVariantOfItsSource) {
  TovClassRecord &r = *named("A")->tovClassInfo;
  struct Case {
    bool c, v;
    const char *name;
  } const cases[] = {{false, false, "tovDefaultAssign"},
                     {true, false, "tovDefaultConstAssign"},
                     {false, true, "tovDefaultVAssign"},
                     {true, true, "tovDefaultConstVAssign"}};
  FeClassType *t = makeClass("T");
  for (const Case &c : cases) {
    FeExpr *left = object("a");
    FeExpr *right = object("b");
    // The source's type is set here by hand. Its const and volatile choose the method: const T
    // leads to tovDefaultConstAssign, plain T to tovDefaultAssign.
    right->type = c.c || c.v ? static_cast<FeType *>(FeType::qualifiedVariant(c.c, c.v, t)) : t;
    FeExpr *expression = nullptr;
    EXPECT_TRUE(tovAssignThroughMethod(state(), r, expression, left, right));
    const std::string text = exprText(expression);
    // The call goes through the left operand, with 0 as the first argument and the address of the
    // right one cast to TOVObject*, whatever its qualifiers. The search is for a part of the text,
    // so what surrounds the call is left open.
    EXPECT_NE(text.find(std::string("((a.") + c.name + "))(0, (TOVObject*)&b)"), std::string::npos)
        << text;
    // The expression belongs to the caller; a and b survive its release through the fixture's own
    // references.
    feRelease(expression);
  }
}

TEST_F(TovMethodRefsTest, TokenStorageIsAnAddressedArrayUnderTheSymbolsName) {
  TovClassRecord &r = *named("A")->tovClassInfo;
  FeVarDecl symbol(id("__tovM_A_f"), nullptr);
  FeExpr *e = tovDefineTokenStorage20(state(), r, &symbol);
  ASSERT_NE(e, nullptr);
  // The value is a cast of the address of a name. The static_casts unwrap these layers without
  // checks, so they must follow any change in the shape of the expression.
  auto *address = static_cast<FeAddressOfExpr *>(static_cast<FeCastExpr *>(e)->operand);
  FeDecl *storage = static_cast<FeNameExpr *>(address->operand)->decl;
  // The storage has an identifier of its own, which the expression uses, and takes the symbol's
  // name as its external name.
  EXPECT_STREQ(storage->externalName(), "__tovM_A_f");
  EXPECT_EQ(storage->type, tovCharArrayType20(state()));
  EXPECT_EQ(exprText(e), "(void*)&" + std::string(storage->ident->text));
  takeText(e);
  FeExpr *big = tovDefineTokenStorage36A(state(), r, &symbol);
  EXPECT_EQ(static_cast<FeNameExpr *>(
                static_cast<FeAddressOfExpr *>(static_cast<FeCastExpr *>(big)->operand)->operand)
                ->decl->type,
            tovCharArrayType36a(state()));
  takeText(big);
}

} // namespace
} // namespace orx::fe
