// Chains and the base-path records of class types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orx::fe {

class FeClassType;
class FeDecl;

// The number of records reachable through the first field, a next link.
template <class T> size_t feChainLength(const T *head) {
  size_t n = 0;
  for (; head; head = head->next)
    ++n;
  return n;
}

// The first entry whose KEY member is KEY.
template <class T, class K> T *feFindByOwner(T *head, K T::*member, const K &key) {
  for (; head; head = head->next)
    if (head->*member == key)
      return head;
  return nullptr;
}

// One entry of a class's base tree.
struct FeBasePath {
  static constexpr uint8_t kSkip = 0x01;
  static constexpr uint8_t kVirtual = 0x02;

  FeBasePath() = default;
  ~FeBasePath();
  FeBasePath(const FeBasePath &) = delete;
  FeBasePath &operator=(const FeBasePath &) = delete;

  FeBasePath *next = nullptr;
  FeBasePath *prev = nullptr;
  FeDecl *declCopies[2] = {nullptr, nullptr}; // owned
  uint32_t word0 = 0;
  FeClassType *base = nullptr; // the key
  uint32_t words[3] = {0, 0, 0};
  uint8_t flags = 0;
  uint32_t field28 = 0;
  uint32_t word1 = 0;
};

// A copy of RECORD: the group of three words, the flags' bit 0 and virtual bit, the low 28 bits.
FeBasePath *feBasePathCopyOf(const FeBasePath &record);
FeBasePath *feBasePathFind(FeBasePath *head, const FeClassType *base);
// The record for BASE in the tree: direct entries first, then each base class's own list.
FeBasePath *feFindInBaseTree(FeBasePath *head, const FeClassType *base);
// Unlinks and frees the entry for RECORD's base class.
void feBasePathRemove(FeBasePath *&head, const FeBasePath &record);
// An entry for the same base takes the or of both virtual flags; otherwise a copy is added at
// the front (merge) or the end (append).
void feBasePathMerge(FeBasePath *&head, const FeBasePath &record);
void feBasePathAppend(FeBasePath *&head, const FeBasePath &record);
void feBasePathMergeAll(FeBasePath *&head, const FeBasePath *other);
FeBasePath *feBasePathCopy(const FeBasePath *head);
void feBasePathFree(FeBasePath *&head);

} // namespace orx::fe
