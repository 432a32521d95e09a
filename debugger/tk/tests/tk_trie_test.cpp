// The id trie against its cases and against std::map.
#include "tk_private.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Only the addresses of these serve as records; their contents are never read.
int records[4];

// Follows the node count through adds and deletes to show which nodes are shared and when they are
// freed, then tries replacement, the ends of the key range and refused arguments.
TEST(TkTrie, SharedPathsSplitAndFree) {
  tk_trie *root = create_trie();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(trie_node_count(root), 1u);
  // Keys 5 and 21 share levels 1 to 7 and split in the level-7 node.
  ASSERT_EQ(add_trie(root, &records[0], 5), 0);
  // A key is split into eight hex digits with one node level for each, so key 5 adds seven nodes
  // below the root.
  EXPECT_EQ(trie_node_count(root), 8u);
  // 21 is 0x15 and differs from 0x05 in the seventh digit, so it needs just one more node, at the
  // last level.
  ASSERT_EQ(add_trie(root, &records[1], 21), 0);
  EXPECT_EQ(trie_node_count(root), 9u);
  EXPECT_EQ(retrieve_trie(root, 5), &records[0]);
  EXPECT_EQ(retrieve_trie(root, 21), &records[1]);
  EXPECT_EQ(retrieve_trie(root, 37), nullptr);
  // An absent key on an existing path.
  EXPECT_EQ(delete_trie_entry(root, 6), 230);
  EXPECT_EQ(delete_trie_entry(root, 37), 230);
  // Beside a remaining record in the same level-8 node nothing is freed.
  ASSERT_EQ(add_trie(root, &records[2], 6), 0);
  EXPECT_EQ(trie_node_count(root), 9u);
  ASSERT_EQ(delete_trie_entry(root, 6), 0);
  EXPECT_EQ(trie_node_count(root), 9u);
  EXPECT_EQ(retrieve_trie(root, 5), &records[0]);
  ASSERT_EQ(delete_trie_entry(root, 21), 0);
  EXPECT_EQ(trie_node_count(root), 8u);
  // With the last record gone, the seven nodes on its path go too. The root always stays, so the
  // trie can be used again.
  ASSERT_EQ(delete_trie_entry(root, 5), 0);
  EXPECT_EQ(trie_node_count(root), 1u);
  EXPECT_EQ(delete_trie_entry(root, 5), 230);
  // A new add rebuilds the path.
  ASSERT_EQ(add_trie(root, &records[0], 5), 0);
  EXPECT_EQ(retrieve_trie(root, 5), &records[0]);
  // Replace, extremes and refused arguments.
  ASSERT_EQ(add_trie(root, &records[3], 5), 0);
  EXPECT_EQ(retrieve_trie(root, 5), &records[3]);
  ASSERT_EQ(add_trie(root, &records[1], 0x7FFFFFFF), 0);
  EXPECT_EQ(retrieve_trie(root, 0x7FFFFFFF), &records[1]);
  ASSERT_EQ(add_trie(root, &records[2], 0), 0);
  EXPECT_EQ(retrieve_trie(root, 0), &records[2]);
  // Keys run from 0 to 0x7FFFFFFF. A negative key or a null argument gives 99 on add and delete,
  // but a lookup can only return null, the same as for an absent key.
  EXPECT_EQ(add_trie(root, &records[1], int32_t(0x80000000)), 99);
  EXPECT_EQ(add_trie(root, nullptr, 3), 99);
  EXPECT_EQ(add_trie(nullptr, &records[1], 3), 99);
  EXPECT_EQ(retrieve_trie(root, -1), nullptr);
  EXPECT_EQ(retrieve_trie(nullptr, 3), nullptr);
  EXPECT_EQ(delete_trie_entry(root, -5), 99);
  EXPECT_EQ(delete_trie_entry(nullptr, 5), 99);
  // The trie still holds records here. They are static, so freeing it must release the nodes and
  // leave the records alone.
  free_trie(root);
}

// Random operations run on the trie and a map side by side, and any difference stops the test. The
// fixed seed makes a failing run repeatable.
TEST(TkTrie, MatchesAMapOverSeededOperations) {
  tk_trie *root = create_trie();
  ASSERT_NE(root, nullptr);
  std::map<int32_t, int *> model;
  std::vector<int> values(64);
  std::mt19937 random(4105);
  // Three key shapes are mixed: 0 to 63 for frequent hits on the same key, multiples of 4096 to
  // vary the middle digits, and the full range for long separate paths. None is negative, so 99
  // never arises.
  const auto key_of = [&]() -> int32_t {
    switch (random() % 3) {
    case 0:
      return int32_t(random() % 64);
    case 1:
      return int32_t(random() % 4096) << 12;
    default:
      return int32_t(random() & 0x7FFFFFFF);
    }
  };
  for (int i = 0; i < 100000; ++i) {
    const int32_t key = key_of();
    int *value = &values[random() % values.size()];
    // Half of the operations add, a quarter delete and a quarter look up, so the trie tends to
    // grow.
    switch (random() % 4) {
    case 0:
    case 1:
      ASSERT_EQ(add_trie(root, value, key), 0);
      model[key] = value;
      break;
    case 2: {
      const uint16_t rc = delete_trie_entry(root, key);
      // The map's erase returns how many entries it removed: 1 must match a result of 0, and 0
      // must match 230.
      ASSERT_EQ(rc, model.erase(key) ? 0 : 230) << key;
      break;
    }
    default: {
      const auto found = model.find(key);
      ASSERT_EQ(retrieve_trie(root, key), found == model.end() ? nullptr : found->second);
    }
    }
  }
  for (const auto &[key, value] : model)
    ASSERT_EQ(retrieve_trie(root, key), value);
  for (const auto &[key, value] : model)
    ASSERT_EQ(delete_trie_entry(root, key), 0);
  // Deleting every remaining key has to free every node except the root.
  EXPECT_EQ(trie_node_count(root), 1u);
  free_trie(root);
}

} // namespace
