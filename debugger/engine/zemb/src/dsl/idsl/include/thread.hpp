// One thread of a debuggee process; the operating-system layer derives from
// it and supplies suspension and the registers.
#pragma once

#include "unsigned_bits.hpp"

#include <istring.hpp>

#include <cstdint>

class Address_Space;
class HSL_Machine;
class Process;

class Thread {
public:
  Thread(Process *process, HSL_Machine *machine_description, const IString &name);
  Thread(const Thread &) = delete;
  Thread &operator=(const Thread &) = delete;
  virtual ~Thread();

  uint8_t is_thawed() const { return thawed_; }
  // 0 done (and the thread frozen), 1 failed.
  virtual uint16_t freeze() = 0;
  // Lets the process go on with this thread.
  virtual uint16_t run() = 0;
  // 0 done (and the thread thawed), 1 failed.
  virtual uint16_t thaw() = 0;
  // Drops what is kept of the thread's registers and frames.
  virtual void forget_cached_state() {}
  // Sets the current address from the registers.
  virtual void refresh_location() = 0;

  const IString &name() const { return name_; }
  Process *process() const { return process_; }
  HSL_Machine *machine_description() const { return machine_description_; }
  // The current address is read again at its next use.
  void invalidate_location() { location_valid_ = 0; }
  const Unsigned_Bits &current_pc();

protected:
  void set_pc_value(const Unsigned_Bits &pc);
  void set_thawed(uint8_t thawed) { thawed_ = thawed; }

private:
  Address_Space *address_space_;
  Unsigned_Bits pc_;
  uint32_t location_valid_ = 0;
  uint8_t thawed_ = 1;
  Process *process_;
  HSL_Machine *machine_description_;
  IString name_;
};
