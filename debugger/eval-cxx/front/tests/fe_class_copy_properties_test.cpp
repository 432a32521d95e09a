// What copying an object of a class takes, as its layout leaves it: own copy assignment, one to
// be generated, nothing to copy and the raw copy runs; judged against clang where it can.
#include "fakes/fe_compiler_oracle.h"
#include "fakes/fe_fixture_symbols.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_hidden_members.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Builds small classes, by hand or from fixture debug records, and checks what the front end works
// out about copying their objects. A hand-made class goes through make, then data, ownAssign or a
// base list, then done, which lays it out. describe turns the resulting marks and raw runs into
// one line of text, so that a test compares a whole class at once. The table test also writes the
// same classes as C++ source and has clang confirm the answers. The fixture owns the hand-made
// classes and destroys them before the front end's type caches are cleared.
class CopyProperties : public ::testing::Test {
protected:
  void TearDown() override {
    // Popping from the back destroys the newest class first, so a class goes before the earlier
    // ones it uses as bases or member types. Left to the fixture's destructor, the classes would
    // outlive the caches cleared below.
    while (!classes_.empty())
      classes_.pop_back();
    feTearDownFileLevel();
    feDebugTypesClear();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  FeClassType *make(const char *name) {
    // The vector holds pointers, so the raw pointer returned here stays valid when later calls
    // make the vector grow.
    classes_.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true), 76));
    return classes_.back().get();
  }
  // A data member as a source declaration makes it (not one the front end makes itself).
  static FeMemberVarDecl *data(FeClassType *c, const char *name, FeType *type) {
    FeBinding *b = feDeclareVariable(identLookup(name, -1, true), type, c, false, true);
    // The result is null when no binding was made or when the declaration is not a data member, so
    // callers that go on to set offsets check it first.
    if (!b)
      return nullptr;
    b->decl->flags &= ~kFeDeclImplicit;
    return dynamic_cast<FeMemberVarDecl *>(b->decl);
  }
  static FeArrayType *array(FeType *element, int32_t bound) {
    FeArrayType *a = FeType::arrayOf(element);
    a->bound = bound;
    return a;
  }
  // `C &operator=(const C &)` declared in C.
  static void ownAssign(FeClassType *c) {
    // The result type is a reference to C and the single parameter a reference to const C; the
    // parameter type is what tells a copy assignment from another operator of the same name.
    FeFunctionType *f = feNewFunctionType(FeType::referenceTo(c));
    f->params.push_back(
        FeParamEntry{FeType::referenceTo(FeType::qualifiedVariant(true, false, c))});
    auto *d = std::make_unique<FeFunctionDecl>(identLookup("__as", -1, true), c).release();
    d->type = f;
    feEnterDecl(d, c, false, kFeBindDeclared); // the binding owns it
  }
  static FeClassType *done(FeClassType *c) {
    // Members, bases and hand-set offsets have to be in place before this call, because the copy
    // properties are derived during layout and not derived again later.
    c->markDefined();
    c->layOut();
    return c;
  }
  // "empty" or "data", the marks, then each run as its name, offset and bytes.
  static std::string describe(const FeClassType &c) {
    std::ostringstream out;
    out << (c.nothingToCopy ? "empty" : "data");
    if (c.declaresCopyAssign())
      out << " own";
    if (c.classFlags & FeClassType::kNeedsGeneratedAssign)
      out << " generated";
    if (c.wholeObjectRawRun)
      out << " whole";
    out << " runs:";
    // A run's byte count is the size of its declaration's type. For P that type is a 12-byte
    // array, which gives "a@0+12".
    for (const FeDecl *r : c.rawCopyRuns)
      out << ' ' << r->ident->text << '@' << r->memberOffset() << '+' << r->type->size();
    return out.str();
  }

  testing::ScopedIdentTables tables;

private:
  std::vector<std::unique_ptr<FeClassType>> classes_;
};

TEST_F(CopyProperties, TableOfClassesAgreesWithClang) {
  FeType *i = feBuiltinType('i');
  FeClassType *e = make("E");
  done(e);
  FeClassType *p = make("P");
  data(p, "a", i);
  data(p, "c", feBuiltinType('c'));
  data(p, "b", i);
  // With a at 0, c at 4 and b at 8, the three padding bytes after c fall inside the run, so one
  // 12-byte copy covers the whole object.
  done(p);
  FeClassType *o = make("O");
  data(o, "x", i);
  ownAssign(o);
  done(o);
  FeClassType *m = make("M");
  data(m, "a", i);
  // The member o takes bytes 4 to 7 and must be copied by its own operator, so the raw bytes split
  // into a at 0 and b at 8.
  data(m, "o", o);
  data(m, "b", i);
  done(m);
  FeClassType *d = make("D");
  // The base list is laid out before d is added: O takes the first four bytes and d lands at 4,
  // the start of the only run.
  feLayoutBaseList(*d, {FeBaseEntry{o, 0, 0}});
  data(d, "d", i);
  done(d);
  FeClassType *v = make("V");
  // Two elements of O fill bytes 0 to 7. An array counts like its element class here, so only k at
  // 8 is copied raw.
  data(v, "os", array(o, 2));
  data(v, "k", i);
  done(v);
  FeClassType *q = make("Q");
  data(q, "a", i);
  // P has a trivial copy, yet a member of class type still stays out of the raw run. Only a is
  // listed, and no generated operator is asked for.
  data(q, "p", p);
  done(q);
  FeClassType *f = make("F");
  feLayoutBaseList(*f, {FeBaseEntry{e, 0, 0}});
  done(f);
  // Laid out as the debug records give it: two bit fields and a char array share the first word.
  FeClassType *b = make("B");
  b->size_ = 12;
  FeMemberVarDecl *lo = data(b, "lo", i);
  FeMemberVarDecl *hi = data(b, "hi", i);
  FeMemberVarDecl *arr = data(b, "arr", array(feBuiltinType('c'), 3));
  FeMemberVarDecl *bo = data(b, "o", o);
  FeMemberVarDecl *s = data(b, "s", array(feBuiltinType('s'), 2));
  ASSERT_TRUE(lo && hi && arr && bo && s);
  // Three bits from bit 0 and five from bit 3 fill byte 0, and arr takes bytes 1 to 3. Together
  // they make the run lo@0+4, which ends where o begins at 4.
  lo->setBitField(3, 0, false);
  hi->setBitField(5, 3, false);
  arr->setMemberOffset(1);
  bo->setMemberOffset(4);
  s->setMemberOffset(8);
  done(b);

  const struct {
    FeClassType *cls;
    const char *expected;
  } rows[] = {
      {e, "empty runs:"},
      {p, "data whole runs: a@0+12"},
      {o, "data own whole runs: x@0+4"},
      {m, "data generated runs: a@0+4 b@8+4"},
      {d, "data generated runs: d@4+4"},
      {v, "data generated runs: k@8+4"},
      {q, "data runs: a@0+4"},
      {f, "empty runs:"},
      {b, "data generated runs: lo@0+4 s@8+4"},
  };
  std::string asserts;
  for (const auto &r : rows) {
    EXPECT_EQ(describe(*r.cls), r.expected) << r.cls->name->text;
    // Each class adds a typedef whose array size is 1 if clang agrees and -1, an error, if not.
    // For M it reads: typedef char tM[__has_trivial_assign(M) == 0 && __is_empty(M) == 0 ? 1 :
    // -1].
    const bool trivial = !(r.cls->classFlags & FeClassType::kAssignNonTrivial);
    const char *name = r.cls->name->text;
    asserts += std::string("typedef char t") + name + "[__has_trivial_assign(" + name +
               ") == " + (trivial ? "1" : "0") + " && __is_empty(" + name +
               ") == " + (r.cls->nothingToCopy ? "1" : "0") + " ? 1 : -1];\n";
  }
  // The runs name their first member; several members are one array of their bytes.
  EXPECT_EQ(p->rawCopyRuns[0]->flags & kFeDeclImplicit, kFeDeclImplicit);
  EXPECT_TRUE(p->rawCopyRuns[0]->type->isArray());
  // A run of one member is that member's own declaration, with nothing made for it.
  EXPECT_EQ(o->rawCopyRuns[0], o->members.head->decl);
  // M declares no operator; the non-trivial mark comes from its member o, and the implicit mark
  // tells this case from a class that declares its own.
  EXPECT_EQ(m->classFlags & (FeClassType::kAssignNonTrivial | FeClassType::kAssignImplicit),
            FeClassType::kAssignNonTrivial | FeClassType::kAssignImplicit);

  // These definitions must match the classes built above member by member. The layout typedef
  // checks the offsets and size set by hand for B, and the per-class checks are appended last
  // because they need the complete types.
  const std::string source = "struct E {};\n"
                             "struct P { int a; char c; int b; };\n"
                             "struct O { int x; O &operator=(const O &); };\n"
                             "struct M { int a; O o; int b; };\n"
                             "struct D : O { int d; };\n"
                             "struct V { O os[2]; int k; };\n"
                             "struct Q { int a; P p; };\n"
                             "struct F : E {};\n"
                             "struct B { int lo : 3; int hi : 5; char arr[3]; O o; short s[2]; };\n"
                             "typedef char layout[__builtin_offsetof(B, arr) == 1 && "
                             "__builtin_offsetof(B, o) == 4 && __builtin_offsetof(B, s) == 8 && "
                             "sizeof(B) == 12 && sizeof(P) == 12 ? 1 : -1];\n" +
                             asserts;
  EXPECT_TRUE(testing::compilerAccepts("clang -std=c++98 -m32 -fsyntax-only", "copy.cpp", source))
      << source;
}

// The records the front end lays out for itself hold data: they are copied as one block.
TEST_F(CopyProperties, MadeRecordsAreOneRun) {
  FeClassType *record = feMemberPointerRecord(kFeMemberPointerRecord);
  ASSERT_NE(record, nullptr);
  // The name is read from the record itself, so the test fixes only the run's start and its 8
  // bytes.
  const std::string first = record->members.head->decl->ident->text;
  EXPECT_EQ(describe(*record), "data whole runs: " + first + "@0+8");
}

TEST_F(CopyProperties, AnOperatorOfAnotherKindIsNotACopyAssignment) {
  FeClassType *c = make("C");
  data(c, "x", feBuiltinType('i'));
  FeFunctionType *f = feNewFunctionType(FeType::referenceTo(c));
  // The operator has the same name but takes an int, so the class gets no "own" mark and x is
  // still copied raw.
  f->params.push_back(FeParamEntry{feBuiltinType('i')});
  auto *d = std::make_unique<FeFunctionDecl>(identLookup("__as", -1, true), c).release();
  d->type = f;
  feEnterDecl(d, c, false, kFeBindDeclared);
  done(c);
  EXPECT_EQ(describe(*c), "data whole runs: x@0+4");
  // Derived once: a second layout changes nothing.
  c->layOut();
  c->deriveCopyProperties();
  // Had the second derivation added its run again, there would be two.
  EXPECT_EQ(c->rawCopyRuns.size(), 1u);
}

TEST_F(CopyProperties, ClassesFromDebugRecords) {
  testing::FixtureSymbols symbols("class Own size 4\n"
                                  "member k i @0\n"
                                  "member __as Fv @0\n" // a type text not decoded
                                  "class Holder size 16\n"
                                  "member m i @0\n"
                                  "member own 3Own @4\n"
                                  "member lo i @8 width 3 bit 0\n"
                                  "member hi i @8 width 4 bit 3\n"
                                  "member n s @10\n"
                                  "member st i @0 static\n"
                                  "class Hollow size 1\n"
                                  "member st i @0 static\n");
  const char *own = "3Own";
  const char *holder = "6Holder";
  const char *hollow = "6Hollow";
  FeType *o = feTypeFromEncoding(own, nullptr);
  FeType *h = feTypeFromEncoding(holder, nullptr);
  FeType *w = feTypeFromEncoding(hollow, nullptr);
  ASSERT_TRUE(o && h && w);
  // The undecoded type of __as does not matter here: the class still counts as having its own copy
  // assignment.
  EXPECT_EQ(describe(*o->asClass()), "data own whole runs: k@0+4");
  // The run from lo covers both bit fields and n, bytes 8 to 11. The static member adds nothing,
  // and bytes 12 to 15, which hold no member, are not copied.
  EXPECT_EQ(describe(*h->asClass()), "data generated runs: m@0+4 lo@8+4");
  // A size of 1 does not make the class hold data; its only member is static.
  EXPECT_EQ(describe(*w->asClass()), "empty runs:");
}

TEST_F(CopyProperties, WithoutAMemberListADebugClassClaimsNoRuns) {
  testing::FixtureSymbols symbols("class Plain size 8\n"
                                  "member a i @0\n"
                                  "member b i @4\n");
  FeSymbolServices saved = feSymbolServices();
  feSymbolServices().memberList = nullptr;
  FeType *t = feTypeFromEncoding("5Plain", nullptr);
  // The services are shared by all tests, so they are restored before the ASSERT, which would
  // leave the function early on failure.
  feSymbolServices() = saved;
  ASSERT_NE(t, nullptr);
  // The class still counts as holding data, but with no members known it names no run and does not
  // claim the whole object either.
  EXPECT_EQ(describe(*t->asClass()), "data runs:");
}

TEST_F(CopyProperties, MarkingBasesReferenced) {
  FeClassType *vb = done(make("VB"));
  FeClassType *mid = make("Mid");
  // The last value of an entry marks a virtual base. Top therefore has two of them: VB, reached
  // through Mid, and Other, named directly.
  mid->bases.push_back(FeBaseEntry{vb, 0, 1});
  FeClassType *top = make("Top");
  FeClassType *other = make("Other");
  top->bases.push_back(FeBaseEntry{mid, 0, 0});
  top->bases.push_back(FeBaseEntry{other, 4, 1});
  top->markBasesReferenced(true);
  EXPECT_EQ(top->classFlags & (FeClassType::kAssignNonTrivial | FeClassType::kAssignImplicit),
            FeClassType::kAssignNonTrivial | FeClassType::kAssignImplicit);
  EXPECT_FALSE(top->virtualBaseReferenced(vb));

  // Cleared so that the next check sees only what the second call sets.
  top->classFlags = 0;
  top->markBasesReferenced(false);
  EXPECT_EQ(top->classFlags, FeClassType::kAssignNonTrivial);
  // Non-trivial without the implicit mark reads as a copy assignment the class declares itself.
  EXPECT_TRUE(top->declaresCopyAssign());
  EXPECT_TRUE(top->virtualBaseReferenced(vb));
  EXPECT_TRUE(top->virtualBaseReferenced(other));
  EXPECT_FALSE(top->virtualBaseReferenced(mid)); // a non-virtual base
  // The base that names the virtual base is not marked.
  EXPECT_FALSE(mid->virtualBaseReferenced(vb));
}

} // namespace
} // namespace orx::fe
