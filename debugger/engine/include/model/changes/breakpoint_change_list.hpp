// The breakpoint change list (kind 2): breakpoints set or changed, and the
// deleted ones.
#pragma once

#include "epdc/session/model_change_lists.hpp"

#include <cstdint>
#include <vector>

// A breakpoint as it was when it was noted deleted.
struct Removed_Breakpoint {
  uint32_t hit_from = 0;
  uint32_t hit_to = 0;
  uint32_t hit_every = 0;
  uint32_t location_word = 0;
  uint32_t identifier = 0;
  uint32_t thread_id = 0;
  uint16_t attributes = 0;
  uint16_t state = 0;
  uint16_t type = 0;
};

class EPDC_Breakpoint_Change_List : public Breakpoint_Change_List {
public:
  explicit EPDC_Breakpoint_Change_List(EPDC_Stream_Factory *session);
  ~EPDC_Breakpoint_Change_List() override;
  // A deleted breakpoint leaves the live list without a trace when it is
  // there, else it is copied.
  void add(EPDC_Breakpoint *breakpoint) override;
  // Drops the live notes of the breakpoint; a snapshot of it stays.
  void forget(const EPDC_Breakpoint *breakpoint) override;
  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  void clear_items() override;

private:
  std::vector<EPDC_Breakpoint *> live_;
  std::vector<Removed_Breakpoint> removed_;
};
