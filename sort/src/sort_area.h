// The sort area of the input phase: records grow up from the start, their offsets down from
// the end.
#pragma once

#include "engine.h"
#include "work_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vlqn {

struct SortArea {
  std::vector<uint32_t> words;
  size_t fill = 0;
  size_t count = 0;
  uint8_t *base() { return reinterpret_cast<uint8_t *>(words.data()); }
  size_t bytes() const { return words.size() * 4; }
  uint32_t *slots() { return words.data() + words.size() - count; }
  // A line its key holds is kept without its data: the area holds twice the records.
  bool add(const uint8_t *key_entry, const char *data, size_t data_length) {
    uint32_t key_length = keyLength(key_entry);
    uint32_t length = static_cast<uint32_t>(data_length);
    uint32_t flags = lineInKey(key_entry, reinterpret_cast<const uint8_t *>(data), length);
    size_t size = 8 + key_length + (flags != 0 ? 0 : ((length + 3u) & ~3u));
    if (fill + size + 4 * (count + 1) > bytes())
      return false;
    uint8_t *entry = base() + fill;
    std::memcpy(entry, key_entry, 8 + key_length);
    uint32_t word = length | flags;
    std::memcpy(entry + 4, &word, 4);
    if (flags == 0) {
      std::memcpy(entry + 8 + key_length, data, length);
      std::memset(entry + 8 + key_length + length, 0, size - 8 - key_length - length);
    }
    ++count;
    words[words.size() - count] = static_cast<uint32_t>(fill);
    fill += size;
    return true;
  }
  // The slots are stored from the end in extraction order reversed: put them in order,
  // then in the keys' order.
  void sort() {
    uint32_t *first = slots();
    std::reverse(first, first + count);
    SortKeyPointers(first, count, base());
  }
};

} // namespace vlqn
