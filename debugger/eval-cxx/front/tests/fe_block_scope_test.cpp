// Block scopes: depth, shared references and the order of the closing steps.
#include "fakes/fe_test_tables.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Names land here in the order in which objects are destroyed or told to let go, and the tests
// compare that order with the one a block scope must keep when it closes. Each test fills a scope
// by hand with counted references, bindings, local entries or queued declarations, closes it, and
// then looks at the log, the reference counts and the lists. What is missing from the log matters
// too: it was moved to the home scope or the pending list, or is still held. The log is shared by
// the whole process, so the fixture empties it around each test.
std::vector<std::string> gLog;

// A counted object that records when it goes.
class Recorded final : public FeCounted {
public:
  explicit Recorded(std::string n) : name(std::move(n)) {}
  ~Recorded() override { gLog.push_back(name); }
  std::string name;
};

// Held once by the scope field it is stored in.
FeCounted *held(const char *name) {
  auto *r = std::make_unique<Recorded>(name).release();
  // A new object starts at count 0, so this makes it 1. The nesting test relies on that when it
  // expects 2 after an inner block shares the object.
  feRetain(r);
  return r;
}

// A declaration that records its end.
class RecordedDecl final : public FeVarDecl {
public:
  RecordedDecl(FeIdent *ident, FeScope *scope, std::string n)
      : FeVarDecl(ident, scope), name(std::move(n)) {}
  ~RecordedDecl() override { gLog.push_back(name); }
  std::string name;
};

// Claims to hold the scope and logs the moment when the closing block asks it to let go.
class RecordedUser final : public FeScopeUser {
public:
  bool holdsScope() const override { return true; }
  void dropScope(FeScope *) override { gLog.push_back("classUse"); }
};

struct BlockTest : ::testing::Test {
  orx::fe::testing::ScopedIdentTables tables;
  void SetUp() override { gLog.clear(); }
  // The file level goes before the log is cleared, so that a declaration destroyed with it cannot
  // leave its name for the next test. The identifier tables are a member and still exist at this
  // point.
  void TearDown() override {
    feTearDownFileLevel();
    gLog.clear();
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  // The block comes back with one reference, which the test must give up with feRelease.
  FeBlockScope *block(FeScope *enclosing) {
    auto *b = std::make_unique<FeBlockScope>(enclosing).release();
    feRetain(b);
    return b;
  }
};

TEST_F(BlockTest, NestingDepthAndSharedReference) {
  FeBlockScope *outer = block(nullptr);
  outer->refD = held("refD");
  FeBlockScope *inner = block(outer);
  EXPECT_EQ(outer->depth, 1);
  EXPECT_EQ(inner->depth, 2);
  // An inner block takes over refD from the block around it and adds a reference of its own, hence
  // the count of 2.
  EXPECT_EQ(inner->refD, outer->refD);
  EXPECT_EQ(outer->refD->refCount, 2);
  FeClassType cls(id("C"));
  FeBlockScope *inClass = block(&cls);
  // A class around the block adds no depth: counting starts again at 1, and there is no refD to
  // share.
  EXPECT_EQ(inClass->depth, 1);
  EXPECT_EQ(inClass->refD, nullptr);
  feRelease(inClass);
  feRelease(inner);
  EXPECT_TRUE(gLog.empty()); // the outer scope still holds refD
  feRelease(outer);
  EXPECT_EQ(gLog, std::vector<std::string>{"refD"});
}

TEST_F(BlockTest, ClosingReleasesInOrderAndOnlyOnce) {
  FeBlockScope *s = block(nullptr);
  auto *u = std::make_unique<FeUsingRecord>().release();
  u->target = held("using");
  s->usingList = u;
  auto *queued = std::make_unique<RecordedDecl>(id("q"), s, "pending").release();
  feQueueDeclInOwner(queued, s);
  feEnterDecl(std::make_unique<RecordedDecl>(id("v"), s, "binding").release(), s, false, 0);
  feAddDeclBinding(std::make_unique<RecordedDecl>(id("T"), s, "tag").release(), s, false, 0);
  auto *entry = std::make_unique<FeLocalEntry>().release();
  entry->decl = std::make_unique<RecordedDecl>(id("l"), s, "local").release();
  s->localsA = entry;
  RecordedUser user;
  FeClassUse use{&user};
  s->classUse = &use;
  s->refA = held("refA");
  s->refB = held("refB");
  s->refC = held("refC");
  s->refD = held("refD");
  feCloseBlockScope(*s);
  // Two names are absent: "pending", because the queued declaration was handed on, and "refC",
  // which closing leaves for the destructor.
  EXPECT_EQ(gLog, (std::vector<std::string>{"using", "binding", "tag", "local", "classUse", "refB",
                                            "refD", "refA"}));
  // the queued declaration went to the pending list, which outlives the block
  ASSERT_NE(feFileLevel().pending.head, nullptr);
  EXPECT_EQ(feFileLevel().pending.head->decl, queued);
  // The declaration outlives the block and must no longer point to it.
  EXPECT_EQ(queued->scope(), nullptr);
  gLog.clear();
  // The first close emptied the fields it released, so a second one finds nothing to release or
  // log.
  feCloseBlockScope(*s);
  EXPECT_TRUE(gLog.empty());
  // What is left is the reference from block(); the declarations entered above have given theirs
  // back.
  EXPECT_EQ(s->refCount, 1);
  feRelease(s); // the destructor releases what is still held: refC
  EXPECT_EQ(gLog, std::vector<std::string>{"refC"});
}

TEST_F(BlockTest, DestructorReleasesInItsOrder) {
  {
    FeBlockScope s(nullptr);
    s.refA = held("refA");
    s.refB = held("refB");
    s.refC = held("refC");
    s.refD = held("refD");
    s.refCount = kFePinnedCount; // not released through its count here
  }
  // closing released refB, refD and refA; the destructor then refC
  EXPECT_EQ(gLog, (std::vector<std::string>{"refB", "refD", "refA", "refC"}));
}

TEST_F(BlockTest, AnotherHomeTakesBindingsAndLocals) {
  FeBlockScope *home = block(nullptr);
  FeBlockScope *s = block(home);
  s->home = home;
  FeBinding *b =
      feEnterDecl(std::make_unique<RecordedDecl>(id("v"), s, "moved").release(), s, false, 0);
  auto *homeEntry = std::make_unique<FeLocalEntry>().release();
  homeEntry->decl = std::make_unique<RecordedDecl>(id("h"), home, "homeLocal").release();
  home->localsB = homeEntry;
  auto *entry = std::make_unique<FeLocalEntry>().release();
  entry->decl = std::make_unique<RecordedDecl>(id("l"), s, "local").release();
  s->localsA = entry;
  // Taken after homeLocal was built, since that declaration already counts its scope. The
  // difference checked later then comes from the move alone.
  const int32_t homeCount = home->refCount;
  feCloseBlockScope(*s);
  EXPECT_TRUE(gLog.empty()); // nothing destroyed: all moved
  EXPECT_EQ(home->bindings.head, b);
  EXPECT_EQ(b->scope(), home);
  EXPECT_EQ(b->decl->scope(), home);
  EXPECT_EQ(home->refCount, homeCount + 3); // the binding and both declarations count it
  // The identifier must follow the move as well, or a lookup in the home would miss the binding.
  EXPECT_EQ(id("v")->findOrdinary(home), b);
  EXPECT_EQ(home->localsB, entry); // in front of the home's second list
  EXPECT_EQ(entry->next, homeEntry);
  EXPECT_EQ(s->localsA, nullptr);
  EXPECT_EQ(s->refCount, 1);
  feRelease(s);
  home->close();
  // Bindings go before locals, and "local" before "homeLocal" because the moved entry was put in
  // front.
  EXPECT_EQ(gLog, (std::vector<std::string>{"moved", "local", "homeLocal"}));
  feRelease(home);
}

TEST_F(BlockTest, UnusedDeclarationsEndTheirEntriesAndMovedBindingsAreMarked) {
  // Must be on before the declarations are entered, since entering them is what creates their
  // entries. The setting is global and is put back at the end.
  feScopeSettings().crossReference = true;
  FeBlockScope *home = block(nullptr);
  FeBlockScope *inner = block(home);
  inner->home = home;
  FeBinding *idle = feEnterDecl(std::make_unique<RecordedDecl>(id("idle"), inner, "idle").release(),
                                inner, false, 0);
  FeBinding *used = feEnterDecl(std::make_unique<RecordedDecl>(id("used"), inner, "used").release(),
                                inner, false, 0);
  FeXrefEntry *idleEntry = idle->decl->xref;
  FeXrefEntry *usedEntry = used->decl->xref;
  ASSERT_NE(idleEntry, nullptr);
  ASSERT_NE(usedEntry, nullptr);
  FeXrefRef reference;
  // One non-null reference is enough to make the entry count as used.
  usedEntry->references = &reference; // referred to once
  FeBinding *tag =
      feAddDeclBinding(std::make_unique<FeTypeDecl>(id("T"), inner).release(), inner, false, 0);
  FeXrefEntry *tagEntry = tag->decl->xref;
  ASSERT_NE(tagEntry, nullptr);
  feCloseBlockScope(*inner);
  // The unused ones are ended and forget their declarations; the used one still names its own.
  EXPECT_TRUE(idleEntry->marks & FeXrefEntry::kFinished);
  EXPECT_EQ(idleEntry->object, nullptr);
  EXPECT_TRUE(tagEntry->marks & FeXrefEntry::kFinished);
  EXPECT_EQ(tagEntry->typeName, nullptr);
  EXPECT_FALSE(usedEntry->marks & FeXrefEntry::kFinished);
  EXPECT_EQ(usedEntry->object, used->decl);
  // Both ordinary bindings carry the mark, whether or not their declarations were referred to.
  for (FeBinding *b = home->bindings.head; b; b = b->link)
    EXPECT_TRUE(b->isRebound());
  EXPECT_EQ(home->tagBindings.head, tag);
  EXPECT_TRUE(tag->isRebound());
  EXPECT_EQ(tag->scope(), home);
  EXPECT_EQ(id("T")->findTag(home), tag);
  feRelease(inner);

  // The home ends what it declared itself.
  FeBinding *own =
      feEnterDecl(std::make_unique<RecordedDecl>(id("own"), home, "own").release(), home, false, 0);
  // Kept in a variable because home->close() destroys the declaration, while the entry is still
  // examined afterwards.
  FeXrefEntry *ownEntry = own->decl->xref;
  ASSERT_NE(ownEntry, nullptr);
  home->close();
  EXPECT_TRUE(ownEntry->marks & FeXrefEntry::kFinished);
  EXPECT_EQ(ownEntry->object, nullptr);
  EXPECT_EQ(id("idle")->findOrdinary(home), nullptr);
  EXPECT_EQ(id("T")->findTag(home), nullptr);
  feRelease(home);
  usedEntry->references = nullptr; // the entry outlives the test's record
  feScopeSettings() = FeScopeSettings{};
}

TEST_F(BlockTest, WithoutCrossReferencingNothingIsAskedOrRecorded) {
  // Entries are compared by the head of the list: if it is the same object afterwards, no entry
  // was put in front.
  FeXrefEntry *newest = feXrefListHead();
  FeBlockScope *s = block(nullptr);
  feEnterDecl(std::make_unique<RecordedDecl>(id("idle"), s, "idle").release(), s, false, 0);
  s->close();
  EXPECT_EQ(feXrefListHead(), newest);
  EXPECT_EQ(gLog, std::vector<std::string>{"idle"});
  feRelease(s);
}

} // namespace
} // namespace orx::fe
