// Tracked blocks, CONTROLLED generations and the heaps' failures.
#include "crtsys.h"
#include "orxws20.h"
#include "pli_generations.h"
#include "pli_test_support.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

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

namespace {

std::vector<uint32_t> systemBlocks() {
  std::vector<uint32_t> sizes(64);
  sizes.resize(static_cast<size_t>(orxTestSystemBlocks(sizes.data(), 64)));
  return sizes;
}

// The program heap starts on 64 KB from the system; a request it cannot hold
// grows it by (s rounded down to 64 KB) + 64 KB; the end of the level gives
// every block back.
TEST(Heaps, ProgramHeapGrowsInUnitsOf64KB) {
  ORXPPGDX();
  ASSERT_TRUE(systemBlocks().empty());
  void *small = ORXPPGDC(100);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(systemBlocks(), (std::vector<uint32_t>{65536}));
  // 200,000 bytes with the heap's 32 bytes of bookkeeping: s = 200,032.
  void *big = ORXPPGDC(200000);
  ASSERT_NE(big, nullptr);
  std::memset(big, 0x11, 200000);
  EXPECT_EQ(systemBlocks(), (std::vector<uint32_t>{200032 / 65536 * 65536 + 65536, 65536}));
  ORXPPGDB(0, &big);
  ORXPPGDB(0, &small);
  ORXPPGDX();
  EXPECT_TRUE(systemBlocks().empty());
}

std::vector<size_t> g_grown;
void *growFromMalloc(void *, size_t *size, int *clean) {
  g_grown.push_back(*size);
  *clean = 0;
  return std::malloc(*size);
}
void releaseToFree(void *, void *block, size_t) { std::free(block); }

// A heap made on the program's memory becomes the current heap until it is
// destroyed; then ORXPPGDC takes the program heap again.
// A heap other than the default: it becomes the C library's default heap,
// and the library's default until then becomes the heap ORXPPGDC takes.
TEST(Heaps, SwitchingToAnotherHeapMakesItTheLibrarysDefault) {
  alignas(16) static char first[8192], second[8192];
  CrtHeap *a = _crtHeapCreate(first, sizeof first, 0, nullptr, nullptr);
  CrtHeap *b = _crtHeapCreate(second, sizeof second, 0, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  CrtHeap *before = _crtHeapSetDefault(nullptr);
  _crtHeapSetDefault(before);
  EXPECT_EQ(ORXPPGDF(a), before);
  void *library = _crtAlloc(32);
  EXPECT_EQ(_crtHeapOf(library), a);
  _crtFree(library);
  EXPECT_EQ(ORXPPGDF(b), a);
  void *block = ORXPPGDC(32);
  EXPECT_EQ(_crtHeapOf(block), a);
  library = _crtAlloc(32);
  EXPECT_EQ(_crtHeapOf(library), b);
  _crtFree(library);
  EXPECT_EQ(ORXPPGDF(nullptr), a); // the default heap changes nothing
  ORXPPGDB(0, &block);
  EXPECT_EQ(_crtHeapLive(a), 0u);
  _crtHeapSetDefault(before);
  ORXPPGDE(a);
  ORXPPGDE(b);
  void *program = ORXPPGDC(16); // the program heap again
  EXPECT_NE(_crtHeapOf(program), a);
  ORXPPGDB(0, &program);
  ORXPPGDX();
}

TEST(Heaps, AHeapOnGivenMemoryIsCurrentUntilDestroyed) {
  alignas(16) static char memory[4096];
  void *heap = ORXPPGDD(memory, sizeof memory, 0, reinterpret_cast<void *>(&growFromMalloc),
                        reinterpret_cast<void *>(&releaseToFree));
  ASSERT_NE(heap, nullptr);
  auto *inside = static_cast<char *>(ORXPPGDC(64));
  EXPECT_GE(inside, memory);
  EXPECT_LT(inside, memory + sizeof memory);
  void *grown = ORXPPGDC(10000);
  ASSERT_NE(grown, nullptr);
  ASSERT_EQ(g_grown.size(), 1u);
  EXPECT_GE(g_grown[0], 10000u);
  EXPECT_EQ(ORXPPGDF(nullptr), heap); // the default heap changes nothing
  ORXPPGDE(heap);
  auto *after = static_cast<char *>(ORXPPGDC(64));
  EXPECT_TRUE(after < memory || after >= memory + sizeof memory);
  ORXPPGDX();
  // Too small to hold a heap: STORAGE.
  EXPECT_EQ(oncodeOf(PLI_STORAGE, [] { ORXPPGDD(memory, 8, 0, nullptr, nullptr); }), 451);
}

} // namespace
