// The locale's comparison (strcoll), which other tools order by, and its transform
// (strxfrm) order some texts differently where they agree on the first level. So under such
// a locale the keys stop after the first level of the first locale text key, and records
// whose keys are equal are put in the comparison's order here, from their data.
#pragma once

#include "engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vlqn {

// Whether the sort keys records this way (set up once the encoders are chosen).
void prepareTieOrder(SortContext &context);

// The order of two records whose keys are equal, from their data: every key in turn, the
// locale text keys by the locale's comparison; 0 when all keys compare equal.
int compareTiedRecords(SortContext &context, const uint8_t *a, const uint8_t *b);

// The bytes a tie group holds in memory; reading its pieces back takes as many again. The
// final merge leaves both to it.
size_t tieGroupBound(const SortContext &context);
// What a group of that BOUND keeps beside: its distinct values in their order.
size_t tieRanksBound(size_t bound);

class ValueRanks;

// Holds the records with one key before they go out, so they can go in the order above. A
// group that passes its bound is ordered in pieces written to work files, merged at the end.
class TieGroup {
public:
  TieGroup(SortContext &context, size_t bound);
  ~TieGroup();
  TieGroup(const TieGroup &) = delete;
  TieGroup &operator=(const TieGroup &) = delete;

  bool empty() const { return offsets_.empty() && pieces_.empty() && !passing_; }
  // Whether RECORD has the key of the held records.
  bool sameKey(const uint8_t *record) const;
  using Put = std::function<int(const uint8_t *record, bool equal)>;
  // Holds RECORD; 0, or the message number of a work file that could not be written. With PUT,
  // a group whose records all compare equal (empty texts) is not held: its records go to
  // PUT as they come, and PUT's first answer that is not 0 is returned.
  int add(const uint8_t *record, const Put &put = nullptr);
  // Hands the group's records to PUT in order (ties by their place in the input), each with
  // whether it compares equal to the one before; stops at PUT's first answer that is not 0
  // and returns it. The group is empty afterwards.
  int flush(const Put &put);
  void clear();
  // What the group holds in memory, and the pieces it keeps in work files.
  size_t heldBytes() const;
  size_t pieces() const { return pieces_.size(); }

private:
  void clearHeld();
  bool allEqual();
  void valueHeld();
  void orderHeld();
  int spill();
  int mergePieces(size_t first, bool with_held, const Put &put);
  int mergeTail(size_t count);

  SortContext &context_;
  size_t bound_;
  std::vector<uint8_t> bytes_;
  std::vector<size_t> offsets_;
  std::vector<size_t> order_;
  // orderHeld's tables: the order being made, where each distinct value's records start in
  // order_, and the distinct values in their order, each with whether it equals the one
  // before.
  std::vector<uint8_t> equal_; // of each record in order_: equal to the one before
  std::vector<size_t> sorted_;
  std::vector<size_t> distinct_;
  std::vector<std::pair<size_t, bool>> runs_;
  std::vector<uint32_t> ids_; // of the distinct values in ranks_
  std::unique_ptr<ValueRanks> ranks_;
  // Each held record's compared values, made once: a locale text key's kept text, another
  // key's bytes; keys of them a record, each ending at its value_ends_ in value_bytes_.
  std::string value_bytes_;
  std::vector<size_t> value_ends_;
  size_t valued_ = 0; // the held records whose values are made
  std::vector<uint8_t> line_;
  RecordView view_;
  // The pieces in the input's order, each with its merge level; the header and key of the
  // last record put in a piece.
  std::vector<MidRunEntry> pieces_;
  std::vector<int> levels_;
  std::vector<uint8_t> last_key_;
  bool passing_ = false; // the group's records go out as they come; last_key_ is its key
};

} // namespace vlqn
