// An address given as an offset inside one section of one module image, and
// a range of bytes from such an address.
#pragma once

#include "cul/unsigned_bits.hpp"

#include <istring.hpp>

#include <cstdint>

class Module_Address {
public:
  Module_Address(const IString &module_name, uint32_t section, const Unsigned_Bits &offset);
  Module_Address(const Module_Address &other) = default;
  Module_Address &operator=(const Module_Address &other) = default;
  ~Module_Address() = default;

  // Offsets, sections and names (case matters) all equal.
  bool operator==(const Module_Address &other) const;

  const IString &module_name() const { return module_name_; }
  uint32_t section() const { return section_; }
  const Unsigned_Bits &offset() const { return offset_; }

private:
  IString module_name_;
  uint32_t section_;
  Unsigned_Bits offset_;
};

class Module_Range : public Module_Address {
public:
  Module_Range(const IString &module_name, uint32_t section, const Unsigned_Bits &offset,
               const Unsigned_Bits &length);
  Module_Range(const Module_Address &start, const Unsigned_Bits &length);
  Module_Range(const Module_Range &other) = default;
  Module_Range &operator=(const Module_Range &other) = default;
  ~Module_Range() = default;

  // Ranges are not compared.
  bool operator==(const Module_Range &other) const = delete;

  const Unsigned_Bits &length() const { return length_; }

private:
  Unsigned_Bits length_;
};
