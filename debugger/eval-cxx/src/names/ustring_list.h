// UStringList: the demangler's growable array of back-reference texts. The same growth rule
// serves the scope-component pairs of a qualifier (GrowingList<T>).
#pragma once

#include "ustring.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

template <class T> class GrowingList {
public:
  static constexpr int32_t kInitialCapacity = 3;
  static constexpr int32_t kIncrement = 10;

  GrowingList() = default;
  GrowingList(const GrowingList &) = delete;
  GrowingList &operator=(const GrowingList &) = delete;

  void swap(GrowingList &other) noexcept {
    std::swap(last_, other.last_);
    std::swap(items_, other.items_);
    std::swap(capacity_, other.capacity_);
    std::swap(highest_, other.highest_);
  }

  int32_t last() const { return last_; }
  int32_t capacity() const { return capacity_; }
  int32_t increment() const { return kIncrement; }
  int32_t highest() const { return highest_; }
  int32_t size() const { return last_ + 1; }

  // Stores a copy of VALUE behind the last element.
  void add(const T &value) {
    auto copy = std::make_unique<T>(value);
    int32_t index = last_ + 1;
    if (items_.empty()) // the slots are taken on the first add
      items_.resize(static_cast<size_t>(capacity_));
    if (index >= capacity_) {
      // The vector's own growth is geometric, so a long list is not moved ten slots at a time.
      capacity_ = index + kIncrement;
      items_.resize(static_cast<size_t>(capacity_));
    }
    items_[static_cast<size_t>(index)] = std::move(copy);
    last_ = index;
    if (highest_ < index)
      highest_ = index;
  }

  // Element I, or null past the last.
  T *at(int32_t i) {
    if (i < 0 || i > last_)
      return nullptr;
    if (highest_ < i)
      highest_ = i;
    return items_[static_cast<size_t>(i)].get();
  }

  // Drops the elements from index N on.
  void truncate(int32_t n) {
    while (last_ >= n && last_ >= 0)
      items_[static_cast<size_t>(last_--)].reset();
  }

private:
  using Slot = std::unique_ptr<T>;

  int32_t last_ = -1;
  std::vector<Slot> items_;
  int32_t capacity_ = kInitialCapacity;
  int32_t highest_ = 0;
};

using UStringList = GrowingList<UString>;
