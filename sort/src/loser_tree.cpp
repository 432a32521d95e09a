#include "loser_tree.h"

namespace vlqn {

LoserTree::LoserTree(std::vector<std::unique_ptr<RunCursor>> &runs)
    : runs_(runs), k_(runs.size()), live_(0) {}

// An ended run loses to every run that has a record; keys never tie.
bool LoserTree::beats(int a, int b) const {
  const RunCursor &x = *runs_[static_cast<size_t>(a)];
  const RunCursor &y = *runs_[static_cast<size_t>(b)];
  if (x.ended)
    return false;
  if (y.ended)
    return true;
  return compareKeys(x.current, y.current) < 0;
}

void LoserTree::BuildLosersTree() {
  live_ = 0;
  for (const auto &run : runs_)
    live_ += run->ended ? 0 : 1;
  tree_.assign(std::max<size_t>(k_, 1), 0);
  if (k_ <= 1)
    return;
  // winners[i] for the internal nodes 1 .. k-1, leaves k .. 2k-1.
  std::vector<int> winners(2 * k_);
  for (size_t i = 0; i < k_; ++i)
    winners[k_ + i] = static_cast<int>(i);
  for (size_t node = k_ - 1; node >= 1; --node) {
    int a = winners[2 * node], b = winners[2 * node + 1];
    if (beats(a, b)) {
      winners[node] = a;
      tree_[node] = b;
    } else {
      winners[node] = b;
      tree_[node] = a;
    }
  }
  tree_[0] = winners[1];
}

void LoserTree::ReplayLosersTree() {
  if (k_ <= 1)
    return;
  int champion = tree_[0];
  for (size_t node = (k_ + static_cast<size_t>(champion)) / 2; node >= 1; node /= 2) {
    if (beats(tree_[node], champion))
      std::swap(tree_[node], champion);
  }
  tree_[0] = champion;
}

void LoserTree::ReplaceLoserLeaf() {
  if (live_ > 0)
    --live_;
}

} // namespace vlqn
