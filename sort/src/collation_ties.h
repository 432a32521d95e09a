// The locale's comparison (strcoll), which other tools order by, and its transform
// (strxfrm) order some texts differently where they agree on the first level. So under such
// a locale the keys stop after the first level of the first locale text key, and records
// whose keys are equal are put in the comparison's order here, from their data.
#pragma once

#include "engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vlqn {

// Whether the sort keys records this way (set up once the encoders are chosen).
void prepareTieOrder(SortContext &context);

// The order of two records whose keys are equal, from their data: every key in turn, the
// locale text keys by the locale's comparison; 0 when all keys compare equal.
int compareTiedRecords(SortContext &context, const uint8_t *a, const uint8_t *b);

// Holds the records with one key before they go out, so they can go in the order above.
class TieGroup {
public:
  bool empty() const { return offsets_.empty(); }
  // Whether RECORD has the key of the held records.
  bool sameKey(SortContext &context, const uint8_t *record) const;
  void add(const uint8_t *record);
  // The held records in order (ties by their place in the input); the group is then empty.
  const std::vector<const uint8_t *> &ordered(SortContext &context);
  // Whether the K-th record of the order compares equal to the one before it.
  bool equalsPrevious(size_t k) const { return k > 0 && equal_[k] != 0; }
  void clear();

private:
  std::vector<uint8_t> bytes_;
  std::vector<size_t> offsets_;
  std::vector<const uint8_t *> order_;
  std::vector<uint8_t> equal_;
  // Each record's compared values, made once: a locale text key's kept text, another key's
  // bytes; KEYS of them a record.
  std::vector<std::string> values_;
  std::vector<uint8_t> line_;
  RecordView view_;
};

} // namespace vlqn
