// The loser tree of a merge: any number of runs, the winner at the top.
#pragma once

#include "engine.h"

#include <cstring>
#include <vector>

namespace vlqn {

class LoserTree {
public:
  // RUNS must stay alive while the tree is used; each has a current record or has ended.
  explicit LoserTree(std::vector<std::unique_ptr<RunCursor>> &runs);
  void BuildLosersTree();
  // After the winner moved to its next record (or ended), plays its leaf up again.
  void ReplayLosersTree();
  int winner() const { return nodes_[0].run; }
  bool empty() const { return live_ == 0; }
  // The winner's run has ended.
  void ReplaceLoserLeaf();

private:
  // A run's current record (null once the run has ended) and its first four key words as
  // two numbers (missing words as 0; the highest numbers for an ended run): most games are
  // decided by the numbers alone, without reading the records.
  static constexpr size_t kPrefixBytes = 16;
  struct Leaf {
    uint64_t high = 0, low = 0; // key words 0 and 1, 2 and 3
    const uint8_t *record = nullptr;
  };
  // A game's loser (the winner in node 0) with its leaf, so that a game reads one node.
  struct Node {
    Leaf leaf;
    int run = 0;
  };
  Leaf leafOf(size_t run) const {
    const RunCursor &cursor = *runs_[run];
    if (cursor.ended)
      return {~uint64_t{0}, ~uint64_t{0}, nullptr};
    const uint8_t *record = cursor.current;
    uint32_t length = keyLength(record);
    uint32_t words[4] = {0, 0, 0, 0};
    if (length >= kPrefixBytes)
      std::memcpy(words, record + 8, kPrefixBytes);
    else
      std::memcpy(words, record + 8, length);
    return {(static_cast<uint64_t>(words[0]) << 32) | words[1],
            (static_cast<uint64_t>(words[2]) << 32) | words[3], record};
  }
  static bool beatsOnTie(const Leaf &x, const Leaf &y);
  static bool beats(const Leaf &x, const Leaf &y) {
    if (x.high != y.high)
      return x.high < y.high;
    return x.low != y.low ? x.low < y.low : beatsOnTie(x, y);
  }
  std::vector<std::unique_ptr<RunCursor>> &runs_;
  std::vector<Node> nodes_;
  size_t k_;
  size_t live_;
};

} // namespace vlqn
