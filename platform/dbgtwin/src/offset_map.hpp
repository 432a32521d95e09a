// What a unit's translation keeps by DWARF entry: a value for each entry offset, looked up at
// nearly every entry the translation meets. Open addressing in a table of a power of two
// slots, which a multiplication and a shift index: no division, no node for each entry.
#pragma once

#include <cstdint>
#include <vector>

namespace dbgtwin {

class Offset_Map {
public:
  // The value kept for KEY, or null.
  const uint32_t *find(uint64_t key) const {
    if (slots_.empty())
      return nullptr;
    for (size_t at = slot_of(key);; at = (at + 1) & mask_) {
      const Slot &slot = slots_[at];
      if (!slot.used)
        return nullptr;
      if (slot.key == key)
        return &slot.value;
    }
  }
  // Keeps VALUE for KEY, unless KEY has one.
  void emplace(uint64_t key, uint32_t value) {
    if (2 * (count_ + 1) > slots_.size())
      grow();
    for (size_t at = slot_of(key);; at = (at + 1) & mask_) {
      Slot &slot = slots_[at];
      if (!slot.used) {
        slot = Slot{key, value, true};
        ++count_;
        return;
      }
      if (slot.key == key)
        return;
    }
  }

private:
  struct Slot {
    uint64_t key = 0;
    uint32_t value = 0;
    bool used = false;
  };
  size_t slot_of(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const size_t size = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1)
      --shift_;
    for (const Slot &slot : old)
      if (slot.used)
        for (size_t at = slot_of(slot.key);; at = (at + 1) & mask_)
          if (!slots_[at].used) {
            slots_[at] = slot;
            break;
          }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  size_t mask_ = 0;
  unsigned shift_ = 64;
};

} // namespace dbgtwin
