// The four debug-address registers of a Win32 thread, as watch slots.
#include "nt/nt_register_context.hpp"

#include "hsl/hsl_machine.hpp"
#include "model/registers/intel_registers.hpp"
#include "nt/nt_thread.hpp"

namespace {
constexpr uint16_t no_free_slot = 10;
constexpr uint16_t fetch_failed = 2;
constexpr uint16_t store_failed = 1;
} // namespace

// Hands out the first free slot: with the first and third taken, the second is returned. A caller
// that then fails to program the slot must reset in_use itself.
NT_Watch_Slot *NT_Register_Context::allocate_slot() {
  for (NT_Watch_Slot &slot : slots_) {
    if (slot.in_use == 0) {
      slot.in_use = 1;
      return &slot;
    }
  }
  return nullptr;
}

// Matches on the number of the debug-address register, the handle that set_watch gave out, not on
// the position in slots_.
NT_Watch_Slot *NT_Register_Context::release_slot(uint8_t slot_number) {
  for (NT_Watch_Slot &slot : slots_) {
    if (slot.address_register == slot_number) {
      slot.in_use = 0;
      return &slot;
    }
  }
  return nullptr;
}

void NT_Register_Context::notify_slot_changed(const NT_Watch_Slot &slot) {
  if (machine_ == nullptr)
    return;
  // LE is reported too because program_slot writes it along with the slot's own fields. A number
  // without a register in the machine description is skipped.
  for (uint32_t number : {slot.address_register, slot.length_field, slot.access_field,
                          slot.local_enable, static_cast<uint8_t>(reg_LE)})
    if (const HSL_Register *reg = machine_->register_at(number))
      owner_.notify_context_changed(reg);
}

uint16_t NT_Register_Context::program_slot(const NT_Watch_Slot &slot, const Unsigned_Bits &address,
                                           uint32_t length_code, uint32_t access_code,
                                           uint32_t enable) {
  // The edits go into the fetched context and need a store() by the caller to reach the thread.
  if (fetch() != 0)
    return fetch_failed;
  set_register_value(slot.address_register, Unsigned_Bits(address.low_word()));
  set_register_value(slot.length_field, Unsigned_Bits(length_code));
  set_register_value(slot.access_field, Unsigned_Bits(access_code));
  set_register_value(slot.local_enable, Unsigned_Bits(enable));
  // LE goes with every change, also when other slots stay in use.
  set_register_value(reg_LE, Unsigned_Bits(enable));
  return 0;
}

// Claims a slot, edits the context, then stores it. A failure at either step gives the slot back.
// Returns 0 on success, 10 when no slot is free, 2 for a failed fetch and 1 for a failed store.
uint16_t NT_Register_Context::set_watch(const Unsigned_Bits &address, uint8_t access_code,
                                        uint8_t length_code, uint8_t &slot_number) {
  NT_Watch_Slot *slot = allocate_slot();
  if (slot == nullptr)
    return no_free_slot;
  if (program_slot(*slot, address, length_code, access_code, 1) != 0) {
    slot->in_use = 0;
    return fetch_failed;
  }
  slot_number = slot->address_register;
  if (store() != 0) {
    slot->in_use = 0;
    return store_failed;
  }
  notify_slot_changed(*slot);
  return 0;
}

// Takes the number that set_watch put in slot_number. A number that matches no slot gives 1, the
// same code as a failed store.
uint16_t NT_Register_Context::clear_watch(uint8_t slot_number) {
  NT_Watch_Slot *slot = release_slot(slot_number);
  if (slot == nullptr)
    return store_failed;
  if (program_slot(*slot, Unsigned_Bits(0u), 0, 0, 0) != 0)
    return fetch_failed;
  if (store() != 0)
    return store_failed;
  notify_slot_changed(*slot);
  return 0;
}

uint32_t NT_Register_Context::watch_triggered() {
  if (fetch() != 0)
    return 0;
  Unsigned_Bits status, enable;
  // The status bit alone is not enough: x86 can set it for a debug register that is not enabled,
  // so the enable bit is tested as well.
  for (const NT_Watch_Slot &slot : slots_)
    if (register_value(slot.status_bit, status).low_word() != 0 &&
        register_value(slot.local_enable, enable).low_word() != 0)
      return 1;
  return 0;
}

// Appends copies of the slots that fired and does not empty the vector first. Unlike
// watch_triggered, it skips slots not in use and reports a failed fetch as 2 instead of as no hit.
uint16_t NT_Register_Context::triggered_slots(std::vector<NT_Watch_Slot> &slots) {
  if (fetch() != 0)
    return fetch_failed;
  Unsigned_Bits status, enable;
  for (const NT_Watch_Slot &slot : slots_)
    if (slot.in_use != 0 && register_value(slot.status_bit, status).low_word() != 0 &&
        register_value(slot.local_enable, enable).low_word() != 0)
      slots.push_back(slot);
  return 0;
}
