// The module change list (kind 12): loaded modules and unloaded ones.
#pragma once

#include "epdc/session/model_change_lists.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

// A module as it was when it was noted unloaded.
struct Removed_Module {
  IString name;
  IString file_name;
  uint32_t identifier = 0;
  uint8_t flags = 0;
};

class EPDC_Module_Change_List : public Module_Change_List {
public:
  explicit EPDC_Module_Change_List(EPDC_Stream_Factory *session);
  ~EPDC_Module_Change_List() override;
  // Unloaded modules are copied; the same module noted twice is listed twice.
  void add(EPDC_Module *module) override;
  // Drops the live notes of the module; a snapshot of it stays.
  void forget(const EPDC_Module *module) override;
  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  void clear_items() override;

private:
  std::vector<EPDC_Module *> live_;
  std::vector<Removed_Module> removed_;
};
