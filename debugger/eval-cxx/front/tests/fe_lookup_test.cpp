// Scopes, bindings and lookup, with the fixture symbol source.
#include "fakes/fe_fixture_symbols.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace orx::fe {
namespace {

// Fixture for tests that work on process-wide state: the file level, the scope settings, the
// message counts and the type decoder. SetUp resets the settings and counts and installs the
// decoder; TearDown empties the file level and removes the decoder. The types and identifier
// tables are members, so they are still alive while TearDown runs and bindings that refer to them
// are torn down.
struct LookupTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::map<std::string, std::unique_ptr<FeType>> types;
  std::vector<std::unique_ptr<FeClassType>> classes;

  void SetUp() override {
    feScopeSettings() = FeScopeSettings{};
    feResetMessageCounts();
    // The decoder captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    feTypeDecoder() = [this](const char *encoded) { return typeOf(encoded); };
  }
  void TearDown() override {
    classes.clear();
    feTearDownFileLevel();
    feTypeDecoder() = nullptr;
    feResetMessageCounts();
  }
  // Nothing is decoded: each distinct spelling gets one blank type, made on first request. Equal
  // spellings therefore give the same pointer, which lets the tests compare types by address.
  FeType *typeOf(const std::string &encoded) {
    auto &t = types[encoded];
    if (!t)
      t = std::make_unique<FeType>();
    return t.get();
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  // The fixture owns the class until TearDown. A null source means there are no records from which
  // its members could be declared on lookup.
  FeClassType *makeClass(const char *name, FeSymbolNode *source) {
    classes.push_back(std::make_unique<FeClassType>(id(name)));
    classes.back()->symbolSource = source;
    return classes.back().get();
  }
  // A local scope owned by the test (held by one count).
  FeLocalScope *makeLocal(FeScope *enclosing) {
    // The object belongs to its count from here on, so a test that makes a scope must end with a
    // matching feRelease.
    auto *s = std::make_unique<FeLocalScope>(1, enclosing).release();
    feRetain(s);
    return s;
  }
};

TEST_F(LookupTest, OrdinaryNameHidesTagOfTheSameScope) {
  FeBinding *tag = feDeclareTypeName(id("x"), typeOf("T"), nullptr);
  FeBinding *var = feDeclareVariable(id("x"), typeOf("i"), nullptr, false, true);
  // Starting at -1, the indicator shows by its 0 that the lookup wrote it. The tag stays reachable
  // through the tag lookups although the variable hides it from this one.
  int indicator = -1;
  EXPECT_EQ(id("x")->findInScope(nullptr, &indicator), var);
  EXPECT_EQ(indicator, 0);
  EXPECT_EQ(id("x")->findTag(nullptr), tag);
  EXPECT_EQ(id("x")->lookupTagOutward(nullptr), tag);
  EXPECT_TRUE(var->isOrdinary());
  EXPECT_TRUE(tag->isTag());
  EXPECT_EQ(var->decl->storageClass(), kFeExtern);
}

TEST_F(LookupTest, BlockBindingHidesTheFileOneUntilUnbound) {
  FeBinding *file = feDeclareVariable(id("v"), typeOf("i"), nullptr, false, true);
  FeLocalScope *outer = makeLocal(nullptr);
  FeLocalScope *block = makeLocal(outer);
  FeBinding *inner = feDeclareVariable(id("v"), typeOf("c"), block, false, true);
  // The same call gives a variable automatic storage in a block, but external storage at file
  // level.
  EXPECT_EQ(inner->decl->storageClass(), kFeAuto);
  int tag = -1;
  EXPECT_EQ(id("v")->lookupOutward(block, &tag), inner);
  // Lookup only goes outward: starting from the outer scope it does not see the inner block's
  // binding and reaches the file level.
  EXPECT_EQ(id("v")->lookupOutward(outer, &tag), file);
  // The order matters: the binding leaves the block's list, then its identifier, and only then is
  // it freed. Freed earlier, it would still be pointed at by one of them.
  ASSERT_TRUE(block->bindings.remove(inner));
  inner->unbind(true);
  std::unique_ptr<FeBinding> gone(inner);
  EXPECT_EQ(inner->decl, nullptr); // the declaration went with its last binding
  EXPECT_EQ(id("v")->lookupOrdinaryOutward(block), file);
  gone.reset();
  // The test's own count is the only one left, so neither the binding nor its declaration still
  // holds the block.
  EXPECT_EQ(block->refCount, 1);
  feRelease(block);
  feRelease(outer);
}

TEST_F(LookupTest, ParametersTakeTheirPositions) {
  FeLocalScope *fn = makeLocal(nullptr);
  feDeclareVariable(id("first"), typeOf("i"), fn, false, false);
  // Makes a parameter with its position set before it is entered, since feEnterDecl chooses the
  // place in the scope's list by that position.
  auto param = [&](const char *name, uint16_t position) {
    auto d = std::make_unique<FeParamDecl>(id(name), fn);
    d->position = position;
    return feEnterDecl(d.release(), fn, false, 0);
  };
  FeBinding *p3 = param("p3", 3);
  ASSERT_EQ(fn->bindings.head->link, p3); // only one binding before it: second
  // Position 2 puts p2 second, ahead of p3, although it is entered later: first, p2, p3. Entering
  // p1 then gives p1, first, p2, p3.
  FeBinding *p2 = param("p2", 2);
  EXPECT_EQ(fn->bindings.head->link, p2);
  EXPECT_EQ(p2->link, p3);
  EXPECT_EQ(fn->bindings.tail, p3);
  FeBinding *p1 = param("p1", 1);
  EXPECT_EQ(fn->bindings.head, p1);
  // The binding pointers above are dead after this call. The scope itself stays, held by the
  // test's count, until it is released.
  fn->close(); // the scope lets go of its bindings and declarations
  EXPECT_EQ(fn->bindings.head, nullptr);
  EXPECT_EQ(fn->refCount, 1);
  feRelease(fn);
}

TEST_F(LookupTest, WithoutASymbolSourceEveryStepAnswersNull) {
  ASSERT_EQ(feGlobalSymbolSource(), nullptr);
  FeClassType *c = makeClass("C", nullptr);
  // The block lies inside the class, so the outward lookups below pass through block, class and
  // file level, and have to come out null at each.
  FeLocalScope *block = makeLocal(c);
  int tag = -1;
  EXPECT_EQ(id("nowhere")->findOrdinary(nullptr), nullptr);
  EXPECT_EQ(id("nowhere")->findTag(nullptr), nullptr);
  EXPECT_EQ(id("nowhere")->findOrdinary(c), nullptr);
  EXPECT_EQ(id("nowhere")->lookupOutward(block, &tag), nullptr);
  EXPECT_EQ(id("nowhere")->lookupTagOutward(block), nullptr);
  feRelease(block);
}

TEST_F(LookupTest, FileLevelNameIsDeclaredOnceFromTheDebugInformation) {
  testing::FixtureSymbols symbols("var p P3Foo\n");
  // The first lookup finds no binding, asks the symbol source and enters what it gets at file
  // level. The second lookup finds that binding, so the source is asked for p just once.
  FeBinding *b = id("p")->lookupOrdinaryOutward(nullptr);
  ASSERT_NE(b, nullptr);
  auto *decl = dynamic_cast<FeMemberVarDecl *>(b->decl);
  ASSERT_NE(decl, nullptr);
  EXPECT_TRUE(decl->flags & kFeDeclDebuggee);
  EXPECT_EQ(decl->type, typeOf("P3Foo"));
  EXPECT_NE(decl->symbol, nullptr);
  EXPECT_EQ(id("p")->findOrdinary(nullptr), b);
  EXPECT_EQ(symbols.findVarCalls["p"], 1);
  EXPECT_EQ(feFileLevel().ordinary.head, b);
  EXPECT_EQ(id("q")->findOrdinary(nullptr), nullptr);
}

TEST_F(LookupTest, MemberGetsItsOffsetAndStaticMark) {
  testing::FixtureSymbols symbols("class Foo size 8\nmember a i @4\nmember s i @0 static\n");
  FeClassType *foo = makeClass("Foo", symbols.classNode("Foo"));
  FeBinding *a = id("a")->findOrdinary(foo);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->offset(), 4u);
  EXPECT_EQ(a->decl->memberOffset(), 4u);
  EXPECT_TRUE(a->isMember());
  EXPECT_FALSE(a->decl->hasInternalLinkage());
  FeBinding *s = id("s")->findOrdinary(foo);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->decl->storageClass(), kFeStatic);
  EXPECT_FALSE(s->decl->hasInternalLinkage()); // a static member
  // Members are bound as they are asked for and appended, so a, looked up first, stays at the head
  // after s is added.
  EXPECT_EQ(foo->members.head, a);
}

// A member the records give a width is a bit field as a declared one is; the others are not.
TEST_F(LookupTest, MemberWithAWidthIsMarkedABitField) {
  testing::FixtureSymbols symbols(
      "class Foo size 8\nmember a i @4\nmember f Ui @0 width 3 bit 5\n");
  FeClassType *foo = makeClass("Foo", symbols.classNode("Foo"));
  FeBinding *f = id("f")->findOrdinary(foo);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->decl->flags & kFeDeclBitField);
  EXPECT_EQ(f->decl->bitWidth(), 3);
  EXPECT_EQ(f->decl->bitOffset(), 5);
  EXPECT_TRUE(f->decl->flags & kFeDeclDebuggee);
  FeBinding *a = id("a")->findOrdinary(foo);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->decl->flags & kFeDeclBitField);
  // A width of -1 means the member is not a bit field, so callers must not take the number as a
  // size without checking.
  EXPECT_EQ(a->decl->bitWidth(), -1);
}

// D derives from B1 and B2; B1 and B2 reach V1 and V2.
struct InheritanceTest : LookupTest {
  std::unique_ptr<testing::FixtureSymbols> symbols;
  // The symbols must be set before the first call, because the class node is read from them.
  FeClassType *node(const char *name) { return makeClass(name, symbols->classNode(name)); }
};

TEST_F(InheritanceTest, TwoDifferentVirtualBasesMakeOneAmbiguousBinding) {
  symbols = std::make_unique<testing::FixtureSymbols>(
      "class V1 size 4\nmember m i @0\nclass V2 size 8\nmember m i @4\n"
      "class D size 16\n");
  FeClassType *v1 = node("V1"), *v2 = node("V2"), *d = node("D");
  // Each base is given as its class, its offset and a mark that is 1 for a virtual base. Here D
  // has both V1 and V2 as virtual bases, and each has its own m.
  d->bases = {{v1, 0, 1}, {v2, 8, 1}};
  // An ambiguous name does not come back as null. The lookup returns one binding with the
  // ambiguity flag set, and a record attached to it names the second class, so callers have to
  // test the flag.
  FeBinding *m = id("m")->findOrdinary(d);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->flags & kFeBindAmbiguous);
  EXPECT_EQ(m->kind, kFeBindViaVirtualBase);
  FeAmbiguityRecord *r = feAmbiguityOf(m);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->secondClass, v2);
  EXPECT_EQ(r->link, nullptr); // one record
  const int asked = symbols->findVarCalls["m"];
  EXPECT_EQ(id("m")->findOrdinary(d), m);
  EXPECT_EQ(symbols->findVarCalls["m"], asked); // cached: the bases were not asked again
}

TEST_F(InheritanceTest, OneVirtualBaseTwiceIsNotAmbiguous) {
  symbols = std::make_unique<testing::FixtureSymbols>(
      "class V size 8\nmember m i @4\nclass L size 12\nclass R size 12\nclass D size 24\n");
  FeClassType *v = node("V"), *l = node("L"), *r = node("R"), *d = node("D");
  // D reaches V through both L and R, but a virtual base exists once in the object, so both paths
  // lead to the same m and there is no conflict.
  l->bases = {{v, 4, 1}};
  r->bases = {{v, 4, 1}};
  d->bases = {{l, 0, 0}, {r, 12, 0}};
  FeBinding *m = id("m")->findOrdinary(d);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->flags & kFeBindAmbiguous);
  EXPECT_EQ(m->kind, kFeBindViaVirtualBase);
  EXPECT_EQ(m->virtualBase(), v);
  // The base offsets on the way, 4 for V and 0 or 12 for L and R, are not added, since where a
  // virtual base lies is not fixed by the path.
  EXPECT_EQ(m->offset(), 4u); // the member's offset in the virtual base
  EXPECT_EQ(feAmbiguityOf(m), nullptr);
}

TEST_F(InheritanceTest, NonVirtualPathAddsTheBaseOffset) {
  symbols = std::make_unique<testing::FixtureSymbols>(
      "class A size 8\nclass B size 8\nmember m i @4\nclass C size 16\n");
  FeClassType *a = node("A"), *b = node("B"), *c = node("C");
  // A lies at 0 and has no m; B lies at 8 and has m at 4, so the inherited binding gets 8 + 4 =
  // 12.
  c->bases = {{a, 0, 0}, {b, 8, 0}};
  FeBinding *m = id("m")->findOrdinary(c);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->kind, kFeBindViaNonVirtualBases);
  EXPECT_EQ(m->offset(), 12u);
  EXPECT_TRUE(m->isInherited());
  // The inherited binding shares the declaration of B's own binding; the offset adjusted for C is
  // kept in the binding, not in the declaration.
  EXPECT_EQ(m->decl, id("m")->findOrdinary(b)->decl);
  EXPECT_EQ(dynamic_cast<FeBaseMemberBinding *>(m) != nullptr, true);
}

TEST_F(LookupTest, RedeclarationMessages) {
  feDeclareVariable(id("twice"), typeOf("i"), nullptr, false, true);
  // This declaration is only checked, never entered, so it can live on the stack. Its position is
  // set because the first report is expected to carry it.
  FeVarDecl again(id("twice"), nullptr);
  again.position.line = 7;
  again.position.column = 3;
  EXPECT_FALSE(feCheckRedeclaration(&again, nullptr));
  ASSERT_EQ(diagnostics.numbers(), (std::vector<int>{3023, 3378}));
  EXPECT_EQ(diagnostics.insert(0, 0), "twice");
  EXPECT_EQ(diagnostics.insert(1, 1), "twice"); // the earlier declaration
  EXPECT_EQ(diagnostics.reports[0].position.line, 7u);
  diagnostics.clear();

  // a name the class used from an enclosing scope
  FeClassType *c = makeClass("K", nullptr);
  FeBinding *outer = feDeclareVariable(id("used"), typeOf("i"), nullptr, false, true);
  feRecordUse(outer, c);
  FeMemberVarDecl member(id("used"), c);
  // The use is reported, yet the answer is true, unlike the real redeclaration above: a caller may
  // go on and enter the member.
  EXPECT_TRUE(feCheckRedeclaration(&member, c));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3223});
  diagnostics.clear();

  // an inherited binding with flag bit 3
  FeMemberVarDecl base(id("inh"), nullptr);
  // Entered by hand as if inherited, so no base class is needed. The declaration is on the stack,
  // which decides how the binding is removed at the end of the test.
  FeBinding *inherited = feEnterDecl(&base, c, false, kFeBindViaNonVirtualBases);
  inherited->flags |= kFeBindNoInheritTagTest;
  FeMemberVarDecl clash(id("inh"), c);
  EXPECT_FALSE(feCheckRedeclaration(&clash, c));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3234});
  // without the bit an inherited binding does not count
  inherited->flags = 0;
  EXPECT_TRUE(feCheckRedeclaration(&clash, c));
  c->members.remove(inherited);
  // Passing false leaves the declaration alone, as it belongs to the stack. The binding has to go
  // here, before that declaration leaves scope and TearDown destroys the class.
  inherited->unbind(false);
  std::unique_ptr<FeBinding> gone(inherited);
}

TEST_F(LookupTest, EnclosingClassByItsNameOrATypeName) {
  FeClassType *k = makeClass("K", nullptr);
  FeLocalScope *inside = makeLocal(k);
  EXPECT_EQ(feEnclosingClassOf(id("K"), inside, false), k);
  EXPECT_EQ(feEnclosingClassOf(id("other"), inside, false), nullptr);
  feDeclareTypeName(id("Alias"), k, nullptr); // a tag naming the same class
  // With true as the last argument, a tag that names the enclosing class is accepted too; with
  // false only the class's own name matches.
  EXPECT_EQ(feEnclosingClassOf(id("Alias"), inside, true), k);
  EXPECT_EQ(feEnclosingClassOf(id("Alias"), inside, false), nullptr);
  EXPECT_EQ(feEnclosingClassOf(id("K"), nullptr, false), nullptr);
  auto r = std::make_unique<FeMemberOrderRecord>();
  // The raw pointer is taken first because feAppendMember receives the record itself. As the only
  // record it must become both head and tail.
  FeMemberOrderRecord *p = r.get();
  feAppendMember(r.release(), k);
  EXPECT_EQ(k->memberOrder, p);
  EXPECT_EQ(k->memberOrderTail, p);
  inside->close();
  feRelease(inside);
}

// Repeats a whole session many times with its own identifier tables, filling the file level, a
// block and the pending list. A leak checker would see what a cycle leaves behind; the checks at
// the end show that the file level's lists are empty.
TEST_F(LookupTest, StateCyclesLeaveOnlyArenaBlocks) {
  for (int cycle = 0; cycle < 1000; ++cycle) {
    FeIdentTables fresh;
    FeIdentTables *previous = feSetIdentTables(&fresh);
    {
      testing::FixtureSymbols symbols("var a P3Foo\nvar b i\nvar c c\n");
      for (const char *n : {"a", "b", "c"})
        ASSERT_NE(identLookup(n, -1, true)->findOrdinary(nullptr), nullptr);
      FeLocalScope *block = makeLocal(nullptr);
      FeBinding *local =
          feDeclareVariable(identLookup("loc", -1, true), nullptr, block, false, true);
      // The declaration is now reachable through its binding and through the block's queue, and
      // closing the block has to deal with both.
      feQueueDeclInOwner(local->decl, block);
      feDeclareTypeName(identLookup("T", -1, true), nullptr, nullptr);
      // This declaration has no binding, so it can only be reached through the pending list, which
      // the file level's teardown empties.
      feAppendPendingDecl(
          std::make_unique<FeVarDecl>(identLookup("pend", -1, true), nullptr).release());
      block->close();
      feRelease(block);
    }
    // The file level is torn down while its identifiers still exist, then the table is emptied.
    // The previous tables are put back before the local ones are destroyed, so the current tables
    // never point at a dead object.
    feTearDownFileLevel();
    fresh.idents.clear();
    feSetIdentTables(previous);
  }
  EXPECT_EQ(feFileLevel().ordinary.head, nullptr);
  EXPECT_EQ(feFileLevel().pending.head, nullptr);
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// A binding whose identifier table went first no longer points at its identifier, so tearing the
// file level down afterwards reads no freed identifier and still frees the declarations.
TEST(FeIdentLifetime, BindingsOutlivingTheirTableForgetTheirIdentifier) {
  // Declared outside the inner block so that the bindings, which the file level owns, can still be
  // examined after the tables are gone.
  FeNameBinding *ordinary = nullptr;
  FeNameBinding *older = nullptr;
  {
    testing::ScopedIdentTables tables;
    FeIdent *x = identLookup("x", -1, true);
    older = dynamic_cast<FeNameBinding *>(
        feDeclareVariable(x, feBuiltinType('i'), nullptr, false, true));
    ordinary = dynamic_cast<FeNameBinding *>(
        feDeclareVariable(identLookup("y", -1, true), feBuiltinType('i'), nullptr, false, true));
    ASSERT_NE(older, nullptr);
    ASSERT_NE(ordinary, nullptr);
    // Shows that the link was there, so the null found after the tables are destroyed means it was
    // cleared.
    EXPECT_EQ(older->ident, x);
  }
  EXPECT_EQ(older->ident, nullptr);
  EXPECT_EQ(ordinary->ident, nullptr);
  // Frees the bindings, so their identifiers have to be checked before this call. The built-in
  // types are cleared last, after the declarations that use them.
  feTearDownFileLevel();
  EXPECT_EQ(feFileLevel().ordinary.head, nullptr);
  feBuiltinTypeCacheClear();
}

} // namespace
} // namespace orx::fe
