// The location every part of the debuggee services uses.
#pragma once

#include "idsl/location.hpp"

class Address_Location : public Location {
public:
  Address_Location(Address_Space *address_space, const Unsigned_Bits &address);
  Address_Location(const Address_Location &other) = default;
  Address_Location &operator=(const Address_Location &other);
  ~Address_Location() override;

  Patch_Trigger *plant_trigger(Trigger_Condition *condition) override;
  const Unsigned_Bits &address() const override { return address_; }
  Address_Space *address_space() const override { return address_space_; }
  std::unique_ptr<Location> clone() const override;
  IString &to_text(IString &text) const override;
  Section *section() override;
  std::unique_ptr<Location> plus(const Unsigned_Bits &value) const override;
  Location &operator+=(const Unsigned_Bits &value) override;
  std::unique_ptr<Location> minus(const Unsigned_Bits &value) const override;
  Unsigned_Bits &distance(Unsigned_Bits &out, const Location &other) const override;
  Location &operator-=(const Unsigned_Bits &value) override;
  Location &assign(const Location &other) override;
  bool operator==(const Location &other) const override;
  bool operator!=(const Location &other) const override;
  bool operator<(const Location &other) const override;
  bool operator<=(const Location &other) const override;
  bool operator>(const Location &other) const override;
  bool operator>=(const Location &other) const override;
  uint32_t read(CUL_Buffer &buffer, uint32_t length) const override;
  uint32_t write(const CUL_Buffer &buffer, uint32_t length, uint8_t fill) const override;

private:
  void check_same_space(const Location &other, uint32_t line) const;

  Unsigned_Bits address_;
  Address_Space *address_space_;
  Section *section_ = nullptr;
};

class Location_Range : public Location_Range_Interface {
public:
  Location_Range(const Location &start, const Unsigned_Bits &length);
  Location_Range(const Location_Range &other);
  Location_Range &operator=(const Location_Range &other);
  ~Location_Range() override;

  const Location *start() const override { return start_.get(); }
  std::unique_ptr<Location_Range_Interface> clone() const override;
  bool contains_address(const Unsigned_Bits &address) const override;
  bool contains_location(const Location &location) const override;
  bool operator==(const Location_Range_Interface &other) const override;
  const Unsigned_Bits &length() const override { return length_; }
  // The address of the last byte; wraps below 0 for an empty range.
  const Unsigned_Bits &last() const { return last_; }

private:
  std::unique_ptr<Location> start_;
  Unsigned_Bits length_;
  Unsigned_Bits last_;
};
