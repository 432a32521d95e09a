// The change list of storage monitors (list kind 9).
#pragma once

#include "codec/epdc_change_list.hpp"

class Storage_Change_Source;

class Storage_Change_List : public EPDC_Change_List {
public:
  explicit Storage_Change_List(EPDC_Stream_Factory *session);
  ~Storage_Change_List() override;

  // Lists the monitor; a monitor may be listed more than once.
  void add(Storage_Change_Source *monitor);
  // Takes every listing of a monitor that goes before the list is written.
  void remove(Storage_Change_Source *monitor);

  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  // Destroys each closed monitor once, then empties the list.
  void clear_items() override;

private:
  CUL_Pointer_List<Storage_Change_Source> monitors_;
};
