// SettingsRecord: what the settings manager needs of each record it keeps.
#pragma once

class ProfileInputStream;
class ProfileOutputStream;

class SettingsRecord {
public:
  virtual ~SettingsRecord() = default;
  virtual ProfileOutputStream &write(ProfileOutputStream &stream) const = 0;
  virtual ProfileInputStream &read(ProfileInputStream &stream) = 0;
};
