/*
 * Answers register and instruction set queries by passing them on to the machine's description.
 * With no description set, each query gives nullptr, so callers must check the result; the group
 * list comes as a pointer for the same reason.
 */
#include "hsl/hsl_machine.hpp"

const std::vector<std::unique_ptr<HSL_Register_Group>> *HSL_Machine::register_groups() const {
  return description_ == nullptr ? nullptr : &description_->groups();
}

const HSL_Register *HSL_Machine::program_counter() const {
  return description_ == nullptr ? nullptr : description_->program_counter();
}

const HSL_Register *HSL_Machine::find_register(std::string_view name) const {
  return description_ == nullptr ? nullptr : description_->find_register(name);
}

const HSL_Register *HSL_Machine::register_at(uint32_t number) const {
  return description_ == nullptr ? nullptr : description_->register_numbered(number);
}

const Intel_Instruction_Set *HSL_Machine::instruction_set() const {
  return description_ == nullptr ? nullptr : description_->instruction_set();
}
