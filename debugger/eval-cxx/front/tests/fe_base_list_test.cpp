// Counted lists and their cursor, base-list records with their declaration-class records, and
// the copy form of the scope constructor.
#include "../src/declarations/fe_base_list.h"
#include "fakes/fe_defined_types.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_base_path.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Counts references and destructions to show who owns what in FeCountedList and its cursor, in
// base-list and declaration-class records, and in a copied FeScope. Tracked and CountedExpr add
// one to a counter of the test when destroyed, so it can be read after the owner is gone. Heap
// objects leave their unique_ptr at once and then live by the references that lists, records or
// the test take. The Tracked object and the outer scope on the stack are retained by hand first,
// so that a dropped reference does not delete them.
struct Tracked : FeCounted {
  explicit Tracked(int *destroyed) : destroyed(destroyed) {}
  ~Tracked() override { ++*destroyed; }
  int *destroyed;
};

struct BaseListTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  // Owns the classes made by definedClass. Declared after the tables, it is destroyed before them.
  std::vector<std::unique_ptr<FeClassType>> classes;
};

TEST_F(BaseListTest, PushingOneObjectTwiceMakesTwoNodesAndTwoCounts) {
  int destroyed = 0;
  Tracked object(&destroyed);
  // Without this reference, clear() would bring the count to 0 and delete an object that lives on
  // the stack.
  feRetain(&object); // the test's own reference
  {
    FeCountedList list;
    list.push(&object);
    list.push(&object);
    // One reference from the test and one from each of the two nodes: the list does not merge
    // duplicates.
    EXPECT_EQ(object.refCount, 3);
    ASSERT_NE(list.head, nullptr);
    ASSERT_NE(list.head->next, nullptr);
    EXPECT_EQ(list.head->next->next, nullptr);
    EXPECT_EQ(list.changes, 2u);
    list.clear();
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.changes, 3u); // once per emptying
    EXPECT_EQ(object.refCount, 1);
  }
  EXPECT_EQ(destroyed, 0);
}

TEST_F(BaseListTest, TheCursorWalksNewestFirstAndRestsAtNoNodePastTheEnd) {
  int destroyed = 0;
  FeCountedList list;
  // On an empty list both first() and next() give null, so a caller needs no separate test for
  // emptiness.
  FeCountedListCursor empty(&list);
  EXPECT_EQ(empty.first(), nullptr);
  EXPECT_EQ(empty.next(), nullptr);
  auto *a = std::make_unique<Tracked>(&destroyed).release();
  auto *b = std::make_unique<Tracked>(&destroyed).release();
  list.push(a);
  list.push(b);
  FeCountedListCursor c(&list);
  EXPECT_EQ(c.first(), b);
  // The cursor carries the list's change count, which is 2 after two pushes.
  EXPECT_EQ(c.changes, 2u);
  EXPECT_EQ(c.current(), b);
  EXPECT_EQ(c.next(), a);
  // Stepping past a, the oldest entry, leaves the cursor at no node. Further calls of next() stay
  // there and do not start over.
  EXPECT_EQ(c.next(), nullptr);
  EXPECT_EQ(c.at, nullptr);
  EXPECT_EQ(c.next(), nullptr);
  EXPECT_EQ(c.current(), nullptr);
  list.clear(); // the list held the only references
  EXPECT_EQ(destroyed, 2);
}

// An expression node that counts its destruction.
struct CountedExpr : FeExpr {
  explicit CountedExpr(int *destroyed) : FeExpr(nullptr, FeSrcPos{}), destroyed(destroyed) {}
  ~CountedExpr() override { ++*destroyed; }
  // Stubs: these tests only store and release the node.
  bool check(uint32_t, FeExpr *&) override { return true; }
  FeExpr *clone() const override { return nullptr; }
  uint8_t kindCode() const override { return 0; }
  int *destroyed;
};

TEST_F(BaseListTest, ARecordOwnsItsListsAndOneReferenceToItsExpression) {
  int exprGone = 0, objectsGone = 0;
  FeExpr *expr = std::make_unique<CountedExpr>(&exprGone).release();
  FeClassType *base = testing::definedClass(classes, "B");
  auto decl = std::make_unique<FeVarDecl>(identLookup("m", -1, true), base);
  {
    auto r = std::make_unique<FeBaseListRecord>(0x1234u);
    EXPECT_EQ(r->given, 0x1234u);
    EXPECT_EQ(r->flags & 1, 0);
    r->setExpression(expr);
    r->addDeclClass(decl.get(), base);
    r->addDeclClass(nullptr, base);
    ASSERT_NE(r->declClasses, nullptr);
    EXPECT_EQ(r->declClasses->decl, nullptr); // newest first
    // Records are chained through a link of a more general type, so the cast back holds only
    // because addDeclClass alone fills this list.
    EXPECT_EQ(static_cast<FeDeclClassRecord *>(r->declClasses->link)->decl, decl.get());
    r->pushObject(std::make_unique<Tracked>(&objectsGone).release());
    EXPECT_EQ(r->objectList(), &r->objects);
    FeBasePath path;
    path.base = base;
    feBasePathAppend(r->baseList, path);
    // The record holds the only reference, so the expression dies with it at the end of the block,
    // as the pushed object does.
    EXPECT_EQ(expr->refCount, 1);
  }
  EXPECT_EQ(exprGone, 1);
  EXPECT_EQ(objectsGone, 1);
}

TEST_F(BaseListTest, AnEmptyRecordReleasesOnlyItsExpression) {
  int exprGone = 0;
  FeExpr *expr = std::make_unique<CountedExpr>(&exprGone).release();
  // This second reference keeps the node alive past the record, so the count can go from 2 to 1
  // and be read afterwards.
  feRetain(expr);
  {
    FeBaseListRecord r(7);
    r.setExpression(expr);
    EXPECT_EQ(expr->refCount, 2);
  }
  EXPECT_EQ(expr->refCount, 1);
  EXPECT_EQ(exprGone, 0);
  feRelease(expr);
  EXPECT_EQ(exprGone, 1);
}

TEST_F(BaseListTest, ACopySharesOnlyCountedReferences) {
  int exprGone = 0, objectsGone = 0;
  FeExpr *expr = std::make_unique<CountedExpr>(&exprGone).release();
  FeClassType *base = testing::definedClass(classes, "B");
  FeBaseListRecord source(9);
  // Each field gets a value of its own, so a copy that mixes up two of them is noticed.
  source.words[0] = 1;
  source.words[1] = 2;
  source.afterGiven = 3;
  source.afterDeclClasses = 4;
  source.afterObjects[0] = 5;
  source.afterObjects[1] = 6;
  source.field = 0x12345;
  source.flags = 1;
  source.setExpression(expr);
  source.addDeclClass(nullptr, base);
  source.pushObject(std::make_unique<Tracked>(&objectsGone).release());
  FeBasePath path;
  path.base = base;
  feBasePathAppend(source.baseList, path);
  {
    FeBaseListRecord copy(source);
    EXPECT_EQ(copy.words[0], 1u);
    EXPECT_EQ(copy.words[1], 2u);
    EXPECT_EQ(copy.given, 9u);
    EXPECT_EQ(copy.afterGiven, 3u);
    EXPECT_EQ(copy.afterDeclClasses, 4u);
    // The two words after the object list differ: the first starts at 0 in the copy, although the
    // source has 5, while the second is carried over.
    EXPECT_EQ(copy.afterObjects[0], 0u);
    EXPECT_EQ(copy.afterObjects[1], 6u);
    EXPECT_EQ(copy.field, 0x12345u);
    // The source has bit 0 set, but the copy starts with it clear, like a new record.
    EXPECT_EQ(copy.flags & 1, 0);
    EXPECT_EQ(copy.expression, expr);
    EXPECT_EQ(expr->refCount, 2);
    EXPECT_EQ(copy.declClasses, nullptr);
    EXPECT_EQ(copy.objects.head, nullptr);
    ASSERT_NE(copy.baseList, nullptr);
    // The copy has its own base-list node that names the same class, so either record can go
    // first.
    EXPECT_NE(copy.baseList, source.baseList);
    EXPECT_EQ(copy.baseList->base, base);
  }
  // Destroying the copy gives back its one expression reference and leaves the source's object
  // alone.
  EXPECT_EQ(expr->refCount, 1);
  EXPECT_EQ(objectsGone, 0);
}

TEST_F(BaseListTest, ADeclarationClassRecordAnswersAsABindingOfItsDeclaration) {
  FeClassType *cls = testing::definedClass(classes, "K");
  auto decl = std::make_unique<FeVarDecl>(identLookup("v", -1, true), cls);
  // A few answers do not depend on the declaration: isTag() is true although v is a variable, and
  // nameText() gives a question mark although the declaration has a name.
  FeDeclClassRecord r(decl.get(), cls);
  EXPECT_EQ(r.scope(), cls);
  EXPECT_EQ(r.cls, cls);
  EXPECT_FALSE(r.isInherited());
  EXPECT_TRUE(r.isOrdinary());
  EXPECT_TRUE(r.isTag());
  EXPECT_FALSE(r.isMember());
  EXPECT_EQ(r.functionRecords(), nullptr);
  EXPECT_EQ(r.hiddenBindings(), nullptr);
  EXPECT_EQ(r.virtualBase(), nullptr);
  EXPECT_EQ(r.declaredOffset(), 0u);
  EXPECT_EQ(r.nameText(), "?");
  // Setting a scope has no effect; the record goes on answering with its class.
  r.setScope(nullptr);
  EXPECT_EQ(r.scope(), cls);
}

TEST_F(BaseListTest, AScopeCopyTakesTheEnclosingScopeMarkAndWordButNoSymbolSource) {
  FeScope outer(nullptr);
  feRetain(&outer);
  FeScope source(&outer, true);
  source.word = 0x55;
  // Just a non-null value that can be told from null and must not be followed. It is taken back at
  // the end, before source is destroyed.
  source.symbolSource = reinterpret_cast<FeSymbolNode *>(&source);
  // Differs from 0 so that the copy's count of 0 proves the count is not copied.
  source.refCount = 4;
  EXPECT_EQ(outer.refCount, 2);
  {
    FeScope copy(source, FeScopeCopy{});
    EXPECT_EQ(copy.enclosing, &outer);
    // The test holds one reference, source the second and the copy the third, which goes away
    // again with the copy.
    EXPECT_EQ(outer.refCount, 3);
    EXPECT_TRUE(copy.isClassScope());
    EXPECT_EQ(copy.word, 0x55);
    EXPECT_EQ(copy.refCount, 0);
    EXPECT_EQ(copy.symbolSource, nullptr);
  }
  EXPECT_EQ(outer.refCount, 2);
  source.symbolSource = nullptr;
}

} // namespace
} // namespace orx::fe
