// A time stamp of fixed fields that compares as nothing: the part table
// compares stamps field by field itself.
#pragma once

#include "images/time_stamp.hpp"

#include <array>
#include <cstdint>

class Fixed_Stamp : public Time_Stamp {
public:
  // Year, month, day, hour, minute, second.
  explicit Fixed_Stamp(std::array<uint32_t, 6> f) : f_(f) {}
  uint32_t year() const override { return f_[0]; }
  uint32_t month() const override { return f_[1]; }
  uint32_t day() const override { return f_[2]; }
  uint32_t hour() const override { return f_[3]; }
  uint32_t minute() const override { return f_[4]; }
  uint32_t second() const override { return f_[5]; }
  uint32_t hundredths() const override { return 0; }
  bool equal(const Time_Stamp &) const override { return false; }
  bool not_equal(const Time_Stamp &) const override { return false; }
  bool less(const Time_Stamp &) const override { return false; }
  bool greater(const Time_Stamp &) const override { return false; }
  bool less_or_equal(const Time_Stamp &) const override { return false; }
  bool greater_or_equal(const Time_Stamp &) const override { return false; }

private:
  std::array<uint32_t, 6> f_;
};
