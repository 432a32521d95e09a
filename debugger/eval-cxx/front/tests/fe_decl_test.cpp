// Declarations: kinds, completion, owners and shortened external names.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Builds declarations in class, block and file scope and follows them through completion, queuing,
// name shortening and destruction. The tests share process-wide state: the file level, the
// deferred list and the scope settings, of which `deferred` turns queuing on and `nameLength`
// limits external names. SetUp and TearDown restore the settings so that a changed value does not
// reach the next test. Ownership is the thread to follow: a queued declaration belongs to its
// scope's owner list or to the file level's pending list, while deferred items stay with the test.
struct DeclTest : ::testing::Test {
  orx::fe::testing::ScopedIdentTables tables;
  void SetUp() override { feScopeSettings() = FeScopeSettings{}; }
  void TearDown() override {
    feTearDownFileLevel();
    feScopeSettings() = FeScopeSettings{};
  }
  FeIdent *id(const std::string &s) { return identLookup(s.c_str(), -1, true); }
  // The scope leaves its unique_ptr and is held by reference count from then on, with one
  // reference for the caller. A test ends its use with close() and then feRelease().
  FeLocalScope *makeLocal(FeScope *enclosing) {
    auto *s = std::make_unique<FeLocalScope>(1, enclosing).release();
    feRetain(s);
    return s;
  }
};

TEST_F(DeclTest, DeclareVariableByScope) {
  FeType t;
  FeClassType c(id("C"));
  // The scope argument decides the kind of declaration: a class gives a public member, a block an
  // `auto` variable, and null an `extern` one with an external name. The last argument is true
  // only for the block variable, which comes back completed and defined; the member does not.
  FeBinding *member = feDeclareVariable(id("m"), &t, &c, false, false);
  ASSERT_NE(dynamic_cast<FeMemberVarDecl *>(member->decl), nullptr);
  EXPECT_EQ(member->decl->access(), kFePublic);
  EXPECT_TRUE(member->isMember());
  EXPECT_FALSE(member->decl->isCompleted());
  FeLocalScope *block = makeLocal(nullptr);
  FeBinding *local = feDeclareVariable(id("l"), &t, block, false, true);
  EXPECT_EQ(local->decl->storageClass(), kFeAuto);
  EXPECT_TRUE(local->decl->isCompleted());
  EXPECT_TRUE(local->decl->flags & kFeDeclDefined);
  EXPECT_TRUE(local->decl->hasInternalLinkage());
  FeBinding *global = feDeclareVariable(id("g"), &t, nullptr, true, false);
  EXPECT_EQ(global->decl->storageClass(), kFeExtern);
  EXPECT_NE(dynamic_cast<FeExtNameVarDecl *>(global->decl), nullptr);
  EXPECT_FALSE(global->decl->hasInternalLinkage());
  EXPECT_EQ(global->decl->type, &t);
  EXPECT_TRUE(global->decl->flags & kFeDeclImplicit);
  block->close();
  feRelease(block);
}

TEST_F(DeclTest, TypeNameOfAClass) {
  FeClassType c(id("C"));
  FeBinding *b = feDeclareTypeName(id("C"), &c, nullptr);
  EXPECT_TRUE(b->isTag());
  // Declaring the name also links the class back to its declaration.
  EXPECT_EQ(c.typeNameDecl, b->decl);
  EXPECT_TRUE(b->decl->flags & kFeDeclTypeName);
  FeType inner;
  FeBinding *nested = feDeclareTypeName(id("N"), &inner, &c);
  EXPECT_EQ(nested->decl->access(), kFePublic);
  EXPECT_TRUE(nested->isMember());
}

// A declaration whose completion chains to another.
class ChainedDecl final : public FeVarDecl {
public:
  using FeVarDecl::FeVarDecl;
  FeDecl *nextToComplete() const override { return next; }
  FeDecl *next = nullptr;
};

TEST_F(DeclTest, CompleteOnceAndAlongTheChain) {
  ChainedDecl a(id("a"), nullptr), b(id("b"), nullptr), c(id("c"), nullptr);
  a.next = &b;
  b.next = &c;
  // Completion moves on to the next declaration only if the current one has kFeDeclChained. `a`
  // has it and reaches `b`; `b` lacks it, so `c` stays incomplete although `b.next` points there.
  a.flags |= kFeDeclFunction | kFeDeclVirtual | kFeDeclChained;
  b.flags |= kFeDeclFunction | kFeDeclVirtual; // not chained further
  a.complete();
  EXPECT_TRUE(a.isCompleted());
  EXPECT_TRUE(b.isCompleted());
  EXPECT_FALSE(c.isCompleted());
  a.complete(); // already completed: nothing more
  EXPECT_FALSE(c.isCompleted());
  FeVarDecl copy(a);
  EXPECT_FALSE(copy.isCompleted()); // a copy is completed again
  EXPECT_EQ(copy.ident, a.ident);
  EXPECT_EQ(copy.xref, nullptr);
}

TEST_F(DeclTest, OwnersKeepQueuedDeclarations) {
  FeLocalScope *block = makeLocal(nullptr);
  FeBinding *first = feDeclareVariable(id("x"), nullptr, block, false, true);
  FeBinding *second = feDeclareVariable(id("y"), nullptr, block, false, true);
  feQueueDeclInOwner(first->decl, block);
  feQueueDeclInOwner(second->decl, block);
  ASSERT_NE(block->owners, nullptr);
  EXPECT_EQ(block->owners->decl, second->decl); // newest first
  EXPECT_EQ(block->owners->link->decl, first->decl);
  EXPECT_TRUE(first->decl->isQueued());
  // unbinding the last binding leaves a queued declaration alone
  FeDecl *kept = first->decl;
  ASSERT_TRUE(block->bindings.remove(first));
  first->unbind(true);
  // The binding has left the block's list, so the test must destroy it. The declaration has to
  // outlive it, because the block's owner list still holds it and destroys it on close().
  std::unique_ptr<FeBinding> gone(first);
  EXPECT_EQ(first->decl, kept);
  EXPECT_EQ(kept->ident, id("x"));
  gone.reset();
  block->close(); // the owner destroys them (the sanitizer build checks for leaks)
  EXPECT_EQ(block->owners, nullptr);
  feRelease(block);

  auto fileLevel = std::make_unique<FeVarDecl>(id("f"), nullptr);
  feQueueDeclInOwner(fileLevel.get(), nullptr);
  ASSERT_NE(feFileLevel().pending.head, nullptr);
  EXPECT_EQ(feFileLevel().pending.head->decl, fileLevel.get());
  fileLevel.release(); // the pending list owns it now

  feScopeSettings().deferred = false;
  // A declaration on the stack is possible here because queuing is off; a list that took it would
  // later try to destroy it.
  FeVarDecl notQueued(id("n"), nullptr);
  feQueueDeclInOwner(&notQueued, nullptr);
  EXPECT_FALSE(notQueued.isQueued());
}

std::string hashed(const std::string &name) {
  // The remainder is padded to three digits, so the result always has five characters: a hash of
  // 1007 gives "__007".
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03u", feHash(name) % 1000);
  return std::string("__") + digits;
}

TEST_F(DeclTest, LimitExternalNames) {
  FeClassType c(id("C"));
  const std::string thirty(30, 'm');
  FeMemberVarDecl member(id(thirty), &c);
  FeVarDecl global(id("abcdefghijkl"), nullptr);
  global.storage = kFeExtern;
  FeVarDecl automatic(id("abcdefghijkl"), nullptr);
  automatic.storage = kFeAuto;
  // A setting of 0 means no limit. The global is simply cut, to 8 characters at setting 8, and is
  // left alone at 12, its exact length. The automatic variable keeps its name at the same setting
  // of 8. The 30-character member does not fit setting 20 and is replaced entirely by its hash,
  // but passes unchanged at 50.
  struct Case {
    uint32_t setting;
    const FeDecl *decl;
    std::string expected;
  } cases[] = {
      {0, &member, thirty},          {0, &global, "abcdefghijkl"}, {20, &member, hashed(thirty)},
      {50, &member, thirty},         {8, &global, "abcdefgh"},     {8, &automatic, "abcdefghijkl"},
      {12, &global, "abcdefghijkl"},
  };
  for (const Case &k : cases) {
    feScopeSettings().nameLength = k.setting;
    EXPECT_EQ(feLimitExternalName(*k.decl), k.expected) << k.setting;
  }
  // setting 30: keep 13, the cut 8 characters in, the hash of the rest
  feScopeSettings().nameLength = 30;
  const std::string longName = "abcdefghijklmnopqrstuvwxyz";
  FeMemberVarDecl longMember(id(longName), &c);
  // Eight letters and the five-character hash make 13. The hash covers the 18 letters cut off, not
  // the whole name.
  EXPECT_EQ(feLimitExternalName(longMember), "abcdefgh" + hashed(longName.substr(8)));
  // a short "__tf" name: the tail never starts past its end
  feScopeSettings().nameLength = 20;
  FeMemberVarDecl tf(id("__tf3abc"), &c);
  EXPECT_EQ(feLimitExternalName(tf), "__tf3abc");
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// A class marked abstract that counts its reports.
class AbstractClass final : public FeClassType {
public:
  using FeClassType::FeClassType;
  void reportAbstract() override { ++reports; }
  int reports = 0;
};

TEST_F(DeclTest, TemporariesAtFileLevel) {
  orx::fe::testing::RecordingDiagnostics rec;
  FeType t;
  FeSrcPos at;
  at.line = 4;
  at.column = 2;
  FeBinding *b = feDeclareTemporary(&t, nullptr, at);
  FeDecl *d = b->decl;
  EXPECT_EQ(d->storageClass(), kFeStatic);
  EXPECT_TRUE(d->hasInternalLinkage());
  for (uint32_t bit : {26u, 19u, 13u, 1u})
    EXPECT_TRUE(d->flags & (1u << bit)) << bit;
  EXPECT_TRUE(d->isCompleted());
  EXPECT_TRUE(d->ident->reserved());
  FeBinding *again = feDeclareTemporary(&t, nullptr, at);
  // Each temporary gets a fresh reserved identifier, even with the same type and position.
  EXPECT_NE(again->decl->ident, d->ident);
  EXPECT_EQ(rec.numbers(), (std::vector<int>{3350, 3350}));
  EXPECT_EQ(rec.reports[0].position.line, 4u);

  AbstractClass abstract(id("Abs"));
  abstract.abstractMark = true;
  rec.clear();
  feDeclareTemporary(&abstract, nullptr, at);
  feDeclareTemporary(&abstract, nullptr, at);
  // Both temporaries report 3350, but 3321 and the call to reportAbstract come only with the
  // first.
  EXPECT_EQ(rec.numbers(), (std::vector<int>{3350, 3321, 3350}));
  EXPECT_EQ(abstract.reports, 1);
  FeLocalScope *block = makeLocal(nullptr);
  EXPECT_EQ(feDeclareTemporary(&t, block, at)->decl->storageClass(), kFeAuto);
  block->close();
  feRelease(block);
  // The message counts are global, so they are reset to keep those gathered here from affecting
  // later tests.
  feResetMessageCounts();
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// An expression node stand-in that records its destruction.
struct CountedNode final : FeCounted {
  // The node stores a reference to the flag and writes it on destruction, so the flag must outlive
  // the node.
  explicit CountedNode(bool &gone) : gone_(gone) {}
  ~CountedNode() override { gone_ = true; }
  bool &gone_;
};

TEST_F(DeclTest, ValueDeclarationsKeepTheirRecordAndInitializer) {
  bool nodeGone = false;
  auto *node = std::make_unique<CountedNode>(nodeGone).release();
  FeLocalScope *block = makeLocal(nullptr);
  {
    // The inner scope destroys the value before the block is released and before `nodeGone` is
    // read.
    FeValueVarDecl value(id("v"), block);
    EXPECT_TRUE(value.flags & kFeDeclValue);
    EXPECT_TRUE(value.flags & kFeDeclObject);
    ASSERT_NE(value.valueRecord(), nullptr);
    value.setFirstValue(0x1234);
    EXPECT_EQ(value.valueRecord()->value, 0x1234u);
    EXPECT_EQ(value.secondValue(), 0u);
    value.setInitializer(node);
    // The node starts with no holder, so setting it as initializer brings its count to 1, and the
    // release of that last reference destroys it.
    EXPECT_EQ(node->refCount, 1);
    value.markCompleted();
    {
      // The copy shares the initializer, raising its count to 2, but gets a value record of its
      // own with the same first value. `value` was marked completed just before, so the check on
      // the copy shows that this state is not carried over.
      FeValueVarDecl copy(value);
      EXPECT_EQ(copy.initializer(), node);
      EXPECT_EQ(node->refCount, 2);
      EXPECT_EQ(copy.firstValue(), 0x1234u);
      EXPECT_NE(copy.valueRecord(), value.valueRecord());
      EXPECT_FALSE(copy.isCompleted());
      EXPECT_EQ(copy.scope(), block);
    }
    EXPECT_EQ(node->refCount, 1);
    EXPECT_FALSE(nodeGone);
    FeVarDecl plain(id("p"), block);
    // A plain variable has no value record, and asking it for a value gives 0 rather than failing.
    EXPECT_EQ(plain.valueRecord(), nullptr);
    EXPECT_EQ(plain.firstValue(), 0u);
  }
  EXPECT_TRUE(nodeGone); // the last holder released the initializer
  block->close();
  feRelease(block);
}

// A deferred item with a scope and its own link.
struct Item final : FeDeferredItem {
  explicit Item(FeScope *s) : scope(s) {}
  FeScope *deferredScope() const override { return scope; }
  FeDeferredItem *nextDeferred() const override { return next; }
  void setNextDeferred(FeDeferredItem *n) override { next = n; }
  FeScope *scope;
  FeDeferredItem *next = nullptr;
};

std::vector<FeDeferredItem *> deferredItems() {
  std::vector<FeDeferredItem *> out;
  for (FeDeferredItem *i = feDeferredList().head; i; i = i->nextDeferred())
    out.push_back(i);
  return out;
}

TEST_F(DeclTest, DeferredListTakesFileLevelItemsInOrder) {
  FeClassType c(id("C"));
  FeLocalScope *block = makeLocal(nullptr);
  Item a(nullptr), inClass(&c), local(block), b(nullptr);
  for (Item *i : {&a, &inClass, &local, &b})
    feQueueDeferred(i);
  // a class at file level ends at file level; a block scope does not
  EXPECT_EQ(deferredItems(), (std::vector<FeDeferredItem *>{&a, &inClass, &b}));
  EXPECT_EQ(feDeferredList().tail, &b);

  // Unlinking takes the previous item and the item itself, with null as the previous one for the
  // head, since the list is linked in one direction only.
  feUnlinkDeferred(&inClass, &b); // the tail: the previous item becomes the tail
  EXPECT_EQ(feDeferredList().tail, &inClass);
  feUnlinkDeferred(nullptr, &a); // the head
  EXPECT_EQ(deferredItems(), (std::vector<FeDeferredItem *>{&inClass}));
  // `a` goes back in at the end. Its old link to `inClass` must be gone by then, or the walk in
  // deferredItems() would go round forever.
  feQueueDeferred(&a);
  EXPECT_EQ(deferredItems(), (std::vector<FeDeferredItem *>{&inClass, &a}));

  feScopeSettings().deferred = false;
  // With `deferred` off the call leaves the list as it was, still two items long.
  feQueueDeferred(&b);
  EXPECT_EQ(deferredItems().size(), 2u);

  // The items live on this test's stack, so the list may only forget them and must not delete
  // them.
  feTearDownFileLevel(); // the teardown empties the list and leaves the items alone
  EXPECT_EQ(feDeferredList().head, nullptr);
  EXPECT_EQ(feDeferredList().tail, nullptr);
  block->close();
  feRelease(block);
}

} // namespace
} // namespace orx::fe
