// A part (compilation unit) of a module and its function entries, as the
// model and its tables use them.
#pragma once

#include "model/locations/location_record.hpp"

#include "cul/unsigned_bits.hpp"

#include <istring.hpp>

#include <cstdint>
#include <vector>

class EPDC_Module;
class EPDC_Part;
class Unsigned_Bits;

class EPDC_Entry {
public:
  virtual ~EPDC_Entry() = default;
  virtual EPDC_Part *part() = 0;
  virtual uint32_t identifier() = 0;
  virtual const IString &name() = 0;
  // The name a call stack shows: the function's name with its parameter
  // types where the debug data gives them, else its name.
  virtual const IString &shown_name() { return name(); }
};

class EPDC_Part {
public:
  // Flag bits.
  enum : uint8_t { has_debug_info = 2, reported = 8, gone = 0x10, announced = 0x20, loaded = 0x40 };

  virtual ~EPDC_Part() = default;
  virtual uint32_t identifier() = 0;
  virtual uint8_t flags() = 0;
  // 0 clears 0x28; another value is ignored once 8 is set, else OR-ed in.
  virtual void set_flags(uint8_t flags) = 0;
  virtual EPDC_Module *module() = 0;
  // Drops the loaded contents.
  virtual void unload() = 0;
  virtual const IString &name() = 0;
  // The part itself for a part without debug information, else null.
  virtual EPDC_Part *as_no_debug_part() = 0;
  // Parts without debug information: whether their range holds the address.
  virtual bool holds_address(const Unsigned_Bits &address) = 0;
  // The entries matching the name (a non-zero flag ignores case).
  virtual void find_entries(std::vector<EPDC_Entry *> &out, const IString &name,
                            uint32_t case_flag) = 0;
  // Parts without debug information: whether they have an entry of the name.
  virtual bool has_entry(const IString &name, uint32_t case_flag) = 0;
  // An entry for each copy of the function of the name inlined into the
  // part's code, at the start of the copy's code; none by default.
  virtual void find_inlined_copies(std::vector<EPDC_Entry *> &out, const IString &name,
                                   uint32_t case_flag) {
    (void)out;
    (void)name;
    (void)case_flag;
  }
  // Among the entries built so far.
  virtual EPDC_Entry *entry_by_id(uint32_t identifier) = 0;
  // The addresses of a line in a view (1 source, 2 disassembly, 3 mixed) and
  // the file or view number; false when the part has no such file or view.
  virtual bool line_addresses(uint32_t view, uint32_t file, uint32_t line,
                              std::vector<Unsigned_Bits> &out) = 0;
  // The entry whose function holds the address, or none.
  virtual EPDC_Entry *entry_at_address(const Unsigned_Bits &address) = 0;
  // Among the located entries built so far, the one of the key.
  virtual EPDC_Entry *located_entry(uint32_t key) = 0;
  // The part's function entries, built on first use.
  virtual std::vector<EPDC_Entry *> entries() = 0;
  // Reads the contents on first use.
  virtual void load() = 0;
  virtual uint16_t kind_word() = 0;
  // The disassembly-view line of the instruction at the address.
  virtual uint32_t disassembly_line(const Unsigned_Bits &address) = 0;
  // The 1-based number of the part's source file that the object names.
  virtual uint32_t file_number_of(const void *file) = 0;
  // The line of the address in view VIEW; 0 without such a view.
  virtual uint32_t mixed_line(uint32_t view, const Unsigned_Bits &address) = 0;
};
