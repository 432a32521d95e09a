// The recording session windows: calls written down, answers set by the test.
#include "recording_session_windows.hpp"

#include "bindings/neighbour_tks.hpp"
#include "model/debuggee_thread.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile/profile_record.hpp"
#include "profile/window_profile_records.hpp"
#include "windows/window_services.hpp"

namespace {
// Takes unsigned long so that one conversion serves 16-bit codes, ids and sizes alike. Numbers
// come out in plain decimal without padding: 5 gives "5".
std::string n(unsigned long value) { return std::to_string(value); }
} // namespace

// The recorded text is what a test compares, so the name and the argument format must stay as they
// are: 1 gives "setAllBreakpointsEnabled(1)".
void RecordingSessionWindows::setAllBreakpointsEnabled(unsigned long parameter) {
  record("setAllBreakpointsEnabled(" + n(parameter) + ")");
}
void RecordingSessionWindows::destroyBreakpointsWindow() { record("destroyBreakpointsWindow()"); }
void RecordingSessionWindows::closeStorageWindow(unsigned long parameter) {
  record("closeStorageWindow(" + n(parameter) + ")");
}
void RecordingSessionWindows::closeCommandLog() { record("closeCommandLog()"); }
void RecordingSessionWindows::disableAllToolBars() { record("disableAllToolBars()"); }

// The entry is written before the model is asked, so whatever the model's own work adds to the
// same list stands after it. The model is a borrowed pointer: it is not deleted here and must
// outlive the calls.
void RecordingSessionWindows::createDebuggeeProcess(unsigned long processId) {
  record("createDebuggeeProcess(" + n(processId) + ")");
  if (model != nullptr)
    model->createDebuggeeProcess(processId);
}
void RecordingSessionWindows::updateCommandLog() { record("updateCommandLog()"); }
void RecordingSessionWindows::takeChangedBreakpoints(uint16_t rc) {
  record("takeChangedBreakpoints(" + n(rc) + ")");
}
void RecordingSessionWindows::updateMonitors() { record("updateMonitors()"); }
void RecordingSessionWindows::rebuildThreadList() {
  record("rebuildThreadList()");
  if (model != nullptr)
    model->rebuildThreadList();
}
// The mark is written as its number, with no space after the comma: thread 7 with a mark of value
// 1 gives "markStoppingThread(7,1)". The model still gets the mark itself.
void RecordingSessionWindows::markStoppingThread(unsigned long threadId, StopMark mark) {
  record("markStoppingThread(" + n(threadId) + "," + n(static_cast<unsigned long>(mark)) + ")");
  if (model != nullptr)
    model->markStoppingThread(threadId, mark);
}

// These four only leave an entry; no profile is read or written, so a test sees just the order in
// which they were asked for.
void RecordingSessionWindows::restoreProfile() { record("restoreProfile()"); }
void RecordingSessionWindows::handInProfileRecords() { record("handInProfileRecords()"); }
void RecordingSessionWindows::saveAndWriteProfile() { record("saveAndWriteProfile()"); }
void RecordingSessionWindows::saveProfileAtClose() { record("saveProfileAtClose()"); }

// The options are filled by position, the entry setting first. Both values are int, so swapping
// them would still compile.
ProgramViewBreakpointOptions RecordingSessionWindows::programViewBreakpointOptions() {
  return {autoEntryBreakpoints, deferredBreakpoints};
}

// A factory set by the test has the last word: a null record from it goes back as null, with no
// second try at the program's kinds. An empty std::function tests false and falls through.
std::unique_ptr<ProfileRecord> RecordingSessionWindows::makeProfileRecord(uint16_t code) {
  if (recordKinds)
    return recordKinds(code);
  return programProfileWindows().makeProfileRecord(code);
}

// An opener replaces the entry here, whereas the model's calls get both the entry and the
// hand-over. The entry names the thread only, so nothing of the record's content can be checked
// through it.
void RecordingSessionWindows::openStackWindowFromProfile(DebuggeeThread &thread,
                                                         const StackProfileRecord &record) {
  if (openers != nullptr)
    return openers->openStackWindowFromProfile(thread, record);
  // The parameter named record hides the member function, so the call needs this->.
  this->record("openStackWindowFromProfile(" + n(thread.threadId()) + ")");
}
void RecordingSessionWindows::openRegistersWindowFromProfile(DebuggeeThread &thread,
                                                             const RegistersProfileRecord &record) {
  if (openers != nullptr)
    return openers->openRegistersWindowFromProfile(thread, record);
  this->record("openRegistersWindowFromProfile(" + n(thread.threadId()) + ")");
}
void RecordingSessionWindows::openLocalsMonitorFromProfile(DebuggeeThread &thread,
                                                           const MonitorProfileRecord &record) {
  if (openers != nullptr)
    return openers->openLocalsMonitorFromProfile(thread, record);
  this->record("openLocalsMonitorFromProfile(" + n(thread.threadId()) + ")");
}
void RecordingSessionWindows::openStorageWindowFromProfile(DebuggeeProcess &process,
                                                           const StorageProfileRecord &record) {
  if (openers != nullptr)
    return openers->openStorageWindowFromProfile(process, record);
  // The expression goes in as it stands, without quotes.
  this->record("openStorageWindowFromProfile(" + record.expressionText() + ")");
}
void RecordingSessionWindows::restoreProgramMonitorFromProfile(DebuggeeProcess &process,
                                                               const MonitorProfileRecord &record) {
  if (openers != nullptr)
    return openers->restoreProgramMonitorFromProfile(process, record);
  // Counts the expressions instead of naming them: a record with two gives
  // "restoreProgramMonitorFromProfile(2)".
  this->record("restoreProgramMonitorFromProfile(" + n(record.entries().size()) + ")");
}
void RecordingSessionWindows::openBreakpointsWindowFromProfile(
    DebuggeeProcess &process, const BreakpointsWindowProfileRecord &record) {
  if (openers != nullptr)
    return openers->openBreakpointsWindowFromProfile(process, record);
  this->record("openBreakpointsWindowFromProfile()");
}
void RecordingSessionWindows::openCommandLogFromProfile(DebuggeeProcess &process,
                                                        const CommandLogProfileRecord &record) {
  if (openers != nullptr)
    return openers->openCommandLogFromProfile(process, record);
  this->record("openCommandLogFromProfile()");
}
void RecordingSessionWindows::openStatusInfoFromProfile(DebuggeeProcess &process,
                                                        const StatusInfoProfileRecord &record) {
  if (openers != nullptr)
    return openers->openStatusInfoFromProfile(process, record);
  this->record("openStatusInfoFromProfile()");
}
