// Least body of the profile's record kinds until the window and breakpoint
// records are built: no kind is known, so a profile is read up to its
// first record.
#include "profile/profile_record.hpp"

std::unique_ptr<ProfileRecord> makeProfileRecord(uint16_t) { return nullptr; }
