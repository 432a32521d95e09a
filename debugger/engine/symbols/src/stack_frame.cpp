#include "stack_frame.hpp"

#include "address_location.hpp"
#include "address_space.hpp"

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
}

bool Stack_Frame::operator==(const Stack_Frame &other) const {
  return same(first_, other.first_) && same(code_address_, other.code_address_) &&
         same(location_address_, other.location_address_) && same(frame_base_, other.frame_base_) &&
         frame_word_ == other.frame_word_ && word1_ == other.word1_;
}
