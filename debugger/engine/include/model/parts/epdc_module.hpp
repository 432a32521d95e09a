// A loaded module as the part table keeps it.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Address_Space;
class EPDC_Entry;
class EPDC_Part;
class Location;
class Module;
class Module_Address;
class Module_Debug_Model;
class Time_Stamp;
class Unit_Debug_Model;
class Unsigned_Bits;

// The run-time hooks a module may offer: four entries and four variables.
struct Runtime_Hooks {
  EPDC_Entry *begin = nullptr;
  EPDC_Entry *end = nullptr;
  EPDC_Entry *suspend = nullptr;
  EPDC_Entry *resume = nullptr;
  std::unique_ptr<Location> attached;
  std::unique_ptr<Location> started;
  std::unique_ptr<Location> call_depth;
  std::unique_ptr<Location> flow;
};

class EPDC_Module {
public:
  // Kinds as the part table moves them.
  enum : uint8_t { new_module = 0, reported = 1, unloaded = 2, dropped = 3 };

  virtual ~EPDC_Module() = default;
  virtual uint32_t identifier() = 0;
  virtual uint8_t flags() = 0;
  virtual void set_flags(uint8_t flags) = 0;
  virtual uint8_t kind() = 0;
  virtual void set_kind(uint8_t kind) = 0;
  virtual std::vector<EPDC_Part *> &parts() = 0;
  // The two names of the module's image.
  virtual const IString &name() = 0;
  virtual const IString &second_name() = 0;
  // The program module it was made for, and the load it stands for.
  virtual Module_Debug_Model *image() = 0;
  virtual Module *load_word() = 0;
  // A reload: the new load, told to every part.
  virtual void reload(Module *load_word) = 0;
  // The entry "_ORXDMLE" of the DMLE module, else none.
  virtual EPDC_Entry *find_dmle_entry() = 0;
  // The address space its image supplies, or none.
  virtual Address_Space *address_space_source() = 0;
  // The file's time, or none while it cannot be read.
  virtual const Time_Stamp *time_stamp() = 0;
  // False for every module but the configured hook module.
  virtual bool find_runtime_hooks(Runtime_Hooks &hooks) = 0;
  // Every part, with those made for code without debug information.
  virtual std::vector<EPDC_Part *> &all_parts() = 0;
  virtual EPDC_Part *find_part_by_id(uint32_t identifier) = 0;
  virtual void add_part_without_debug_info(std::unique_ptr<EPDC_Part> part) = 0;
  // The part of the debug unit that holds a module-relative address.
  virtual EPDC_Part *find_part_for_unit(const Module_Address &address) = 0;
  // The part made for the debug unit, or none.
  virtual EPDC_Part *find_part_by_object(const Unit_Debug_Model *unit) = 0;
  // The address of the first of its entry points that the symbol side takes
  // for the program's entry (only start candidates when asked); false
  // without one.
  virtual bool program_entry(bool start_candidates_only, Unsigned_Bits &address) = 0;
};
