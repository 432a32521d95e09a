// The control object's own session windows: each asks the current process's
// windows and model through the control object's services, and the profile
// writes go to the control object.
#include "control/session_windows.hpp"

#include "bindings/neighbour_tks.hpp"
#include "control/control_object.hpp"
#include "profile/profile_windows.hpp"
#include "windows/window_services.hpp"

#include <memory>

namespace {

// Passes the session's window requests on to free functions of the same names, handing them the
// services of the one control object it was made for. The profile writes go to that control
// object's own methods instead. It keeps no state but the reference to the control object, so the
// order of calls matters only to the functions behind it.
class ControlObjectWindows final : public SessionWindows {
public:
  explicit ControlObjectWindows(ControlObjectWindow &control) : control_(control) {}

  // The leading :: is needed: inside the class the plain name finds this member first, and the
  // free function would stay hidden.
  void setAllBreakpointsEnabled(unsigned long parameter) override {
    ::setAllBreakpointsEnabled(services(), parameter);
  }
  void destroyBreakpointsWindow() override { ::destroyBreakpointsWindow(services()); }
  void closeStorageWindow(unsigned long parameter) override {
    ::closeStorageWindow(services(), parameter);
  }
  void closeCommandLog() override { ::closeCommandLog(services()); }
  void disableAllToolBars() override { ::disableAllToolBars(services()); }

  void createDebuggeeProcess(unsigned long processId) override {
    ::createDebuggeeProcess(services(), processId);
  }
  void updateCommandLog() override { ::updateCommandLog(services()); }
  void takeChangedBreakpoints(uint16_t rc) override { ::takeChangedBreakpoints(services(), rc); }
  void updateMonitors() override { ::updateMonitors(services()); }
  void rebuildThreadList() override { ::rebuildThreadList(services()); }
  void markStoppingThread(unsigned long threadId, StopMark mark) override {
    ::markStoppingThread(services(), threadId, mark);
  }

  void restoreProfile() override { ::restoreProfile(services()); }
  void handInProfileRecords() override { control_.handInCurrentProfile(); }
  // The arguments tell the two writes apart: false, false during the session, a single true at the
  // close.
  void saveAndWriteProfile() override { control_.writeCurrentProfile(false, false); }
  void saveProfileAtClose() override { control_.writeCurrentProfile(true); }
  // Needs no services; the caller gets a reference and owns nothing.
  ProfileWindows &profileWindows() override { return programProfileWindows(); }

  bool engineHasProcesses() override { return ::engineHasProcesses(services()); }
  ProgramViewBreakpointOptions programViewBreakpointOptions() override {
    return ::programViewBreakpointOptions(services());
  }

private:
  SessionServices &services() const { return control_.services(); }

  // Not owned: the control object must outlive this object, as the calls go through it.
  ControlObjectWindow &control_;
};

} // namespace

// Passed by name to the control object's constructor below, so its signature must stay as that
// constructor expects.
std::unique_ptr<SessionWindows> makeSessionWindows(ControlObjectWindow &control) {
  return std::make_unique<ControlObjectWindows>(control);
}

// Beside its session windows: a test that hands in its own links neither.
ControlObjectWindow::ControlObjectWindow(int argc, char **argv, SessionPartMaker &parts)
    : ControlObjectWindow(argc, argv, parts, makeSessionWindows, nullptr) {}
