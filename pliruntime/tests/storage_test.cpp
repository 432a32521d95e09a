// Tracked blocks, CONTROLLED generations and the heaps' failures.
#include "orxws20.h"
#include "pli_generations.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

namespace {

using plitest::PliTestFrame;

// The ONCODE of the condition CODE that BODY raises (0 when none).
int16_t oncodeOf(uint8_t code, const std::function<void()> &body) {
  PliTestFrame frame;
  int16_t oncode = 0;
  frame.on(code, [&] {
    oncode = ORXPEOCD();
    frame.goTo(1);
  });
  frame.run(body);
  return oncode;
}

TEST(TrackedBlocks, GuardBytesShowAWritePastTheEnd) {
  auto *p = static_cast<uint8_t *>(ORXPPGDM(10));
  auto *q = static_cast<uint8_t *>(ORXPPGDM(10));
  EXPECT_EQ(ORXPPGDP(nullptr), 1);
  p[9] = 1; // inside: harmless
  EXPECT_EQ(ORXPPGDP(p), 1);
  p[10] = 0;
  EXPECT_EQ(ORXPPGDP(p), 0);
  EXPECT_EQ(ORXPPGDP(q), 1);
  EXPECT_EQ(ORXPPGDP(nullptr), 0);
  // An address that is no tracked block has no guard to read.
  uint8_t plain[32] = {};
  EXPECT_EQ(ORXPPGDP(plain + 16), 0);
  EXPECT_EQ(ORXPPGDZ(p), 0);
  EXPECT_EQ(ORXPPGDZ(plain), 1);
  EXPECT_EQ(ORXPPGDS(q), 10u);
  EXPECT_EQ(ORXPPGDS(plain), 0u);
  p[10] = 0xFF;
  void *block = p;
  ORXPPGDN(0, &block);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(ORXPPGDZ(q), 0);
  void *other = q;
  ORXPPGDN(0, &other);
  EXPECT_EQ(ORXPPGDP(nullptr), 1);
}

TEST(TrackedBlocks, FreeingAnUnknownBlockRaisesError1102) {
  uint8_t plain[16] = {};
  void *block = plain;
  EXPECT_EQ(oncodeOf(PLI_ERROR, [&] { ORXPPGDN(0, &block); }), 1102);
  EXPECT_EQ(block, plain);
}

TEST(TrackedBlocks, OrxppgdoFreesEveryBlockAndClearsAnchors) {
  void *p = ORXPPGDM(4);
  void *anchor = nullptr;
  ORXPPAFM(&anchor, 8);
  ORXPPGDO();
  EXPECT_EQ(ORXPPGDZ(p), 1);
  EXPECT_EQ(anchor, nullptr);
  EXPECT_EQ(pliAnchorRegistered(&anchor), 0);
}

struct Kind {
  const char *name;
  void (*allocate)(void **, int32_t);
  void (*free)(void **, int32_t);
  bool registers;
};

TEST(Controlled, GenerationsStackAndUnstack) {
  const Kind kinds[] = {{"program heap", ORXPPAFC, ORXPPAFB, true},
                        {"tracked", ORXPPAFM, ORXPPAFN, true},
                        {"default heap", ORXPPAFA, ORXPPAFB, false}};
  for (const Kind &kind : kinds) {
    void *anchor = nullptr;
    kind.allocate(&anchor, 8);
    kind.allocate(&anchor, 20);
    kind.allocate(&anchor, 4);
    const auto chain = plitest::generations(anchor);
    ASSERT_EQ(chain.size(), 3u) << kind.name;
    EXPECT_EQ(chain[0].total, 20u) << kind.name;
    EXPECT_EQ(chain[1].total, 36u) << kind.name;
    EXPECT_EQ(chain[2].total, 24u) << kind.name;
    EXPECT_EQ(ORXPBALC(anchor), 3) << kind.name;
    EXPECT_EQ(pliAnchorRegistered(&anchor), kind.registers ? 1 : 0) << kind.name;
    if (kind.allocate == ORXPPAFM) {
      EXPECT_EQ(ORXPPGDZ(static_cast<uint8_t *>(anchor) - 16), 0);
    }
    void *second = chain[1].data;
    kind.free(&anchor, 4);
    EXPECT_EQ(anchor, second) << kind.name;
    kind.free(&anchor, 20);
    kind.free(&anchor, 8);
    EXPECT_EQ(anchor, nullptr) << kind.name;
    EXPECT_EQ(ORXPBALC(anchor), 0) << kind.name;
    EXPECT_EQ(pliAnchorRegistered(&anchor), 0) << kind.name;
    kind.free(&anchor, 8); // nothing left: nothing done
    EXPECT_EQ(anchor, nullptr) << kind.name;
  }
}

TEST(Controlled, ThreadGenerationWithoutStorageRaisesStorageAndKeepsTheAnchor) {
  void *anchor = nullptr;
  ORXPPAFA(&anchor, 8);
  void *before = anchor;
  EXPECT_EQ(oncodeOf(PLI_STORAGE, [&] { ORXPPAFT(&anchor, 8); }), 451);
  EXPECT_EQ(anchor, before);
  ORXPPAFU(&anchor, 8);
  EXPECT_EQ(anchor, nullptr);
  void *block = static_cast<uint8_t *>(before) - 16;
  ORXPPGDB(-1, &block);
}

TEST(Controlled, TheEndOfALevelClearsItsAnchors) {
  void *a = nullptr;
  void *b = nullptr;
  ORXPPAFC(&a, 8);
  ORXPPAFM(&b, 8);
  void *tracked = static_cast<uint8_t *>(b) - 16;
  pliFreeLevelStorage();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(pliAnchorRegistered(&a), 0);
  // Tracked generations go with the level; heap ones with the heap.
  EXPECT_EQ(ORXPPGDZ(tracked), 1);
  ORXPPAFC(&a, 8);
  ORXPPGDX();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(pliAnchorRegistered(&a), 0);
}

TEST(Heaps, TheFailureSwitchRaisesError1101AndStorage451) {
  orxTestFailHeaps(1);
  EXPECT_EQ(oncodeOf(PLI_ERROR, [] { ORXPPGDA(16); }), 1101);
  EXPECT_EQ(oncodeOf(PLI_STORAGE, [] { ORXPPGDC(16); }), 451);
  void *anchor = nullptr;
  EXPECT_EQ(oncodeOf(PLI_STORAGE, [&] { ORXPPAFC(&anchor, 8); }), 451);
  orxTestFailHeaps(0);
  EXPECT_EQ(anchor, nullptr);
  void *block = ORXPPGDC(0);
  EXPECT_NE(block, nullptr);
  ORXPPGDB(0, &block);
  EXPECT_EQ(block, nullptr);
}

} // namespace
