// What a storage change item reads of a storage monitor.
#pragma once

#include "codec/epdc_stream.hpp"

#include <cstdint>

class IString;

class Storage_Change_Source {
public:
  virtual ~Storage_Change_Source() = default;

  virtual uint32_t storage_id() const = 0;
  // The range, in lines relative to the line that holds the base address.
  virtual int32_t first_line() const = 0;
  virtual int32_t last_line() const = 0;
  virtual uint32_t display_style() const = 0;
  virtual uint32_t address_style() const = 0;
  virtual uint32_t units_per_line() const = 0;
  // Widths of the address formatters (W1, W2) and unit formatters (U1, U2);
  // 0 for a formatter the monitor does not have.
  virtual uint32_t address_width(int formatter) const = 0;
  virtual uint32_t unit_width(int formatter) const = 0;
  // 0x8000: closed, reported once more and then destroyed by the change list.
  virtual uint16_t change_flags() const = 0;
  virtual void set_change_flags(uint16_t flags) = 0;
  virtual uint32_t changed_line_count() const = 0;
  virtual uint32_t first_changed_line() const = 0;
  virtual const IString &base_text() const = 0;
  // Line position 1 .. changed_line_count: columns 1 and 2 are the address
  // texts, 3 and 4 the unit texts of the whole line.
  virtual IString line_text(uint32_t position, uint32_t column) const = 0;
  // The attribute byte of unit 0 .. units_per_line - 1 (bit 2: could be read).
  virtual uint8_t unit_attribute(uint32_t position, uint32_t unit) const = 0;
  virtual bool has_context() const = 0;
  virtual IString context_text() const = 0;
  virtual EPDC_View_Location context_location() const = 0;
  virtual uint32_t entry_word() const = 0;
  // The monitor's own thread, else the program's current thread, else 0.
  virtual uint32_t report_thread_id() const = 0;
};
