// A Win32 thread's registers: a cached CONTEXT record fetched when stale and
// written back after every change, the register numbering mapped onto it,
// and selector-relative addresses made linear.
#pragma once

#include "register_context.hpp"
#include "unsigned_bits.hpp"

#include <win32/debug.h>

#include <cstdint>

class HSL_Machine;
class HSL_Register;
class NT_Thread;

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

private:
  // A register written by number: fetch, map, store.
  uint16_t write_number(uint32_t number, const Unsigned_Bits &value);

  CONTEXT context_{};
  uint32_t stale_ = 1;
  const HSL_Machine *machine_;
  NT_Thread &owner_;
};
