// The session control window's profile record.
#include "profile/session_profile_record.hpp"

// Keeps the session control window's GeneralSettings as a record whose body is just those
// settings, in the form they write and read themselves.
SessionProfileRecord::SessionProfileRecord() : ProfileRecord(PROFREC_SESSION_WINDOW) {}

SessionProfileRecord::SessionProfileRecord(const GeneralSettings &settings)
    : ProfileRecord(PROFREC_SESSION_WINDOW) {
  windowSettings_.assign(settings);
}

void SessionProfileRecord::writeBody(ProfileOutputStream &stream) const {
  windowSettings_.write(stream);
}

void SessionProfileRecord::readBody(ProfileInputStream &stream) { windowSettings_.read(stream); }
