// The hide sets of macro expansion, interned: a token carries a set's number, equal sets have
// one number, and the union of two sets (or of a set and a name) is worked out once.
#pragma once

#include "pp/pp_token.h"

#include <cstdint>
#include <vector>

namespace orx::pp {

class PpHideSets {
public:
  PpHideSets();

  // Whether set H holds the macro numbered ATOM.
  bool contains(PpHideSet h, uint32_t atom) const { return h != 0 && h < count_ && holds(h, atom); }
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
  size_t size() const { return count_; }
  // Forgets every set but the empty one, and every union worked out: only while no token holds
  // a number of this table (a token kept from before would take another set's number).
  void clear();

private:
  enum class Op : uint32_t { Add = 1, Unite, Intersect };
  bool holds(PpHideSet h, uint32_t atom) const;
  PpHideSet addSlow(PpHideSet h, uint32_t atom);
  PpHideSet uniteSlow(PpHideSet a, PpHideSet b);
  PpHideSet intersectSlow(PpHideSet a, PpHideSet b);
  // The number of the set whose members were just written at the end of the members' pool,
  // from FROM on: an equal set's (the written members are taken off again) or a new one.
  PpHideSet internTail(size_t from);
  size_t memberCount(PpHideSet s) const { return starts_[s + 1] - starts_[s]; }
  // The set MERGE (a sorted-range merge such as std::set_union) makes of A's and B's
  // members, with room for at most ROOM members.
  template <typename Merge> PpHideSet merged(PpHideSet a, PpHideSet b, size_t room, Merge merge);
  // What OP gave for KEY, or 0 when it was not asked (a remembered answer is never empty).
  PpHideSet remembered(Op op, uint64_t key) const;
  void remember(Op op, uint64_t key, PpHideSet set);
  void growMemo();
  void growNumbers();
  // A number this table never gave (a token kept from before a reset) is the empty set.
  [[gnu::always_inline]] PpHideSet known(PpHideSet h) const { return h < count_ ? h : 0; }
  static uint64_t pair(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }
  static uint64_t hashMembers(const uint32_t *m, size_t n);

  // Every set's members, sorted, one set after the other in one pool: a new set costs no block.
  std::vector<uint32_t> members_;
  std::vector<uint32_t> starts_; // by number, where its members begin; one more at the end
  std::vector<uint64_t> hashes_; // by number, its members' hash
  uint32_t count_ = 1;           // sets, with the empty one (number 0)
  // The numbers by members, open addressing (0: a free slot; the empty set is never looked up).
  std::vector<PpHideSet> numbers_;
  // The answers worked out, open addressing by operation and operands.
  struct Memo {
    uint64_t key = 0;
    Op op = Op{0};
    PpHideSet set = 0;
  };
  std::vector<Memo> memo_;
  size_t memoUsed_ = 0;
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
