#include "loser_tree.h"

#include <cstring>

namespace vlqn {

LoserTree::LoserTree(std::vector<std::unique_ptr<RunCursor>> &runs)
    : runs_(runs), k_(runs.size()), live_(0) {}

LoserTree::Leaf LoserTree::leafOf(size_t run) const {
  const RunCursor &cursor = *runs_[run];
  if (cursor.ended)
    return {~uint64_t{0}, nullptr};
  const uint8_t *record = cursor.current;
  uint32_t length = keyLength(record);
  uint32_t first = 0, second = 0;
  if (length >= 4)
    std::memcpy(&first, record + 8, 4);
  if (length >= 8)
    std::memcpy(&second, record + 12, 4);
  return {(static_cast<uint64_t>(first) << 32) | second, record};
}

// Ties of the prefixes are decided here; an ended run (whose prefix is the highest one)
// loses to every run that has a record; keys never tie.
bool LoserTree::beatsOnTie(const Leaf &x, const Leaf &y) {
  if (x.record == nullptr)
    return false;
  if (y.record == nullptr)
    return true;
  return compareKeys(x.record, y.record) < 0;
}

void LoserTree::BuildLosersTree() {
  live_ = 0;
  leaves_.resize(k_);
  for (size_t i = 0; i < k_; ++i) {
    leaves_[i] = leafOf(i);
    live_ += leaves_[i].record != nullptr ? 1 : 0;
  }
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
  Leaf leaf = leafOf(static_cast<size_t>(champion));
  leaves_[static_cast<size_t>(champion)] = leaf;
  // The games go one way or the other at random: choose without branches where the
  // prefixes differ, as they mostly do.
  for (size_t node = (k_ + static_cast<size_t>(champion)) / 2; node >= 1; node /= 2) {
    int other = tree_[node];
    const Leaf &rival = leaves_[static_cast<size_t>(other)];
    bool wins = rival.prefix != leaf.prefix ? rival.prefix < leaf.prefix : beatsOnTie(rival, leaf);
    tree_[node] = wins ? champion : other;
    champion = wins ? other : champion;
    leaf.prefix = wins ? rival.prefix : leaf.prefix;
    leaf.record = wins ? rival.record : leaf.record;
  }
  tree_[0] = champion;
}

void LoserTree::ReplaceLoserLeaf() {
  if (live_ > 0)
    --live_;
}

} // namespace vlqn
