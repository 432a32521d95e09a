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
  // After the winner moved to its next record (or ended), plays its leaf up again; inline,
  // since a merge calls it for every record.
  void ReplayLosersTree() {
    int champion = nodes_[0].run;
    Leaf leaf = leafOf(static_cast<size_t>(champion));
    // The games go one way or the other at random: the players change places by conditional
    // moves, not branches; only equal prefixes (rare) read the records.
    for (size_t node = (k_ + static_cast<size_t>(champion)) / 2; node >= 1; node /= 2) {
      Node &rival = nodes_[node];
      Leaf other = rival.leaf;
      int other_run = rival.run;
      bool wins = other.high < leaf.high || (other.high == leaf.high && other.low < leaf.low);
      if (__builtin_expect(other.high == leaf.high && other.low == leaf.low, 0))
        wins = beatsOnTie(other, leaf);
      rival.leaf.high = wins ? leaf.high : other.high;
      rival.leaf.low = wins ? leaf.low : other.low;
      rival.leaf.record = wins ? leaf.record : other.record;
      rival.run = wins ? champion : other_run;
      leaf.high = wins ? other.high : leaf.high;
      leaf.low = wins ? other.low : leaf.low;
      leaf.record = wins ? other.record : leaf.record;
      champion = wins ? other_run : champion;
    }
    nodes_[0] = {leaf, champion};
  }
  // Whether the winner's run, moved from LAST to NEXT, still wins without a game: NEXT's key
  // is LAST's (records of one run that tie), and LAST had no rival below it. A replay would
  // keep it on top too, since a rival that ties with it never wins.
  static bool winsAgain(const uint8_t *last, const uint8_t *next) {
    uint32_t length = keyLength(last);
    if (keyLength(next) != length)
      return false;
    for (uint32_t k = 0; k < length; k += 4) {
      uint32_t a, b;
      std::memcpy(&a, last + 8 + k, 4);
      std::memcpy(&b, next + 8 + k, 4);
      if (a != b)
        return false;
    }
    return true;
  }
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
    if (length >= kPrefixBytes) {
      std::memcpy(words, record + 8, kPrefixBytes);
    } else {
      // Keys are whole words: a word at a time, not a copy of any length.
      uint32_t k = 0;
      for (; 4 * k + 4 <= length; ++k)
        std::memcpy(&words[k], record + 8 + 4 * k, 4);
      if (4 * k < length)
        std::memcpy(&words[k], record + 8 + 4 * k, length - 4 * k);
    }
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
