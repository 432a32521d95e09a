// The pairing of refresh-off and refresh-on.
#include "windows/refresh_token.hpp"

#include "services/error_reporting.hpp"

uint32_t RefreshToken::acquire() {
  if (held_ != 0)
    return 0;
  // 0 means "none": the count skips it when it wraps.
  if (++last_ == 0)
    ++last_;
  held_ = last_;
  return held_;
}

bool RefreshToken::release(uint32_t token) {
  if (token == 0)
    return false;
  if (token != held_) {
    reportFatalError("S1.1", 0);
    return false;
  }
  held_ = 0;
  return true;
}
