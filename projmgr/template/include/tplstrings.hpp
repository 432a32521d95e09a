// String collections of the template engine: ordered string lists and
// hashed sets of named string lists.
#pragma once

#include "iseq.hpp"
#include "istring.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

// An ordered list of strings; copies copy the strings.
class TStringSequence : public ISequence<IString> {
public:
  TStringSequence();
  TStringSequence(const TStringSequence &other);
  TStringSequence &operator=(const TStringSequence &other);
  ~TStringSequence() override;
};
using TStringSequenceCursor = ISequence<IString>::Cursor;

// A name and its list of values; entries with equal keys are equal.
class TStringSequenceHashMap {
public:
  TStringSequenceHashMap();
  TStringSequenceHashMap(const IString &key, const TStringSequence &data);

  const IString &getKey() const { return fKey; }
  TStringSequence &getData() { return fData; }
  const TStringSequence &getData() const { return fData; }

  friend bool operator==(const TStringSequenceHashMap &left, const TStringSequenceHashMap &right) {
    return left.fKey == right.fKey;
  }

private:
  IString fKey;
  TStringSequence fData;
};

// A key and a single value; entries are equal when both are.
class TStringHashMap {
public:
  TStringHashMap();
  TStringHashMap(const IString &key, const IString &data);

  const IString &getKey() const { return fKey; }
  IString &getData() { return fData; }
  const IString &getData() const { return fData; }

  friend bool operator==(const TStringHashMap &left, const TStringHashMap &right) {
    return left.fKey == right.fKey && left.fData == right.fData;
  }

private:
  IString fKey;
  IString fData;
};

// A hashed set of entries, one per key. Entries keep their address until
// they are removed.
template <class Entry> class TKeyedStringHash {
public:
  class Cursor {
  public:
    explicit Cursor(const TKeyedStringHash &collection) : fCollection(&collection) {}
    bool setToFirst() {
      fPosition = 0;
      return isValid();
    }
    bool setToNext() {
      ++fPosition;
      return isValid();
    }
    bool isValid() const { return fPosition < fCollection->fOrder.size(); }
    const Entry &element() const { return *fCollection->fOrder.at(fPosition); }

  private:
    const TKeyedStringHash *fCollection;
    size_t fPosition = 0;
  };

  TKeyedStringHash() = default;
  TKeyedStringHash(const TKeyedStringHash &other) { copyFrom(other); }
  TKeyedStringHash &operator=(const TKeyedStringHash &other) {
    if (this != &other) {
      removeAll();
      copyFrom(other);
    }
    return *this;
  }

  unsigned long numberOfElements() const { return static_cast<unsigned long>(fOrder.size()); }
  bool isEmpty() const { return fOrder.empty(); }

  // Adds the entry unless one with its key is there; answers whether added.
  bool add(const Entry &entry) {
    if (fIndex.count(entry.getKey()) != 0)
      return false;
    auto owned = std::make_unique<Entry>(entry);
    fIndex.emplace(entry.getKey(), owned.get());
    fOrder.push_back(std::move(owned));
    return true;
  }
  bool containsElementWithKey(const IString &key) const { return fIndex.count(key) != 0; }
  Entry *locateElementWithKey(const IString &key) {
    auto found = fIndex.find(key);
    return found == fIndex.end() ? nullptr : found->second;
  }
  const Entry *locateElementWithKey(const IString &key) const {
    auto found = fIndex.find(key);
    return found == fIndex.end() ? nullptr : found->second;
  }
  bool removeElementWithKey(const IString &key) {
    auto found = fIndex.find(key);
    if (found == fIndex.end())
      return false;
    Entry *entry = found->second;
    fIndex.erase(found);
    std::erase_if(fOrder, [entry](const auto &owned) { return owned.get() == entry; });
    return true;
  }
  void removeAll() {
    fIndex.clear();
    fOrder.clear();
  }

private:
  void copyFrom(const TKeyedStringHash &other) {
    for (const auto &entry : other.fOrder)
      add(*entry);
  }

  std::vector<std::unique_ptr<Entry>> fOrder;
  std::unordered_map<IString, Entry *> fIndex;
};

using TStringSequenceHash = TKeyedStringHash<TStringSequenceHashMap>;
using TStringSequenceHashCursor = TStringSequenceHash::Cursor;
using TStringHash = TKeyedStringHash<TStringHashMap>;
using TStringHashCursor = TStringHash::Cursor;
