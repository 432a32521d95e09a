// The window records of a debuggee's profile and their stored form.
#include "profile/window_profile_records.hpp"

#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile/profile_window_openers.hpp"
#include "profile/profile_windows.hpp"
#include "profile/program_view_record.hpp"
#include "profile/session_profile_record.hpp"
#include "services/session_services.hpp"
#include "settings/profile_stream.hpp"

#include <cstring>

// ---- Stack window ----

StackProfileRecord::StackProfileRecord() : ProfileRecord(PROFREC_STACK_WINDOW) {}

// Takes a copy of the live window's settings and frame state; the thread id is what ties the
// record to its thread again on restore.
StackProfileRecord::StackProfileRecord(const StackWindowSettings &settings, int32_t maximized,
                                       int32_t minimized, int32_t threadId)
    : ProfileRecord(PROFREC_STACK_WINDOW), windowSettings(settings), maximized(maximized),
      minimized(minimized), threadId(threadId) {}

void StackProfileRecord::restore(DebuggeeProcess &process) {
  // The id is stored as a signed number and cast back for the search, which gives the same 32
  // bits: 3000000000 is kept as -1294967296 and becomes 3000000000 again. If no thread has that
  // id, no window is opened.
  if (DebuggeeThread *thread = process.findThread(static_cast<uint32_t>(threadId)))
    process.services().profileWindows().openStackWindowFromProfile(*thread, *this);
}

void StackProfileRecord::writeBody(ProfileOutputStream &stream) const {
  windowSettings.write(stream);
  writeProfileLong(stream, maximized);
  writeProfileLong(stream, minimized);
  writeProfileLong(stream, threadId);
}

// Must take the fields in the order writeBody puts them. The body has no field names or length, so
// one extra or missing field would shift everything after it, including the records that follow.
void StackProfileRecord::readBody(ProfileInputStream &stream) {
  windowSettings.read(stream);
  readProfileLong(stream, maximized);
  readProfileLong(stream, minimized);
  readProfileLong(stream, threadId);
}

// ---- Storage window ----

StorageProfileRecord::StorageProfileRecord() : ProfileRecord(PROFREC_STORAGE_WINDOW) {}

// The text unshownAddress is not taken over; expressionText_ then keeps what it held before.
void StorageProfileRecord::setExpressionText(const std::string &text) {
  if (text != unshownAddress)
    expressionText_ = text;
}

// A storage window belongs to the process, so no thread is looked up; the opener does nothing if
// the process has no storage manager.
void StorageProfileRecord::restore(DebuggeeProcess &process) {
  process.services().profileWindows().openStorageWindowFromProfile(process, *this);
}

void StorageProfileRecord::writeBody(ProfileOutputStream &stream) const {
  writeProfileULong(stream, displayWord_);
  writeProfileLong(stream, maximized_);
  writeProfileLong(stream, minimized_);
  windowSettings_.write(stream);
  // The kind has to be written before the location, because readBody decides by it whether a
  // location follows.
  writeProfileULong(stream, storageKind_);
  writeProfileString(stream, IString(expressionText_));
  // Only kind 0 has a location in its body. This test and the one in readBody must stay the same,
  // or the next record would be read from the wrong place.
  if (storageKind_ == 0)
    writeProfileLocation(stream, location_);
}

void StorageProfileRecord::readBody(ProfileInputStream &stream) {
  readProfileULong(stream, displayWord_);
  readProfileLong(stream, maximized_);
  readProfileLong(stream, minimized_);
  windowSettings_.read(stream);
  readProfileULong(stream, storageKind_);
  readProfileString(stream, expressionText_);
  // For any other kind no bytes are taken here, and location_ stays as it was.
  if (storageKind_ == 0)
    readProfileLocation(stream, location_);
}

// ---- Registers window ----

RegistersProfileRecord::RegistersProfileRecord() : ProfileRecord(PROFREC_REGISTERS_WINDOW) {}

RegistersProfileRecord::RegistersProfileRecord(const RegistersWindowSettings &settings,
                                               int32_t threadId)
    : ProfileRecord(PROFREC_REGISTERS_WINDOW), windowSettings(settings), threadId(threadId) {}

// Finds the thread by its saved id and does nothing if it is gone. The program's opener also
// leaves a thread alone that already shows a registers window.
void RegistersProfileRecord::restore(DebuggeeProcess &process) {
  if (DebuggeeThread *thread = process.findThread(static_cast<uint32_t>(threadId)))
    process.services().profileWindows().openRegistersWindowFromProfile(*thread, *this);
}

// Unlike the stack record, this one writes no separate maximized and minimized values: the
// settings are followed directly by the thread id.
void RegistersProfileRecord::writeBody(ProfileOutputStream &stream) const {
  windowSettings.write(stream);
  writeProfileLong(stream, threadId);
}

void RegistersProfileRecord::readBody(ProfileInputStream &stream) {
  windowSettings.read(stream);
  readProfileLong(stream, threadId);
}

// ---- Breakpoints, command log and status-information windows ----

BreakpointsWindowProfileRecord::BreakpointsWindowProfileRecord()
    : ProfileRecord(PROFREC_BREAKPOINTS_WINDOW) {}
BreakpointsWindowProfileRecord::BreakpointsWindowProfileRecord(
    const BreakpointsWindowSettings &settings)
    : ProfileRecord(PROFREC_BREAKPOINTS_WINDOW), windowSettings(settings) {}
// The opener gets the whole record, not just its settings, and passes its address on to the
// process.
void BreakpointsWindowProfileRecord::restore(DebuggeeProcess &process) {
  process.services().profileWindows().openBreakpointsWindowFromProfile(process, *this);
}
void BreakpointsWindowProfileRecord::writeBody(ProfileOutputStream &stream) const {
  windowSettings.write(stream);
}
void BreakpointsWindowProfileRecord::readBody(ProfileInputStream &stream) {
  windowSettings.read(stream);
}

CommandLogProfileRecord::CommandLogProfileRecord() : ProfileRecord(PROFREC_COMMAND_LOG) {}
CommandLogProfileRecord::CommandLogProfileRecord(const CommandLogSettings &settings)
    : ProfileRecord(PROFREC_COMMAND_LOG), windowSettings(settings) {}
// The window is opened by the process's command log; if the process has none, the program's opener
// does nothing.
void CommandLogProfileRecord::restore(DebuggeeProcess &process) {
  process.services().profileWindows().openCommandLogFromProfile(process, *this);
}
void CommandLogProfileRecord::writeBody(ProfileOutputStream &stream) const {
  windowSettings.write(stream);
}
void CommandLogProfileRecord::readBody(ProfileInputStream &stream) { windowSettings.read(stream); }

StatusInfoProfileRecord::StatusInfoProfileRecord() : ProfileRecord(PROFREC_STATUS_INFO) {}
StatusInfoProfileRecord::StatusInfoProfileRecord(const StatusInfoSettings &settings)
    : ProfileRecord(PROFREC_STATUS_INFO), windowSettings(settings) {}
// The program's opener passes only the settings on, through the process's
// restoreStatusInformation.
void StatusInfoProfileRecord::restore(DebuggeeProcess &process) {
  process.services().profileWindows().openStatusInfoFromProfile(process, *this);
}
void StatusInfoProfileRecord::writeBody(ProfileOutputStream &stream) const {
  windowSettings.write(stream);
}
void StatusInfoProfileRecord::readBody(ProfileInputStream &stream) { windowSettings.read(stream); }

// ---- By code ----

std::unique_ptr<ProfileRecord> makeWindowProfileRecord(uint16_t code) {
  // The records made here are empty, and readBody fills them from the stream. Breakpoint codes do
  // not get this far through makeProfileRecord, which sends them to their own factory first.
  switch (code) {
  case PROFREC_STACK_WINDOW:
    return std::make_unique<StackProfileRecord>();
  case PROFREC_SESSION_WINDOW:
    return std::make_unique<SessionProfileRecord>();
  case PROFREC_STORAGE_WINDOW:
    return std::make_unique<StorageProfileRecord>();
  // The four monitor kinds share one class and one stored form. The code is passed on because the
  // record later chooses by it how it is restored and under which key it is filed.
  case PROFREC_PROGRAM_MONITOR:
  case PROFREC_VIEW_MONITOR:
  case PROFREC_POPUP_MONITOR:
  case PROFREC_LOCALS_MONITOR:
    return std::make_unique<MonitorProfileRecord>(code);
  case PROFREC_REGISTERS_WINDOW:
    return std::make_unique<RegistersProfileRecord>();
  case PROFREC_PROGRAM_VIEW:
    // The default constructor takes programProfileWindows() as the maker of the nested monitor
    // records.
    return std::make_unique<ProgramViewRecord>();
  case PROFREC_BREAKPOINTS_WINDOW:
    return std::make_unique<BreakpointsWindowProfileRecord>();
  case PROFREC_COMMAND_LOG:
    return std::make_unique<CommandLogProfileRecord>();
  case PROFREC_STATUS_INFO:
    return std::make_unique<StatusInfoProfileRecord>();
  default:
    // A null result tells the caller that the body cannot be read: the profile manager stops
    // there, and a program view's record marks the stream as failed.
    return nullptr;
  }
}
