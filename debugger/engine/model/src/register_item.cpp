/*
 * Base behaviour of one register row: it derives the row's name and attributes from the machine
 * description and accepts a null register. The setters and refresh do nothing here and return 0,
 * which EPDC_Registers reads as accepted or unchanged.
 */
#include "register_item.hpp"

#include "hsl_machine.hpp"

Register_Item::Register_Item(const HSL_Register *reg, EPDC_Thread *thread, uint32_t row_number,
                             EPDC_Registers *registers, uint32_t group_number)
    : registers_(registers), register_(reg), thread_(thread), row_number_(row_number),
      kind_(reg != nullptr ? reg->kind() : 0), group_number_(group_number) {}

uint32_t Register_Item::set_representation(uint8_t) { return 0; }

uint32_t Register_Item::set_value(const IString &) { return 0; }

uint32_t Register_Item::refresh() { return 0; }

IString &Register_Item::name_text(IString &text) {
  if (register_ == nullptr) {
    text = IString();
    return text;
  }
  std::string_view name = register_->name();
  text = IString(name.data(), unsigned(name.size()));
  // ST0 with the physical name R3 is shown as "ST0 (R3)".
  if (kind_ == 1 && register_->is_computed())
    text = text + " (" + physical_name_ + ")";
  return text;
}

void Register_Item::take_attributes() {
  attribute_word_ = 0;
  if (register_ == nullptr)
    return;
  // The two flags are independent, so a one-bit read-only register carries both.
  if (register_->bit_size() == 1)
    attribute_word_ = one_bit;
  if (!register_->is_writable())
    attribute_word_ |= read_only;
}
