// Lists kept in one string, and a fixed-size bit set.
#pragma once

#include "iphtypes.hpp"

#include <iexcept.hpp>
#include <istring.hpp>

#include <cstddef>
#include <string>
#include <vector>

// Walks and edits a list of elements kept in one string, each followed by
// the separator, the whole ended by one more separator.
class IPHUtilStringListCursor {
public:
  enum where { before = 0, after = 1 };

  IPHUtilStringListCursor(IString &list, char separator);

  void invalidate();
  void setToFirst();
  void setToNext();
  void setToPrevious();
  void setToLast();
  bool isValid() const;
  IString current() const;
  unsigned index() const;
  bool contains(const IString &text) const;
  void remove();
  void insert(const IString &item, where place);
  void insert(const IString &item, unsigned index);

private:
  void checkOriginal() const;
  void checkValid() const;
  size_t elementEnd() const;

  IString &list_;
  size_t position_ = 0;
  bool hasPosition_ = false;
  std::string seen_; // the list as the cursor last saw it
  mutable const char *seenData_ = nullptr; // where the list's text was then
  unsigned index_ = 0;
  char separator_;
};

class IPHBitSet {
public:
  IPHBitSet(IPH_ULONG bits, bool initial)
      : count_(bits), bytes_(bits / 8 + 1, initial ? 0xFF : 0x00) {}
  IPHBitSet(const IPHBitSet &other) = default;
  IPHBitSet &operator=(const IPHBitSet &other);
  ~IPHBitSet() = default;

  void set(IPH_ULONG i) {
    if (i <= count_)
      bytes_[i / 8] = static_cast<unsigned char>(bytes_[i / 8] | (1u << (i % 8)));
  }
  void clear(IPH_ULONG i) {
    if (i <= count_)
      bytes_[i / 8] = static_cast<unsigned char>(bytes_[i / 8] & ~(1u << (i % 8)));
  }
  bool test(IPH_ULONG i) const { return i <= count_ && (bytes_[i / 8] >> (i % 8)) & 1u; }
  IPH_ULONG size() const { return count_; }
  size_t byteCount() const { return bytes_.size(); }
  unsigned char byte(size_t i) const { return bytes_.at(i); }

  void complement();
  void intersect(IPHBitSet &other);

private:
  IPH_ULONG count_;
  std::vector<unsigned char> bytes_;
};
