#include "loser_tree.h"

#include <cstring>

namespace vlqn {

LoserTree::LoserTree(std::vector<std::unique_ptr<RunCursor>> &runs)
    : runs_(runs), k_(runs.size()), live_(0) {}

// Ties of the prefixes are decided here; an ended run (whose prefix is the highest one)
// loses to every run that has a record; keys never tie. Keys of the prefix's length or more
// tie on their first words.
bool LoserTree::beatsOnTie(const uint8_t *x, const uint8_t *y) {
  if (x == nullptr)
    return false;
  if (y == nullptr)
    return true;
  uint32_t la = keyLength(x), lb = keyLength(y);
  if (la < kPrefixBytes || lb < kPrefixBytes)
    return compareKeys(x, y) < 0;
  const uint8_t *ka = x + 8, *kb = y + 8;
  uint32_t n = la < lb ? la : lb;
  for (uint32_t k = kPrefixBytes; k < n; k += 4) {
    uint32_t wa, wb;
    std::memcpy(&wa, ka + k, 4);
    std::memcpy(&wb, kb + k, 4);
    if (wa != wb)
      return wa < wb;
  }
  return la < lb;
}

void LoserTree::BuildLosersTree() {
  live_ = 0;
  streak_run_ = -1;
  std::vector<Node> leaves(k_);
  for (size_t i = 0; i < k_; ++i) {
    leaves[i] = {prefixOf(i), static_cast<int>(i)};
    live_ += runs_[i]->ended ? 0 : 1;
  }
  nodes_.assign(std::max<size_t>(k_, 1), Node{});
  if (k_ == 1)
    nodes_[0] = leaves[0];
  if (k_ <= 1)
    return;
  // winners[i] for the internal nodes 1 .. k-1, leaves k .. 2k-1.
  std::vector<Node> winners(2 * k_);
  for (size_t i = 0; i < k_; ++i)
    winners[k_ + i] = leaves[i];
  for (size_t node = k_ - 1; node >= 1; --node) {
    const Node &a = winners[2 * node], &b = winners[2 * node + 1];
    bool a_wins = beats(a, b);
    nodes_[node] = a_wins ? b : a;
    winners[node] = a_wins ? a : b;
  }
  nodes_[0] = winners[1];
}

void LoserTree::ReplaceLoserLeaf() {
  if (live_ > 0)
    --live_;
}

} // namespace vlqn
