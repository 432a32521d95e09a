// Text of the start address of a storage line: flat or selector:offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Storage_Format_Owner;

class Address_Formatter {
public:
  explicit Address_Formatter(Storage_Format_Owner *owner) : owner_(owner) {}
  Address_Formatter(const Address_Formatter &) = delete;
  Address_Formatter &operator=(const Address_Formatter &) = delete;
  virtual ~Address_Formatter() = default;

  virtual uint32_t width() const = 0;
  virtual std::string format_address(uint32_t address) const = 0;
  // The text of an address that is not known: width question marks.
  virtual std::string format_unknown() const { return std::string(width(), '?'); }

protected:
  Storage_Format_Owner *owner() const { return owner_; }

private:
  Storage_Format_Owner *owner_;
};

// "%8.8X".
class Flat_Address_Formatter : public Address_Formatter {
public:
  using Address_Formatter::Address_Formatter;
  uint32_t width() const override { return 8; }
  std::string format_address(uint32_t address) const override;
};

// The owner's selector:offset text as it gives it, else "????:????".
class Segmented_Address_Formatter : public Address_Formatter {
public:
  using Address_Formatter::Address_Formatter;
  uint32_t width() const override { return 9; }
  std::string format_address(uint32_t address) const override;
  std::string format_unknown() const override { return "????:????"; }
};

struct Address_Formatter_Pair {
  std::unique_ptr<Address_Formatter> first;
  std::unique_ptr<Address_Formatter> second;
};

// Columns 1 and 2 of an address style: 1 flat, 2 segmented, 3 both; none
// for 0 and styles above 3.
Address_Formatter_Pair make_address_formatters(uint32_t address_style, Storage_Format_Owner *owner);
