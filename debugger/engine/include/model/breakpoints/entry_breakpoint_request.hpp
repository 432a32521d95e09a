// The request of a code breakpoint the engine plants on a function entry.
#pragma once

#include "model/breakpoints/epdc_breakpoint.hpp"

class Entry_Breakpoint_Request : public Engine_Breakpoint_Request {
public:
  // Location kind 2 in the source view at the entry, created enabled.
  explicit Entry_Breakpoint_Request(EPDC_Entry *entry);
  const IString &module_name() override { return text_2; }
  const IString &source_file_name() override { return text_4; }
  uint32_t thread_word() override { return thread_id; }
  bool engine_made() override { return reserved_1 != 0; }
  EPDC_Entry *entry() override { return entry_; }

private:
  EPDC_Entry *entry_;
};
