// The front end's hash tables: the hash, entries and buckets.
#include "fakes/fe_test_tables.h"
#include "fe/fe_arena.h"
#include "fe/fe_ident.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orx::fe;

namespace {

// Two distinct spellings of one bucket of a table of BUCKETS buckets.
std::pair<std::string, std::string> sameBucketPair(uint32_t buckets = 256) {
  const std::string first = "a0";
  // Two characters are enough for 256 buckets: "a0" hashes to 97 * 33 + 48 = 3249 and "gj" to
  // 3505, both 177 in the low eight bits. For 1024 buckets no such pair exists, and the leading
  // "a" leads to "ayw", 109745, again 177.
  for (const std::string lead : {"", "a", "b"})
    for (char c1 = 'a'; c1 <= 'z'; ++c1)
      for (char c2 = '0'; c2 <= 'z'; ++c2) {
        const std::string s = lead + std::string{c1, c2};
        // Masking with buckets - 1 picks the bucket only if the number of buckets is a power of
        // two.
        if (s != first && (feHash(s) & (buckets - 1)) == (feHash(first) & (buckets - 1)))
          return {first, s};
      }
  // An empty pair means that nothing was found; callers assert that the second spelling is not
  // empty.
  return {};
}

} // namespace

TEST(FeTablesTest, HashIsTimes33PlusByte) {
  EXPECT_EQ(feHash(""), 0u);
  EXPECT_EQ(feHash("ab"), 3299u);  // 97 * 33 + 98
  EXPECT_EQ(feHash("\xff"), 255u); // bytes are taken unsigned
}

TEST(FeTablesTest, EqualSpellingsGiveOneEntry) {
  orx::fe::testing::ScopedIdentTables t;
  FeIdent *a = identLookup("name", -1, true);
  const std::string again = "name";
  EXPECT_EQ(identLookup(again.c_str(), 4, true), a);
  // The given length wins over the terminator: only the first four characters of "names" are
  // looked up. A length of -1 means up to the NUL.
  EXPECT_EQ(identLookup("names", 4, true), a);
  EXPECT_NE(identLookup("nam", -1, true), a);
  FeIdent *empty = identLookup("", 0, true);
  EXPECT_EQ(identLookup("", -1, false), empty);
  EXPECT_EQ(empty->length, 0u);
  // The three entries are "name", "nam" and the empty spelling; the repeated lookups added
  // nothing.
  EXPECT_EQ(t.identCount(), 3u);
}

TEST(FeTablesTest, SameBucketKeepsBothOlderFirst) {
  orx::fe::testing::ScopedIdentTables t;
  const auto [first, second] = sameBucketPair();
  ASSERT_FALSE(second.empty());
  FeIdent *a = identLookup(first.c_str(), -1, true);
  FeIdent *b = identLookup(second.c_str(), -1, true);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->next, b); // new entries go to the end of the chain
  EXPECT_EQ(identLookup(second.c_str(), -1, false), b);
  EXPECT_EQ(identLookup(first.c_str(), -1, false), a);
}

// A long source's names: the table doubles its buckets as it fills, so that a chain stays short,
// and every name is still its one entry; names of one chain keep their order.
TEST(FeTablesTest, ManyNamesDoubleTheBucketsAndStayFound) {
  orx::fe::testing::ScopedIdentTables t;
  // The pair is chosen for the final 1024 buckets. Hashes equal in their low ten bits are also
  // equal in the low eight and nine, so the two names share a chain before and after both
  // doublings.
  const auto [first, second] = sameBucketPair(1024);
  ASSERT_FALSE(second.empty());
  FeIdent *a = identLookup(first.c_str(), -1, true);
  FeIdent *b = identLookup(second.c_str(), -1, true);
  // They are direct neighbours while nothing else is in the table; later names may come between
  // them.
  ASSERT_EQ(a->next, b);
  std::vector<FeIdent *> made;
  for (int i = 0; i < 2000; ++i)
    made.push_back(identLookup(("name" + std::to_string(i)).c_str(), -1, true));
  // 2,002 entries in 256 buckets would be chains of eight; doubled twice, two.
  EXPECT_EQ(t.tables.idents.bucketCount(), 1024u);
  EXPECT_EQ(t.identCount(), 2002u);
  for (int i = 0; i < 2000; ++i)
    EXPECT_EQ(identLookup(("name" + std::to_string(i)).c_str(), -1, false), made[i]) << i;
  EXPECT_EQ(identLookup(first.c_str(), -1, false), a);
  EXPECT_EQ(identLookup(second.c_str(), -1, false), b);
  // Still one chain, the older first.
  const FeTableEntry *e = a->next;
  // Other names can share the bucket, so b is searched for along the chain instead of being
  // expected right after a.
  while (e && e != b)
    e = e->next;
  EXPECT_EQ(e, b);
}

TEST(FeTablesTest, LookupWithoutCopyKeepsTheCallersText) {
  orx::fe::testing::ScopedIdentTables t;
  // Without the copy request the entry points at the caller's characters, so they have to outlive
  // the entry; a static array does.
  static const char kText[] = "kept";
  FeIdent *a = identLookup(kText, -1, false);
  EXPECT_EQ(a->text, kText);
  const std::string other = "kept";
  // The copy request matters only when an entry is made. Finding an existing one leaves its text
  // pointer as it was.
  EXPECT_EQ(identLookup(other.c_str(), -1, true), a);
  EXPECT_EQ(a->text, kText);
  // with the copy request a new text is copied and NUL-terminated
  std::string transient = "transientX";
  // The length 9 leaves out the final X, so the copy needs a terminator of its own.
  FeIdent *c = identLookup(transient.c_str(), 9, true);
  EXPECT_NE(c->text, transient.c_str());
  // Overwriting the caller's buffer shows that the entry does not read from it any more.
  transient.assign("zzzzzzzzzz");
  EXPECT_STREQ(c->text, "transient");
}

TEST(FeTablesTest, ReservedMarkNeedsMoreThanTwoCharacters) {
  orx::fe::testing::ScopedIdentTables t;
  EXPECT_FALSE(identLookup("__", -1, true)->reserved());
  EXPECT_TRUE(identLookup("__x", -1, true)->reserved());
  EXPECT_FALSE(identLookup("_x_", -1, true)->reserved());
  FeIdent *x = identLookup("x", -1, true);
  EXPECT_EQ(x->tagBindings, nullptr);
  EXPECT_EQ(x->ordinaryBindings, nullptr);
}

TEST(FeTablesTest, ConcatInternsTheJoinedTextOnce) {
  orx::fe::testing::ScopedIdentTables t;
  FeIdent *a = feIdentLookupConcat("__vbp", "A");
  EXPECT_EQ(a->spelling(), "__vbpA");
  // The split differs but the joined spelling is the same, so the same entry must come back.
  EXPECT_EQ(feIdentLookupConcat("__vb", "pA"), a);
  EXPECT_EQ(identLookup("__vbpA", -1, false), a);
  EXPECT_EQ(feIdentLookupConcat("a", "b", "c")->spelling(), "abc");
  // The two entries are "__vbpA" and "abc"; the pieces they were joined from are not interned.
  EXPECT_EQ(t.identCount(), 2u);
  const FeTextEntry *e = feTextLookupConcat("x", "y");
  EXPECT_EQ(e->view(), "xy");
  EXPECT_EQ(feTextLookupCopy("xy", 2), e);
  EXPECT_EQ(e->mark, 1);
  EXPECT_EQ(e->user[0], 0u);
}

TEST(FeTablesTest, ClearEmptiesTheTableAndTextsStayReadable) {
  orx::fe::testing::ScopedIdentTables t;
  const char *text = identLookup("survivor", -1, true)->text;
  // clear() drops the buckets as well as the entries, so the table cannot take a name afterwards:
  // the lookup below throws. Text obtained earlier stays valid.
  t.tables.idents.clear();
  EXPECT_EQ(t.tables.idents.bucketCount(), 0u);
  EXPECT_EQ(t.identCount(), 0u);
  EXPECT_STREQ(text, "survivor");
  EXPECT_THROW(identLookup("x", -1, true), std::logic_error);
}

TEST(FeTablesTest, StatesAreExchangedWholly) {
  orx::fe::testing::ScopedIdentTables t;
  FeIdent *outer = identLookup("outer", -1, true);
  // exchangeState() installs the new state and returns the old one. Until it is put back, "outer"
  // is unknown, and looking it up makes a different entry.
  FeTable::State saved = t.tables.idents.exchangeState(FeTable::newState(256));
  EXPECT_EQ(identLookup("outer", -1, true) == outer, false);
  FeTable::State inner = t.tables.idents.exchangeState(saved);
  EXPECT_EQ(identLookup("outer", -1, true), outer);
  // The state taken out is no longer held by the table, so the test frees it; freeing also sets
  // its count to 0.
  feFreeTableState(inner);
  EXPECT_EQ(inner.count, 0u);
}

TEST(FeTablesTest, ProcessTablesAreBuiltAndDestroyed) {
  // feInitTables() and feDestroyTables() change the process-wide pointer and leave it null, so the
  // earlier value is kept here and put back at the end.
  FeIdentTables *before = feIdentTables();
  feInitTables();
  ASSERT_NE(feIdentTables(), nullptr);
  EXPECT_EQ(feIdentTables()->idents.bucketCount(), 256u);
  EXPECT_EQ(feIdentTables()->texts.bucketCount(), 256u);
  identLookup("p", -1, true);
  feDestroyTables();
  EXPECT_EQ(feIdentTables(), nullptr);
  feSetIdentTables(before);
}

TEST(FeArenaTest, StandardBlockAndOwnBlocks) {
  FeArena arena("test");
  EXPECT_EQ(arena.blockCount(), 0u);
  // A request of exactly the standard size still fits the standard block and uses it up; writing
  // all of it checks that the space is really there.
  auto *full = static_cast<char *>(arena.alloc(FeArena::kStandardSize));
  std::memset(full, 1, FeArena::kStandardSize);
  EXPECT_EQ(arena.blockCount(), 1u);
  EXPECT_EQ(arena.bytesLeft(), 0);

  FeArena b("b");
  auto *small = static_cast<char *>(b.alloc(16));
  // One byte over the standard size gets a block of its own, and the current block keeps its 16
  // used bytes and goes on serving small requests.
  auto *own = static_cast<char *>(b.alloc(FeArena::kStandardSize + 1));
  std::memset(own, 2, FeArena::kStandardSize + 1);
  EXPECT_EQ(b.blockCount(), 2u);
  EXPECT_EQ(b.bytesLeft(), static_cast<int64_t>(FeArena::kStandardSize - 16));
  auto *next = static_cast<char *>(b.alloc(8));
  EXPECT_EQ(next, small + 16); // still the old current block
  EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 8, 0u);
}

TEST(FeArenaTest, ReleaseGivesBackOnlyWhatItCan) {
  FeArena a("a");
  auto *first = static_cast<char *>(a.alloc(100));
  auto *mark = static_cast<char *>(a.alloc(50));
  a.alloc(30);
  const int64_t left = a.bytesLeft();
  a.release(mark);
  // Releasing a pointer also gives back what was allocated after it in the block: 50 + 30 = 80
  // bytes, with no rounding of the sizes. The next request starts at mark again.
  EXPECT_EQ(a.bytesLeft(), left + 80);
  EXPECT_EQ(a.alloc(10), mark);

  // 9000 bytes take a block of their own. Only its start address releases it, and doing so leaves
  // the current block's bytes alone.
  auto *own = a.alloc(9000);
  EXPECT_EQ(a.blockCount(), 2u);
  a.release(static_cast<char *>(own) + 1); // not its start: ignored
  EXPECT_EQ(a.blockCount(), 2u);
  const int64_t before = a.bytesLeft();
  a.release(own);
  EXPECT_EQ(a.blockCount(), 1u);
  EXPECT_EQ(a.bytesLeft(), before);
  int outside = 0;
  // An address that belongs to none of the arena's blocks is ignored.
  a.release(&outside);
  EXPECT_EQ(a.bytesLeft(), before);
  // first is the start of the block, so releasing it makes the whole standard size free again.
  a.release(first);
  EXPECT_EQ(a.bytesLeft(), static_cast<int64_t>(FeArena::kStandardSize));
}
