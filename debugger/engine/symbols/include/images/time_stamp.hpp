// A file's time as calendar fields, compared field by field.
#pragma once

#include <cstdint>

class Time_Stamp {
public:
  Time_Stamp() = default;
  Time_Stamp(const Time_Stamp &) = delete;
  Time_Stamp &operator=(const Time_Stamp &) = delete;
  virtual ~Time_Stamp();

  virtual uint32_t month() const = 0; // 1-12
  virtual uint32_t day() const = 0;
  virtual uint32_t year() const = 0;
  virtual uint32_t hour() const = 0;
  virtual uint32_t minute() const = 0;
  virtual uint32_t second() const = 0;
  virtual uint32_t hundredths() const = 0;
  virtual bool equal(const Time_Stamp &other) const = 0;
  virtual bool not_equal(const Time_Stamp &other) const = 0;
  virtual bool less(const Time_Stamp &other) const = 0;
  virtual bool greater(const Time_Stamp &other) const = 0;
  virtual bool less_or_equal(const Time_Stamp &other) const = 0;
  virtual bool greater_or_equal(const Time_Stamp &other) const = 0;
};
