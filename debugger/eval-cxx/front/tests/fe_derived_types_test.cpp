// Derived-type lists: sharing, order, re-basing and destruction with the root type.
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

std::vector<FeDerivedType *> listOf(const FeType &t) {
  std::vector<FeDerivedType *> out;
  for (FeDerivedType *d = t.derived; d; d = d->nextDerived)
    out.push_back(d);
  return out;
}

class DerivedTypes : public ::testing::Test {
protected:
  testing::ScopedIdentTables tables;
  std::unique_ptr<FeClassType> root = std::make_unique<FeClassType>(identLookup("Root", -1, true));
};

TEST_F(DerivedTypes, SharedAndNewNodesInTheirOrder) {
  FeType *r = root.get();
  EXPECT_EQ(FeType::pointerTo(r, nullptr), FeType::pointerTo(r, nullptr));
  FeArrayType *a1 = FeType::arrayOf(r);
  FeArrayType *a2 = FeType::arrayOf(r);
  EXPECT_NE(a1, a2);
  FeQualifiedType *c = FeType::qualifiedVariant(true, false, r);
  FeQualifiedType *v = FeType::qualifiedVariant(false, true, r);
  FePointerType *p = FeType::pointerTo(r, nullptr);
  // The shared nodes in creation order, then the new ones, newest first.
  EXPECT_EQ(listOf(*r), (std::vector<FeDerivedType *>{p, c, v, a2, a1}));
}

// `const T`, `T*`, `T[3]`, `volatile T` read `const T`, `T*`, `volatile T`, `T[3]`.
TEST_F(DerivedTypes, TheListOfTheTableCase) {
  FeType *r = root.get();
  FeQualifiedType *c = FeType::qualifiedVariant(true, false, r);
  FePointerType *p = FeType::pointerTo(r, nullptr);
  FeArrayType *a = FeType::arrayOf(r);
  a->bound = 3;
  FeQualifiedType *v = FeType::qualifiedVariant(false, true, r);
  EXPECT_EQ(listOf(*r), (std::vector<FeDerivedType *>{c, p, v, a}));
  EXPECT_TRUE(dynamic_cast<FeRootType *>(r));
  EXPECT_TRUE(dynamic_cast<FeRootType *>(feBuiltinType('i')));
  EXPECT_FALSE(dynamic_cast<FeRootType *>(p));
}

TEST_F(DerivedTypes, Rebasing) {
  FeType *r = root.get();
  FeTypeDecl named(identLookup("R", -1, true), nullptr);
  FePointerType *p = FeType::pointerTo(r, nullptr);
  FeArrayType *a = FeType::arrayOf(r);
  // Onto its own base only the naming declaration changes.
  EXPECT_EQ(p->setOwnerAndBase(r, &named), p);
  EXPECT_EQ(p->baseTypedef, &named);
  EXPECT_EQ(listOf(*r), (std::vector<FeDerivedType *>{p, a}));
  // Onto another base: a reusable node goes to the head, another after the reusable run.
  FeClassType other(identLookup("Other", -1, true));
  FePointerType *q = FeType::pointerTo(&other, nullptr);
  FeArrayType *b = FeType::arrayOf(&other);
  a->setOwnerAndBase(&other, nullptr);
  EXPECT_EQ(listOf(other), (std::vector<FeDerivedType *>{q, a, b}));
  p->setOwnerAndBase(&other, nullptr);
  EXPECT_EQ(listOf(other), (std::vector<FeDerivedType *>{p, q, a, b}));
  EXPECT_TRUE(listOf(*r).empty());
  EXPECT_EQ(p->base, &other);
}

// Destroying a root type destroys everything derived from it, at every depth (LeakSanitizer
// sees anything left).
TEST_F(DerivedTypes, DestroyingTheRootDestroysTheDerived) {
  FeType *r = root.get();
  FePointerType *p = FeType::pointerTo(r, nullptr);
  FeType::arrayOf(FeType::pointerTo(p, nullptr));
  FeType::referenceTo(FeType::qualifiedVariant(true, true, p));
  FeType::arrayOf(r);
  EXPECT_EQ(listOf(*r).size(), 2u);
  EXPECT_EQ(listOf(*p).size(), 2u);
  root.reset();
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

std::vector<std::string> gGone;

class LoggedEntry final : public FeTypeEntry {
public:
  explicit LoggedEntry(std::string n) : name(std::move(n)) {}
  ~LoggedEntry() override { gGone.push_back(name); }
  std::string name;
};

class LoggedAttachment final : public FeTypeAttachment {
public:
  ~LoggedAttachment() override { gGone.push_back("auxiliary"); }
};

// A derived type that records when it goes.
class LoggedPointer final : public FePointerType {
public:
  explicit LoggedPointer(FeType *base) : FePointerType(base, nullptr, false) {}
  ~LoggedPointer() override { gGone.push_back("derived"); }
};

// A chain of two entries, the first named FIRST.
FeTypeEntry *chain(const char *first) {
  auto *head = std::make_unique<LoggedEntry>(first).release();
  head->link = std::make_unique<LoggedEntry>(std::string(first) + "+1").release();
  return head;
}

TEST(TypeOwnedParts, AuxiliaryThenEntriesThenDerivedTypes) {
  gGone.clear();
  {
    FeBuiltinType t('i', 0);
    t.auxiliary = std::make_unique<LoggedAttachment>();
    t.entries = chain("entry");
    std::make_unique<LoggedPointer>(&t).release(); // owned by T's derived list
  }
  EXPECT_EQ(gGone, (std::vector<std::string>{"auxiliary", "entry", "entry+1", "derived"}));
}

TEST(TypeOwnedParts, OnlyPlainCharReleasesTheCharacterChain) {
  gGone.clear();
  FeTypeEntry *shared = chain("chars");
  {
    FeBuiltinType signedChar('c', kFeSignedMod);
    FeBuiltinType unsignedChar('c', kFeUnsignedMod);
    signedChar.entries = unsignedChar.entries = shared;
  }
  EXPECT_TRUE(gGone.empty());
  {
    FeBuiltinType plainChar('c', 0);
    plainChar.entries = shared;
  }
  EXPECT_EQ(gGone, (std::vector<std::string>{"chars", "chars+1"}));
  // Other types release their own chains, whatever their sign.
  gGone.clear();
  {
    FeBuiltinType signedShort('s', kFeSignedMod);
    signedShort.entries = chain("short");
  }
  EXPECT_EQ(gGone, (std::vector<std::string>{"short", "short+1"}));
}

} // namespace
} // namespace orx::fe
