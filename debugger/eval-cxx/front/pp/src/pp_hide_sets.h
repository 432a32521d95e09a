// The hide sets of macro expansion, interned: a token carries a set's number, equal sets have
// one number, and the union of two sets (or of a set and a name) is worked out once.
#pragma once

#include "pp/pp_token.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orx::pp {

class PpHideSets {
public:
  PpHideSets();

  // Whether set H holds the macro numbered ATOM.
  bool contains(PpHideSet h, uint32_t atom) const {
    return h != 0 && h < count_ && holds(sets_[h], atom);
  }
  PpHideSet add(PpHideSet h, uint32_t atom) {
    h = known(h);
    const uint64_t key = pair(h, atom);
    const Recent &recent = recentAdded_[slot(key)];
    return recent.key == key ? recent.set : addSlow(h, atom);
  }
  // The usual cases (an empty set, the same set) without a call.
  PpHideSet unite(PpHideSet a, PpHideSet b) { return uniteWithKnown(a, known(b)); }
  // B a number this table gave. Inline: every token a replacement places asks it.
  [[gnu::always_inline]] PpHideSet uniteWithKnown(PpHideSet a, PpHideSet b) {
    a = known(a);
    if (a == b || b == 0)
      return a;
    if (a == 0)
      return b;
    const uint64_t key = a < b ? pair(a, b) : pair(b, a);
    const Recent &recent = recent_[slot(key)];
    return recent.key == key ? recent.set : uniteSlow(a, b);
  }
  // The usual cases (the same set, an empty one) without a call.
  PpHideSet intersect(PpHideSet a, PpHideSet b) {
    a = known(a);
    b = known(b);
    if (a == b || a == 0 || b == 0)
      return a == b ? a : 0;
    return intersectSlow(a, b);
  }
  size_t size() const { return sets_.size(); }
  // Forgets every set but the empty one, and every union worked out: only while no token holds
  // a number of this table (a token kept from before would take another set's number).
  void clear();

private:
  static bool holds(const std::vector<uint32_t> &members, uint32_t atom);
  PpHideSet addSlow(PpHideSet h, uint32_t atom);
  PpHideSet uniteSlow(PpHideSet a, PpHideSet b);
  PpHideSet intersectSlow(PpHideSet a, PpHideSet b);
  PpHideSet intern(std::vector<uint32_t> members);
  // A number this table never gave (a token kept from before a reset) is the empty set.
  [[gnu::always_inline]] PpHideSet known(PpHideSet h) const { return h < count_ ? h : 0; }
  static uint64_t pair(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }

  struct MembersHash {
    size_t operator()(const std::vector<uint32_t> &v) const;
  };
  std::vector<std::vector<uint32_t>> sets_; // by number; 0 is the empty set
  uint32_t count_ = 1;                      // sets_.size(), without the division
  std::unordered_map<std::vector<uint32_t>, PpHideSet, MembersHash> numbers_;
  std::unordered_map<uint64_t, PpHideSet> added_;
  std::unordered_map<uint64_t, PpHideSet> united_;
  std::unordered_map<uint64_t, PpHideSet> intersected_;
  // The last unions asked for, before the map: the tokens of one replacement mostly ask the same.
  struct Recent {
    uint64_t key = ~uint64_t{0};
    PpHideSet set = 0;
  };
  static constexpr size_t kRecent = 64;
  static size_t slot(uint64_t key) { return (key * 0x9e3779b97f4a7c15ull) >> 58; }
  Recent recent_[kRecent];
  Recent recentAdded_[kRecent];
};

} // namespace orx::pp
