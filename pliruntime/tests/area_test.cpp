// AREA variables: placement, free-list upkeep, the reversed twins and the AREA
// condition, with a checker walking header and free list after each step.
#include "orxws20.h"
#include "pli_area.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

namespace {

using plitest::PliArea;
using plitest::PliTestFrame;
using Spans = std::vector<std::pair<uint32_t, uint32_t>>;

// Available space is the length rounded down to a multiple of 8: 100 gives 96, while 104 stays
// 104. The 16-byte header is not part of the length, and a null area reports 0.
TEST(Area, AvailableOfAnEmptyArea) {
  PliArea hundred(100), hundred_four(104), reversed(100, true);
  EXPECT_EQ(hundred.available(), 96);
  EXPECT_EQ(hundred_four.available(), 104);
  EXPECT_EQ(reversed.available(), 96);
  EXPECT_EQ(ORXPPAMF(nullptr, hundred.descriptor()), 0);
}

// Offsets start after the 16-byte header. Five bytes round up to 8, so the first element sits at
// 16 and the extent moves to 24, where the second goes. check takes the rounded live bytes, 8 + 8,
// and returns an empty string when the area is sound.
TEST(Area, AllocateRoundsToEightAndMovesTheExtent) {
  PliArea area(100);
  EXPECT_EQ(area.allocate(5), 16);
  EXPECT_EQ(area.extent(), 24u);
  EXPECT_EQ(area.allocate(8), 24);
  EXPECT_EQ(area.check(16), "");
}

TEST(Area, FreeingTheLastLowersTheExtentAndAMiddleOneIsListed) {
  PliArea area(200);
  // The elements land at 16, 32 and 48, and the extent stands at 64.
  const int32_t a = area.allocate(16), b = area.allocate(16), c = area.allocate(16);
  area.free(c, 16);
  // The freed element ended at the extent, so the extent drops to its start and nothing is listed.
  EXPECT_EQ(area.extent(), 48u);
  EXPECT_TRUE(area.freeList().empty());
  area.free(a, 16);
  // Spans are pairs of offset and size. This element has live b behind it, so it cannot be given
  // back to the unused tail.
  EXPECT_EQ(area.freeList(), (Spans{{16, 16}}));
  // The first word is 0x80 while the free list has an entry and returns to 0 once the list is
  // empty.
  EXPECT_EQ(area.word(0), 0x80u);
  EXPECT_EQ(area.check(16), "");
  // Freeing b merges with a and both end at the extent: the area is empty.
  area.free(b, 16);
  EXPECT_EQ(area.extent(), 16u);
  EXPECT_EQ(area.word(0), 0u);
  EXPECT_EQ(area.word(8), 0u);
  EXPECT_EQ(area.word(12), 0u);
}

TEST(Area, AdjacentFreesMergeOnBothSides) {
  PliArea area(200);
  // Offsets 16, 24 and 32, with the guard element at 40. Freeing b then closes the gap between two
  // listed neighbours, giving a single span of 24 bytes at 16.
  const int32_t a = area.allocate(8), b = area.allocate(8), c = area.allocate(8);
  area.allocate(8); // keeps c away from the extent
  area.free(a, 8);
  area.free(c, 8);
  EXPECT_EQ(area.freeList(), (Spans{{16, 8}, {32, 8}}));
  area.free(b, 8);
  EXPECT_EQ(area.freeList(), (Spans{{16, 24}}));
  EXPECT_EQ(area.check(8), "");
}

TEST(Area, TheSmallestFreeElementThatFitsIsTaken) {
  PliArea area(400);
  // The elements of interest lie at 16, 72 and 104, each followed by a live 8-byte one that keeps
  // the freed spans from merging.
  const int32_t big = area.allocate(48);
  area.allocate(8);
  const int32_t middle = area.allocate(24);
  area.allocate(8);
  const int32_t small = area.allocate(16);
  area.allocate(8);
  area.free(small, 16);
  area.free(big, 48);
  area.free(middle, 24);
  // The list runs from the largest size to the smallest, regardless of the order of the calls
  // above.
  EXPECT_EQ(area.freeList(), (Spans{{16, 48}, {72, 24}, {104, 16}}));
  // 20 rounds to 24, an exact fit for the middle span, so its entry disappears whole.
  EXPECT_EQ(area.allocate(20), middle);
  EXPECT_EQ(area.freeList(), (Spans{{16, 48}, {104, 16}}));
  // A part of an element is split off: the rest stays listed in order.
  EXPECT_EQ(area.allocate(40), big);
  // The 40 bytes come from the front of the 48 at offset 16, leaving 8 at 56. That remainder goes
  // behind the larger span although its offset is lower.
  EXPECT_EQ(area.freeList(), (Spans{{104, 16}, {56, 8}}));
  // The three 8-byte separators and the two new elements are live.
  EXPECT_EQ(area.check(8 * 3 + 24 + 40), "");
}

TEST(Area, FreeOutsideTheUsedPartOrTwiceChangesNothing) {
  PliArea area(100);
  const int32_t a = area.allocate(8);
  area.allocate(8);
  // A copy of the whole image, the 16-byte header plus 100 bytes, so a stray write anywhere in it
  // would show.
  const std::vector<uint8_t> before(static_cast<uint8_t *>(area.data()),
                                    static_cast<uint8_t *>(area.data()) + 116);
  auto unchanged = [&] { return std::memcmp(before.data(), area.data(), before.size()) == 0; };
  area.free(0, 8);  // the header
  area.free(32, 8); // at the extent
  EXPECT_TRUE(unchanged());
  // Only the address matters; nothing is read or written through it.
  void *outside = static_cast<uint8_t *>(area.data()) + 4096;
  ORXPPAMB(area.data(), 0, &outside, 8);
  EXPECT_TRUE(unchanged());
  area.free(a, 8);
  const Spans once = area.freeList();
  // The second free finds the span already listed. It must neither list it again nor merge it with
  // itself.
  area.free(a, 8);
  EXPECT_EQ(area.freeList(), once);
  EXPECT_EQ(area.check(8), "");
}

// The same steps on a native and a reversed area: every word of the reversed
// one is the byte-swapped word of the native one.
TEST(Area, ReversedTwinsKeepTheByteSwappedImage) {
  PliArea native(256), reversed(256, true);
  std::mt19937 random(plitest::testSeed(67));
  // Maps each offset to the size asked for, not the rounded one, as free is given the same size as
  // allocate.
  std::map<int32_t, int32_t> live;
  for (int step = 0; step < 400; ++step) {
    if (live.empty() || random() % 3 != 0) {
      const int32_t size = static_cast<int32_t>(1 + random() % 40);
      // Skips requests that do not fit, so that AREA is not raised in this test. A size of 33
      // needs 40 available bytes.
      if (native.available() < ((size + 7) & ~7))
        continue;
      const int32_t at = native.allocate(size);
      // Fatal on purpose: once the twins place an element differently, the later comparisons mean
      // nothing.
      ASSERT_EQ(reversed.allocate(size), at);
      live[at] = size;
    } else {
      auto it = live.begin();
      // The map is ordered by offset, so the same seed picks the same victims on a rerun.
      std::advance(it, random() % live.size());
      native.free(it->first, it->second);
      reversed.free(it->first, it->second);
      live.erase(it);
    }
    ASSERT_EQ(native.available(), reversed.available());
    // Covers the header and the full 256 bytes, 68 words in all. The test stores no data in the
    // elements, so even their contents must match after swapping.
    for (uint32_t offset = 0; offset + 4 <= 256 + 16; offset += 4) {
      uint32_t n, r;
      std::memcpy(&n, static_cast<uint8_t *>(native.data()) + offset, 4);
      std::memcpy(&r, static_cast<uint8_t *>(reversed.data()) + offset, 4);
      ASSERT_EQ(__builtin_bswap32(n), r) << "word at " << offset << ", step " << step;
    }
  }
}

// Seeded ALLOCATE and FREE: the checker holds after every step, and
// AVAILABLEAREA >= n exactly when ALLOCATE n finds room.
TEST(Area, SeededSequencesKeepTheAreaSound) {
  // 1001 is not a multiple of 8, which brings the unusable tail into play.
  for (const uint32_t length : {1000u, 1001u, 4096u}) {
    PliArea area(length);
    PliTestFrame frame;
    int raised = 0;
    int16_t oncode = 0;
    // The unit returns normally, so the failing allocate comes back to the test with its retry
    // flag set.
    frame.on(PLI_AREA, [&] {
      ++raised;
      oncode = ORXPEOCD();
    });
    // Adding the length gives each area its own sequence.
    std::mt19937 random(plitest::testSeed(6705) + length);
    std::map<int32_t, int32_t> live;
    uint64_t live_bytes = 0;
    // A fatal assertion inside the lambda leaves only the lambda; the checks after run are still
    // reached.
    frame.run([&] {
      for (int step = 0; step < 10000; ++step) {
        if (live.empty() || random() % 5 < 3) {
          const int32_t size = static_cast<int32_t>(1 + random() % 120);
          const int32_t rounded = (size + 7) & ~7;
          // Has to be read before allocate, which changes the answer.
          const bool room = area.available() >= rounded;
          const int before = raised;
          int32_t again = -1;
          const int32_t at = area.allocate(size, &again);
          // Checks both directions: no failure while there is room, and no success without it.
          ASSERT_EQ(at >= 0, room) << "step " << step << " size " << size;
          if (at < 0) {
            ASSERT_EQ(raised, before + 1);
            ASSERT_EQ(again, 1); // an ON-unit that returns asks for another try
            ASSERT_EQ(oncode, 360);
            continue;
          }
          live[at] = rounded;
          live_bytes += rounded;
        } else {
          auto it = live.begin();
          std::advance(it, random() % live.size());
          area.free(it->first, it->second);
          live_bytes -= it->second;
          live.erase(it);
        }
        const std::string problem = area.check(live_bytes);
        ASSERT_EQ(problem, "") << "step " << step;
      }
    });
    // Makes sure the area really filled up at some point, otherwise the failure branch went
    // untested.
    EXPECT_GT(raised, 0);
    // No two live elements overlap.
    uint32_t end = 0;
    // The map yields offsets in ascending order, so comparing each start with the previous end is
    // enough.
    for (const auto &[at, size] : live) {
      EXPECT_GE(static_cast<uint32_t>(at), end);
      end = static_cast<uint32_t>(at + size);
    }
  }
}

TEST(Area, NullOnUnitGivesUpAndANullAreaRaisesArea) {
  PliArea area(16);
  // Takes all 16 bytes, so the next request must fail.
  area.allocate(16);
  PliTestFrame frame;
  frame.onNull(PLI_AREA);
  int32_t again = -1;
  frame.run([&] { EXPECT_EQ(area.allocate(8, &again), -1); });
  // With a null ON-unit the caller is told not to try again, unlike after a unit that returns.
  EXPECT_EQ(again, 0);

  PliTestFrame inner;
  int16_t oncode = 0;
  inner.on(PLI_AREA, [&] { oncode = ORXPEOCD(); });
  int32_t offset = -1;
  inner.run([&] { ORXPPAMA(nullptr, area.descriptor(), &offset, 8, &again); });
  EXPECT_EQ(oncode, 360);
  EXPECT_EQ(again, 1);
  // The offset keeps its starting value when there is no area to allocate in.
  EXPECT_EQ(offset, -1);
}

TEST(Area, AssignmentCopiesTheUsedPartOrRaisesArea361) {
  PliArea source(64), fits(40), small(8);
  source.allocate(24);
  // Gives back the first 8 of the 24 bytes, leaving 16 live at offset 24 and a free span at 16, so
  // the copy has a list to carry over.
  source.free(16, 8);
  ORXPPAMC(source.data(), source.descriptor(), fits.data(), fits.descriptor());
  // 40 bytes are the header plus everything up to the extent, so the comparison includes the free
  // list.
  EXPECT_EQ(std::memcmp(source.data(), fits.data(), 40), 0);
  EXPECT_EQ(fits.check(16), "");

  PliTestFrame frame;
  int16_t oncode = 0;
  frame.on(PLI_AREA, [&] { oncode = ORXPEOCD(); });
  frame.run(
      [&] { ORXPPAMC(source.data(), source.descriptor(), small.data(), small.descriptor()); });
  EXPECT_EQ(oncode, 361);
  // The refused target keeps the extent of an empty area: the 24 used bytes do not fit in 8, and
  // nothing is copied in part.
  EXPECT_EQ(small.extent(), 16u);

  PliArea reversed_source(64, true), reversed_target(64, true);
  reversed_source.allocate(8);
  ORXPPAMP(reversed_source.data(), reversed_source.descriptor(), reversed_target.data(),
           reversed_target.descriptor());
  // The header of 16 plus one 8-byte element, read through the reversed format.
  EXPECT_EQ(reversed_target.extent(), 24u);
}

} // namespace
