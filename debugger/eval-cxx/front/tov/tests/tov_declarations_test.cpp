// The object-model support's well-known declarations and its cached types.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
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
class TovDeclarations : public testing::TovFixture {
protected:
  // "name: type" of each operator declaration made, in order.
  static std::vector<std::string> operatorTexts() {
    std::vector<std::string> out;
    // operatorDeclCount bounds the loop, so slots that are not in use are not read.
    for (int i = 0; i < state().operatorDeclCount; ++i) {
      FeDecl *d = state().operatorDecls[i];
      // A declaration without bit 0x10 gets a suffix, so a missing mark shows up in the golden
      // comparison too.
      out.push_back(std::string(d->ident->text) + ": " + d->type->declText() +
                    (d->tovFlags & 0x10 ? "" : " (unmarked)"));
    }
    return out;
  }
};

TEST_F(TovDeclarations, FourOperatorsWithoutHeapDebugging) {
  GoldenLines lines;
  tovInitialiseDeclarations(state());
  lines.addList("operatorTexts", operatorTexts());
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_EQ(lines.text(), golden("declarations_four_operators_without_heap_debugging.txt"));
}

TEST_F(TovDeclarations, EightOperatorsInOrderWithHeapDebugging) {
  GoldenLines lines;
  // Has to be set before initialisation, because a later call does not make the declarations
  // again.
  state().host.heapDebug = true;
  tovInitialiseDeclarations(state());
  lines.addList("operatorTexts", operatorTexts());
  EXPECT_EQ(lines.text(), golden("declarations_eight_operators_in_order_with_heap_debugging.txt"));
}

TEST_F(TovDeclarations, MadeOncePerRun) {
  tovInitialiseDeclarations(state());
  FeType *longType = state().longType;
  FeDecl *env = state().envVariableDecl;
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(std::string(env->type->declText()), "Environment*");
  tovInitialiseDeclarations(state());
  EXPECT_EQ(state().longType, longType);
  EXPECT_EQ(state().operatorDeclCount, 4);
  EXPECT_EQ(stacks.top("TOVAbiStyle2"), 1);
  // The first pop removes the single entry; had the second call pushed again, the next pop would
  // succeed as well.
  ASSERT_TRUE(stacks.pop("TOVAbiStyle2"));
  EXPECT_FALSE(stacks.pop("TOVAbiStyle2")); // pushed once
}

TEST_F(TovDeclarations, AUsersEnvironmentVariableIsNotDeclaredAgain) {
  // The name is taken by an int variable before the support runs. The support then leaves
  // envVariableDecl null, so code that reads it has to allow for null, and a lookup still finds
  // the user's variable.
  FeBinding *mine = feDeclareVariable(id("__TOVEnv"), feBuiltinType('i'), nullptr, true, false);
  ASSERT_NE(mine, nullptr);
  tovInitialiseDeclarations(state());
  EXPECT_EQ(state().envVariableDecl, nullptr);
  EXPECT_EQ(id("__TOVEnv")->findOrdinary(nullptr)->decl, mine->decl);
}

TEST_F(TovDeclarations, PragmaStacksPushedByTheDataDirectSetting) {
  for (bool dataDirect : {false, true}) {
    SCOPED_TRACE(dataDirect);
    // Without clearing the state the second pass would skip initialisation and see the first
    // pass's results. The host's pointer to the stacks is not set again, so it has to survive the
    // clear.
    tovClearState();
    state().host.dataDirect = dataDirect;
    // Drops the entries of the previous pass, so that the tops read below come from this one.
    stacks.clear();
    tovInitialiseDeclarations(state());
    EXPECT_EQ(stacks.top("TOVNoDataDirect"), dataDirect ? 1 : 0);
    EXPECT_EQ(stacks.top("TOVAbiStyle2"), 1);
    EXPECT_EQ(stacks.top("TOVUnsharedMetadata"), 1);
    EXPECT_EQ(switches.switches[0], dataDirect ? 1 : 0); // mirrored in the no-data-direct byte
  }
}

TEST_F(TovDeclarations, IdentifierCellsHoldTheirNames) {
  tovInitialiseDeclarations(state());
  EXPECT_EQ(state().identCells[0], id("__protectedDataToken"));
  // Guards the order of the cells: a name added or dropped before this one would move `mask` to
  // cell 21 or 19.
  EXPECT_EQ(state().identCells[20], id("mask"));
  EXPECT_EQ(state().identCells[kTovIdentCellCount - 1],
            id("__tovM_TOVObject_tovDefaultVConstAssign"));
  EXPECT_EQ(state().assignOperatorName, feOperatorIdent(173));
}

TEST_F(TovDeclarations, MethodProcedurePointerTypes) {
  tovInitialiseDeclarations(state());
  EXPECT_EQ(std::string(state().methodProcPtr1->declText()), "char*(*)(void*)");
  // The two are separate type objects, so neither may stand in for the other in a comparison by
  // pointer.
  EXPECT_NE(state().methodProcPtr1, state().methodProcPtr1b);
  EXPECT_EQ(std::string(state().methodProcPtr4->declText()),
            "char*(*)(void*,Environment*,void*,void*)");
}

TEST_F(TovDeclarations, TokenTypesAreVoidPointersWhenTheHeaderLacksThemAndStaySo) {
  // Asked while no tovMToken is declared, so the answer is void*, and it is cached. The class
  // declared just below does not replace it; to get the header's type, the question must come
  // after the declaration.
  FeType *m = tovMethodTokenType(state());
  EXPECT_EQ(std::string(m->declText()), "void*");
  auto *cls = static_cast<FeClassType *>(
      feKeepMadeType(std::make_unique<FeClassType>(id("tovMToken"), 76)));
  feDeclareTypeName(id("tovMToken"), cls, nullptr);
  EXPECT_EQ(tovMethodTokenType(state()), m);
  // A header that declared the data token before it was asked for gives its type.
  auto *data = static_cast<FeClassType *>(
      feKeepMadeType(std::make_unique<FeClassType>(id("tovDToken"), 76)));
  feDeclareTypeName(id("tovDToken"), data, nullptr);
  EXPECT_EQ(tovDataTokenType(state()), data);
}

TEST_F(TovDeclarations, CachedTypes) {
  // The two arrays are kept apart from each other, while repeated calls for one of them return the
  // same object.
  EXPECT_NE(tovCharArrayType36a(state()), tovCharArrayType36b(state()));
  EXPECT_EQ(tovCharArrayType36a(state()), tovCharArrayType36a(state()));
  EXPECT_EQ(std::string(tovCharArrayType20(state())->declText()), "char[20]");
  EXPECT_EQ(tovClassPtrType(state()), tovClassPtrType(state()));
  EXPECT_EQ(std::string(tovAssignCtrlPtrType(state())->declText()), "tovAssignCtrl*");
  // The class object the array helpers take is the one behind `TOVClass *`.
  EXPECT_EQ(tovClassType()->pointerTo(), tovClassPtrType(state()));
}

TEST_F(TovDeclarations, AClassPointerUsesTheClassAlreadyUnderTheTag) {
  // Declared before the first request, so the support has to find this class under the name
  // instead of making its own. Comparing pointers works because pointer types to one class are
  // shared.
  auto *mine = static_cast<FeClassType *>(
      feKeepMadeType(std::make_unique<FeClassType>(id("TOVObject"), 68)));
  feDeclareTypeName(id("TOVObject"), mine, nullptr);
  EXPECT_EQ(tovObjectPtrType(state()), FeType::pointerTo(mine, nullptr));
}

} // namespace
} // namespace orx::fe
