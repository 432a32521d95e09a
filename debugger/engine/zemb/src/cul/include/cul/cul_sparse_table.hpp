// Table from a 32-bit index to an owned object, filled on demand.
#pragma once

#include <cstdint>
#include <memory>

class CUL_Sparse_Entry {
public:
  // Meaning belongs to the deriving tables.
  virtual uint32_t entry_tag() const = 0;
  virtual ~CUL_Sparse_Entry() = default;
};

// Stands in a slot whose object was removed or failed to load.
class CUL_Sparse_Marker final : public CUL_Sparse_Entry {
public:
  uint32_t entry_tag() const override { return 0; }
};

class CUL_Sparse_Table {
public:
  CUL_Sparse_Table();
  CUL_Sparse_Table(const CUL_Sparse_Table &) = delete;
  CUL_Sparse_Table &operator=(const CUL_Sparse_Table &) = delete;
  virtual ~CUL_Sparse_Table();

  // Stores the object when the slot is empty or was removed and answers true.
  // Otherwise the slot is kept, the object is destroyed and the answer is false.
  virtual bool set(std::unique_ptr<CUL_Sparse_Entry> object, uint32_t index);
  // Loads a never-filled slot first; null for a marker or a failed load.
  virtual CUL_Sparse_Entry *get(uint32_t index);
  // Destroys the object and leaves the empty marker.
  virtual void remove(uint32_t index);
  // The object without loading.
  virtual CUL_Sparse_Entry *peek(uint32_t index);
  // Reads the entry of the index, stores it with set and answers true, or
  // answers false when there is none.
  virtual bool load(uint32_t index) = 0;

  static constexpr uint32_t block_span = 250;
  static constexpr uint32_t page_span = 50;
  static constexpr uint32_t pages_per_block = block_span / page_span;

private:
  struct Block;
  CUL_Sparse_Entry **slot_for(uint32_t index);
  bool is_marker(const CUL_Sparse_Entry *entry) const {
    return entry == empty_marker_.get() || entry == missing_marker_.get();
  }

  std::unique_ptr<Block> blocks_;
  Block *last_block_ = nullptr; // last block found, tried first
  std::unique_ptr<CUL_Sparse_Marker> empty_marker_;
  std::unique_ptr<CUL_Sparse_Marker> missing_marker_;
};
