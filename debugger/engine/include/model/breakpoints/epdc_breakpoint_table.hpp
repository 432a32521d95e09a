// Every breakpoint of the session, the changes the front end hears of, and
// the engine's own hook, entry and DMLE-entry breakpoints.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class Breakpoint_Location;
class EPDC_Breakpoint;
class EPDC_Dispatcher;
class EPDC_Entry;
class EPDC_Model;
class EPDC_Module;
class Location;
class Program_Thread;
class Step_Filter;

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
  // Drops the change list's live notes of a breakpoint being destroyed.
  void drop_notes(const EPDC_Breakpoint *breakpoint);
  // Takes it out of the list and destroys it.
  void discard(EPDC_Breakpoint *breakpoint);
  void start_collecting();
  // Re-reports every bound breakpoint, last first.
  void renote_bound();
  // Deletes engine-made breakpoints no longer wanted.
  void remove_automatic();
  // Offers a loaded module, or a new thread, to the waiting breakpoints;
  // the last bind answer, 0 when none was asked.
  uint32_t bind_for_module(EPDC_Module *module);
  uint32_t bind_for_thread(Program_Thread *thread);
  void breakpoint_hit(EPDC_Breakpoint *breakpoint);
  // The hook breakpoints of the module and the entry breakpoints of its
  // parts (of every module without one).
  void module_breakpoints(EPDC_Module *module);
  void make_entry_breakpoint();
  void entry_setting_on();
  void entry_setting_off();
  uint32_t entry_setting() const { return dmle_setting_; }
  EPDC_Breakpoint *dmle_breakpoint() const { return dmle_breakpoint_; }
  // Runs the debuggee to the entry of the program's image; 0 without one.
  uint32_t run_to_program_entry();
  Location *attached_variable() const { return attached_.get(); }
  Location *started_variable() const { return started_.get(); }
  void set_collecting(bool on) { collecting_ = on; }
  bool collecting() const { return collecting_; }

  const std::vector<EPDC_Breakpoint *> &breakpoints() const { return breakpoints_; }
  EPDC_Model *model() const { return model_; }
  // Keeps a breakpoint location for as long as the table lives: a replaced
  // breakpoint's location is released after the breakpoint went.
  Breakpoint_Location *keep_location(std::unique_ptr<Breakpoint_Location> location);
  uint32_t last_identifier() const { return last_identifier_; }
  uint32_t mode() const { return mode_; }
  void set_mode(uint32_t mode) { mode_ = mode; }
  uint32_t automatic_entries() const { return automatic_entries_; }
  void set_automatic_entries(uint32_t on) { automatic_entries_ = on; }

private:
  // Index of the breakpoint, searching from the last; -1 when absent.
  int64_t index_of(const EPDC_Breakpoint *breakpoint) const;
  // Appends an engine-made breakpoint on the entry; null when none was made.
  EPDC_Breakpoint *add_entry_breakpoint(EPDC_Entry *entry, std::unique_ptr<Step_Filter> filter);
  void make_hook_breakpoints(EPDC_Module *module);
  // Unlinks and destroys what was discarded during a batch, in one pass.
  void flush_discarded();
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
  // While remove_automatic runs, discarded breakpoints wait here so that a
  // large removal does not search and shift the list once per breakpoint.
  bool batch_ = false;
  bool destroying_ = false;
  std::vector<EPDC_Breakpoint *> discarded_;
  std::unique_ptr<Location> attached_;
  std::unique_ptr<Location> started_;
  std::unique_ptr<Location> call_depth_;
  std::unique_ptr<Location> flow_;
  // Variables of earlier hook modules: their breakpoints' scripts and
  // filters still name them.
  std::vector<std::unique_ptr<Location>> retired_variables_;
  // Destroyed first among the members, after the breakpoints.
  std::vector<std::unique_ptr<Breakpoint_Location>> locations_;
};
