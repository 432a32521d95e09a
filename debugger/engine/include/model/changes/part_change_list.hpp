// The part change list (kind 1): parts loaded or changed, and the gone ones,
// with the layout of their three views.
#pragma once

#include "epdc/session/model_change_lists.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

// A part as it was when it was noted gone.
struct Removed_Part {
  IString name;
  uint32_t identifier = 0;
  uint32_t module_identifier = 0;
  uint8_t flags = 0;
};

class EPDC_Part_Change_List : public Part_Change_List {
public:
  explicit EPDC_Part_Change_List(EPDC_Stream_Factory *session);
  ~EPDC_Part_Change_List() override;
  // No duplicate check: a part noted loaded and then gone gives two items.
  void add(EPDC_Part *part) override;
  // Drops the live notes of the part; a snapshot of it stays.
  void forget(const EPDC_Part *part) override;
  void note_change(uint32_t count) override;
  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  void clear_items() override;

private:
  std::vector<EPDC_Part *> live_;
  std::vector<Removed_Part> removed_;
};
