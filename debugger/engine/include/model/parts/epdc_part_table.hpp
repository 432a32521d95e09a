// The debuggee's modules and their parts, numbered for the front end, with
// the module and part changes the next reply reports.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Breakpoint_Table;
class EPDC_Dispatcher;
class EPDC_Entry;
class EPDC_Model;
class EPDC_Module;
class EPDC_Part;
class EPDC_Program;
class IString;
class Module;
class Module_Address;
class Model_Debuggee_Listener;
class Module_Debug_Model;
class Program_Process;
class Time_Stamp;
class Unit_Debug_Model;
class Unsigned_Bits;

class EPDC_Part_Table {
public:
  // Makes the model's breakpoint table and program.
  explicit EPDC_Part_Table(EPDC_Model *model);
  EPDC_Part_Table(const EPDC_Part_Table &) = delete;
  EPDC_Part_Table &operator=(const EPDC_Part_Table &) = delete;
  ~EPDC_Part_Table();

  void note_changed_part(EPDC_Part *part);
  void note_changed_module(EPDC_Module *module);
  void start_collecting();
  void set_collecting(bool on) { collecting_ = on; }
  bool collecting() const { return collecting_; }

  // Takes a module the caller made; its identifier is the next one.
  void add_module(std::unique_ptr<EPDC_Module> module);
  const std::vector<std::unique_ptr<EPDC_Module>> &modules() const { return modules_; }
  uint32_t last_module_identifier() const { return last_module_identifier_; }
  uint32_t last_part_identifier() const { return last_part_identifier_; }
  // The next part identifier, counted.
  uint32_t take_part_identifier() { return ++last_part_identifier_; }
  EPDC_Model *model() const { return model_; }
  // Each new entry takes its number from here, so numbers never repeat.
  uint32_t &entry_counter() { return entry_counter_; }
  // Parts without debug information alive now.
  uint32_t &no_debug_part_count() { return no_debug_part_count_; }

  // Listens to the debuggee object (once); release leaves it and clears the
  // model's debuggee.
  void watch_debuggee(Program_Process *debuggee);
  void release_debuggee();
  Model_Debuggee_Listener *listener() const { return listener_.get(); }

  void module_loaded(Program_Process *process, Module_Debug_Model *image, Module *load_word);
  void module_unloaded(Module *load_word);
  EPDC_Module *find_module_by_id(uint32_t identifier);
  EPDC_Module *find_module_by_name(const IString &name);
  EPDC_Module *find_module_by_second_name(const IString &name);
  EPDC_Part *find_part_by_id(uint32_t identifier);
  void find_entries(std::vector<EPDC_Entry *> &out, const IString &name, uint32_t case_flag);
  // The inlined copies of the function of the name in every part (EPDC_Part::find_inlined_copies).
  void find_inlined_copies(std::vector<EPDC_Entry *> &out, const IString &name, uint32_t case_flag);
  EPDC_Entry *find_entry(uint32_t identifier);
  EPDC_Entry *find_located_entry(uint32_t key);
  // The newest file time of the modules, or none.
  const Time_Stamp *newest_time_stamp();
  // Reports new modules and drops unloaded ones; at a stop.
  void apply_module_changes();
  EPDC_Entry *dmle_entry() const { return dmle_entry_; }
  // Hint lookup over modules not unloaded.
  EPDC_Part *find_part_for_unit(const Module_Address &address);
  // Through the single module-relative form of the address, else the ranges
  // of the parts without debug information.
  EPDC_Part *find_part_by_address(const Unsigned_Bits &address);
  // Hint lookup over every module, unloaded ones too.
  EPDC_Part *find_part_for_debug_unit(const Unit_Debug_Model *unit);

private:
  // Drops the change lists' live notes of a module that goes and of its parts.
  void forget_notes(EPDC_Module *module);
  // Tries the module of the last hit first, then every module not unloaded.
  template <typename Find> EPDC_Part *find_part_with_hint(Find find, bool skip_unloaded = true);

  std::unique_ptr<Model_Debuggee_Listener> listener_;
  EPDC_Module *last_module_ = nullptr;
  uint32_t modules_changed_ = 0;
  EPDC_Model *model_;
  EPDC_Breakpoint_Table *breakpoint_table_;
  EPDC_Dispatcher *dispatcher_;
  EPDC_Program *program_;
  uint32_t last_module_identifier_ = 0;
  uint32_t last_part_identifier_ = 0;
  uint32_t entry_counter_ = 0;
  uint32_t no_debug_part_count_ = 0;
  bool collecting_ = true;
  EPDC_Entry *dmle_entry_ = nullptr;
  std::vector<std::unique_ptr<EPDC_Module>> modules_;
};
