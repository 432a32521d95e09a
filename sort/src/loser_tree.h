// The loser tree of a merge: any number of runs, the winner at the top.
#pragma once

#include "engine.h"

#include <algorithm>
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
    // The games go one way or the other at random: the players change places by masks, not
    // branches, and stay in registers; only equal prefixes (rare) read the records. A player
    // is its prefix and its run, whose current record it is: two masked moves a game.
    uint64_t prefix = prefixOf(static_cast<size_t>(champion));
    // A run that keeps winning (runs that do not overlap, as of an input in order) beats the
    // losers on its way up while its record's prefix is below all of theirs: the games would
    // change nothing.
    if (champion == streak_run_ && prefix < streak_bound_) {
      nodes_[0].prefix = prefix;
      return;
    }
    auto run = static_cast<uint64_t>(static_cast<uint32_t>(champion));
    Node *nodes = nodes_.data();
    const size_t leaf = (k_ + static_cast<size_t>(champion)) / 2;
    for (size_t node = leaf; node >= 1; node /= 2) {
      Node &rival = nodes[node];
      uint64_t other_prefix = rival.prefix;
      auto other_run = static_cast<uint64_t>(static_cast<uint32_t>(rival.run));
      bool wins = other_prefix < prefix;
      if (__builtin_expect(other_prefix == prefix, 0))
        wins = beatsOnTie(recordOf(other_run), recordOf(run));
      // All ones where the rival wins: it goes up, the champion stays as the loser.
      uint64_t up = 0 - static_cast<uint64_t>(wins);
      rival.prefix = (prefix & up) | (other_prefix & ~up);
      rival.run = static_cast<int>((run & up) | (other_run & ~up));
      prefix = (other_prefix & up) | (prefix & ~up);
      run = (other_run & up) | (run & ~up);
    }
    nodes[0].prefix = prefix;
    nodes[0].run = static_cast<int>(run);
    // The run won again: the lowest prefix of the losers on its way, which its next records
    // are measured against (rarely, where the winner changes at random).
    streak_run_ = -1;
    if (run == static_cast<uint64_t>(static_cast<uint32_t>(champion))) {
      uint64_t bound = ~uint64_t{0};
      for (size_t node = leaf; node >= 1; node /= 2)
        bound = std::min(bound, nodes[node].prefix);
      streak_run_ = champion;
      streak_bound_ = bound;
    }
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
  // A run's first two key words as one number (a missing word as 0; the highest number for
  // an ended run): most games are decided by the numbers alone, without reading the records.
  static constexpr size_t kPrefixBytes = 8;
  // A game's loser (the winner in node 0): its prefix and its run.
  struct Node {
    uint64_t prefix = 0;
    int run = 0;
  };
  // RUN's current record, null once the run has ended.
  const uint8_t *recordOf(size_t run) const {
    const RunCursor &cursor = *runs_[run];
    return cursor.ended ? nullptr : cursor.current;
  }
  uint64_t prefixOf(size_t run) const {
    const RunCursor &cursor = *runs_[run];
    if (cursor.ended)
      return ~uint64_t{0};
    const uint8_t *record = cursor.current;
    uint32_t length = keyLength(record);
    uint64_t first = 0;
    // Keys are whole words: one word, or two read at once, the first the number's high half.
    if (length >= kPrefixBytes) {
      std::memcpy(&first, record + 8, 8);
      return (first << 32) | (first >> 32);
    }
    if (length >= 4) {
      uint32_t word;
      std::memcpy(&word, record + 8, 4);
      first = static_cast<uint64_t>(word) << 32;
    }
    return first;
  }
  // Whether record X (null: an ended run) goes before record Y, their prefixes equal.
  static bool beatsOnTie(const uint8_t *x, const uint8_t *y);
  bool beats(const Node &x, const Node &y) const {
    return x.prefix != y.prefix ? x.prefix < y.prefix
                                : beatsOnTie(recordOf(static_cast<size_t>(x.run)),
                                             recordOf(static_cast<size_t>(y.run)));
  }
  std::vector<std::unique_ptr<RunCursor>> &runs_;
  std::vector<Node> nodes_;
  size_t k_;
  size_t live_;
  int streak_run_ = -1;       // the run that won the last two replays, or -1
  uint64_t streak_bound_ = 0; // the lowest prefix of the losers on its way up
};

} // namespace vlqn
