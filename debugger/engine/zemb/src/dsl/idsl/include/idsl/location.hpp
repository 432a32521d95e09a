// An address in one debuggee address space, and a range of such addresses.
#pragma once

#include "cul/unsigned_bits.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class Address_Space;
class CUL_Buffer;
class Patch_Trigger;
class Section;
class Trigger_Condition;

class Location {
public:
  virtual ~Location() = default;

  // A breakpoint trigger at the first place from here where a stop may be
  // planted; null in kernel code.
  virtual Patch_Trigger *plant_trigger(Trigger_Condition *condition) = 0;
  virtual const Unsigned_Bits &address() const = 0;
  virtual Address_Space *address_space() const = 0;
  virtual std::unique_ptr<Location> clone() const = 0;
  // "0x" and eight hexadecimal digits.
  virtual IString &to_text(IString &text) const = 0;
  // The section holding the address; asked again until one is found.
  virtual Section *section() = 0;
  virtual std::unique_ptr<Location> plus(const Unsigned_Bits &value) const = 0;
  virtual Location &operator+=(const Unsigned_Bits &value) = 0;
  virtual std::unique_ptr<Location> minus(const Unsigned_Bits &value) const = 0;
  // The ordering operations, distance and assign throw CUL_Exception 14 for
  // a location of another address space; == and != never throw.
  virtual Unsigned_Bits &distance(Unsigned_Bits &out, const Location &other) const = 0;
  virtual Location &operator-=(const Unsigned_Bits &value) = 0;
  virtual Location &assign(const Location &other) = 0;
  virtual bool operator==(const Location &other) const = 0;
  virtual bool operator!=(const Location &other) const = 0;
  virtual bool operator<(const Location &other) const = 0;
  virtual bool operator<=(const Location &other) const = 0;
  virtual bool operator>(const Location &other) const = 0;
  virtual bool operator>=(const Location &other) const = 0;
  // Bytes read, with breakpoint patches hidden.
  virtual uint32_t read(CUL_Buffer &buffer, uint32_t length) const = 0;
  // Bytes written; a short buffer is filled up with the fill byte.
  virtual uint32_t write(const CUL_Buffer &buffer, uint32_t length, uint8_t fill) const = 0;
};

class Location_Range_Interface {
public:
  virtual ~Location_Range_Interface() = default;

  virtual const Location *start() const = 0;
  virtual std::unique_ptr<Location_Range_Interface> clone() const = 0;
  // Both ends are held.
  virtual bool contains_address(const Unsigned_Bits &address) const = 0;
  virtual bool contains_location(const Location &location) const = 0;
  virtual bool operator==(const Location_Range_Interface &other) const = 0;
  virtual bool operator!=(const Location_Range_Interface &other) const { return !(*this == other); }
  virtual const Unsigned_Bits &length() const = 0;
};
