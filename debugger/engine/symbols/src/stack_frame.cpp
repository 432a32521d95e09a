/*
 * Holds the addresses that describe one stack frame and finds its debug module and function entry
 * on demand. Setting the frame clears the found answers, and bits in known_ tell a lookup already
 * made from one still to do, so that a null answer can be remembered too. The locations are owned
 * and cloned on copy, while module and entry are plain pointers shared between copies.
 */
#include "program/stack_frame.hpp"

#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "readers/debug_module.hpp"

namespace {

std::unique_ptr<Location> copy_of(const std::unique_ptr<Location> &location) {
  return location == nullptr ? nullptr : location->clone();
}

bool same(const std::unique_ptr<Location> &a, const std::unique_ptr<Location> &b) {
  if (a == nullptr || b == nullptr)
    return a == b;
  return *a == *b;
}

} // namespace

// The assignment does the copying, so a new field needs adding only there.
Stack_Frame::Stack_Frame(const Stack_Frame &other) { *this = other; }

Stack_Frame &Stack_Frame::operator=(const Stack_Frame &other) {
  if (this == &other)
    return *this;
  first_ = copy_of(other.first_);
  code_address_ = copy_of(other.code_address_);
  location_address_ = copy_of(other.location_address_);
  frame_base_ = copy_of(other.frame_base_);
  frame_word_ = other.frame_word_;
  word1_ = other.word1_;
  function_entry_ = other.function_entry_;
  debug_module_ = other.debug_module_;
  known_ = other.known_;
  registers_ = other.registers_;
  return *this;
}

Stack_Frame::~Stack_Frame() = default;

void Stack_Frame::set(Address_Space *address_space, const Unsigned_Bits &first,
                      const Unsigned_Bits &code_address, const Unsigned_Bits &location_address,
                      const Unsigned_Bits &frame_base, uint32_t frame_word, uint32_t word1) {
  first_ = address_space->make_location(first);
  code_address_ = address_space->make_location(code_address);
  location_address_ = address_space->make_location(location_address);
  frame_base_ = address_space->make_location(frame_base);
  frame_word_ = frame_word;
  word1_ = word1;
  // These answers belonged to the old code address, so they are dropped along with their known
  // bits.
  function_entry_ = nullptr;
  debug_module_ = nullptr;
  known_ = 0;
  registers_ = Frame_Registers{};
}

void Stack_Frame::fill(Address_Space *address_space, const Unsigned_Bits &first,
                       const Unsigned_Bits &code_address, const Unsigned_Bits &location_address,
                       const Unsigned_Bits &frame_base, uint32_t frame_word, uint32_t word1,
                       Debug_Module *module, Entry_Record *entry) {
  set(address_space, first, code_address, location_address, frame_base, frame_word, word1);
  function_entry_ = entry;
  debug_module_ = module;
  // Only a non-null pointer counts as known, so a null module is still looked up on the first
  // request.
  known_ = uint8_t((entry != nullptr ? entry_known : 0) | (module != nullptr ? module_known : 0));
}

Debug_Module *Stack_Frame::debug_module() {
  if ((known_ & module_known) != 0)
    return debug_module_;
  // Marked before the search, so that an early return below also settles the answer as null.
  known_ |= module_known;
  if (code_address_ == nullptr)
    return nullptr;
  Section *section = code_address_->section();
  if (section == nullptr || section->module() == nullptr || section->module()->image() == nullptr)
    return nullptr;
  Module_Image *image = section->module()->image()->module_image();
  if (image == nullptr)
    return nullptr;
  // Modules and symbols are searched by section number and offset: code at 0x401234 in a section
  // starting at 0x401000 is looked up at 0x234.
  uint32_t offset = code_address_->address().low_word() - section->start().address().low_word();
  debug_module_ = image->module_at(section->number(), offset);
  // The entry is found in the same pass, unless fill() already gave one. A symbol found at the
  // offset wins over the nearest entry.
  if (debug_module_ != nullptr && (known_ & entry_known) == 0) {
    function_entry_ = debug_module_->find_symbol_at(section->number(), offset);
    if (function_entry_ == nullptr)
      function_entry_ = debug_module_->nearest_entry(section->number(), offset);
    known_ |= entry_known;
  }
  return debug_module_;
}

Entry_Record *Stack_Frame::function_entry() {
  if ((known_ & entry_known) == 0)
    debug_module();
  known_ |= entry_known;
  return function_entry_;
}

// The code address, the registers and the looked-up module and entry take no part, so two frames
// that differ only in these are equal.
bool Stack_Frame::operator==(const Stack_Frame &other) const {
  return same(first_, other.first_) && same(location_address_, other.location_address_) &&
         same(frame_base_, other.frame_base_) && frame_word_ == other.frame_word_ &&
         word1_ == other.word1_;
}
