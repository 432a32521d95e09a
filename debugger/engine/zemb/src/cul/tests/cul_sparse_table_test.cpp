/*
 * Checks how CUL_Sparse_Table loads, stores, removes and destroys entries. The test tables
 * override load and pass new entries to set, while Counted_Entry records each destruction in a
 * multiset that outlives the table. An index can be untouched, hold an object, or carry an empty
 * or a missing marker, and the tests establish which calls move it between these states. A long
 * random run finally compares the table with a simple map model.
 */
#include "cul/cul_sparse_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Counts live entries and every destruction, by id.
struct Counted_Entry : CUL_Sparse_Entry {
  explicit Counted_Entry(uint32_t id, std::multiset<uint32_t> &destroyed)
      : id(id), destroyed(destroyed) {}
  // A multiset keeps repeated ids, so a double destruction shows up as a count of 2.
  ~Counted_Entry() override { destroyed.insert(id); }
  uint32_t entry_tag() const override { return id; }
  uint32_t id;
  std::multiset<uint32_t> &destroyed;
};

// Loads every index except those in `absent`, counting the calls.
class Counting_Table : public CUL_Sparse_Table {
public:
  // The record outlives the table, whose destructor destroys the entries.
  explicit Counting_Table(std::multiset<uint32_t> &destroyed) : destroyed(destroyed) {}
  bool load(uint32_t index) override {
    // Recorded before the outcome is known, so failed loads count as well.
    loads.push_back(index);
    if (absent.count(index))
      return false;
    // The offset keeps the ids of loaded entries apart from the small ids that tests pass to set
    // themselves.
    return set(std::make_unique<Counted_Entry>(index + 1000000, destroyed), index);
  }
  std::vector<uint32_t> loads;
  std::set<uint32_t> absent;
  std::multiset<uint32_t> &destroyed;
};

// Stands for "no entry" in comparisons; none of the tests gives an entry this tag.
uint32_t tag_of(CUL_Sparse_Entry *e) { return e ? e->entry_tag() : 0xFFFFFFFF; }

TEST(CUL_Sparse_Table, RemoveOnEmptyTableLeavesEmptyMarker) {
  std::multiset<uint32_t> destroyed;
  Counting_Table t(destroyed);
  // Removing an untouched index still marks it empty: get then answers null without calling load,
  // but set may fill it. The neighbour 299 is unaffected and loads normally.
  t.remove(300);
  EXPECT_EQ(t.get(300), nullptr);
  EXPECT_TRUE(t.loads.empty());
  EXPECT_EQ(t.peek(300), nullptr);
  EXPECT_NE(t.get(299), nullptr);
  EXPECT_EQ(t.loads, std::vector<uint32_t>{299});
  EXPECT_TRUE(t.set(std::make_unique<Counted_Entry>(7, t.destroyed), 300));
  EXPECT_EQ(tag_of(t.get(300)), 7u);
  EXPECT_EQ(t.loads.size(), 1u);
}

TEST(CUL_Sparse_Table, FailedLoadIsMissingForever) {
  std::multiset<uint32_t> destroyed;
  Counting_Table t(destroyed);
  t.absent = {7};
  EXPECT_EQ(t.get(7), nullptr);
  EXPECT_EQ(t.get(7), nullptr);
  EXPECT_EQ(t.loads, std::vector<uint32_t>{7});
  EXPECT_EQ(t.peek(7), nullptr);
  // A failed load leaves a missing marker, which refuses set, unlike the empty marker left by
  // remove.
  EXPECT_FALSE(t.set(std::make_unique<Counted_Entry>(70, t.destroyed), 7));
  EXPECT_EQ(t.destroyed.count(70), 1u); // the refused object does not leak
  EXPECT_EQ(t.get(7), nullptr);
  EXPECT_EQ(t.loads.size(), 1u);
}

TEST(CUL_Sparse_Table, SetRefusedOverObjectAndRemoveDestroys) {
  std::multiset<uint32_t> destroyed;
  Counting_Table t(destroyed);
  EXPECT_TRUE(t.set(std::make_unique<Counted_Entry>(1, t.destroyed), 49));
  // An object in place is never replaced; it has to be removed first.
  EXPECT_FALSE(t.set(std::make_unique<Counted_Entry>(2, t.destroyed), 49));
  EXPECT_EQ(tag_of(t.peek(49)), 1u);
  t.remove(49);
  EXPECT_EQ(t.destroyed.count(1), 1u);
  EXPECT_EQ(t.peek(49), nullptr);
  // The empty marker stops get from loading a new object in place of the removed one.
  EXPECT_EQ(t.get(49), nullptr);
  EXPECT_TRUE(t.loads.empty());
}

// Every stored object dies exactly once; markers (failed loads, removals) are not entries.
TEST(CUL_Sparse_Table, DestructionCountsExactly) {
  std::multiset<uint32_t> destroyed;
  class Table : public CUL_Sparse_Table {
  public:
    explicit Table(std::multiset<uint32_t> &d) : d(d) {}
    bool load(uint32_t index) override {
      // Multiples of 3 fail to load. Of the 100 indices visited, the 34 that are multiples of 21
      // become markers, which leaves 66 objects.
      if (index % 3 == 0)
        return false;
      return set(std::make_unique<Counted_Entry>(index, d), index);
    }
    std::multiset<uint32_t> &d;
  };
  std::multiset<uint32_t> expected;
  {
    Table t(destroyed);
    for (uint32_t i = 0; i < 700; i += 7) {
      if (t.get(i))
        expected.insert(i);
    }
    t.remove(14); // destroyed now
    expected.erase(14);
    ASSERT_EQ(destroyed, std::multiset<uint32_t>{14});
    // Forgets the early destruction of 14, so that the final comparison covers just what the
    // table's destructor destroys at the end of this block.
    destroyed.clear();
  }
  EXPECT_EQ(destroyed, expected);
}

TEST(CUL_Sparse_Table, RandomisedAgainstMapModel) {
  // Model states: absent (never touched), object(tag), empty marker, missing marker.
  enum State { Object, Empty, Missing };
  std::map<uint32_t, std::pair<State, uint32_t>> model;
  std::multiset<uint32_t> destroyed;
  std::multiset<uint32_t> expected_destroyed;
  // A fixed seed makes a failing run repeatable.
  std::mt19937 rng(20240611);
  std::vector<uint32_t> hot = {0, 49, 50, 249, 250, 251, 499, 500, 999999, 1000000};
  // About a third of the picks come from the short list, so the same index is met again in
  // different states; picks from the full range seldom repeat.
  auto pick = [&] {
    if (rng() % 3 == 0)
      return hot[rng() % hot.size()];
    return uint32_t(rng() % 1000001);
  };
  // Shared by load and the set case below, so no two entries get the same tag.
  uint32_t next_tag = 1;
  {
    class Table : public CUL_Sparse_Table {
    public:
      Table(std::multiset<uint32_t> &d, uint32_t &tag) : d(d), tag(tag) {}
      bool load(uint32_t index) override {
        ++loads;
        // Multiples of 5 fail to load, which gives the model its missing state.
        if (index % 5 == 0)
          return false;
        return set(std::make_unique<Counted_Entry>(tag++, d), index);
      }
      std::multiset<uint32_t> &d;
      uint32_t &tag;
      int loads = 0;
    } t(destroyed, next_tag);

    for (int step = 0; step < 20000; ++step) {
      uint32_t i = pick();
      // Looked up before the operation, so it describes the state the table should be in
      // beforehand.
      auto it = model.find(i);
      switch (rng() % 4) {
      case 0: { // get
        int loads_before = t.loads;
        // Taken before get, because a successful load uses this tag and advances the counter.
        uint32_t tag_before = next_tag;
        CUL_Sparse_Entry *e = t.get(i);
        if (it == model.end()) {
          ASSERT_EQ(t.loads, loads_before + 1);
          if (i % 5 == 0) {
            ASSERT_EQ(e, nullptr);
            model[i] = {Missing, 0};
          } else {
            ASSERT_EQ(tag_of(e), tag_before);
            model[i] = {Object, tag_before};
          }
        } else {
          // Once an index has any state, get must not call load again, whether it answers an
          // object or null.
          ASSERT_EQ(t.loads, loads_before);
          ASSERT_EQ(tag_of(e), it->second.first == Object ? it->second.second : 0xFFFFFFFF);
        }
        break;
      }
      case 1: { // set
        uint32_t tag = next_tag++;
        bool ok = t.set(std::make_unique<Counted_Entry>(tag, destroyed), i);
        // Set succeeds on an untouched or emptied index and is refused over an object or a missing
        // marker. The refused object must be destroyed, hence its tag goes to the expected list.
        bool expect_ok = it == model.end() || it->second.first == Empty;
        ASSERT_EQ(ok, expect_ok) << i;
        if (ok)
          model[i] = {Object, tag};
        else
          expected_destroyed.insert(tag);
        break;
      }
      case 2: // remove
        t.remove(i);
        if (it != model.end() && it->second.first == Object)
          expected_destroyed.insert(it->second.second);
        // Removal turns every state into the empty marker, even a missing one, so a later set on
        // that index succeeds.
        model[i] = {Empty, 0};
        break;
      default: { // peek
        // Peek must not load: the model stays unchanged, so a later get of an untouched index
        // still expects one call to load.
        CUL_Sparse_Entry *e = t.peek(i);
        bool object = it != model.end() && it->second.first == Object;
        ASSERT_EQ(tag_of(e), object ? it->second.second : 0xFFFFFFFF);
      }
      }
    }
    // Checked while the table is alive, so an object destroyed too early is not hidden by the
    // final cleanup. The objects still in the model are then added for the check after the table
    // is gone.
    ASSERT_EQ(destroyed, expected_destroyed);
    for (auto &[index, state] : model)
      if (state.first == Object)
        expected_destroyed.insert(state.second);
  }
  EXPECT_EQ(destroyed, expected_destroyed);
}

} // namespace
