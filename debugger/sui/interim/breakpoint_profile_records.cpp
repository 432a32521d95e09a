// Least body until the breakpoint records are built: no breakpoint kind is
// known, so a profile is read up to its first breakpoint.
#include "profile/profile_record.hpp"

std::unique_ptr<ProfileRecord> makeBreakpointProfileRecord(uint16_t) { return nullptr; }
