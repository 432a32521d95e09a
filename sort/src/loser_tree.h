// The loser tree of a merge: any number of runs, the winner at the top.
#pragma once

#include "engine.h"

#include <cstdint>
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
    // The games go one way or the other at random: the players change places by masks, not
    // branches, and stay in registers; only equal prefixes (rare) read the records. A prefix
    // of one number keeps each game's chain of masks short.
    uint64_t prefix = leaf.prefix;
    auto record = reinterpret_cast<uintptr_t>(leaf.record);
    auto run = static_cast<uint64_t>(static_cast<uint32_t>(champion));
    Node *nodes = nodes_.data();
    for (size_t node = (k_ + static_cast<size_t>(champion)) / 2; node >= 1; node /= 2) {
      Node &rival = nodes[node];
      uint64_t other_prefix = rival.leaf.prefix;
      auto other_record = reinterpret_cast<uintptr_t>(rival.leaf.record);
      auto other_run = static_cast<uint64_t>(static_cast<uint32_t>(rival.run));
      bool wins = other_prefix < prefix;
      if (__builtin_expect(other_prefix == prefix, 0))
        wins = beatsOnTie({other_prefix, rival.leaf.record},
                          {prefix, reinterpret_cast<const uint8_t *>(record)});
      // All ones where the rival wins: it goes up, the champion stays as the loser.
      uint64_t up = 0 - static_cast<uint64_t>(wins);
      rival.leaf.prefix = (prefix & up) | (other_prefix & ~up);
      rival.leaf.record = reinterpret_cast<const uint8_t *>((record & up) | (other_record & ~up));
      rival.run = static_cast<int>((run & up) | (other_run & ~up));
      prefix = (other_prefix & up) | (prefix & ~up);
      record = (other_record & up) | (record & ~up);
      run = (other_run & up) | (run & ~up);
    }
    nodes[0].leaf = {prefix, reinterpret_cast<const uint8_t *>(record)};
    nodes[0].run = static_cast<int>(run);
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
  // A run's current record (null once the run has ended) and its first two key words as one
  // number (a missing word as 0; the highest number for an ended run): most games are
  // decided by the numbers alone, without reading the records.
  static constexpr size_t kPrefixBytes = 8;
  struct Leaf {
    uint64_t prefix = 0; // key words 0 and 1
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
      return {~uint64_t{0}, nullptr};
    const uint8_t *record = cursor.current;
    uint32_t length = keyLength(record);
    uint64_t first = 0;
    // Keys are whole words: one word, or two read at once, the first the number's high half.
    if (length >= kPrefixBytes) {
      std::memcpy(&first, record + 8, 8);
      return {(first << 32) | (first >> 32), record};
    }
    if (length >= 4) {
      uint32_t word;
      std::memcpy(&word, record + 8, 4);
      first = static_cast<uint64_t>(word) << 32;
    }
    return {first, record};
  }
  static bool beatsOnTie(const Leaf &x, const Leaf &y);
  static bool beats(const Leaf &x, const Leaf &y) {
    return x.prefix != y.prefix ? x.prefix < y.prefix : beatsOnTie(x, y);
  }
  std::vector<std::unique_ptr<RunCursor>> &runs_;
  std::vector<Node> nodes_;
  size_t k_;
  size_t live_;
};

} // namespace vlqn
