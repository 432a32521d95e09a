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
  bool beats(int a, int b) const;
  std::vector<std::unique_ptr<RunCursor>> &runs_;
  std::vector<int> tree_;
  size_t k_;
  size_t live_;
};

} // namespace vlqn
