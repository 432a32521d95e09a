// Registers of the context's thread.
#include "cul/unsigned_bits.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/thread.hpp"
#include "services_routines.hpp"

#include <cstring>

namespace services {

namespace {

const HSL_Register *as_register(const void *reg) { return static_cast<const HSL_Register *>(reg); }

} // namespace

// The handle given out is the machine description's own HSL_Register pointer, which the other
// register routines cast back. It is nulled before any check, so a failed search never leaves an
// old handle behind.
uint16_t find_register(DbgContext context, const char *name, const void **reg) {
  if (reg != nullptr)
    *reg = nullptr;
  Thread *thread = thread_of(context);
  if (context == nullptr || reg == nullptr || name == nullptr)
    return cannot_answer;
  HSL_Machine *machine = thread == nullptr ? nullptr : thread->machine_description();
  if (machine == nullptr)
    return cannot_answer;
  const HSL_Register *found = machine->find_register(name);
  if (found == nullptr)
    return no_register;
  *reg = found;
  return done;
}

// Answers from the register description alone, so no thread is needed. Kinds 0 and 2 share class
// 1, kind 1 is class 2, and any other kind falls into class 3.
uint16_t get_register_type(DbgContext, const void *reg, uint16_t *value_class, uint16_t *bit_size) {
  if (reg == nullptr || value_class == nullptr || bit_size == nullptr)
    return cannot_answer;
  switch (as_register(reg)->kind()) {
  case 0:
  case 2:
    *value_class = 1;
    break;
  case 1:
    *value_class = 2;
    break;
  default:
    *value_class = 3;
    break;
  }
  *bit_size = uint16_t(as_register(reg)->bit_size());
  return done;
}

// The buffer's size is not passed in: the caller must provide the register's bit size rounded up
// to whole bytes. Only status 0 writes to it.
uint16_t read_register(DbgContext context, const void *reg, void *buffer) {
  Thread *thread = thread_of(context);
  if (thread == nullptr || reg == nullptr || buffer == nullptr ||
      thread->register_context() == nullptr)
    return cannot_answer;
  Unsigned_Bits value;
  uint8_t status = 0;
  if (thread->get_register(value, *as_register(reg), status) != 0)
    return cannot_answer;
  switch (status) {
  case 0: {
    // The register's own width bounds the copy, whatever the value holds.
    uint32_t bytes = (value.width() + 7) / 8;
    // For an 80-bit register, room is (80 + 7) / 8 = 10, so a 128-bit value of 16 bytes is cut to
    // 10. A narrower value leaves the rest of the buffer untouched.
    uint32_t room = (as_register(reg)->bit_size() + 7) / 8;
    if (bytes > room)
      bytes = room;
    if (bytes > value.byte_count())
      bytes = value.byte_count();
    std::memcpy(buffer, value.resolved(), bytes);
    return done;
  }
  case 1:
  case 2:
  case 3:
    return register_special;
  case 4:
    return register_zero;
  case 5:
    return register_empty;
  default:
    return cannot_answer;
  }
}

uint16_t write_register(DbgContext context, const void *reg, const void *bytes) {
  Thread *thread = thread_of(context);
  if (thread == nullptr || reg == nullptr || bytes == nullptr ||
      thread->register_context() == nullptr)
    return cannot_answer;
  // No length comes with the bytes, so the caller must supply enough for the register's full bit
  // size.
  Unsigned_Bits value(bytes, as_register(reg)->bit_size());
  return thread->set_register(value, *as_register(reg)) == 0 ? done : cannot_answer;
}

} // namespace services
