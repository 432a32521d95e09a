// The monitor change list (kind 4): monitors with their value trees, and
// snapshots of the deleted ones.
#pragma once

#include "codec/epdc_change_list.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Monitor;
class Evaluator_Manager;

// A monitor as it was when it was deleted.
struct Removed_Monitor {
  uint16_t identifier = 0;
  uint32_t thread_identifier = 0;
  uint16_t extra_word = 0;
  uint16_t state = 0;
  uint16_t type = 0;
};

class Monitor_Change_List : public EPDC_Change_List {
public:
  // Representation codes are written as positions in the manager's list.
  Monitor_Change_List(EPDC_Stream_Factory *session, Evaluator_Manager *representations);
  ~Monitor_Change_List() override;
  // No duplicate check.
  void add(EPDC_Monitor *monitor);
  // Takes a deleted monitor: its live notes go, a snapshot stays, and the
  // monitor is destroyed.
  void add_deleted(std::unique_ptr<EPDC_Monitor> monitor);
  // Drops the live notes of a monitor destroyed without a note.
  void forget(const EPDC_Monitor *monitor);
  void note_change(uint32_t count) override;
  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  void clear_items() override;

private:
  Evaluator_Manager *representations_;
  std::vector<EPDC_Monitor *> live_;
  std::vector<Removed_Monitor> removed_;
};
