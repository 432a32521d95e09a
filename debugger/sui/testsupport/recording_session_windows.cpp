// The recording session windows: calls written down, answers set by the test.
#include "recording_session_windows.hpp"

#include "neighbour_tks.hpp"
#include "window_services.hpp"

namespace {
std::string n(unsigned long value) { return std::to_string(value); }
} // namespace

void RecordingSessionWindows::setAllBreakpointsEnabled(unsigned long parameter) {
  record("setAllBreakpointsEnabled(" + n(parameter) + ")");
}
void RecordingSessionWindows::destroyBreakpointsWindow() { record("destroyBreakpointsWindow()"); }
void RecordingSessionWindows::closeStorageWindow(unsigned long parameter) {
  record("closeStorageWindow(" + n(parameter) + ")");
}
void RecordingSessionWindows::closeCommandLog() { record("closeCommandLog()"); }
void RecordingSessionWindows::disableAllToolBars() { record("disableAllToolBars()"); }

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
void RecordingSessionWindows::markStoppingThread(unsigned long threadId, StopMark mark) {
  record("markStoppingThread(" + n(threadId) + "," + n(static_cast<unsigned long>(mark)) + ")");
  if (model != nullptr)
    model->markStoppingThread(threadId, mark);
}

void RecordingSessionWindows::restoreProfile() { record("restoreProfile()"); }
void RecordingSessionWindows::handInProfileRecords() { record("handInProfileRecords()"); }
void RecordingSessionWindows::saveAndWriteProfile() { record("saveAndWriteProfile()"); }
void RecordingSessionWindows::saveProfileAtClose() { record("saveProfileAtClose()"); }

ProgramViewBreakpointOptions RecordingSessionWindows::programViewBreakpointOptions() {
  return {autoEntryBreakpoints, deferredBreakpoints};
}
