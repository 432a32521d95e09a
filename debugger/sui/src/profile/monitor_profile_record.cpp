// A monitor window's profile record and its stored form.
#include "profile/monitor_profile_record.hpp"

#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "profile/profile_window_openers.hpp"
#include "profile/profile_windows.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/profile_stream.hpp"

#include <utility>

// Carries a monitor window's settings, frame state, thread and monitored expressions between the
// profile stream and the monitor code. The body has one fixed order, with a count before the
// entries, so the reading and writing methods must change together, both for the record and for
// its entries. On restore, the record code decides whether the program monitor or a thread's
// locals monitor takes the record. For the model, the entries are turned into its own saved form
// on request.
void MonitorExpressionEntry::read(ProfileInputStream &stream) {
  readProfileString(stream, expressionText);
  readProfileLocation(stream, location);
  readProfileString(stream, text2);
  readProfileString(stream, text3);
  readProfileString(stream, text4);
}

void MonitorExpressionEntry::write(ProfileOutputStream &stream) const {
  writeProfileString(stream, IString(expressionText));
  writeProfileLocation(stream, location);
  writeProfileString(stream, IString(text2));
  writeProfileString(stream, IString(text3));
  writeProfileString(stream, IString(text4));
}

MonitorProfileRecord::MonitorProfileRecord(uint16_t code) : ProfileRecord(code) {
  entries_.reserve(100);
}

MonitorProfileRecord::MonitorProfileRecord(uint16_t code, const MonitorWindowSettings &settings,
                                           int32_t maximized, int32_t minimized)
    : ProfileRecord(code), windowSettings(settings), maximized(maximized), minimized(minimized) {
  entries_.reserve(100);
}

// Keeps only entries with context word 1; for any other value the entry is dropped and the caller
// gets false.
bool MonitorProfileRecord::addEntry(MonitorExpressionEntry entry) {
  if (entry.location.contextWord != 1)
    return false;
  entries_.push_back(std::move(entry));
  return true;
}

void MonitorProfileRecord::restore(DebuggeeProcess &process) {
  switch (recordCode()) {
  case PROFREC_PROGRAM_MONITOR:
    process.services().profileWindows().restoreProgramMonitorFromProfile(process, *this);
    break;
  case PROFREC_LOCALS_MONITOR:
    // A locals monitor belongs to one thread: if the process has no thread with the saved id,
    // nothing is opened.
    if (DebuggeeThread *thread = process.findThread(static_cast<uint32_t>(threadId)))
      process.services().profileWindows().openLocalsMonitorFromProfile(*thread, *this);
    break;
  // The view and popup monitor codes also end here, because those monitors are held inside a
  // program view's record and go to the thread together with it.
  default:
    reportFatalError("P2.1", 0);
    break;
  }
}

void MonitorProfileRecord::writeBody(ProfileOutputStream &stream) const {
  windowSettings.write(stream);
  writeProfileLong(stream, maximized);
  writeProfileLong(stream, minimized);
  writeProfileLong(stream, threadId);
  writeProfileULong(stream, popupByte);
  writeProfileLong(stream, static_cast<int32_t>(entries_.size()));
  for (const MonitorExpressionEntry &entry : entries_)
    entry.write(stream);
}

void MonitorProfileRecord::readBody(ProfileInputStream &stream) {
  windowSettings.read(stream);
  readProfileLong(stream, maximized);
  readProfileLong(stream, minimized);
  readProfileLong(stream, threadId);
  readProfileULong(stream, popupByte);
  int32_t count = 0;
  readProfileLong(stream, count);
  if (stream.fail())
    return;
  // A damaged count: more entries than the rest of the file can hold.
  if (count < 0 || static_cast<uint64_t>(count) > stream.bytesLeft() / leastEntryBytes) {
    stream.setstate(std::ios::failbit);
    return;
  }
  for (int32_t i = 0; i < count && !stream.fail(); ++i) {
    MonitorExpressionEntry entry;
    entry.read(stream);
    entries_.push_back(std::move(entry));
  }
}

// Rebuilds saved_ on each call and returns a reference to it, so a later call replaces what an
// earlier caller still refers to.
const std::vector<MonitorModel::SavedMonitor> &MonitorProfileRecord::savedMonitors() const {
  saved_.clear();
  for (const MonitorExpressionEntry &entry : entries_) {
    MonitorModel::SavedMonitor monitor;
    monitor.text = entry.expressionText;
    monitor.thread = static_cast<uint32_t>(threadId);
    monitor.view = entry.location.viewNumber;
    monitor.partId = entry.location.partId;
    monitor.line = static_cast<uint32_t>(entry.location.sourceFileIndex);
    monitor.column = static_cast<uint32_t>(entry.location.lineNumber);
    monitor.contextEntry = static_cast<uint32_t>(entry.location.entryId);
    // The names go along because a location's stored form has no partId, sourceFileIndex or
    // entryId; after reading a file, the names are what identifies the place.
    monitor.moduleName = entry.location.moduleName;
    monitor.partName = entry.location.partName;
    monitor.fileName = entry.location.fileName;
    saved_.push_back(std::move(monitor));
  }
  return saved_;
}
