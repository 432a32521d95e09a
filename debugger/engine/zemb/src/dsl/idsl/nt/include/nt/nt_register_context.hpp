// A Win32 thread's registers: a cached CONTEXT record fetched when stale and
// written back after every change, the register numbering mapped onto it,
// and selector-relative addresses made linear.
#pragma once

#include "cul/unsigned_bits.hpp"
#include "idsl/register_context.hpp"

#include <win32/debug.h>

#include <array>
#include <cstdint>
#include <vector>

class HSL_Machine;
class HSL_Register;
class NT_Thread;

// One of the four debug-address registers of a thread, known by its
// address register's number (75 to 78).
struct NT_Watch_Slot {
  uint8_t address_register;
  uint8_t length_field;
  uint8_t access_field;
  uint8_t local_enable;
  uint8_t status_bit;
  uint32_t in_use = 0;
};

class NT_Register_Context : public Register_Context {
public:
  explicit NT_Register_Context(NT_Thread &owner);
  NT_Register_Context(const NT_Register_Context &) = delete;
  NT_Register_Context &operator=(const NT_Register_Context &) = delete;

  // 0, or 2 when the context cannot be fetched (the outputs untouched). The
  // tag class of ST0 to ST7: 0 valid, 4 zero, 3 special, 5 empty.
  uint16_t read_register(const HSL_Register &reg, Unsigned_Bits &value,
                         uint8_t &tag_class) override;
  // 0, or 1 when the context cannot be fetched or written back. The
  // instruction pointer goes through the thread's current address.
  uint16_t write_register(const HSL_Register &reg, const Unsigned_Bits &value) override;

  // 0, or 2 when GetThreadContext fails.
  uint16_t fetch();
  // 0, or 1 when SetThreadContext fails; the cache is stale either way.
  uint16_t store();
  void invalidate() { stale_ = 1; }
  bool is_stale() const { return stale_ != 0; }

  // The cached record, without fetching.
  Unsigned_Bits &register_value(uint32_t number, Unsigned_Bits &out) const;
  void set_register_value(uint32_t number, const Unsigned_Bits &value);

  // Non-zero on success; the output only then.
  BOOL selector_base(uint32_t selector, uint32_t &base) const;
  // The raw 20-bit limit.
  BOOL selector_limit(uint32_t selector, uint32_t &limit) const;
  BOOL linear_address(uint32_t selector, uint32_t offset, Unsigned_Bits &out) const;
  // 0, or 2.
  uint16_t linear_pc(Unsigned_Bits &out);
  // 0, or 1.
  uint16_t set_linear_pc(const Unsigned_Bits &address);
  uint16_t set_trap_flag();
  uint16_t clear_trap_flag();
  uint16_t clear_dr6();

  // The first free slot, now taken; none when all four are.
  NT_Watch_Slot *allocate_slot();
  // The slot with that address register, now free; none when no slot has it.
  NT_Watch_Slot *release_slot(uint8_t slot_number);
  // 0 planted (its slot number in SLOT_NUMBER), 10 no free slot, 2 fetch
  // failed, 1 write-back failed; a slot taken by a failed set is free again.
  uint16_t set_watch(const Unsigned_Bits &address, uint8_t access_code, uint8_t length_code,
                     uint8_t &slot_number);
  // 0 cleared, 1 no such slot or write-back failed, 2 fetch failed.
  uint16_t clear_watch(uint8_t slot_number);
  // 1 when an enabled slot has its status bit set, whether taken or not.
  uint32_t watch_triggered();
  // Appends every taken slot with its status bit and local enable set; 0, or
  // 2 when the context cannot be fetched.
  uint16_t triggered_slots(std::vector<NT_Watch_Slot> &slots);
  const std::array<NT_Watch_Slot, 4> &watch_slots() const { return slots_; }

private:
  // Fetches, then sets the slot's five registers in the cached record.
  uint16_t program_slot(const NT_Watch_Slot &slot, const Unsigned_Bits &address,
                        uint32_t length_code, uint32_t access_code, uint32_t enable);
  void notify_slot_changed(const NT_Watch_Slot &slot);

  // A register written by number: fetch, map, store.
  uint16_t write_number(uint32_t number, const Unsigned_Bits &value);

  CONTEXT context_{};
  uint32_t stale_ = 1;
  const HSL_Machine *machine_;
  NT_Thread &owner_;
  std::array<NT_Watch_Slot, 4> slots_;
};
