// One section of a module image placed in the debuggee's memory.
#pragma once

#include "idsl/address_location.hpp"

#include <istring.hpp>

#include <cstdint>

class Address_Space;
class Debug_Reader;
class Module;

class Section {
public:
  // NUMBER is the section number symbols refer to; CLASS 1 code, 2 data, 4
  // debug directory, 0 other; the code width in bits.
  Section(Address_Space *address_space, uint32_t number, const IString &name, uint8_t record_class,
          uint32_t code_width, uint32_t size, uint32_t load_base, uint32_t offset);
  Section(const Section &) = delete;
  Section &operator=(const Section &) = delete;
  // The address space forgets it as its last hit.
  virtual ~Section();

  virtual Address_Space *address_space() const { return address_space_; }
  virtual const Location &start() const { return start_; }
  virtual Module *module() const { return module_; }
  virtual uint32_t number() const { return number_; }
  virtual const IString &name() const { return name_; }
  virtual uint32_t is_code() const { return record_class_ == 1; }
  // The image's debug data: no memory of the debuggee's (a twin's debug
  // section lies where the next library may be loaded).
  bool is_debug_data() const { return record_class_ == 4; }
  virtual const Location_Range &range() const { return range_; }
  virtual const Unsigned_Bits &size() const { return size_; }

  void set_module(Module *module) { module_ = module; }
  // 1 for 16-bit code, 2 for 32-bit code, else 0.
  uint8_t code_width() const { return code_width_; }
  // Kernel and no-step code, as the module classifies it.
  uint32_t is_kernel();
  uint32_t is_nostep();
  // The module's answer, asked once; 0 without a module.
  uint32_t has_debug_info();
  // The reader of the module's debug data whose ranges hold the offset from
  // the section's start; null when none does.
  Debug_Reader *reader_at(uint32_t offset);
  // The stretch of the section around the offset that none of the module's
  // debug units holds: where it begins, as an offset, and its length; false
  // when a unit holds the offset.
  bool uncovered_stretch(uint32_t offset, uint32_t &begin, uint32_t &length);
  bool contains(const Unsigned_Bits &address) const { return range_.contains_address(address); }

private:
  Address_Space *address_space_;
  Address_Location start_;
  uint32_t number_;
  Module *module_ = nullptr;
  uint8_t code_width_ = 0;
  IString name_;
  Location_Range range_;
  Unsigned_Bits size_;
  uint32_t record_class_;
  uint32_t debug_info_known_ = 0;
  uint32_t has_debug_info_ = 0;
  uint32_t flags_known_ = 0;
  uint32_t kernel_ = 0;
  uint32_t nostep_ = 0;
};
