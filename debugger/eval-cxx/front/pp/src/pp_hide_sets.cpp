// Interned hide sets.
#include "pp_hide_sets.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orx::pp {

namespace {

// Gives each distinct set of atoms one number, so a set is stored once and equal sets have equal
// numbers. The sets lie end to end in members_, sorted, with set s running from starts_[s] to
// starts_[s + 1]; number 0 is the empty set. Adding, uniting and intersecting build their result
// at the end of members_, and internTail keeps it as a new set or drops it for an equal one.
// numbers_ finds sets by hash, memo_ remembers earlier results, and the recent tables are tried
// before it.
constexpr size_t kFirstNumbers = 1024; // slots, a power of two
constexpr size_t kFirstMemo = 2048;

// Every bit of H reaches the low bits a table's mask keeps (a pair's first number is high).
size_t mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0x9e3779b97f4a7c15ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

} // namespace

PpHideSets::PpHideSets() {
  starts_ = {0, 0};
  hashes_ = {0};
  numbers_.assign(kFirstNumbers, 0);
  memo_.assign(kFirstMemo, Memo{});
}

// Invalidates every set number handed out except 0. The size tests must come before count_ and
// memoUsed_ are reset, since they compare the tables with what was used.
void PpHideSets::clear() {
  // The tables keep the room the sets filled, unless one long expansion made them far larger.
  if (numbers_.size() > 8 * kFirstNumbers && numbers_.size() > 8 * size_t{count_})
    numbers_.assign(kFirstNumbers, 0);
  else
    std::fill(numbers_.begin(), numbers_.end(), 0);
  if (memo_.size() > 8 * kFirstMemo && memo_.size() > 8 * memoUsed_)
    memo_.assign(kFirstMemo, Memo{});
  else
    std::fill(memo_.begin(), memo_.end(), Memo{});
  memoUsed_ = 0;
  members_.clear();
  starts_.resize(2);
  hashes_.resize(1);
  count_ = 1;
  // These entries hold numbers of sets that are now gone, so keeping them would return wrong sets.
  std::fill(std::begin(recent_), std::end(recent_), Recent{});
  std::fill(std::begin(recentAdded_), std::end(recentAdded_), Recent{});
}

// The result depends on member order, which works because equal sets are stored in the same sorted
// order.
uint64_t PpHideSets::hashMembers(const uint32_t *m, size_t n) {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  for (size_t i = 0; i < n; ++i)
    h = (h ^ m[i]) * 0x100000001b3ull;
  return h ^ (h >> 29);
}

bool PpHideSets::holds(PpHideSet h, uint32_t atom) const {
  const uint32_t *first = members_.data() + starts_[h];
  const uint32_t *last = members_.data() + starts_[h + 1];
  return std::binary_search(first, last, atom);
}

PpHideSet PpHideSets::remembered(Op op, uint64_t key) const {
  const size_t mask = memo_.size() - 1;
  // The probe ends because remember() keeps at least half the slots free. A return of 0 means not
  // found.
  for (size_t i = mix(key + static_cast<uint32_t>(op)) & mask;; i = (i + 1) & mask) {
    const Memo &m = memo_[i];
    if (m.op == Op{0})
      return 0;
    if (m.key == key && m.op == op)
      return m.set;
  }
}

void PpHideSets::remember(Op op, uint64_t key, PpHideSet set) {
  // Growth must come before the slot is chosen, as it changes the mask and moves entries. No
  // duplicate check is made: callers have just had a miss from remembered().
  if (2 * (memoUsed_ + 1) > memo_.size())
    growMemo();
  const size_t mask = memo_.size() - 1;
  size_t i = mix(key + static_cast<uint32_t>(op)) & mask;
  while (memo_[i].op != Op{0})
    i = (i + 1) & mask;
  memo_[i] = {key, op, set};
  ++memoUsed_;
}

void PpHideSets::growMemo() {
  // Doubling keeps the size a power of two, which the mask needs.
  std::vector<Memo> old(2 * memo_.size());
  old.swap(memo_);
  const size_t mask = memo_.size() - 1;
  for (const Memo &m : old) {
    if (m.op == Op{0})
      continue;
    size_t i = mix(m.key + static_cast<uint32_t>(m.op)) & mask;
    while (memo_[i].op != Op{0})
      i = (i + 1) & mask;
    memo_[i] = m;
  }
}

void PpHideSets::growNumbers() {
  std::vector<PpHideSet> fresh(2 * numbers_.size(), 0);
  const size_t mask = fresh.size() - 1;
  // Starts at 1 because 0 marks a free slot. Stored sets are distinct, so no members need
  // comparing.
  for (PpHideSet n = 1; n < count_; ++n) {
    size_t i = mix(hashes_[n]) & mask;
    while (fresh[i] != 0)
      i = (i + 1) & mask;
    fresh[i] = n;
  }
  numbers_.swap(fresh);
}

// Takes everything from FROM to the end of members_ as the candidate. It must be sorted, free of
// duplicates and begin where the last set ends, since that offset is already its entry in starts_.
PpHideSet PpHideSets::internTail(size_t from) {
  const uint32_t *m = members_.data() + from;
  const size_t n = members_.size() - from;
  if (n == 0)
    return 0;
  const uint64_t h = hashMembers(m, n);
  const size_t mask = numbers_.size() - 1;
  size_t i = mix(h) & mask;
  for (; numbers_[i] != 0; i = (i + 1) & mask) {
    const PpHideSet s = numbers_[i];
    if (hashes_[s] != h || starts_[s + 1] - starts_[s] != n)
      continue;
    if (std::memcmp(members_.data() + starts_[s], m, n * sizeof(uint32_t)) == 0) {
      members_.resize(from);
      return s;
    }
  }
  const PpHideSet number = count_++;
  numbers_[i] = number;
  hashes_.push_back(h);
  starts_.push_back(static_cast<uint32_t>(members_.size()));
  if (2 * count_ > numbers_.size())
    growNumbers();
  return number;
}

PpHideSet PpHideSets::addSlow(PpHideSet h, uint32_t atom) {
  const uint64_t key = pair(h, atom);
  Recent &recent = recentAdded_[slot(key)];
  if (contains(h, atom)) {
    recent = {key, h};
    return h;
  }
  PpHideSet number = remembered(Op::Add, key);
  if (number == 0) {
    const size_t from = members_.size();
    const size_t n = starts_[h + 1] - starts_[h];
    // Pointers into members_ are taken after the resize, which may move the storage. Adding 5 to
    // {3, 9} then copies 3, writes 5 and copies 9.
    members_.resize(from + n + 1);
    uint32_t *base = members_.data();
    const uint32_t *first = base + starts_[h];
    const uint32_t *at = std::lower_bound(first, first + n, atom);
    uint32_t *w = std::copy(first, at, base + from);
    *w++ = atom;
    std::copy(at, first + n, w);
    number = internTail(from);
    remember(Op::Add, key, number);
  }
  recent = {key, number};
  return number;
}

// ROOM must be an upper bound on the result's size: the merge writes straight into the grown tail,
// which is then trimmed to what was written.
template <typename Merge>
PpHideSet PpHideSets::merged(PpHideSet a, PpHideSet b, size_t room, Merge merge) {
  const size_t from = members_.size();
  const size_t na = memberCount(a);
  const size_t nb = memberCount(b);
  members_.resize(from + room);
  uint32_t *base = members_.data();
  const uint32_t *pa = base + starts_[a];
  const uint32_t *pb = base + starts_[b];
  uint32_t *end = merge(pa, pa + na, pb, pb + nb, base + from);
  members_.resize(static_cast<size_t>(end - base));
  return internTail(from);
}

PpHideSet PpHideSets::uniteSlow(PpHideSet a, PpHideSet b) {
  // Ordering the operands lets (a, b) and (b, a) share one remembered result.
  if (a > b)
    std::swap(a, b);
  const uint64_t key = pair(a, b);
  Recent &recent = recent_[slot(key)];
  if (recent.key == key)
    return recent.set;
  PpHideSet number = remembered(Op::Unite, key);
  if (number == 0) {
    number = merged(a, b, memberCount(a) + memberCount(b),
                    [](auto... range) { return std::set_union(range...); });
    remember(Op::Unite, key, number);
  }
  recent = {key, number};
  return number;
}

PpHideSet PpHideSets::intersectSlow(PpHideSet a, PpHideSet b) {
  if (a > b)
    std::swap(a, b);
  const uint64_t key = pair(a, b);
  PpHideSet number = remembered(Op::Intersect, key);
  if (number != 0)
    return number;
  number = merged(a, b, std::min(memberCount(a), memberCount(b)),
                  [](auto... range) { return std::set_intersection(range...); });
  // An empty intersection is worked out again each time: 0 marks what was not asked.
  if (number != 0)
    remember(Op::Intersect, key, number);
  return number;
}

} // namespace orx::pp
