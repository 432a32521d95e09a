#include "idsl/address_location.hpp"

#include "cul/cul_exception.hpp"
#include "idsl/address_space.hpp"

#include <cstdio>

namespace {
constexpr const char *source_name = "zemb/src/dsl/idsl/idcabloc";
}

Address_Location::Address_Location(Address_Space *address_space, const Unsigned_Bits &address)
    : address_(address), address_space_(address_space) {}

Address_Location &Address_Location::operator=(const Address_Location &other) {
  assign(other);
  return *this;
}

Address_Location::~Address_Location() = default;

void Address_Location::check_same_space(const Location &other, uint32_t line) const {
  if (other.address_space() != address_space_)
    throw CUL_Exception(source_name, line, CUL_ADDRESS_KIND_MISMATCH);
}

Patch_Trigger *Address_Location::plant_trigger(Trigger_Condition *condition) {
  return address_space_->plant_trigger(address_, condition);
}

std::unique_ptr<Location> Address_Location::clone() const {
  return std::make_unique<Address_Location>(*this);
}

IString &Address_Location::to_text(IString &text) const {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%08X", address_.low_word());
  text = digits;
  return text;
}

Section *Address_Location::section() {
  if (section_ == nullptr)
    section_ = address_space_->find_section(address_);
  return section_;
}

std::unique_ptr<Location> Address_Location::plus(const Unsigned_Bits &value) const {
  return std::make_unique<Address_Location>(address_space_, address_ + value);
}

Location &Address_Location::operator+=(const Unsigned_Bits &value) {
  address_ += value;
  return *this;
}

std::unique_ptr<Location> Address_Location::minus(const Unsigned_Bits &value) const {
  return std::make_unique<Address_Location>(address_space_, address_ - value);
}

Unsigned_Bits &Address_Location::distance(Unsigned_Bits &out, const Location &other) const {
  check_same_space(other, 147);
  out = address_ - other.address();
  return out;
}

Location &Address_Location::operator-=(const Unsigned_Bits &value) {
  address_ -= value;
  return *this;
}

Location &Address_Location::assign(const Location &other) {
  if (&other == this)
    return *this;
  check_same_space(other, 216);
  address_ = other.address();
  // Another kind of location keeps no section to share.
  const auto *same_kind = dynamic_cast<const Address_Location *>(&other);
  section_ = same_kind == nullptr ? nullptr : same_kind->section_;
  return *this;
}

bool Address_Location::operator==(const Location &other) const {
  return other.address_space() == address_space_ && address_ == other.address();
}

bool Address_Location::operator!=(const Location &other) const { return !(*this == other); }

bool Address_Location::operator<(const Location &other) const {
  check_same_space(other, 235);
  return !(address_ >= other.address());
}

bool Address_Location::operator<=(const Location &other) const {
  check_same_space(other, 249);
  return address_ <= other.address();
}

bool Address_Location::operator>(const Location &other) const {
  check_same_space(other, 263);
  return !(address_ <= other.address());
}

bool Address_Location::operator>=(const Location &other) const {
  check_same_space(other, 277);
  return address_ >= other.address();
}

uint32_t Address_Location::read(CUL_Buffer &buffer, uint32_t length) const {
  return address_space_->read(buffer, address_, length);
}

uint32_t Address_Location::write(const CUL_Buffer &buffer, uint32_t length, uint8_t fill) const {
  return address_space_->write(buffer, address_, length, fill);
}
