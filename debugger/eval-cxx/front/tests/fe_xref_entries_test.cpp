// Cross-reference entries: sorted references without duplicates, and the texts an entry keeps
// when its declaration goes.
#include "fakes/fe_defined_types.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Drives cross-reference entries directly: a test builds a declaration by hand, gives it an entry,
// adds references or finishes it, and reads the list, marks and texts that remain. Finishing is
// reached through the end calls, through feXrefFinishObject and through the destruction of the
// declaration. The tests own the declarations while the entries outlive them, so whatever an entry
// is to tell later must be taken from the declaration when it is finished. The settings are global
// and are reset around each test.
struct XrefEntriesTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  // The classes serve as scopes for declarations local to a test, so the fixture owns them and
  // they outlast those locals. Declared after the tables, they are also destroyed before them.
  std::vector<std::unique_ptr<FeClassType>> classes;
  void SetUp() override {
    feScopeSettings() = FeScopeSettings{};
    feScopeSettings().crossReference = true;
    feScopeSettings().xrefRequest = true;
    feParserContext() = FeParserContext{};
  }
  void TearDown() override {
    feTearDownFileLevel();
    feScopeSettings() = FeScopeSettings{};
    feParserContext() = FeParserContext{};
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  // Gives the two column fields different values: at(1, 5, 3) has second 4 and column 5. Even
  // column 0 yields nonzero fields.
  static FeSrcPos at(uint16_t file, int32_t line, uint16_t column) {
    FeSrcPos p;
    p.file = file;
    p.line = line;
    p.second = static_cast<uint16_t>(column + 1);
    p.column = static_cast<uint16_t>(column + 2);
    return p;
  }
  // Holds what the order tests compare. The column is left out, so two references that differ only
  // there look equal and have to be told apart by the size of the list.
  struct Ref {
    uint16_t file;
    int32_t line;
    uint32_t extra;
    bool operator==(const Ref &) const = default;
  };
  static std::vector<Ref> refs(const FeXrefEntry &e) {
    std::vector<Ref> out;
    for (const FeXrefRef *r = e.references; r; r = r->link)
      out.push_back({r->position.file, r->position.line, r->extra});
    return out;
  }
  // A variable of type int, with an entry.
  std::unique_ptr<FeVarDecl> variable(const char *name, FeScope *scope = nullptr) {
    // The declaration is not entered in its scope; its entry is made by hand. The caller owns the
    // declaration, and the entry can still be read after the declaration is gone.
    auto d = std::make_unique<FeVarDecl>(id(name), scope);
    d->type = feBuiltinType('i');
    d->xref = feXrefNewEntry(d.get(), nullptr);
    return d;
  }
};

TEST_F(XrefEntriesTest, ReferencesAtOnePlaceAreKeptOnceOnlyWithTheSameExtraWord) {
  auto v = variable("v");
  FeXrefEntry &e = *v->xref;
  // The place and the nonzero extra word 7 both match, so the second call adds nothing.
  e.addReference(1, at(1, 5, 3), 7);
  e.addReference(1, at(1, 5, 3), 7);
  EXPECT_EQ(refs(e).size(), 1u);
  // An extra word of 0 does not match even another 0: both calls add a reference, and the list
  // grows from one to three.
  e.addReference(1, at(1, 5, 3), 0);
  e.addReference(1, at(1, 5, 3), 0);
  EXPECT_EQ(refs(e).size(), 3u);
  // Another column at the same line is a use of its own.
  e.addReference(1, at(1, 5, 9), 7);
  EXPECT_EQ(refs(e).size(), 4u);
}

TEST_F(XrefEntriesTest, ReferencesStayInLineOrderPerFile) {
  auto v = variable("v");
  FeXrefEntry &e = *v->xref;
  e.addReference(1, at(1, 10, 0));
  e.addReference(1, at(1, 2, 0));
  e.addReference(1, at(2, 7, 0)); // a new file goes to the end
  e.addReference(1, at(1, 6, 0));
  e.addReference(1, at(2, 3, 0));
  e.addReference(1, at(1, 20, 0));
  const std::vector<Ref> want{{1, 2, 0}, {1, 6, 0}, {1, 10, 0}, {2, 3, 0}, {2, 7, 0}, {1, 20, 0}};
  EXPECT_EQ(refs(e), want);
  std::vector<int32_t> file1;
  for (const Ref &r : refs(e))
    if (r.file == 1)
      file1.push_back(r.line);
  EXPECT_TRUE(std::is_sorted(file1.begin(), file1.end()));
}

TEST_F(XrefEntriesTest, LineZeroKindSixAndSuppressionRecordNothing) {
  auto v = variable("v");
  FeXrefEntry &e = *v->xref;
  e.addReference(2, at(1, 0, 3)); // a made position: no mark either
  EXPECT_EQ(e.references, nullptr);
  EXPECT_EQ(e.marks & FeXrefEntry::kOtherUse, 0);
  e.addReference(6, at(1, 4, 3));
  EXPECT_EQ(e.references, nullptr);
  EXPECT_EQ(e.marks & FeXrefEntry::kOtherUse, 0);
  feScopeSettings().crossReferenceSuppressed = true;
  // The cross-reference request is still on, so suppression alone keeps this reference out.
  e.addReference(1, at(1, 4, 3));
  EXPECT_EQ(e.references, nullptr);
  feScopeSettings().crossReferenceSuppressed = false;
  // Without the cross-reference request a use only marks the entry.
  feScopeSettings().xrefRequest = false;
  for (uint8_t plain : {1, 4, 5})
    e.addReference(plain, at(1, 4, 3));
  EXPECT_EQ(e.marks & FeXrefEntry::kOtherUse, 0);
  // The position is the one used for kinds 1, 4 and 5, so the kind decides that the mark is set.
  // The reference itself is still not stored.
  e.addReference(2, at(1, 4, 3));
  EXPECT_EQ(e.references, nullptr);
  EXPECT_NE(e.marks & FeXrefEntry::kOtherUse, 0);
}

TEST_F(XrefEntriesTest, NewEntriesGoFirstAndNameTheirSubject) {
  auto a = variable("alpha");
  auto b = variable("__apl"); // a reserved spelling reads as the operator
  EXPECT_EQ(feXrefListHead(), b->xref);
  EXPECT_EQ(b->xref->link, a->xref);
  EXPECT_STREQ(a->xref->nameText, "alpha");
  EXPECT_STREQ(b->xref->nameText, "operator+=");
  // A width of -1 stands for something that is not a bit field; a real bit field below gives 3.
  EXPECT_EQ(a->xref->bitWidth, -1);
}

TEST_F(XrefEntriesTest, AnEmptyNameGivesAFinishedEntryWithNothingToDescribe) {
  auto d = variable("");
  FeXrefEntry *e = d->xref;
  // The entry is finished although nothing is described, and its pointer to the declaration is
  // cleared as well.
  feXrefEndObject(d.get(), 0);
  EXPECT_EQ(e->marks & (FeXrefEntry::kFinished | FeXrefEntry::kNothing),
            FeXrefEntry::kFinished | FeXrefEntry::kNothing);
  EXPECT_EQ(e->declarationText, nullptr);
  EXPECT_EQ(e->object, nullptr);
  // A quiet end gives the same.
  auto q = variable("quiet");
  // The second argument 1 makes the end quiet: the variable has a name and a type, yet no text is
  // kept.
  feXrefEndObject(q.get(), 1);
  EXPECT_NE(q->xref->marks & FeXrefEntry::kNothing, 0);
  EXPECT_EQ(q->xref->declarationText, nullptr);
}

TEST_F(XrefEntriesTest, AFileLevelObjectKeepsItsTextsAndIsFinishedOnce) {
  auto d = variable("count");
  d->storage = kFeStatic;
  FeXrefEntry *e = d->xref;
  feXrefEndObject(d.get(), 0);
  ASSERT_NE(e->declarationText, nullptr);
  EXPECT_STREQ(e->declarationText.get(), "int count");
  EXPECT_STREQ(e->storageText, "static");
  EXPECT_EQ(e->size, 4u);
  EXPECT_EQ(e->alignment, 4u);
  // A variable of the file level has neither a class nor a function around it, so both texts stay
  // null.
  EXPECT_EQ(e->scopeText, nullptr);
  EXPECT_EQ(e->qualifierText, nullptr);
  EXPECT_EQ(e->object, nullptr);
  EXPECT_EQ(e->marks & FeXrefEntry::kNothing, 0);
  // Finished once: a second end changes nothing.
  e->size = 99;
  feXrefEndObject(d.get(), 0);
  EXPECT_EQ(e->size, 99u);
}

TEST_F(XrefEntriesTest, TheThirdRequestOnlyMarksEntriesFinished) {
  feScopeSettings().xrefRequest = false;
  feScopeSettings().thirdRequest = true;
  auto d = variable("third");
  // The variable has a name and a type, so the missing text comes from the request and not from
  // the declaration.
  feXrefEndObject(d.get(), 0);
  EXPECT_NE(d->xref->marks & FeXrefEntry::kFinished, 0);
  EXPECT_EQ(d->xref->declarationText, nullptr);
}

TEST_F(XrefEntriesTest, MembersNameTheirClassAndLocalsTheirFunction) {
  FeClassType *c = testing::definedClass(classes, "Box");
  c->classKey = 76; // struct
  auto m = std::make_unique<FeMemberVarDecl>(id("w"), c);
  m->type = feBuiltinType('s');
  m->setMemberOffset(8);
  m->xref = feXrefNewEntry(m.get(), nullptr);
  FeXrefEntry *e = m->xref;
  // The designated identifier is global. It names the class Box while the entry of w is finished,
  // which gives the mark for the designated class, and is set back to null so that later entries
  // are not measured against it.
  feXrefDesignatedIdent() = id("Box");
  feXrefFinishObject(e, 0);
  feXrefDesignatedIdent() = nullptr;
  EXPECT_STREQ(e->scopeText, "struct");
  EXPECT_STREQ(e->qualifierText, "Box");
  EXPECT_EQ(e->memberOffset, 8u);
  EXPECT_EQ(e->size, 2u);
  EXPECT_NE(e->marks & FeXrefEntry::kInstanceMember, 0);
  EXPECT_NE(e->marks & FeXrefEntry::kDesignatedClass, 0);

  auto s = std::make_unique<FeMemberVarDecl>(id("shared"), c);
  s->type = feBuiltinType('i');
  s->storage = kFeStatic;
  s->xref = feXrefNewEntry(s.get(), nullptr);
  // The static member belongs to the same class but is no instance member. The designated
  // identifier is null again by now, so neither mark may appear.
  feXrefFinishObject(s->xref, 0);
  EXPECT_EQ(s->xref->marks & (FeXrefEntry::kInstanceMember | FeXrefEntry::kDesignatedClass), 0);

  // A local of a function's block.
  auto fn = std::make_unique<FeFunctionDecl>(id("work"), nullptr);
  fn->type = feNewFunctionType(feBuiltinType('v'));
  FeBlockScope *block = std::make_unique<FeBlockScope>(nullptr).release();
  // The block starts without a count held by the test, so one is taken here and given back at the
  // end. The function is declared before the block, which points to it, and so outlives it.
  feRetain(block);
  block->function = fn.get();
  auto local = variable("i", block);
  feXrefFinishObject(local->xref, 0);
  EXPECT_STREQ(local->xref->scopeText, feMessageText(3029));
  ASSERT_NE(local->xref->qualifierText, nullptr);
  EXPECT_STREQ(local->xref->qualifierText, fn->printName());
  // The local goes first, because its scope is the block and the release below may destroy that
  // block.
  local.reset();
  feRelease(block);
}

// An entry finished by the declaration's own destruction sees the whole declaration.
TEST_F(XrefEntriesTest, ADestroyedMemberLeavesItsOffsetWidthAndSlotValue) {
  FeClassType *c = testing::definedClass(classes, "Bits");
  auto field = std::make_unique<FeBitFieldDecl>(id("flag"), c);
  field->type = feBuiltinType('i');
  field->width = 3;
  field->setMemberOffset(12);
  // The entry pointer is kept separately, because the field is destroyed before the entry is read.
  FeXrefEntry *fe = field->xref = feXrefNewEntry(field.get(), nullptr);
  // Destruction finishes the entry. This has to happen before a base destructor runs, since the
  // parts of the derived declaration are gone by then.
  field.reset();
  EXPECT_EQ(fe->memberOffset, 12u);
  EXPECT_EQ(fe->bitWidth, 3);
  EXPECT_EQ(fe->object, nullptr);

  auto f = std::make_unique<FeFunctionDecl>(id("spin"), c);
  f->type = feNewFunctionType(feBuiltinType('v'));
  f->flags |= kFeDeclVirtual;
  // With only the first field set, the slot value is that field alone, 5.
  f->functionFields[0] = 5;
  FeXrefEntry *e = f->xref = feXrefNewEntry(f.get(), nullptr);
  f.reset();
  EXPECT_EQ(e->virtualValue, 5u);
  EXPECT_NE(e->marks & FeXrefEntry::kFunction, 0);
}

TEST_F(XrefEntriesTest, AnEnumeratorCarriesThePrefixAndAVirtualFunctionItsSlotValue) {
  // The type stands before the variable that points to it, so it is destroyed after it.
  FeEnumeratorType red(id("red"));
  auto d = std::make_unique<FeVarDecl>(id("red"), nullptr);
  d->type = &red;
  d->xref = feXrefNewEntry(d.get(), nullptr);
  feXrefFinishObject(d->xref, 0);
  ASSERT_NE(d->xref->declarationText, nullptr);
  const std::string text = d->xref->declarationText.get();
  // Searching backwards from position 0 finds the text only at the very start, so this tests for a
  // prefix. The prefix is the message text followed by a space.
  EXPECT_EQ(text.rfind(std::string(feMessageText(3078)) + " ", 0), 0u) << text;
  EXPECT_NE(d->xref->marks2 & FeXrefEntry::kPrefixed, 0);
  EXPECT_EQ(d->xref->storageText, nullptr);

  FeClassType *c = testing::definedClass(classes, "Shape");
  auto f = std::make_unique<FeFunctionDecl>(id("draw"), c);
  f->type = feNewFunctionType(feBuiltinType('v'));
  f->flags |= kFeDeclVirtual;
  f->functionFields[0] = 0x0003;
  // The second field supplies bits 16 to 19 through its low four bits: 0xF2 leaves 2, which gives
  // 0x20000, and with the 3 of the first field the value is 0x20003.
  f->functionFields[1] = 0x00F2; // only 20 bits count
  f->xref = feXrefNewEntry(f.get(), nullptr);
  feXrefFinishObject(f->xref, 0);
  EXPECT_NE(f->xref->marks & FeXrefEntry::kFunction, 0);
  EXPECT_NE(f->xref->marks & FeXrefEntry::kVirtual, 0);
  EXPECT_EQ(f->xref->virtualValue, 0x20003u);
  EXPECT_EQ(f->xref->marks & FeXrefEntry::kInstanceMember, 0); // a function
}

TEST_F(XrefEntriesTest, TypeEntriesGiveTheClassKeyOrTheirOwnTypeText) {
  feScopeSettings().attrRequest = true;
  FeClassType *c = testing::definedClass(classes, "Node");
  auto tag = std::make_unique<FeTypeDecl>(id("Node"), nullptr);
  tag->type = c;
  tag->xref = feXrefNewEntry(nullptr, tag.get());
  // Without the typedef mark, the type name is described by the key of its class and not by the
  // name Node.
  feXrefEndType(tag.get(), 0);
  EXPECT_STREQ(tag->xref->declarationText.get(), "class");
  EXPECT_EQ(tag->xref->size, 4u);
  EXPECT_EQ(tag->xref->typeName, nullptr);

  auto td = std::make_unique<FeTypeDecl>(id("Count"), nullptr);
  td->type = feBuiltinType('l');
  // This mark makes the entry keep the text of the type itself, here long, where the tag above
  // gave a class key.
  td->flags |= kFeDeclTypedefName;
  td->xref = feXrefNewEntry(nullptr, td.get());
  feXrefEndType(td.get(), 0);
  EXPECT_NE(td->xref->marks & FeXrefEntry::kOwnTypeText, 0);
  EXPECT_STREQ(td->xref->declarationText.get(), "long");

  // A typedef name without a type has nothing to describe.
  auto bare = std::make_unique<FeTypeDecl>(id("Bare"), nullptr);
  bare->flags |= kFeDeclTypedefName;
  bare->xref = feXrefNewEntry(nullptr, bare.get());
  feXrefEndType(bare.get(), 0);
  EXPECT_NE(bare->xref->marks & FeXrefEntry::kNothing, 0);
}

TEST_F(XrefEntriesTest, QualifiedTextsFollowTheNamedClassesOutward) {
  FeClassType *outer = testing::definedClass(classes, "Outer");
  FeClassType *inner = testing::definedClass(classes, "Inner");
  // The link holds a count on the outer class; the cast gives the pointer the scope type that the
  // field has.
  feStoreCounted(inner->enclosing, static_cast<FeScope *>(outer));
  EXPECT_STREQ(feQualifiedText("x", inner), "Outer::Inner::x");
  EXPECT_STREQ(feQualifiedText("x", nullptr), "x");
  // The walk begins at the inner class and stops before the outer one, so the name keeps one
  // qualifier instead of two.
  outer->classKey = 104; // a template pattern ends the walk
  EXPECT_STREQ(feQualifiedText("x", inner), "Inner::x");
  // The counted link is dropped by hand, so that neither class holds the other when the fixture
  // destroys the vector that owns both.
  feStoreCounted(inner->enclosing, static_cast<FeScope *>(nullptr));
}

} // namespace
} // namespace orx::fe
