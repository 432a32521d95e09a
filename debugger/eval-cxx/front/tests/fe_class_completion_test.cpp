// The finishing of a class definition over classes without a symbol source: inherited bindings,
// ambiguity, hidden virtual functions, final overriders and nested classes never defined.
#include "../src/declarations/fe_class_completion.h"
#include "fakes/fe_defined_types.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Builds small class hierarchies by hand and finishes them in the order a definition would:
// members are entered, bases recorded, inheritMembers brings in the base bindings, and
// checkCompleted reports what is wrong. The tests then read the member lists and the recorded
// messages. Message texts are replaced by "text" plus the number, so an insert shows which text
// was chosen. Settings, message groups and text source are global and are reset around each test.
// Tear-down clears the pointer to the fixture's groups, then destroys the classes from the last
// created to the first, so a base must be created before the classes derived from it.
struct ClassCompletionTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::vector<std::unique_ptr<FeClassType>> classes;
  std::vector<std::unique_ptr<FeEnumeratorType>> enumerators;
  FeMessageTextSource previousTexts;
  FeMessageGroups groups;

  void SetUp() override {
    feScopeSettings() = FeScopeSettings{};
    feParserContext() = FeParserContext{};
    feMessageGroups() = nullptr;
    previousTexts = feSetMessageTextSource([](int n) { return "text" + std::to_string(n); });
  }
  void TearDown() override {
    feMessageGroups() = nullptr;
    while (!classes.empty()) // derived classes first
      classes.pop_back();
    feTearDownFileLevel();
    feSetMessageTextSource(previousTexts);
    feParserContext() = FeParserContext{};
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  FeClassType *cls(const char *name) { return testing::definedClass(classes, name); }
  // Records the base and nothing more. Its members become visible in the derived class when
  // inheritMembers runs, so they have to be entered before that.
  static void derive(FeClassType *derived, FeClassType *base, bool isVirtual = false) {
    derived->bases.push_back(FeBaseEntry{base, 0, isVirtual ? 1u : 0u});
  }
  FeDecl *member(FeClassType *c, const char *name) {
    auto d = std::make_unique<FeMemberVarDecl>(id(name), c);
    d->type = feBuiltinType('i');
    // Ownership passes to the class with the binding; the returned pointer is for comparing.
    FeDecl *p = d.release();
    feEnterDecl(p, c, false, kFeBindDeclared);
    return p;
  }
  // The letter picks the type of the single parameter, so two methods of one name can match ('i'
  // and 'i') or differ ('i' and 'd'). With replace set, the new declaration takes over an existing
  // binding of that name.
  FeFunctionDecl *method(FeClassType *c, const char *name, char param, uint32_t flags = 0,
                         bool replace = false) {
    auto d = std::make_unique<FeFunctionDecl>(id(name), c);
    FeFunctionType *t = feNewFunctionType(feBuiltinType('v'));
    t->params.push_back(FeParamEntry{feBuiltinType(param)});
    d->type = t;
    d->flags |= flags;
    FeFunctionDecl *p = d.release();
    feEnterDecl(p, c, replace, kFeBindDeclared);
    return p;
  }
  // Keeps the order of the list, which lets the tests tell which base a binding came from.
  static std::vector<FeBinding *> named(const FeBindingList &list, const char *name) {
    std::vector<FeBinding *> out;
    for (FeBinding *b = list.head; b; b = b->link)
      if (b->decl && std::string(b->decl->ident->text) == name)
        out.push_back(b);
    return out;
  }
  void firstSwitchOn() {
    groups.switches[0] = 1;
    feMessageGroups() = &groups;
  }
};

TEST_F(ClassCompletionTest, AMemberOfTwoBasesIsAmbiguousEachNamingTheOther) {
  FeClassType *b1 = cls("B1");
  FeClassType *b2 = cls("B2");
  FeClassType *d = cls("D");
  FeDecl *x1 = member(b1, "x");
  FeDecl *x2 = member(b2, "x");
  derive(d, b1);
  derive(d, b2);
  d->inheritMembers();
  const std::vector<FeBinding *> xs = named(d->members, "x");
  ASSERT_EQ(xs.size(), 2u);
  // The bindings stand in the order of the bases, B1 before B2.
  EXPECT_EQ(xs[0]->decl, x1);
  EXPECT_EQ(xs[1]->decl, x2);
  for (FeBinding *b : xs) {
    EXPECT_TRUE(b->flags & kFeBindAmbiguous);
    EXPECT_EQ(b->kind, kFeBindViaNonVirtualBases);
  }
  // The records point crosswise: the binding from B1 names B2 and its x, and the other way round.
  EXPECT_EQ(feAmbiguityScope(xs[0]), b2);
  EXPECT_EQ(feAmbiguityDecl(xs[0]), x2);
  EXPECT_EQ(feAmbiguityScope(xs[1]), b1);
  EXPECT_EQ(feAmbiguityDecl(xs[1]), x1);
  // Both are found through the identifier in D.
  EXPECT_EQ(id("x")->findOrdinary(d), xs[1]);

  // Reported once, and only with the first switch on.
  d->checkCompleted();
  EXPECT_TRUE(diagnostics.reports.empty());
  firstSwitchOn();
  d->checkCompleted();
  // Two bindings are marked, but the pair gives one message: the member, its class, then the other
  // class.
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3110});
  EXPECT_EQ(diagnostics.insert(0, 0), "B1::x");
  EXPECT_EQ(diagnostics.insert(0, 1), "B1");
  EXPECT_EQ(diagnostics.insert(0, 2), "B2");
}

TEST_F(ClassCompletionTest, AMemberOfAVirtualCommonBaseIsOneEntity) {
  FeClassType *a = cls("A");
  FeClassType *b1 = cls("B1");
  FeClassType *b2 = cls("B2");
  FeClassType *d = cls("D");
  FeDecl *x = member(a, "x");
  derive(b1, a, true);
  derive(b2, a, true);
  // B1 and B2 must inherit first, because D is to get x through them and it comes from A.
  b1->inheritMembers();
  b2->inheritMembers();
  const std::vector<FeBinding *> inB1 = named(b1->members, "x");
  ASSERT_EQ(inB1.size(), 1u);
  EXPECT_EQ(inB1[0]->kind, kFeBindViaVirtualBase);
  EXPECT_EQ(inB1[0]->virtualBase(), a);
  derive(d, b1);
  derive(d, b2);
  d->inheritMembers();
  const std::vector<FeBinding *> xs = named(d->members, "x");
  // Both paths lead to the same x in the one shared A, so they fall together into one binding and
  // nothing is ambiguous.
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_EQ(xs[0]->decl, x);
  EXPECT_EQ(xs[0]->kind, kFeBindViaVirtualBase);
  EXPECT_EQ(xs[0]->virtualBase(), a);
  EXPECT_FALSE(xs[0]->flags & kFeBindAmbiguous);
  firstSwitchOn();
  d->checkCompleted();
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(ClassCompletionTest, AClassOwnMemberHidesTheBaseOne) {
  FeClassType *b = cls("B");
  FeClassType *d = cls("D");
  member(b, "x");
  // Entered before inheritMembers, so the name is taken when x of B would come in.
  FeDecl *own = member(d, "x");
  derive(d, b);
  d->inheritMembers();
  const std::vector<FeBinding *> xs = named(d->members, "x");
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_EQ(xs[0]->decl, own);
}

TEST_F(ClassCompletionTest, TagsOfTwoBasesAreAmbiguousToo) {
  FeClassType *b1 = cls("B1");
  FeClassType *b2 = cls("B2");
  FeClassType *d = cls("D");
  for (FeClassType *c : {b1, b2}) {
    auto t = std::make_unique<FeTypeDecl>(id("T"), c);
    t->type = feBuiltinType('i');
    t->flags |= kFeDeclTypedefName;
    feAddDeclBinding(t.release(), c, false, kFeBindDeclared);
  }
  derive(d, b1);
  derive(d, b2);
  d->inheritMembers();
  const std::vector<FeBinding *> ts = named(d->tagMembers, "T");
  // Type names are kept in tagMembers, apart from the ordinary members, but get the same marks and
  // the same single message.
  ASSERT_EQ(ts.size(), 2u);
  EXPECT_TRUE(ts[0]->flags & kFeBindAmbiguous);
  EXPECT_TRUE(ts[1]->flags & kFeBindAmbiguous);
  EXPECT_EQ(feAmbiguityScope(ts[0]), b2);
  EXPECT_EQ(feAmbiguityScope(ts[1]), b1);
  firstSwitchOn();
  d->checkCompleted();
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3110});
}

TEST_F(ClassCompletionTest, ABaseMemberNamedLikeTheDerivedClassIsReportedAndNotInherited) {
  FeClassType *b = cls("B");
  FeClassType *d = cls("D");
  // The fixture holds the enumerator type because the declaration only points to it and is
  // destroyed later, with its class.
  enumerators.push_back(std::make_unique<FeEnumeratorType>(id("D")));
  auto e = std::make_unique<FeVarDecl>(id("D"), b);
  e->type = enumerators.back().get();
  feEnterDecl(e.release(), b, false, kFeBindDeclared);
  derive(d, b);
  d->inheritMembers();
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3244});
  EXPECT_EQ(diagnostics.insert(0, 0), "B");
  EXPECT_EQ(diagnostics.insert(0, 1), "D");
  EXPECT_EQ(diagnostics.insert(0, 2), "B");
  EXPECT_TRUE(named(d->members, "D").empty());

  FeClassType *c = cls("C");
  FeClassType *e2 = cls("E");
  method(c, "E", 'i');
  derive(e2, c);
  diagnostics.clear();
  e2->inheritMembers();
  // A function with the derived class's name has a message of its own, 3303, where the enumerator
  // gave 3244.
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3303});
  EXPECT_EQ(diagnostics.insert(0, 1), "E");
  EXPECT_TRUE(named(e2->members, "E").empty());
}

TEST_F(ClassCompletionTest, AHidingMemberThatOverridesNothingIsReported) {
  FeClassType *b = cls("B");
  FeClassType *d = cls("D");
  const FeFunctionDecl *byDouble = method(b, "f", 'd', kFeDeclVirtual);
  // P and Q are no bases of D. The check is called directly with a binding and a virtual function,
  // so no derivation is needed.
  const FeFunctionDecl *pure = method(cls("P"), "f", 'd', kFeDeclVirtual | kFeDeclPure);
  const FeFunctionDecl *byInt = method(cls("Q"), "f", 'i', kFeDeclVirtual);
  FeFunctionDecl *own = method(d, "f", 'i');
  FeBinding *binding = id("f")->findOrdinary(d);
  ASSERT_EQ(binding->decl, own);

  feCheckHiddenVirtual(binding, byDouble);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3293});
  EXPECT_EQ(diagnostics.insert(0, 0), own->printName(true));
  // The second insert is itself a message text: 3043 for an ordinary virtual function, 3073 for a
  // pure one, which also marks D as abstract.
  EXPECT_EQ(diagnostics.insert(0, 1), "text3043");
  EXPECT_EQ(diagnostics.insert(0, 2), byDouble->printName(true));
  EXPECT_FALSE(d->abstractMark);

  diagnostics.clear();
  feCheckHiddenVirtual(binding, pure);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3293});
  EXPECT_EQ(diagnostics.insert(0, 1), "text3073");
  EXPECT_TRUE(d->abstractMark);

  diagnostics.clear();
  feCheckHiddenVirtual(binding, byInt);
  // f(int) against f(int) has matching parameters and so overrides instead of hiding.
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(ClassCompletionTest, AnImplicitCopyAssignmentHidingAVirtualOneIsNotReported) {
  FeClassType *b = cls("B");
  FeClassType *d = cls("D");
  const char *assign = feOperatorIdent(173)->text;
  const FeFunctionDecl *virtualAssign = method(b, assign, 'd', kFeDeclVirtual);
  // The parameters differ as in the reported case before; the implicit flag is what keeps this one
  // silent.
  method(d, assign, 'i', kFeDeclImplicit);
  feCheckHiddenVirtual(feOperatorIdent(173)->findOrdinary(d), virtualAssign);
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(ClassCompletionTest, CompletionChecksTheVirtualFunctionsAMemberHides) {
  FeClassType *b = cls("B");
  FeClassType *d = cls("D");
  method(b, "g", 'd', kFeDeclVirtual);
  derive(d, b);
  // Inheriting comes before D declares its own g here, the reverse of the simple hiding test, so
  // that there is an inherited binding to replace.
  d->inheritMembers();
  ASSERT_EQ(named(d->members, "g").size(), 1u);
  // D's own g replaces the inherited binding and keeps what it hides.
  method(d, "g", 'i', 0, true);
  ASSERT_EQ(named(d->members, "g").size(), 1u);
  d->classFlags |= 0x1000000; // a table pointer: the walk runs without the first switch
  d->checkCompleted();
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3293});
}

TEST_F(ClassCompletionTest, TwoFinalOverridersThroughOneVirtualBaseAreReported) {
  FeClassType *a = cls("A");
  FeClassType *b1 = cls("B1");
  FeClassType *b2 = cls("B2");
  FeClassType *d = cls("D");
  FeFunctionDecl *v = method(a, "h", 'i', kFeDeclVirtual);
  FeFunctionDecl *f = method(b1, "h", 'i', kFeDeclVirtual);
  FeFunctionDecl *g = method(b2, "h", 'i', kFeDeclVirtual);
  // The overridden function of A is recorded by hand, once in each of the two lists, so the
  // conflict has to be found across them.
  f->overridesSameReturn.push_back({v, a});
  g->overridesCovariant.push_back({v, a});
  auto typeName = std::make_unique<FeTypeDecl>(id("D"), nullptr);
  typeName->position.line = 12;
  d->typeNameDecl = typeName.get();
  derive(d, b1);
  derive(d, b2);
  d->classFlags |= 0x1000000 | 0x40000000;
  d->inheritMembers();
  // Each base has its own h, so D inherits two different functions, both overriding the one in A.
  ASSERT_EQ(named(d->members, "h").size(), 2u);
  d->checkCompleted();
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3296});
  EXPECT_EQ(diagnostics.reports[0].position.line, 12u);
  EXPECT_EQ(diagnostics.insert(0, 0), f->printName(true));
  EXPECT_EQ(diagnostics.insert(0, 1), g->printName(true));
  EXPECT_EQ(diagnostics.insert(0, 2), "A");
  d->typeNameDecl = nullptr;
}

// The conflict's message: one function reached twice gives 3297; through an object-model
// virtual base only the multiple-base switch gives 3789.
TEST_F(ClassCompletionTest, OverriderConflictsPickTheirMessage) {
  FeClassType *a = cls("A");
  FeClassType *b = cls("B");
  FeClassType *d = cls("D");
  FeFunctionDecl *f = method(b, "k", 'i', kFeDeclVirtual);
  FeFunctionDecl *p = method(cls("C"), "k", 'i', kFeDeclVirtual);
  // One function passed twice: the message names it and its class B, and the base A that was
  // passed does not appear.
  feReportOverriderConflict(f, f, *d, a);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3297});
  EXPECT_EQ(diagnostics.insert(0, 0), f->printName(true));
  EXPECT_EQ(diagnostics.insert(0, 1), "B");
  EXPECT_EQ(diagnostics.insert(0, 2), "<none>");
  diagnostics.clear();
  int marker = 0;
  // The address merely makes the field non-null and does not point to real class data. It is set
  // back to null before the class is destroyed.
  a->tovClassInfo = reinterpret_cast<FeTovClassData *>(&marker);
  feReportOverriderConflict(f, p, *d, a);
  // With such a base the conflict stays silent until the multiple-base switch is on; then 3789
  // names the base.
  EXPECT_TRUE(diagnostics.reports.empty());
  groups.switches[kFeMultipleBaseSwitch] = 1;
  feMessageGroups() = &groups;
  feReportOverriderConflict(f, p, *d, a);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3789});
  EXPECT_EQ(diagnostics.insert(0, 2), "A");
  a->tovClassInfo = nullptr;
}

TEST_F(ClassCompletionTest, ANestedClassNeverDefinedIsReportedAtItsDeclaration) {
  FeClassType *outer = cls("Outer");
  // These two belong to the test itself, not to the list of classes, so they are destroyed when
  // the test body ends. That is why the list is cleared by hand below and not left to the
  // tear-down.
  auto inner = std::make_unique<FeClassType>(id("Inner"));
  auto shown = std::make_unique<FeClassType>(id("Shown"));
  FeClassType *done = cls("Done");
  auto nest = [&](const char *name, FeType *type, uint32_t flags) {
    auto t = std::make_unique<FeTypeDecl>(id(name), outer);
    t->type = type;
    t->flags |= flags;
    t->position.line = 7;
    feAddDeclBinding(t.release(), outer, false, kFeBindDeclared);
  };
  nest("Inner", inner.get(), 0);
  nest("Alias", shown.get(), kFeDeclTypedefName); // a typedef does not own the class
  nest("Done", done, 0);
  outer->checkCompleted();
  // Of the three nested names just Inner is reported: Alias is a typedef, and Done has been
  // defined.
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3316});
  EXPECT_EQ(diagnostics.reports[0].position.line, 7u);
  EXPECT_EQ(diagnostics.insert(0, 0), "Inner");
  classes.clear(); // the nested classes outlive their declarations
}

TEST_F(ClassCompletionTest, TheDefinitionRecordLivesWhileTheBodyIsRead) {
  FeClassType *c = cls("C");
  c->setDefinitionRecord(true);
  ASSERT_NE(c->definitionRecord, nullptr);
  FeClassDefinitionRecord *record = c->definitionRecord.get();
  EXPECT_EQ(record->cls, c);
  EXPECT_EQ(record->positions[1].line, 0);
  c->setDefinitionRecord(true); // kept
  EXPECT_EQ(c->definitionRecord.get(), record);
  // Gives the record something to own, so that dropping it is tried with a filled buffer too.
  record->buffers[1] = std::make_unique<char[]>(8);
  c->setDefinitionRecord(false);
  EXPECT_EQ(c->definitionRecord, nullptr);
}

} // namespace
} // namespace orx::fe
