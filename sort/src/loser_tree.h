// The loser tree of a merge: at most 256 runs, the winner at the top.
#pragma once

#include "engine.h"

#include <vector>

namespace vlqn {

class LoserTree {
public:
  // RUNS must stay alive while the tree is used; each has a current record or has ended.
  explicit LoserTree(std::vector<std::unique_ptr<RunCursor>> &runs);
  void BuildLosersTree();
  // After the winner moved to its next record (or ended), plays its leaf up again.
  void ReplayLosersTree();
  int winner() const { return tree_[0]; }
  bool empty() const { return live_ == 0; }
  // The winner's run has ended.
  void ReplaceLoserLeaf();

private:
  // A run's current record (null once the run has ended) and its first two key words as
  // one number (missing words as 0; the highest number for an ended run): most games are
  // decided by the numbers alone, without reading the records.
  struct Leaf {
    uint64_t prefix = 0;
    const uint8_t *record = nullptr;
  };
  Leaf leafOf(size_t run) const;
  static bool beatsOnTie(const Leaf &x, const Leaf &y);
  static bool beats(const Leaf &x, const Leaf &y) {
    return x.prefix != y.prefix ? x.prefix < y.prefix : beatsOnTie(x, y);
  }
  bool beats(int a, int b) const {
    return beats(leaves_[static_cast<size_t>(a)], leaves_[static_cast<size_t>(b)]);
  }
  std::vector<std::unique_ptr<RunCursor>> &runs_;
  std::vector<Leaf> leaves_;
  std::vector<int> tree_;
  size_t k_;
  size_t live_;
};

} // namespace vlqn
