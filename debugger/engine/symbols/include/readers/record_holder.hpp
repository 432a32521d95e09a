// Holders of decoded type records and the table the readers keep them in.
#pragma once

#include "cul/cul_sparse_table.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

class Debug_Reader;

class Record_Holder : public CUL_Sparse_Entry {
public:
  virtual void *record() = 0;
  uint32_t entry_tag() const override { return 1; }
};

class Type_Record_Holder : public Record_Holder {
public:
  // A zero-filled record of the given size.
  explicit Type_Record_Holder(uint32_t record_size);
  ~Type_Record_Holder() override;
  void *record() override { return record_.get(); }

private:
  std::unique_ptr<std::byte[]> record_;
};

// Type records by index, decoded on demand by the owning reader.
class Reader_Type_Table : public CUL_Sparse_Table {
public:
  explicit Reader_Type_Table(Debug_Reader *owner);
  ~Reader_Type_Table() override;

  bool load(uint32_t index) override;
  Debug_Reader *owner() const { return owner_; }

private:
  Debug_Reader *owner_;
};
