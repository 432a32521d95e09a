// The evaluator's type table: nodes it builds, from index 65535 downward, in
// chunks of 20 entries.
#pragma once

#include "cul/cul_sparse_table.hpp"
#include "eval/evaluator_interface.h"
#include "readers/record_holder.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>

// Owns one node, allocated with the C heap (the node's name follows it).
class TovTypeEntry final : public Record_Holder {
public:
  explicit TovTypeEntry(void *node) : node_(node) {}
  ~TovTypeEntry() override;
  TovTypeEntry(const TovTypeEntry &) = delete;
  TovTypeEntry &operator=(const TovTypeEntry &) = delete;
  void *record() override { return node_; }

private:
  void *node_;
};

class TovTypeTable final : public CUL_Sparse_Table {
public:
  static constexpr uint32_t first_index = 65535;
  static constexpr uint32_t chunk_slots = 20;

  TovTypeTable();
  // Writes the dump when DEBUGTOV is set, then frees every entry.
  ~TovTypeTable() override;

  // Stores the entry, replacing what was there; always true.
  bool set(std::unique_ptr<CUL_Sparse_Entry> entry, uint32_t index) override;
  CUL_Sparse_Entry *get(uint32_t index) override;
  // Frees the entry; a LIST node's elements go with it.
  void remove(uint32_t index) override;
  // Nothing is loaded on demand.
  bool load(uint32_t) override { return false; }

  uint32_t next_index() const { return next_; }
  // Wraps the C-heap node in an entry at the next index; the null reference
  // (and the node freed) when no index is left.
  DbgTypeId add(void *node);
  // One line per node, as DEBUGTOV's dump has it.
  void dump(std::FILE *file);

private:
  struct Chunk {
    std::unique_ptr<Chunk> next;
    std::unique_ptr<CUL_Sparse_Entry> slots[chunk_slots];
  };
  std::unique_ptr<CUL_Sparse_Entry> *slot(uint32_t index, bool make);

  uint32_t next_ = first_index;
  std::unique_ptr<Chunk> first_;
};

// Zero-filled C-heap memory for nodes and list elements; null when exhausted.
void *tov_allocate(size_t size);
void tov_free(void *memory);
