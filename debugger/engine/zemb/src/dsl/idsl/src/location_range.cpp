#include "idsl/address_location.hpp"

Location_Range::Location_Range(const Location &start, const Unsigned_Bits &length)
    : start_(start.clone()), length_(length), last_(start.address() + length - Unsigned_Bits(1u)) {}

Location_Range::Location_Range(const Location_Range &other)
    : start_(other.start_->clone()), length_(other.length_), last_(other.last_) {}

Location_Range &Location_Range::operator=(const Location_Range &other) {
  if (this == &other)
    return *this;
  start_ = other.start_->clone();
  last_ = other.last_;
  length_ = other.length_;
  return *this;
}

Location_Range::~Location_Range() = default;

std::unique_ptr<Location_Range_Interface> Location_Range::clone() const {
  return std::make_unique<Location_Range>(*this);
}

bool Location_Range::contains_address(const Unsigned_Bits &address) const {
  return start_->address() <= address && address <= last_;
}

bool Location_Range::contains_location(const Location &location) const {
  return contains_address(location.address());
}

bool Location_Range::operator==(const Location_Range_Interface &other) const {
  return *start_ == *other.start() && length_ == other.length();
}
