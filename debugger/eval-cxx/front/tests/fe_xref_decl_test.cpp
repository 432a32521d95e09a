// Cross-reference entries of declarations: which declarations get one, copies, and the end of a
// declaration; the class-context message of temporaries.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <gtest/gtest.h>

#include <memory>

namespace orx::fe {
namespace {

// Follows a cross-reference entry from the binding of its declaration through copying to
// destruction, and checks which messages a temporary of class type brings. Settings, parser
// context and message counts are global, so the fixture resets them on both sides of a test and
// turns cross-referencing on. Declarations are handed over as raw pointers to the scope they are
// entered in, and the file level is torn down while the identifier tables and the shared int type
// still exist.
struct XrefDeclTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  FeType intType;
  void SetUp() override {
    feScopeSettings() = FeScopeSettings{};
    feScopeSettings().crossReference = true;
    feParserContext() = FeParserContext{};
    // Message 3321 is given once per count, so a count left by another test would change the
    // numbers expected here.
    feResetMessageCounts();
  }
  void TearDown() override {
    // File-level declarations point to intType, a member of this fixture, so they have to go
    // before the fixture does.
    feTearDownFileLevel();
    feScopeSettings() = FeScopeSettings{};
    feParserContext() = FeParserContext{};
    feResetMessageCounts();
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  FeDecl *sourceVar(const char *name, FeScope *scope) {
    // The result is owned by nobody until feEnterDecl binds it; after that the binding can destroy
    // it.
    auto d = std::make_unique<FeVarDecl>(id(name), scope);
    d->type = &intType;
    return d.release();
  }
};

TEST_F(XrefDeclTest, SourceDeclarationsGetOneEntryEach) {
  FeDecl *v = sourceVar("v", nullptr);
  feEnterDecl(v, nullptr, false, kFeBindDeclared);
  ASSERT_NE(v->xref, nullptr);
  // An entry points back through object for a variable and through typeName for a type. The other
  // pointer stays null, as the type T below shows the other way round.
  EXPECT_EQ(v->xref->object, v);
  EXPECT_EQ(v->xref->typeName, nullptr);
  EXPECT_EQ(feXrefListHead(), v->xref);

  // a second binding of the same declaration makes no second entry
  FeXrefEntry *first = v->xref;
  auto *block = std::make_unique<FeLocalScope>(1, nullptr).release();
  // The test holds its own count on the block, so the block lasts until the feRelease at the end,
  // after the declarations and checks that use it.
  feRetain(block);
  feEnterDecl(v, block, false, kFeBindDeclared);
  EXPECT_EQ(v->xref, first);
  EXPECT_EQ(feXrefListHead(), first);

  auto t = std::make_unique<FeTypeDecl>(id("T"), nullptr);
  FeTypeDecl *tp = t.release();
  feAddDeclBinding(tp, nullptr, false, kFeBindDeclared);
  ASSERT_NE(tp->xref, nullptr);
  EXPECT_EQ(tp->xref->typeName, tp);
  EXPECT_EQ(tp->xref->object, nullptr);
  EXPECT_EQ(tp->xref->link, first); // newest first

  // compiler-made declarations, suppressed cross-referencing, functions of local scopes: none
  EXPECT_EQ(feDeclareVariable(id("made"), &intType, nullptr, false, true)->decl->xref, nullptr);
  // Suppression wins although crossReference itself is still on.
  feScopeSettings().crossReferenceSuppressed = true;
  FeDecl *quiet = sourceVar("quiet", nullptr);
  feEnterDecl(quiet, nullptr, false, kFeBindDeclared);
  EXPECT_EQ(quiet->xref, nullptr);
  feScopeSettings().crossReferenceSuppressed = false;
  auto *localFunction = std::make_unique<FeFunctionDecl>(id("lf"), block).release();
  // The same kind of declaration is entered in a block and then at the file level, so the scope
  // alone accounts for the difference in the result.
  feEnterDecl(localFunction, block, false, kFeBindDeclared);
  EXPECT_EQ(localFunction->xref, nullptr);
  auto *fileFunction = std::make_unique<FeFunctionDecl>(id("ff"), nullptr).release();
  feEnterDecl(fileFunction, nullptr, false, kFeBindDeclared);
  EXPECT_NE(fileFunction->xref, nullptr);
  feScopeSettings().crossReference = false;
  FeDecl *off = sourceVar("off", nullptr);
  feEnterDecl(off, nullptr, false, kFeBindDeclared);
  EXPECT_EQ(off->xref, nullptr);
  feScopeSettings().crossReference = true;
  // The block is closed while the count held here still keeps it alive; the release comes last.
  block->close();
  feRelease(block);
}

TEST_F(XrefDeclTest, ACopyIsNotCompletedAndHasItsOwnEntry) {
  auto *original = std::make_unique<FeMemberVarDecl>(id("m"), nullptr).release();
  original->type = &intType;
  original->setMemberOffset(12);
  feEnterDecl(original, nullptr, false, kFeBindDeclared);
  original->complete();
  ASSERT_NE(original->xref, nullptr);
  // The copy is a local object that is never entered in a scope, so its entry must come from
  // copying. That entry has to point to the copy, or two entries would describe the original.
  FeMemberVarDecl copy(*original);
  EXPECT_FALSE(copy.isCompleted());
  EXPECT_EQ(copy.memberOffset(), 12u);
  ASSERT_NE(copy.xref, nullptr);
  EXPECT_NE(copy.xref, original->xref);
  EXPECT_EQ(copy.xref->object, &copy);
  EXPECT_EQ(original->xref->object, original);
  // without an entry the copy gets none
  FeVarDecl plain(id("p"), nullptr);
  FeVarDecl plainCopy(plain);
  EXPECT_EQ(plainCopy.xref, nullptr);
}

TEST_F(XrefDeclTest, AnEntryOutlivesItsDeclaration) {
  FeDecl *v = sourceVar("gone", nullptr);
  FeBinding *b = feEnterDecl(v, nullptr, false, kFeBindDeclared);
  FeXrefEntry *entry = v->xref;
  ASSERT_NE(entry, nullptr);
  // The binding leaves the table first, because the test destroys it itself and the later
  // tear-down must not meet it again. Unbinding with true destroys the declaration but not the
  // binding, which the unique_ptr below then frees.
  feFileLevel().ordinary.remove(b);
  b->unbind(true); // destroys the declaration
  std::unique_ptr<FeBinding> binding(b);
  // The entry lives on, so its pointer to the destroyed declaration has to be cleared.
  EXPECT_EQ(entry->object, nullptr);
  EXPECT_TRUE(entry->marks & 0x04);

  auto *t = std::make_unique<FeTypeDecl>(id("Gone"), nullptr).release();
  feAddDeclBinding(t, nullptr, false, kFeBindDeclared);
  FeXrefEntry *typeEntry = t->xref;
  // Here the tear-down destroys the declaration. The entry was fetched beforehand, since t can no
  // longer be read afterwards.
  feTearDownFileLevel();
  EXPECT_EQ(typeEntry->typeName, nullptr);
  EXPECT_TRUE(typeEntry->marks & 0x04);
}

TEST_F(XrefDeclTest, TemporaryInAMarkedClassContext) {
  feScopeSettings().crossReference = false;
  FeClassType k(id("K"));
  FeSrcPos at;
  at.line = 9;
  at.column = 4;
  feDeclareTemporary(&k, nullptr, at);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3350});
  diagnostics.clear();

  // Message 3350 comes with each temporary in this test, so the number after it is what the class
  // context decides.
  feParserContext().classContextMarked = true;
  feDeclareTemporary(&k, nullptr, at);
  ASSERT_EQ(diagnostics.numbers(), (std::vector<int>{3350, 3151}));
  // The first index picks the report and the second the insert, so these are the two inserts of
  // 3151.
  EXPECT_EQ(diagnostics.insert(1, 0), "static");
  EXPECT_EQ(diagnostics.insert(1, 1), "K");
  EXPECT_EQ(diagnostics.reports[1].position.line, 9u);
  diagnostics.clear();

  // The context is still marked, so the missing 3151 is due to the position alone.
  FeSrcPos made; // line 0: made by the front end
  feDeclareTemporary(&k, nullptr, made);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3350});
  diagnostics.clear();

  FeClassType abstract(id("A"));
  abstract.abstractMark = true;
  // For an abstract class 3321 takes the place of the context message instead of being added to
  // it.
  feDeclareTemporary(&abstract, nullptr, at);
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3350, 3321}));
  diagnostics.clear();
  feDeclareTemporary(&abstract, nullptr, at); // reported once: now the context message
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3350, 3151}));
}

} // namespace
} // namespace orx::fe
