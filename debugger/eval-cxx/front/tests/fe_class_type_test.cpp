// Base-class paths, ambiguity and offsets.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orx::fe {
namespace {

// Builds small inheritance graphs by hand and checks how the front end finds a base in them: which
// entry it returns, whether the base is ambiguous and at what offset it lies. Each base entry
// holds a class, an offset and a virtual mark, and no layout is run, so the offsets are exactly
// those written in the test. Reports go to a recording sink, and the message counts are reset
// around each test.
class BasePaths : public ::testing::Test {
protected:
  void SetUp() override { feResetMessageCounts(); }
  void TearDown() override { feResetMessageCounts(); }
  FeClassType *make(const char *name, std::vector<FeBaseEntry> bases = {}) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
    // The entries point at classes made earlier, so a graph is built from the bases down.
    classes.back()->bases = std::move(bases);
    return classes.back().get();
  }
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::vector<std::unique_ptr<FeClassType>> classes;
  FeSrcPos where{3, 0, 1, 2};
};

TEST_F(BasePaths, NoPathFromAClassToItself) {
  FeClassType *c = make("C");
  // Starts as true so that the check proves the call wrote false.
  bool ambiguous = true;
  EXPECT_EQ(c->findBasePath(c, &where, nullptr, &ambiguous, false), nullptr);
  EXPECT_FALSE(ambiguous);
}

TEST_F(BasePaths, TwoNonVirtualSubobjectsAreAmbiguous) {
  FeClassType *a = make("A");
  FeClassType *b1 = make("B1", {{a, 0, 0}});
  FeClassType *b2 = make("B2", {{a, 0, 0}});
  FeClassType *d = make("D", {{b1, 0, 0}, {b2, 4, 0}});
  bool ambiguous = false;
  const FeBaseEntry *e = d->findBasePath(a, &where, nullptr, &ambiguous, false);
  ASSERT_NE(e, nullptr);
  // Both paths lead to an A, and the first in base order wins. The result points into B1's own
  // base list and is not a copy.
  EXPECT_EQ(e, &b1->bases[0]); // the entry under B1
  EXPECT_TRUE(ambiguous);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3117});
  EXPECT_EQ(diagnostics.insert(0, 0), "D");
  EXPECT_EQ(diagnostics.insert(0, 1), "A");
  diagnostics.clear();
  // The search still runs, but the quiet flag or a missing position keeps it from reporting.
  d->findBasePath(a, &where, nullptr, &ambiguous, true);   // quiet
  d->findBasePath(a, nullptr, nullptr, &ambiguous, false); // no position
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(BasePaths, OneVirtualSubobjectIsNotAmbiguous) {
  FeClassType *a = make("A");
  // With the virtual mark on both entries, D holds a single A shared by B1 and B2, so two paths do
  // not make it ambiguous.
  FeClassType *b1 = make("B1", {{a, 0, 1}});
  FeClassType *b2 = make("B2", {{a, 0, 1}});
  FeClassType *d = make("D", {{b1, 0, 0}, {b2, 4, 0}});
  bool ambiguous = true, viaVirtual = false;
  const FeClassType *nearest = nullptr;
  ASSERT_NE(d->findBasePath(a, &where, &viaVirtual, &ambiguous, false, &nearest), nullptr);
  EXPECT_FALSE(ambiguous);
  EXPECT_TRUE(viaVirtual);
  EXPECT_EQ(nearest, a);
  EXPECT_TRUE(diagnostics.reports.empty());
  // A is listed once although it is reached twice.
  EXPECT_EQ(d->virtualBases().size(), 1u);
}

TEST_F(BasePaths, OffsetsAlongAndThroughVirtualBases) {
  FeClassType *a = make("A");
  FeClassType *b = make("B", {{a, 4, 0}});
  FeClassType *v = make("V", {{b, 2, 0}});
  FeClassType *d = make("D", {{b, 8, 0}, {v, 16, 1}});
  uint32_t offset = 0, virtualOffset = 0;
  bool through = true;
  ASSERT_TRUE(d->baseOffset(a, offset, virtualOffset, through));
  // The path through B gives 8 + 4 = 12. A is also reachable through the virtual base V, but the
  // path without a virtual step is the one used.
  EXPECT_EQ(offset, 12u);
  EXPECT_FALSE(through);
  FeClassType *e = make("E", {{v, 20, 1}});
  ASSERT_TRUE(e->baseOffset(a, offset, virtualOffset, through));
  EXPECT_TRUE(through);
  // Here the way leads through V, so the offset is split: 2 + 4 = 6 from the start of V, and V's
  // own 20 is given separately.
  EXPECT_EQ(offset, 6u); // inside V
  EXPECT_EQ(virtualOffset, 20u);
  EXPECT_FALSE(e->baseOffset(make("X"), offset, virtualOffset, through));
}

TEST_F(BasePaths, ClassesBehindReferencesAndPointers) {
  FeClassType *a = make("A");
  FeType *ref = FeType::referenceTo(FeType::qualifiedVariant(true, false, a));
  // Both the reference and the const are looked through. A pointer is not followed by this
  // function, only by feClassOrPointedClass.
  EXPECT_EQ(feClassOrReferredClass(ref), a);
  EXPECT_EQ(feClassOrReferredClass(FeType::pointerTo(a, nullptr)), nullptr);
  EXPECT_EQ(feClassOrPointedClass(FeType::pointerTo(a, nullptr)), a);
}

} // namespace
} // namespace orx::fe
