// The start-up histories and choices.
#include "settings/startup_settings.hpp"

#include "settings/profile_stream.hpp"

StartupSettings::StartupSettings(bool withDefaults) {
  if (withDefaults)
    fillDefaults();
}

void StartupSettings::fillDefaults() {
  programHistory.fill(IString());
  parameterHistory.fill(IString());
  jobText = IString();
  restoreProfile = 1;
  initialStop = 0;
}

ProfileOutputStream &StartupSettings::write(ProfileOutputStream &stream) const {
  writeProfileLong(stream, restoreProfile);
  writeProfileLong(stream, initialStop);
  writeProfileString(stream, jobText);
  for (int i = 0; i < historySize; ++i) {
    writeProfileString(stream, programHistory[i]);
    writeProfileString(stream, parameterHistory[i]);
  }
  return stream;
}

ProfileInputStream &StartupSettings::read(ProfileInputStream &stream) {
  readProfileLong(stream, restoreProfile);
  readProfileLong(stream, initialStop);
  readProfileString(stream, jobText);
  for (int i = 0; i < historySize; ++i) {
    readProfileString(stream, programHistory[i]);
    readProfileString(stream, parameterHistory[i]);
  }
  restoreProfile = 1;
  initialStop = 0;
  return stream;
}

void StartupSettings::addToHistory(const IString &program, const IString &parameters) {
  int found = historySize - 1;
  for (int i = 0; i < historySize; ++i)
    if (programHistory[i] == program) {
      found = i;
      break;
    }
  for (int j = found; j >= 1; --j) {
    programHistory[j] = programHistory[j - 1];
    parameterHistory[j] = parameterHistory[j - 1];
  }
  programHistory[0] = program;
  parameterHistory[0] = parameters;
}

void StartupSettings::recordProgram(const std::string &program, const std::string &parameters,
                                    const std::string &job) {
  addToHistory(IString(program), IString(parameters));
  jobText = IString(job);
}
