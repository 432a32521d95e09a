// SessionProfileRecord: the session control window in a debuggee's profile,
// a copy of the general settings with the window's rectangle in them. It is
// kept for the file's sake only: reading it back restores nothing.
#pragma once

#include "profile/profile_record.hpp"
#include "settings/general_settings.hpp"

class SessionProfileRecord : public ProfileRecord {
public:
  SessionProfileRecord();
  explicit SessionProfileRecord(const GeneralSettings &settings);

  void writeBody(ProfileOutputStream &stream) const override;
  void readBody(ProfileInputStream &stream) override;

  const GeneralSettings &windowSettings() const { return windowSettings_; }

private:
  GeneralSettings windowSettings_{false};
};
