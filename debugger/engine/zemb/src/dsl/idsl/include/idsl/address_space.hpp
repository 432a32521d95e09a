// The memory of one debuggee process, with its modules and sections, its
// breakpoint patches, its module-load watches and its watchpoints. The
// operating-system layer supplies the page size, raw reads and writes and the
// watchpoint manager.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class Address_Location;
class Address_Range;
class CUL_Buffer;
class CUL_OS_Services;
class Location;
class Location_Range;
class Module;
class Module_Load_Watch_List;
class Patch_Manager;
class Patch_Trigger;
class Process;
class Section;
class Storage_Monitor;
class Storage_Monitor_Table;
class Storage_Watch;
class Trigger_Condition;
class Unsigned_Bits;
class Watchpoint_Manager;

class Address_Space_Interface {
public:
  virtual ~Address_Space_Interface() = default;

  virtual uint32_t zero_query() = 0;
  // A breakpoint trigger at the address; null in kernel code.
  virtual Patch_Trigger *plant_trigger(const Unsigned_Bits &address,
                                       Trigger_Condition *condition) = 0;
  virtual CUL_Pointer_List<Module> &modules() = 0;
  virtual CUL_Pointer_List<Section> &sections() = 0;
  // A location for a text typed by the user in radix 2, 10 or 16; null when
  // it does not parse.
  virtual std::unique_ptr<Address_Location> parse_address(const IString &text, uint32_t radix) = 0;
  virtual std::unique_ptr<Address_Location> make_location(const Unsigned_Bits &address) = 0;
  virtual std::unique_ptr<Location_Range> make_range(const Location &start,
                                                     const Unsigned_Bits &length) = 0;
  virtual std::unique_ptr<Location_Range> make_range(const Unsigned_Bits &start,
                                                     const Unsigned_Bits &length) = 0;
  // The readable part of the page at the location; null when not known.
  virtual std::unique_ptr<Location_Range> readable_range(const Location &location) = 0;
  virtual bool operator==(const Address_Space_Interface &other) const = 0;
  virtual bool operator!=(const Address_Space_Interface &other) const = 0;
  virtual Unsigned_Bits &page_size(Unsigned_Bits &out) = 0;
  virtual Process *process() = 0;
  // Bytes read with breakpoint patches hidden.
  virtual uint32_t read(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) = 0;
  virtual void remove_patch_trigger(Patch_Trigger *trigger) = 0;
  // Segmented addresses (selector and offset) give no location here.
  virtual std::unique_ptr<Address_Location>
  make_segmented_location(const Address_Range &selector_offset) = 0;
  virtual const CUL_Byte_List &watchpoint_kinds() const = 0;
  // LENGTH bytes from the buffer, filled up with FILL when it is shorter;
  // breakpoint patches keep their place. The count written.
  virtual uint32_t write(const CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length,
                         uint8_t fill) = 0;
};

class Address_Space : public Address_Space_Interface {
public:
  // Makes the module-load watches (with the name normalizer) and the patch
  // manager (with the breakpoint bytes).
  Address_Space(Process *process, const IString &name, const CUL_Buffer &breakpoint_bytes,
                CUL_OS_Services *name_normalizer);
  Address_Space(const Address_Space &) = delete;
  Address_Space &operator=(const Address_Space &) = delete;
  // Removes every module, last first, telling the process's listeners.
  ~Address_Space() override;

  uint32_t zero_query() override { return 0; }
  Patch_Trigger *plant_trigger(const Unsigned_Bits &address, Trigger_Condition *condition) override;
  CUL_Pointer_List<Module> &modules() override { return modules_; }
  CUL_Pointer_List<Section> &sections() override { return sections_; }
  std::unique_ptr<Address_Location> parse_address(const IString &text, uint32_t radix) override;
  std::unique_ptr<Address_Location> make_location(const Unsigned_Bits &address) override;
  std::unique_ptr<Location_Range> make_range(const Location &start,
                                             const Unsigned_Bits &length) override;
  std::unique_ptr<Location_Range> make_range(const Unsigned_Bits &start,
                                             const Unsigned_Bits &length) override;
  std::unique_ptr<Location_Range> readable_range(const Location &location) override;
  bool operator==(const Address_Space_Interface &other) const override { return this == &other; }
  bool operator!=(const Address_Space_Interface &other) const override { return this != &other; }
  Unsigned_Bits &page_size(Unsigned_Bits &out) override;
  Process *process() override { return process_; }
  uint32_t read(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override;
  void remove_patch_trigger(Patch_Trigger *trigger) override;
  std::unique_ptr<Address_Location>
  make_segmented_location(const Address_Range &selector_offset) override;
  const CUL_Byte_List &watchpoint_kinds() const override { return watchpoint_kinds_; }
  uint32_t write(const CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length,
                 uint8_t fill) override;

  virtual Watchpoint_Manager *watchpoint_manager() = 0;
  virtual Unsigned_Bits &os_page_size(Unsigned_Bits &out) = 0;
  // Up to LENGTH bytes into the buffer (replacing its contents); the count.
  virtual uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) = 0;
  // The count written, 0 on failure.
  virtual uint32_t write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                             uint32_t length) = 0;

  // A storage watch of LENGTH bytes of the kind at the address; the code is
  // 0 when it was set, else the refusal code, and the answer none.
  virtual Storage_Watch *set_watch(uint16_t &code, const Location &address, uint32_t length,
                                   uint8_t kind, Trigger_Condition *filter);
  // Takes the watch out and deletes it.
  virtual void remove_watch(Storage_Watch *watch);

  // A snapshot of LENGTH bytes from START, refreshed at stops and writes.
  Storage_Monitor *create_storage_monitor(const Location &start, const Unsigned_Bits &length);
  // The monitor's listeners hear it go.
  void remove_storage_monitor(Storage_Monitor *monitor);
  Storage_Monitor_Table *storage_monitor_table() const { return storage_monitors_.get(); }
  // At every stop and resume of the debuggee.
  void refresh_storage_monitors();

  // Takes the module and lists its sections.
  void add_module(Module *module);
  // Tells the process's listeners, drops the module's sections and deletes
  // it; throws CUL_Exception 8 for a module that is not here.
  void remove_module(Module *module);
  // The last hit is tried first; null when no section holds the address.
  Section *find_section(const Unsigned_Bits &address);
  // A section that goes away stops being the remembered hit.
  void forget_section(const Section *section);

  const IString &name() const { return name_; }
  Patch_Manager *patch_manager() const { return patches_.get(); }
  Module_Load_Watch_List *module_load_watches() const { return module_load_watches_.get(); }

  // Tests only: each given part takes the place of the address space's own,
  // which is handed back in its place. The engine never calls it.
  void exchange_parts_for_testing(std::unique_ptr<Patch_Manager> &patches,
                                  std::unique_ptr<Module_Load_Watch_List> &watches,
                                  std::unique_ptr<Watchpoint_Manager> &watchpoints);

protected:
  // The watchpoint manager the operating-system layer made; owned.
  std::unique_ptr<Watchpoint_Manager> &watchpoints() { return watchpoints_; }
  void add_watchpoint_kind(uint8_t kind) { watchpoint_kinds_.append(kind); }

private:
  IString name_;
  Section *last_section_ = nullptr;
  std::unique_ptr<Module_Load_Watch_List> module_load_watches_;
  std::unique_ptr<Storage_Monitor_Table> storage_monitors_;
  CUL_Pointer_List<Module> modules_{2};
  CUL_Pointer_List<Section> sections_{2};
  Process *process_;
  std::unique_ptr<Patch_Manager> patches_;
  CUL_Byte_List watchpoint_kinds_;
  std::unique_ptr<Watchpoint_Manager> watchpoints_;
};
