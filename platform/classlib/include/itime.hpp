// ITime: a time of day held as seconds since midnight (0 to 86399).
// Values and arithmetic wrap around midnight.
#pragma once

#include <compare>

class IString;

class ITime {
public:
  // The current local time (from the platform's drivable clock).
  ITime();
  // SECONDS since midnight, taken modulo one day.
  explicit ITime(unsigned long seconds) : seconds_(seconds % secondsPerDay) {}
  // Raises IInvalidParameter for hours > 23, minutes > 59 or seconds > 59.
  ITime(unsigned hours, unsigned minutes, unsigned seconds = 0);

  static ITime now();

  unsigned long asSeconds() const { return seconds_; }
  unsigned hours() const { return static_cast<unsigned>(seconds_ / 3600); }
  unsigned minutes() const { return static_cast<unsigned>(seconds_ / 60 % 60); }
  unsigned seconds() const { return static_cast<unsigned>(seconds_ % 60); }
  // Formatted with strftime under the caller's locale ("%X" by default).
  IString asString(const char *format = "%X") const;

  ITime &operator+=(long seconds);
  ITime &operator-=(long seconds) { return *this += -seconds; }
  friend ITime operator+(ITime time, long seconds) { return time += seconds; }
  friend ITime operator-(ITime time, long seconds) { return time -= seconds; }
  friend bool operator==(const ITime &, const ITime &) = default;
  friend auto operator<=>(const ITime &, const ITime &) = default;

  static constexpr unsigned long secondsPerDay = 86400;

private:
  unsigned long seconds_;
};
