#include "idsl/module_address.hpp"

Module_Address::Module_Address(const IString &module_name, uint32_t section,
                               const Unsigned_Bits &offset)
    : module_name_(module_name), section_(section), offset_(offset) {}

bool Module_Address::operator==(const Module_Address &other) const {
  if (!(offset_ == other.offset_))
    return false;
  if (section_ != other.section_)
    return false;
  return module_name_.view() == other.module_name_.view();
}

Module_Range::Module_Range(const IString &module_name, uint32_t section,
                           const Unsigned_Bits &offset, const Unsigned_Bits &length)
    : Module_Address(module_name, section, offset), length_(length) {}

Module_Range::Module_Range(const Module_Address &start, const Unsigned_Bits &length)
    : Module_Address(start), length_(length) {}
