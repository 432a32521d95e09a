// Every breakpoint of the session, the changes the front end hears of, and
// the engine's own hook, entry and DMLE-entry breakpoints.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Breakpoint;
class EPDC_Dispatcher;
class EPDC_Model;

class EPDC_Breakpoint_Table {
public:
  explicit EPDC_Breakpoint_Table(EPDC_Model *model);
  EPDC_Breakpoint_Table(const EPDC_Breakpoint_Table &) = delete;
  EPDC_Breakpoint_Table &operator=(const EPDC_Breakpoint_Table &) = delete;
  ~EPDC_Breakpoint_Table();

  void note_change(EPDC_Breakpoint *breakpoint);
  EPDC_Breakpoint *find(uint32_t identifier) const;
  // Replaces the breakpoint of the same identifier, or appends.
  void add_or_replace(std::unique_ptr<EPDC_Breakpoint> breakpoint);
  void remove(EPDC_Breakpoint *breakpoint);
  // Called by a breakpoint's destructor when it has no location.
  void forget(EPDC_Breakpoint *breakpoint);
  // Takes it out of the list and destroys it.
  void discard(EPDC_Breakpoint *breakpoint);
  void start_collecting();
  // Re-reports every bound breakpoint, last first.
  void renote_bound();
  void set_collecting(bool on) { collecting_ = on; }
  bool collecting() const { return collecting_; }

  const std::vector<EPDC_Breakpoint *> &breakpoints() const { return breakpoints_; }
  uint32_t last_identifier() const { return last_identifier_; }
  uint32_t mode() const { return mode_; }
  void set_mode(uint32_t mode) { mode_ = mode; }
  uint32_t automatic_entries() const { return automatic_entries_; }
  void set_automatic_entries(uint32_t on) { automatic_entries_ = on; }

private:
  // Index of the breakpoint, searching from the last; -1 when absent.
  int64_t index_of(const EPDC_Breakpoint *breakpoint) const;
  // Takes it out of the list; the caller owns it afterwards.
  std::unique_ptr<EPDC_Breakpoint> unlink(EPDC_Breakpoint *breakpoint);

  uint32_t last_identifier_ = 0;
  EPDC_Model *model_;
  EPDC_Dispatcher *dispatcher_;
  // Owned: each entry was released from a unique_ptr when added.
  std::vector<EPDC_Breakpoint *> breakpoints_;
  bool collecting_ = true;
  uint32_t automatic_entries_;
  EPDC_Breakpoint *dmle_breakpoint_ = nullptr;
  uint32_t dmle_setting_;
  uint32_t mode_ = 0;
};
