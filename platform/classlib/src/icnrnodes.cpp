#include "icnrctl.hpp"

#include <bit>
#include <cstdint>
#include <stdexcept>

size_t IContainerControl::NodeTable::home(const IContainerObject *object) const {
  // Rows are made one after the other from pools of blocks: within a span
  // of the address space as large as the table, each 16-byte step is the
  // next slot, so a run of new rows fills neighbouring slots; the spans
  // themselves start at spread-out slots.
  const uint64_t granule = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)) >> 4;
  const unsigned bits = static_cast<unsigned>(std::countr_zero(slots_.size()));
  const uint64_t span = ((granule >> bits) + 1) * 0x9E3779B97F4A7C15ULL;
  return static_cast<size_t>(granule + (span >> 32)) & (slots_.size() - 1);
}

IContainerControl::Node *IContainerControl::NodeTable::find(const IContainerObject *object) const {
  if (size_ == 0 || object == nullptr)
    return nullptr;
  for (size_t i = home(object);; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i].object == object)
      return slots_[i].node;
    if (slots_[i].object == nullptr)
      return nullptr;
  }
}

IContainerControl::Node &IContainerControl::NodeTable::at(const IContainerObject *object) const {
  Node *node = find(object);
  if (node == nullptr)
    throw std::out_of_range("not an object of the container");
  return *node;
}

void IContainerControl::NodeTable::grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
  old.swap(slots_);
  for (const Slot &slot : old)
    if (slot.object) {
      size_t i = home(slot.object);
      while (slots_[i].object)
        i = (i + 1) & (slots_.size() - 1);
      slots_[i] = slot;
    }
}

IContainerControl::Node &IContainerControl::NodeTable::emplace(const IContainerObject *object) {
  // At most half full, so probes stay short and always end at a free slot.
  if ((size_ + 1) * 2 > slots_.size())
    grow();
  size_t i = home(object);
  while (slots_[i].object) {
    if (slots_[i].object == object)
      return *slots_[i].node;
    i = (i + 1) & (slots_.size() - 1);
  }
  Node *stored;
  if (!free_.empty()) {
    stored = free_.back();
    free_.pop_back();
  } else {
    if (blocks_.empty() || used_ == blockNodes) {
      blocks_.push_back(std::make_unique<Node[]>(blockNodes));
      used_ = 0;
    }
    stored = &blocks_.back()[used_++];
  }
  slots_[i] = Slot{object, stored};
  ++size_;
  return *stored;
}

void IContainerControl::NodeTable::erase(const IContainerObject *object) {
  if (size_ == 0 || object == nullptr)
    return;
  const size_t mask = slots_.size() - 1;
  size_t i = home(object);
  while (slots_[i].object != object) {
    if (slots_[i].object == nullptr)
      return;
    i = (i + 1) & mask;
  }
  Node *node = slots_[i].node;
  // Moves later entries of the run back, so no lookup stops at the hole.
  for (size_t j = (i + 1) & mask; slots_[j].object; j = (j + 1) & mask) {
    const size_t want = home(slots_[j].object);
    if (((j - want) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{};
  --size_;
  *node = Node{};
  free_.push_back(node);
}

void IContainerControl::NodeTable::clear() {
  slots_.clear();
  free_.clear();
  size_ = 0;
  used_ = 0;
  blocks_.clear();
}
