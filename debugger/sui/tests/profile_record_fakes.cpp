// The record kinds of the tests' profiles: every code reads and writes one
// word (but the status-information window's, which stands for a kind not
// built). The profile record tests link the real ones instead.
#include "neighbour_fakes.hpp"
#include "profile/profile_record.hpp"

std::unique_ptr<ProfileRecord> makeProfileRecord(uint16_t code) {
  // The two monitors of a program view are read inside its record.
  const bool nested = code == PROFREC_VIEW_MONITOR || code == PROFREC_POPUP_MONITOR;
  if ((!isTopLevelProfileRecord(code) && !nested) || code == PROFREC_STATUS_INFO)
    return nullptr;
  return std::make_unique<fakes::FakeProfileRecord>(code);
}
