// StartupSettings: what the start-up dialogs offer again at the next start,
// the last five programs with their parameters, the job name and two
// start-up choices.
#pragma once

#include "settings/settings_record.hpp"

#include "istring.hpp"

#include <array>
#include <cstdint>
#include <string>

class ProfileInputStream;
class ProfileOutputStream;

class StartupSettings : public SettingsRecord {
public:
  static constexpr int historySize = 5;

  explicit StartupSettings(bool withDefaults = true);
  void fillDefaults();

  // Writes restoreProfile, initialStop, the job text and the histories
  // interleaved, program before parameters.
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  // Reads that layout; the two choices then come back as 1 and 0, whatever
  // was stored, for the command line to set.
  ProfileInputStream &read(ProfileInputStream &stream) override;

  // Puts PROGRAM with PARAMETERS at the top; an entry of the same program
  // moves up, otherwise the oldest pair drops out.
  void addToHistory(const IString &program, const IString &parameters);
  // The program, its parameters and the job of a (re)start.
  void recordProgram(const std::string &program, const std::string &parameters,
                     const std::string &job);

  void setRestoreProfile(int32_t value) { restoreProfile = value; }
  void setInitialStop(int32_t value) { initialStop = value; }

  std::array<IString, historySize> programHistory;
  std::array<IString, historySize> parameterHistory;
  IString jobText;
  int32_t restoreProfile = 1;
  int32_t initialStop = 0;
};
