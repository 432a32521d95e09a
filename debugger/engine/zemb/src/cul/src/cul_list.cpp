/*
 * Holds elements as raw bytes in one block, with element i at i * element_size. A single append
 * grows the block with room to spare, while append_list and assignment ask reserve for just what
 * they need. No constructor or destructor runs per element, and offsets are computed in size_t so
 * that large lists do not overflow 32 bits.
 */
#include "cul/cul_list.hpp"

#include "cul/cul_exception.hpp"

#include <cstring>

CUL_List::CUL_List(uint32_t element_size, uint32_t initial_capacity)
    : capacity_(initial_capacity), element_size_(element_size) {
  if (capacity_ != 0)
    storage_ = std::make_unique_for_overwrite<unsigned char[]>(size_t(capacity_) * element_size_);
}

// The copy's capacity is the other list's count, so spare room is not carried over.
CUL_List::CUL_List(const CUL_List &other)
    : capacity_(other.count_), element_size_(other.element_size_), count_(other.count_) {
  if (capacity_ == 0)
    return;
  size_t bytes = size_t(count_) * element_size_;
  storage_ = std::make_unique_for_overwrite<unsigned char[]>(bytes);
  std::memcpy(storage_.get(), other.storage_.get(), bytes);
}

CUL_List &CUL_List::operator=(const CUL_List &other) {
  if (this == &other)
    return *this;
  // Dropping the count first makes the whole capacity count as free and keeps grow_to from copying
  // elements that are about to be replaced.
  count_ = 0;
  reserve(other.count_);
  count_ = other.count_;
  if (count_ != 0)
    std::memcpy(storage_.get(), other.storage_.get(), size_t(count_) * element_size_);
  return *this;
}

CUL_List::~CUL_List() = default;

void CUL_List::grow_to(uint32_t new_capacity) {
  auto fresh =
      std::make_unique_for_overwrite<unsigned char[]>(size_t(new_capacity) * element_size_);
  if (storage_ && count_ != 0)
    std::memcpy(fresh.get(), storage_.get(), size_t(count_) * element_size_);
  storage_ = std::move(fresh);
  capacity_ = new_capacity;
}

void CUL_List::append(const void *element) {
  if (count_ >= capacity_) {
    // The element may lie in the old storage: copy it before that is freed.
    uint32_t growth = capacity_ > 8 ? capacity_ : 8;
    // A full list doubles, but gains at least 8 places: capacity 0 becomes 8, 3 becomes 11, 16
    // becomes 32.
    uint32_t new_capacity = count_ + growth;
    auto fresh =
        std::make_unique_for_overwrite<unsigned char[]>(size_t(new_capacity) * element_size_);
    if (storage_ && count_ != 0)
      std::memcpy(fresh.get(), storage_.get(), size_t(count_) * element_size_);
    std::memcpy(fresh.get() + size_t(count_) * element_size_, element, element_size_);
    storage_ = std::move(fresh);
    capacity_ = new_capacity;
    ++count_;
    return;
  }
  std::memmove(storage_.get() + size_t(count_) * element_size_, element, element_size_);
  ++count_;
}

void CUL_List::append_list(const CUL_List &other) {
  if (other.count_ == 0)
    return;
  // When a list is appended to itself, the source is its first count_ elements and the target
  // starts right after them.
  uint32_t added = other.count_;
  reserve(added);
  // After reserve the other list's storage is current even when it is this list.
  std::memmove(storage_.get() + size_t(count_) * element_size_, other.storage_.get(),
               size_t(added) * element_size_);
  count_ += added;
}

void CUL_List::reserve(uint32_t n) {
  // The count never exceeds the capacity, so the subtraction cannot wrap. With 5 of 8 places used,
  // reserve(3) does nothing and reserve(4) grows to 9.
  if (capacity_ != 0 && capacity_ - count_ >= n)
    return;
  grow_to(count_ + n);
}

void CUL_List::remove_at(uint32_t index) {
  if (index >= count_)
    return;
  unsigned char *at = storage_.get() + size_t(index) * element_size_;
  // Closes the gap and keeps the order: removing index 1 of 5 moves 3 elements down. The capacity
  // stays.
  std::memmove(at, at + element_size_, size_t(count_ - index - 1) * element_size_);
  --count_;
}

void *CUL_List::element_at(uint32_t index) const {
  if (index >= count_)
    CUL_THROW(CUL_INDEX_OUT_OF_RANGE);
  return storage_.get() + size_t(index) * element_size_;
}
