// The memory of one debuggee process, with its breakpoint patches, its
// module-load watches and its watchpoints. The operating-system layer
// supplies raw reads and writes and the watchpoint manager.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>

class CUL_Buffer;
class CUL_OS_Services;
class Module_Load_Watch_List;
class Patch_Manager;
class Process;
class Unsigned_Bits;
class Watchpoint_Manager;

class Address_Space {
public:
  // Makes the module-load watches (with the name normalizer) and the patch
  // manager (with the breakpoint bytes).
  Address_Space(Process *process, const IString &name, const CUL_Buffer &breakpoint_bytes,
                CUL_OS_Services *name_normalizer);
  Address_Space(const Address_Space &) = delete;
  Address_Space &operator=(const Address_Space &) = delete;
  virtual ~Address_Space();

  virtual Process *process() { return process_; }
  virtual Watchpoint_Manager *watchpoint_manager() = 0;
  // Up to LENGTH bytes into the buffer (replacing its contents); the count.
  virtual uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) = 0;
  // The count written, 0 on failure.
  virtual uint32_t write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                             uint32_t length) = 0;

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

private:
  IString name_;
  std::unique_ptr<Module_Load_Watch_List> module_load_watches_;
  Process *process_;
  std::unique_ptr<Patch_Manager> patches_;
  std::unique_ptr<Watchpoint_Manager> watchpoints_;
};
