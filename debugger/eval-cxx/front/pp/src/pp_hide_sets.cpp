// Interned hide sets.
#include "pp_hide_sets.h"

#include <algorithm>
#include <iterator>

namespace orx::pp {

PpHideSets::PpHideSets() {
  sets_.emplace_back();
  numbers_.emplace(std::vector<uint32_t>{}, 0);
}

void PpHideSets::clear() {
  sets_.resize(1);
  count_ = 1;
  numbers_.clear();
  numbers_.emplace(std::vector<uint32_t>{}, 0);
  added_.clear();
  united_.clear();
  intersected_.clear();
  std::fill(std::begin(recent_), std::end(recent_), Recent{});
  std::fill(std::begin(recentAdded_), std::end(recentAdded_), Recent{});
}

size_t PpHideSets::MembersHash::operator()(const std::vector<uint32_t> &v) const {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  for (uint32_t x : v)
    h = (h ^ x) * 0x100000001b3ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

bool PpHideSets::holds(const std::vector<uint32_t> &members, uint32_t atom) {
  return std::binary_search(members.begin(), members.end(), atom);
}

PpHideSet PpHideSets::intern(std::vector<uint32_t> members) {
  auto found = numbers_.find(members);
  if (found != numbers_.end())
    return found->second;
  auto number = static_cast<PpHideSet>(sets_.size());
  sets_.push_back(members);
  count_ = static_cast<uint32_t>(sets_.size());
  numbers_.emplace(std::move(members), number);
  return number;
}

PpHideSet PpHideSets::addSlow(PpHideSet h, uint32_t atom) {
  const uint64_t key = pair(h, atom);
  Recent &recent = recentAdded_[slot(key)];
  if (contains(h, atom)) {
    recent = {key, h};
    return h;
  }
  auto [found, fresh] = added_.try_emplace(key, 0);
  if (!fresh) {
    recent = {key, found->second};
    return found->second;
  }
  std::vector<uint32_t> v = sets_[h];
  v.insert(std::lower_bound(v.begin(), v.end(), atom), atom);
  PpHideSet number = intern(std::move(v));
  added_[key] = number; // the interning may have moved the slot
  recent = {key, number};
  return number;
}

PpHideSet PpHideSets::uniteSlow(PpHideSet a, PpHideSet b) {
  if (a > b)
    std::swap(a, b);
  const uint64_t key = pair(a, b);
  Recent &recent = recent_[slot(key)];
  if (recent.key == key)
    return recent.set;
  auto found = united_.find(key);
  if (found != united_.end()) {
    recent = {key, found->second};
    return found->second;
  }
  std::vector<uint32_t> v;
  std::set_union(sets_[a].begin(), sets_[a].end(), sets_[b].begin(), sets_[b].end(),
                 std::back_inserter(v));
  PpHideSet number = intern(std::move(v));
  united_.emplace(key, number);
  recent = {key, number};
  return number;
}

PpHideSet PpHideSets::intersectSlow(PpHideSet a, PpHideSet b) {
  if (a > b)
    std::swap(a, b);
  auto found = intersected_.find(pair(a, b));
  if (found != intersected_.end())
    return found->second;
  std::vector<uint32_t> v;
  std::set_intersection(sets_[a].begin(), sets_[a].end(), sets_[b].begin(), sets_[b].end(),
                        std::back_inserter(v));
  PpHideSet number = intern(std::move(v));
  intersected_.emplace(pair(a, b), number);
  return number;
}

} // namespace orx::pp
