// Growable array of fixed-size elements, copied byte for byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

class CUL_List {
public:
  CUL_List(uint32_t element_size, uint32_t initial_capacity);
  CUL_List(const CUL_List &other);
  CUL_List &operator=(const CUL_List &other);
  ~CUL_List();

  // Copies element_size bytes from the address; the address may point into this list.
  void append(const void *element);
  void append_list(const CUL_List &other);
  // Ensures room for n more elements.
  void reserve(uint32_t n);
  // An index at or past the count does nothing.
  void remove_at(uint32_t index);
  // Throws CUL_Exception code 6 for an index at or past the count. The address
  // stays valid until the next operation that grows the list.
  void *element_at(uint32_t index) const;

  uint32_t count() const { return count_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t element_size() const { return element_size_; }

private:
  void grow_to(uint32_t new_capacity);

  uint32_t capacity_;
  uint32_t element_size_;
  uint32_t count_ = 0;
  std::unique_ptr<unsigned char[]> storage_;
};

// A list whose element size is fixed by its type, so the capacity and the
// element size can never be swapped. T must be trivially copyable.
template <class T> class CUL_Value_List {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  explicit CUL_Value_List(uint32_t initial_capacity = 0) : list_(sizeof(T), initial_capacity) {}

  void append(const T &value) {
    T copy = value; // the value may live inside this list
    list_.append(&copy);
  }
  void append_list(const CUL_Value_List &other) { list_.append_list(other.list_); }
  void reserve(uint32_t n) { list_.reserve(n); }
  void remove_at(uint32_t index) { list_.remove_at(index); }
  // Throws CUL_Exception code 6 for an index at or past the count.
  T at(uint32_t index) const {
    T value;
    std::memcpy(&value, list_.element_at(index), sizeof(T));
    return value;
  }
  void set_at(uint32_t index, const T &value) {
    std::memcpy(list_.element_at(index), &value, sizeof(T));
  }
  uint32_t count() const { return list_.count(); }
  uint32_t capacity() const { return list_.capacity(); }

  CUL_List &raw() { return list_; }
  const CUL_List &raw() const { return list_; }

private:
  CUL_List list_;
};

// A list of pointers (element size sizeof(void*)); it owns nothing.
template <class T> using CUL_Pointer_List = CUL_Value_List<T *>;
using CUL_U32_List = CUL_Value_List<uint32_t>;
using CUL_Byte_List = CUL_Value_List<uint8_t>;
