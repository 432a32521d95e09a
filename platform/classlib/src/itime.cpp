// ITime: a time of day held as seconds since midnight.
#include "itime.hpp"

#include "iexcept.hpp"
#include "istring.hpp"

#include <windows.h>

#include <ctime>

ITime::ITime() : ITime(now()) {}

ITime::ITime(unsigned hours, unsigned minutes, unsigned seconds) {
  // Hour 24 is refused too, so the largest time is 23:59:59.
  if (hours > 23 || minutes > 59 || seconds > 59) {
    IInvalidParameter error("ITime: invalid hours, minutes or seconds");
    error.addLocation(IEXCEPTION_LOCATION());
    throw error;
  }
  // 01:02:03 is held as 3600 + 120 + 3 = 3723.
  seconds_ = hours * 3600ul + minutes * 60ul + seconds;
}

ITime ITime::now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return ITime(local.wHour, local.wMinute, local.wSecond);
}

IString ITime::asString(const char *format) const {
  std::tm parts{};
  parts.tm_hour = static_cast<int>(hours());
  parts.tm_min = static_cast<int>(minutes());
  parts.tm_sec = static_cast<int>(seconds());
  // strftime may be given date fields too, so the date is a real one, 1 January 1970.
  parts.tm_mday = 1;
  parts.tm_year = 70;
  char buffer[256];
  size_t length =
      std::strftime(buffer, sizeof buffer, format ? format : "%X", &parts);
  return IString(buffer, static_cast<unsigned>(length));
}

ITime &ITime::operator+=(long seconds) {
  long value = (static_cast<long>(seconds_) + seconds) %
               static_cast<long>(secondsPerDay);
  // The remainder keeps the sign of the sum, so time can run back over midnight: 00:00:10 less 20
  // seconds gives -10, and a day added makes 23:59:50.
  if (value < 0)
    value += static_cast<long>(secondsPerDay);
  seconds_ = static_cast<unsigned long>(value);
  return *this;
}
