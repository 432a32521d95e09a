// IPHGlobalOptions: DezoViru's entries in WIN.INI.
#include "dezoviru_global_options.hpp"

#include "mmake_batch.hpp"
#include "oprofile.hpp"

#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <iexcept.hpp>

#include <cstring>

namespace {
// Loads the last project name and the preferences from the profile when an IPHGlobalOptions is
// made, and falls back to defaults when either entry is unusable. The constructor keeps a second
// copy of both as read; writeAll compares against it and stores only what differs. Nothing is
// written in a run with prompting and display both off, and a failed write is only traced.
constexpr const char *entryKey = "ORX Plexhall";
constexpr const char *lastProjectApplication = "IPH_GLOBAL_MAKELAST";
constexpr const char *preferencesApplication = "IPH_GLOBAL_MAKEPREF";
constexpr unsigned long unexpectedException = 10022;

IString bytesOf(const DezoViruPreferences &preferences) {
  return IString(reinterpret_cast<const char *>(&preferences),
                 static_cast<unsigned>(sizeof preferences));
}

// The stored record, field by field; an entry of another size is not ours.
DezoViruPreferences preferencesFrom(const IString &stored) {
  if (stored.length() != sizeof(DezoViruPreferences))
    ITHROW(IInvalidParameter("preferences entry size"));
  DezoViruPreferences read{};
  std::memcpy(&read, stored.data(), sizeof read);
  if (read.size != sizeof read)
    ITHROW(IInvalidParameter("preferences size word"));
  return read;
}

// No front end yet counts as not silent. Both switches must be exactly off, so 2 (not given) does
// not make a run silent.
bool silentRun() {
  const IPHMMake *frontEnd = dezoviruGlobal.frontEnd;
  if (frontEnd == nullptr)
    return false;
  const IPHMMakeOptions &options = frontEnd->getOptions();
  return options.prompt == IPHOptionOff && options.display == IPHOptionOff;
}
} // namespace

DezoViruPreferences IPHGlobalOptions::defaultPreferences() {
  return {sizeof(DezoViruPreferences), 0, 1, 1, 0, 0, 0};
}

IPHGlobalOptions::IPHGlobalOptions() {
  IPHTrace trace("IPHGlobalOptions::IPHGlobalOptions()", 2, "");
  try {
    const OProfile profile;
    const IString last = profile.elementWithKey(entryKey, lastProjectApplication);
    // The field needs a byte for the terminator, so a name as long as the field is refused, not
    // cut.
    if (last.length() >= sizeof lastProject)
      ITHROW(IInvalidParameter("last project entry size"));
    const DezoViruPreferences read =
        preferencesFrom(profile.elementWithKey(entryKey, preferencesApplication));
    // Both entries have been checked by now, so a bad preferences entry cannot leave a half-read
    // state.
    dezoviruSetName(lastProject, last.data());
    preferences = read;
  } catch (const IException &) {
    lastProject[0] = '\0';
    preferences = defaultPreferences();
    writeAll();
  }
  lastProjectAsRead = lastProject;
  preferencesAsRead = preferences;
}

IPHGlobalOptions::~IPHGlobalOptions() {
  IPHTrace trace("IPHGlobalOptions::~IPHGlobalOptions()", 2, "");
}

void IPHGlobalOptions::writeAll() {
  IPHTrace trace("IPHGlobalOptions::writeAll()", 2, "");
  if (silentRun())
    return;
  try {
    OProfile profile;
    if (std::strcmp(lastProject, lastProjectAsRead.data()) != 0)
      profile.addOrReplaceElementWithKey(entryKey, IString(lastProject), lastProjectApplication);
    if (std::memcmp(&preferences, &preferencesAsRead, sizeof preferences) != 0) {
      DezoViruPreferences stored = preferences;
      // preferencesFrom refuses a record with another size word, so it is set afresh before
      // storing.
      stored.size = sizeof stored;
      profile.addOrReplaceElementWithKey(entryKey, bytesOf(stored), preferencesApplication);
    }
  } catch (const IException &exception) {
    trace.write(exception);
  } catch (...) {
    trace.write(IPHMessageText(unexpectedException));
  }
}
