// A function entry point of a part, with the location records of its start
// and of its debug start.
#pragma once

#include "model/parts/epdc_part.hpp"
#include "model/parts/part_places.hpp"

#include <memory>

// The function symbol as an entry uses it.
class Entry_Function {
public:
  virtual ~Entry_Function() = default;
  virtual const IString &name() = 0;
  // As EPDC_Entry's.
  virtual const IString &shown_name() { return name(); }
  virtual uint32_t size() = 0;
  // The debuggee address of the start, or of the debug start; false unless
  // the address service answers exactly one.
  virtual bool debuggee_address(bool debug_start, uint32_t &address) = 0;
  // The part's file number and the line of the start, or of the debug
  // start; false unless there is exactly one program location.
  virtual bool source_place(bool debug_start, uint32_t &file, uint32_t &line) = 0;
};

class Function_Entry : public EPDC_Entry {
public:
  Function_Entry(uint32_t number, std::unique_ptr<Entry_Function> function, EPDC_Part *part,
                 Part_Places &places);

  EPDC_Part *part() override { return part_; }
  uint32_t identifier() override { return number_; }
  const IString &name() override { return function_->name(); }
  const IString &shown_name() override { return function_->shown_name(); }
  Entry_Function &function() { return *function_; }

  // The function's debuggee address, looked up until found.
  bool code_unit(uint32_t &address);
  // Forgets the address: the next use looks it up again.
  void release_unit() { found_ = false; }
  // Start <= address < end.
  bool contains(uint32_t address);
  Location_Record location_record();
  Location_Record debug_start_record();

private:
  void set_view_lines(Location_Record &record, uint32_t address);

  uint32_t number_;
  std::unique_ptr<Entry_Function> function_;
  EPDC_Part *part_;
  Part_Places &places_;
  bool found_ = false;
  uint32_t start_ = 0;
  uint64_t end_ = 0;
  Location_Record entry_;
  Location_Record debug_start_;
};
