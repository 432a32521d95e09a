/*
 * Describes one section of a module: where it lies in the debuggee and what its module and debug
 * data say about it. Flags taken from the module are asked for once and cached, but only after the
 * section has a module. Offsets count from the section's start and are matched to debug units by
 * section number.
 */
#include "idsl/section.hpp"

#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "readers/debug_module.hpp"

#include <algorithm>

// A load base of 0x400000 and an offset of 0x1000 put the start at 0x401000. range_ is built from
// start_, so start_ has to be declared before it.
Section::Section(Address_Space *address_space, uint32_t number, const IString &name,
                 uint8_t record_class, uint32_t code_width, uint32_t size, uint32_t load_base,
                 uint32_t offset)
    : address_space_(address_space),
      start_(address_space, Unsigned_Bits(load_base) + Unsigned_Bits(offset)), number_(number),
      code_width_(code_width == 0x10   ? 1
                  : code_width == 0x20 ? 2
                                       : 0),
      name_(name), range_(start_, Unsigned_Bits(size)), size_(size), record_class_(record_class) {}

Section::~Section() {
  if (address_space_ != nullptr)
    address_space_->forget_section(this);
}

// A section not yet in a module has no one to ask: 0, and asked again later.
uint32_t Section::is_kernel() {
  if (module_ == nullptr)
    return 0;
  if (flags_known_ == 0) {
    kernel_ = module_->is_kernel();
    nostep_ = module_->is_nostep();
    flags_known_ = 1;
  }
  return kernel_;
}

uint32_t Section::is_nostep() {
  if (module_ == nullptr)
    return 0;
  // Called for its side effect: it fills nostep_ together with kernel_.
  is_kernel();
  return nostep_;
}

uint32_t Section::has_debug_info() {
  if (module_ == nullptr)
    return 0;
  if (debug_info_known_ == 0) {
    has_debug_info_ = module_->has_debug_info();
    debug_info_known_ = 1;
  }
  return has_debug_info_;
}

Debug_Reader *Section::reader_at(uint32_t offset) {
  Image_File *image = module_ == nullptr ? nullptr : module_->image();
  Module_Image *symbols = image == nullptr ? nullptr : image->module_image();
  if (symbols == nullptr)
    return nullptr;
  CUL_Pointer_List<Debug_Module> &units = symbols->debug_units();
  for (uint32_t i = 0; i < units.count(); ++i)
    if (units.at(i)->find_range(number_, offset) != nullptr)
      return units.at(i)->choose_reader();
  return nullptr;
}

// Finds the gap around offset that no unit covers. With size 0x1000, ranges 0x100-0x200 and
// 0x300-0x400 and offset 0x250, low rises to 0x200 and high drops to 0x300, giving begin 0x200 and
// length 0x100. False means the offset is covered or past the end; begin and length are then
// untouched.
bool Section::uncovered_stretch(uint32_t offset, uint32_t &begin, uint32_t &length) {
  uint64_t low = 0;
  uint64_t high = size_.low_word();
  if (offset >= high)
    return false;
  Image_File *image = module_ == nullptr ? nullptr : module_->image();
  Module_Image *symbols = image == nullptr ? nullptr : image->module_image();
  CUL_Pointer_List<Debug_Module> *units = symbols == nullptr ? nullptr : &symbols->debug_units();
  for (uint32_t i = 0; units != nullptr && i < units->count(); ++i) {
    CUL_Pointer_List<Segment_Range> &ranges = units->at(i)->segment_ranges();
    for (uint32_t r = 0; r < ranges.count(); ++r) {
      const Segment_Range *held = ranges.at(r);
      if (held == nullptr || held->section == nullptr || held->section->number != number_ ||
          held->size == 0)
        continue;
      const uint64_t from = held->offset;
      // Added in 64 bits, so a range that ends at the top of the 32-bit space does not wrap.
      const uint64_t to = from + held->size;
      if (from <= offset && offset < to)
        return false;
      if (to <= offset)
        low = std::max(low, to);
      else
        high = std::min(high, from);
    }
  }
  begin = static_cast<uint32_t>(low);
  length = static_cast<uint32_t>(high - low);
  return true;
}
