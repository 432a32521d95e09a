// The register change list (kind 14): changed rows and removed ones.
#pragma once

#include "codec/epdc_change_list.hpp"

#include <cstdint>
#include <vector>

class Register_Item;

// A row as it was when it was removed.
struct Removed_Register {
  uint32_t row_number = 0;
  uint32_t group_number = 0;
  uint32_t thread_identifier = 0;
  uint32_t attribute_word = 0;
};

class Register_Change_List : public EPDC_Change_List {
public:
  explicit Register_Change_List(EPDC_Stream_Factory *session);
  ~Register_Change_List() override;
  // A removed row is copied and not kept; earlier notes of it are dropped,
  // since the row is destroyed right after.
  void add(Register_Item *row);
  // Drops the notes of a row about to be destroyed without a note.
  void forget(const Register_Item *row);
  const std::vector<Register_Item *> &live_rows() const { return live_; }
  const std::vector<Removed_Register> &removed_rows() const { return removed_; }
  void note_change(uint32_t count) override;
  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  void clear_items() override;

private:
  std::vector<Register_Item *> live_;
  std::vector<Removed_Register> removed_;
};
