// The user's DezoViru preferences and last project, kept in WIN.INI.
#pragma once

#include "dezoviru_global.hpp"

#include <istring.hpp>

class IPHGlobalOptions {
public:
  // Reads both entries; a missing or unreadable one gives the defaults for
  // both, which are written at once.
  IPHGlobalOptions();
  IPHGlobalOptions(const IPHGlobalOptions &) = delete;
  IPHGlobalOptions &operator=(const IPHGlobalOptions &) = delete;
  // Writes nothing.
  ~IPHGlobalOptions();

  // Writes what differs from the values read at construction, unless the
  // process's front end runs without prompt and without display. Failures
  // are traced only.
  void writeAll();

  static DezoViruPreferences defaultPreferences();

  DezoViruPreferences preferences{};
  char lastProject[DEZOVIRU_NAME_SIZE] = {};

private:
  IString lastProjectAsRead;
  DezoViruPreferences preferencesAsRead{};
};
