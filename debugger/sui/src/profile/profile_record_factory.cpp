// The record kinds a profile file can hold, by code.
#include "profile/profile_record.hpp"
#include "profile/window_profile_records.hpp"

std::unique_ptr<ProfileRecord> makeProfileRecord(uint16_t code) {
  if (code >= PROFREC_ADDRESS_BREAKPOINT && code <= PROFREC_WATCH_BREAKPOINT)
    return makeBreakpointProfileRecord(code);
  return makeWindowProfileRecord(code);
}
