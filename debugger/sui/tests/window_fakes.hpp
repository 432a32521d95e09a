// Recording windows behind the factories of the breakpoints, status,
// stack and registers windows and the monitor windows' kinds: each call of
// the program on them is noted as "window.call".
#pragma once

#include "model/breakpoints_window.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/thread_reg_hook.hpp"
#include "monitors/monitor_model.hpp"
#include "recording_session_services.hpp"
#include "services/session_services.hpp"
#include "settings/log_settings.hpp"
#include "windows/debugger_frame_window.hpp"
#include "windows/status_info_window.hpp"

#include <memory>
#include <string>
#include <vector>

namespace windowfakes {

// An inline function's static is one object for the whole program, so the fakes and the tests of
// different source files share this list. It grows until the next Installed clears it.
inline std::vector<std::string> &notes() {
  static std::vector<std::string> made;
  return made;
}
inline void note(const std::string &what) { notes().push_back(what); }
// Compares whole lines: noted("status.settings") does not count "status.settings(1,2,3,4)".
inline size_t noted(const std::string &what) {
  size_t n = 0;
  for (const std::string &line : notes())
    n += line == what ? 1 : 0;
  return n;
}
// Raised by the destructors of StatusInfo and NamedFrame. A RegistersWindow counts once, through
// its NamedFrame base.
inline int &destroyed() {
  static int count = 0;
  return count;
}

// withValues("stack.ended", 1, 0) gives "stack.ended(1,0)", without a space after the comma;
// expected texts in tests must match that exactly.
inline std::string withValues(const std::string &name, int a, int b) {
  return name + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

// Only notes the calls and keeps no state, so a test checks which calls the program makes and not
// their effect on a window.
class Breakpoints : public BreakpointsWindow {
public:
  void showWindow() override { note("breakpoints.show"); }
  void setWindowFont(const IFont &) override { note("breakpoints.font"); }
  void saveWindowPlacement() override { note("breakpoints.placement"); }
  void executionStarting(int hide, int flag) override {
    note(withValues("breakpoints.starting", hide, flag));
  }
  void executionEnded(int show, int value) override {
    note(withValues("breakpoints.ended", show, value));
  }
  void saveToProfile() override { note("breakpoints.profile"); }
};

// Goes as the real one does: it tells its process.
class StatusInfo : public StatusInfoWindow {
public:
  StatusInfo(DebuggeeProcess &process, int argument) : process_(process) {
    note("status.made(" + std::to_string(argument) + ")");
  }
  // Calls back into the process, which must therefore still be usable when the window is
  // destroyed.
  ~StatusInfo() override {
    ++destroyed();
    process_.clearStatusInfoWindow();
  }
  void showWindow() override { note("status.show"); }
  void takeProfileSettings(const StatusInfoSettings &settings) override {
    const IRectangle &r = settings.windowRect;
    // Writes the corners as left, top, right, bottom: the rectangle from (1,2) to (3,4) becomes
    // "status.settings(1,2,3,4)".
    note("status.settings(" + std::to_string(r.minPoint().x()) + "," +
         std::to_string(r.minPoint().y()) + "," + std::to_string(r.maxPoint().x()) + "," +
         std::to_string(r.maxPoint().y()) + ")");
  }
  void setWindowFont(const IFont &) override { note("status.font"); }
  void saveWindowPlacement() override { note("status.placement"); }
  void saveToProfile() override { note("status.profile"); }

private:
  DebuggeeProcess &process_;
};

// The numbers of a stack change are dropped from its note; only the two execution calls keep their
// values.
class Stack : public ThreadStackManager {
public:
  void takeStackChange(uint32_t, uint32_t, uint32_t) override { note("stack.change"); }
  void openStackWindow() override { note("stack.open"); }
  void setWindowFont(const IFont &) override { note("stack.font"); }
  void saveWindowPlacement() override { note("stack.placement"); }
  void executionStarting(int hide, int flag) override {
    note(withValues("stack.starting", hide, flag));
  }
  void executionEnded(int show, int value) override {
    note(withValues("stack.ended", show, value));
  }
  void saveToProfile() override { note("stack.profile"); }
};

// A frame that notes the frame notifications it hears as NAME.call.
class NamedFrame : public DebuggerFrameWindow {
public:
  explicit NamedFrame(std::string name)
      : DebuggerFrameWindow(currentSessionServices(), 3000, nullptr, 0, 0, placement(), noMenuId,
                            noMenuId, nullptr),
        name_(std::move(name)) {}
  ~NamedFrame() override { ++destroyed(); }
  void setWindowFont(const IFont &) override { note(name_ + ".font"); }
  void saveWindowPlacement() override { note(name_ + ".placement"); }
  void saveToProfile() override { note(name_ + ".profile"); }

private:
  // Handed to the base constructor before the members of this class exist, so it cannot be a
  // member. All named frames share the one record, and a change made through the reference is seen
  // by the next frame.
  static CascadeRecord &placement() {
    static CascadeRecord record{0, 0, 300, 200, 10, 10, {}};
    return record;
  }
  std::string name_;
};

class RegistersWindow : public NamedFrame, public ThreadRegistersWindow {
public:
  explicit RegistersWindow(DebuggeeThread &thread) : NamedFrame("registers"), thread_(thread) {}
  // Goes as the real one does: it tells its thread.
  ~RegistersWindow() override {
    // A thread that already points to another window, or to none, is left as it is, so destroying
    // an older window does not unhook its successor.
    if (thread_.registersWindow() == this)
      thread_.clearRegistersWindow();
  }
  // Made as a registers reply makes the real one: it registers itself, and
  // its thread discards it.
  static RegistersWindow &openFor(DebuggeeThread &thread) {
    auto made = std::make_unique<RegistersWindow>(thread);
    // The unique_ptr still owns the window during this call. After release nothing owns it but the
    // window itself, until discard is called.
    thread.setRegistersWindow(made.get());
    return *made.release();
  }
  void updateRegister(int) override {
    note("registers.update(" + std::to_string(thread_.threadId()) + ")");
  }
  void setDisplayPercentage() override {}
  IFrameWindow &frame() override { return *this; }
  // Deletes the window itself, so the caller must not touch it afterwards, and it may be used only
  // on a window made with new, as openFor does. The destructor then clears the thread's pointer.
  void discard() override { std::unique_ptr<RegistersWindow>{this}.reset(); }
  // This call and the two below go to NamedFrame's versions whichever base they are made through,
  // so they are noted as "registers.font" and the like.
  void setWindowFont(const IFont &font) override { NamedFrame::setWindowFont(font); }
  void saveWindowPlacement() override { NamedFrame::saveWindowPlacement(); }
  void saveToProfile() override { NamedFrame::saveToProfile(); }

private:
  DebuggeeThread &thread_;
};

// The monitor windows' kinds: a program monitor and one thread's locals
// monitor, as frames that note what they hear.
class MonitorKinds : public MonitorWindowKinds {
public:
  // Makes the frame on the first call and keeps it for later ones. The null result means that the
  // frame can be reached only through existingProgramMonitor.
  MonitorWindowSite *programMonitor(DebuggeeProcess &, const ProfileRecord *) override {
    if (!program_)
      program_ = std::make_unique<NamedFrame>("program");
    return nullptr;
  }
  MonitorWindowSite *viewMonitor(ProgramViewWindow &, const ProfileRecord *) override {
    return nullptr;
  }
  MonitorWindowSite *newPopup(PopupMonitorRegistry *, MonitorModel &,
                              const ProfileRecord *) override {
    return nullptr;
  }
  MonitorWindowSite *localsMonitor(DebuggeeThread &) override { return nullptr; }
  // The note is made on each call and carries the thread's number, but the frame is made once and
  // serves every thread.
  MonitorWindowSite *showLocalsMonitor(DebuggeeThread &thread) override {
    note("locals.show(" + std::to_string(thread.threadId()) + ")");
    if (!locals_)
      locals_ = std::make_unique<NamedFrame>("locals");
    return nullptr;
  }
  // Nothing to do, since each function here that returns a site returns null.
  void destroyWindow(MonitorWindowSite &) override {}
  DebuggerFrameWindow *existingProgramMonitor() override { return program_.get(); }
  // Null until showLocalsMonitor has run once; after that it is the same frame whichever thread is
  // asked about.
  DebuggerFrameWindow *existingLocalsMonitor(DebuggeeThread &) override { return locals_.get(); }

private:
  std::unique_ptr<NamedFrame> program_, locals_;
};

// Installs every factory for the life of the object.
class Installed {
public:
  Installed() {
    // The notes and the count belong to the whole program, so they start afresh here; what an
    // earlier test left would otherwise be counted.
    notes().clear();
    destroyed() = 0;
    setBreakpointsWindowFactory(
        [](BreakpointList &, const ProfileRecord *) { return std::make_unique<Breakpoints>(); });
    setStatusInfoWindowFactory([](DebuggeeProcess &process, int argument) {
      return std::make_unique<StatusInfo>(process, argument);
    });
    setThreadStackManagerFactory([](DebuggeeThread &) { return std::make_unique<Stack>(); });
    // The real hook, on recording services; a reply that finds no window
    // makes a recording one.
    setThreadRegHookFactory([this](DebuggeeThread &) {
      // The factory reaches services_ through the captured this, so it may be called only while
      // this Installed exists.
      return std::make_unique<ThreadRegHook>(
          services_, [](DebuggeeThread &thread, int, RegistersWindowSettings *) {
            RegistersWindow::openFor(thread);
          });
    });
    installMonitorModels();
    setMonitorWindowKindsFactory([] { return std::make_unique<MonitorKinds>(); });
  }
  ~Installed() {
    // Takes the factories out again, so that later code does not call the one that refers to this
    // object's services_.
    setBreakpointsWindowFactory(nullptr);
    setStatusInfoWindowFactory(nullptr);
    setThreadStackManagerFactory(nullptr);
    setThreadRegHookFactory(nullptr);
    setMonitorTreeFactory(nullptr);
    setMonitorWindowKindsFactory(nullptr);
  }
  // A copy's destructor would remove the factories while the first object still counts on them.
  Installed(const Installed &) = delete;
  Installed &operator=(const Installed &) = delete;

private:
  RecordingSessionServices services_;
};

} // namespace windowfakes
