// The special members' names, the run-time declarations, the call signatures and the control
// structures, each made on first use and kept.
#include "../src/tov_special_names.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::golden;
using testing::GoldenLines;
// Checks the names, run-time declarations, signatures and control structures the object model
// makes on demand. Types are compared by their declaration text, while a second call must give the
// same pointer, which shows that the first result was kept. Names are compared as identifier
// pointers, so a spelling that differs even in case would not match.
class TovRuntimeNames : public testing::TovFixture {
protected:
  static std::string text(FeType *t) { return t->declText(); }
  // "name: type" of the members of the struct POINTER points at.
  static std::vector<std::string> members(FeType *pointer) {
    // The casts are unchecked: the argument must be a pointer to a class type. The bindings are
    // followed from the head, so the result keeps the order of the member list.
    auto *cls = static_cast<FeClassType *>(static_cast<FeDerivedType *>(pointer)->base);
    std::vector<std::string> out;
    for (FeBinding *b = cls->members.head; b; b = b->link)
      out.push_back(std::string(b->decl->ident->text) + ": " + b->decl->type->declText());
    return out;
  }
};

TEST_F(TovRuntimeNames, DefaultAssignmentAndCopyInitialiserVariants) {
  // The two numbers choose `Const` and `V` in that order: 1, 1 gives `ConstV`, and 0, 1 gives `V`
  // alone.
  EXPECT_EQ(tovDefaultCopyInitName(state(), 1, 1), id("tovDefaultConstVCopyInit"));
  EXPECT_EQ(tovDefaultAssignName(state(), 0, 1), id("tovDefaultVAssign"));
  EXPECT_EQ(tovDefaultAssignName(state(), 7, 0), id("tovDefaultConstAssign")); // non-zero is 1
  EXPECT_EQ(tovDefaultCopyInitName(state(), 0, 0), id("tovDefaultCopyInit"));
  // 9 is neither 0 nor 1, so the checks can tell a value that was written from one that was left
  // alone.
  unsigned char c = 9, v = 9;
  EXPECT_TRUE(tovAssignVariantOf(state(), id("tovDefaultConstVAssign"), &c, &v));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(v, 1);
  c = v = 9;
  // A copy initialiser's name is not an assignment variant: the answer is false and both outputs
  // keep their 9.
  EXPECT_FALSE(tovAssignVariantOf(state(), id("tovDefaultCopyInit"), &c, &v));
  EXPECT_EQ(c, 9);
  // The outputs may be left out when only the yes or no is wanted.
  EXPECT_TRUE(tovAssignVariantOf(state(), id("tovDefaultAssign")));
}

TEST_F(TovRuntimeNames, SpecialMemberNamesAreCaseExact) {
  // The rows include a wrong case, a name one letter short and an empty name, so neither a
  // case-blind nor a prefix comparison would pass. Null is tried apart, since it cannot be
  // streamed as the row's text.
  struct Case {
    const char *text;
    bool special;
  } const cases[] = {
      {"tovDefaultInit", true},    {"tovdefaultinit", false},
      {"tovDestruct", true},       {"tovDefaultConstVCopyInit", true},
      {"tovDefaultVAssign", true}, {"tovDefaultAssig", false},
      {"tovInit", false},          {"", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tovIsSpecialMemberName(c.text), c.special) << c.text;
  EXPECT_FALSE(tovIsSpecialMemberName(nullptr));
}

TEST_F(TovRuntimeNames, NamesAreEnteredOnce) {
  EXPECT_EQ(tovClassObjectName(state()), id("__classObject"));
  EXPECT_EQ(tovThisTmpName(state()), id("__tovThisTmp"));
  EXPECT_EQ(tovEnvVariableName(state()), id("__TOVEnv"));
  // The state field holds the same identifier that the call above returned.
  EXPECT_EQ(state().thisTmpName, id("__tovThisTmp"));
}

TEST_F(TovRuntimeNames, RuntimeDeclarationsAreMadeOnceWithTheirTypes) {
  struct Case {
    FeDecl *(*make)(TovState &);
    const char *name;
    const char *type;
  } const cases[] = {
      {tovBuildClass2Decl, "tovBuildClass2", "TOVClass*(TOV_CIB*,int,int)"},
      {tovBuildClassDecl, "tovBuildClass", "TOVClass*(int,tovStaticClassInfo*,int,int)"},
      {tovClassResolveDecl, "tovClassResolve", "void(*(TOVClass*,void*))()"},
      {tovDataResolveDecl, "tovDataResolve", "void*(TOVObject*,void*)"},
      {tovResolveDecl, "tovResolve", "void(*(TOVObject*,void*))()"},
      {tovErrorDecl, "TOVError", "void(*)(int,char*,int)"},
      {tovSetupEmbeddedDecl, "__setup_embedded", "void(void*,void*)"},
      {tovComputeEmbeddedDecl, "__compute_embedded", "void(void*)"},
      {tovThisDecl, "__tovThis", "void*()"},
      {tovClassClassDataDecl, "TOVClassClassData", "void*[]"},
      {tovObjectClassDataDecl, "TOVObjectClassData", "void*[]"},
  };
  // Each row is made twice: the second call must return the first declaration, and an ordinary
  // lookup of the name must find that one too.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FeDecl *d = c.make(state());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ident, id(c.name));
    EXPECT_EQ(text(d->type), c.type);
    EXPECT_EQ(c.make(state()), d);
    EXPECT_EQ(id(c.name)->findOrdinary(nullptr)->decl, d);
  }
  // The declaration text does not show the linkage, so it is checked apart from the table.
  EXPECT_EQ(static_cast<FeFunctionType *>(tovThisDecl(state())->type)->linkage, 3);
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(TovRuntimeNames, SignaturesAreMadeOnce) {
  EXPECT_EQ(text(tovSigObjectFromClassAndPlace(state())), "TOVObject*(TOVClass*,void*)");
  EXPECT_EQ(text(tovSigLongFromClass(state())), "long(TOVClass*)");
  EXPECT_EQ(text(tovSigIntFromObjectAndClass(state())), "int(TOVObject*,TOVClass*)");
  EXPECT_EQ(text(tovSigProcIntMiddle(state())), "void(*)(void*,int,void*)");
  EXPECT_EQ(text(tovSigControlInit(state(), 1)), "char*(TOVClass*,__tovDinfo*)");
  // Equal pointers are asked for because two separately made types could have the same text.
  EXPECT_EQ(tovSigProc3(state()), tovSigProc3(state()));
  EXPECT_EQ(tovSigControlInit(state(), 1), tovSigControlInit(state(), 1));
}

TEST_F(TovRuntimeNames, ControlStructuresHaveTheirMembersInOrder) {
  GoldenLines lines;
  // Structures 0 and 1 are compared as whole lists by the golden file; structure 2 is checked
  // member by member below.
  lines.addList("members", members(tovControlStructPtrType(state(), 0)));
  lines.addList("members", members(tovControlStructPtrType(state(), 1)));
  std::vector<std::string> assign = members(tovControlStructPtrType(state(), 2));
  // An assertion, so that the test stops here before indexing up to 5 in a shorter list.
  ASSERT_EQ(assign.size(), 6u);
  EXPECT_EQ(assign[0], "cls: TOVClass*");
  EXPECT_EQ(assign[2], "tovConstAssign: void(*)(void*,void*,void*)");
  EXPECT_EQ(assign[5], "userConstAssign: void(*)(void*,void*)");
  EXPECT_EQ(text(tovControlStructPtrType(state(), 2)), "__tovas*");
  EXPECT_EQ(tovControlStructPtrType(state(), 2), tovControlStructPtrType(state(), 2));

  std::vector<std::string> info = members(tovControlInfoPtrType(state(), 0));
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0], "mask: char*");
  // The information structure for index 0 points at `__tovct`, while the control structure for
  // index 2 above is `__tovas`.
  EXPECT_EQ(info[1], "cip: __tovct*");
  EXPECT_EQ(info[2], "infoSize: long");
  EXPECT_EQ(tovControlInfoPtrType(state(), 0), tovControlInfoPtrType(state(), 0));
  EXPECT_EQ(lines.text(),
            golden("runtime_names_control_structures_have_their_members_in_order.txt"));
}

} // namespace
} // namespace orx::fe
