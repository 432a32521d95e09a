#include "icnrctl.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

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

// The storage of a table cleared or gone: containers of thousands of rows
// are filled again, or made anew, and fresh pages cost more than the rows.
namespace {
// Set when the thread's spare is destroyed: tables cleared later (during
// the thread's or the program's end) keep nothing.
thread_local bool spareGone = false;
} // namespace

struct IContainerControl::NodeTable::Spare {
  ~Spare() { spareGone = true; }
  std::vector<Slot> slots; // all free
  std::vector<std::unique_ptr<Node[]>> blocks;
  static constexpr size_t maxBlocks = 1024;
};

IContainerControl::NodeTable::Spare *IContainerControl::NodeTable::spare() {
  if (spareGone)
    return nullptr;
  thread_local Spare kept;
  return &kept;
}

void IContainerControl::NodeTable::grow() {
  const size_t wanted = slots_.empty() ? 64 : slots_.size() * 2;
  std::vector<Slot> old;
  Spare *kept = spare();
  // A kept table not much larger than wanted serves at once.
  if (kept && kept->slots.size() >= wanted && kept->slots.size() <= wanted * 4)
    old.swap(kept->slots);
  else
    old.resize(wanted);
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
      Spare *kept = spare();
      if (kept == nullptr || kept->blocks.empty()) {
        blocks_.push_back(std::make_unique<Node[]>(blockNodes));
      } else {
        blocks_.push_back(std::move(kept->blocks.back()));
        kept->blocks.pop_back();
      }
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
  // The objects go first, while the table still knows them all.
  forEachStored([](Node &node) { node = Node{}; });
  if (Spare *kept = spare()) {
    for (std::unique_ptr<Node[]> &block : blocks_)
      if (kept->blocks.size() < Spare::maxBlocks)
        kept->blocks.push_back(std::move(block));
    if (slots_.size() > kept->slots.size()) {
      std::fill(slots_.begin(), slots_.end(), Slot{});
      kept->slots.swap(slots_);
    }
  }
  blocks_.clear();
  slots_.clear();
  free_.clear();
  size_ = 0;
  used_ = 0;
}
