// The monitor windows a model finds or makes for its new monitors.
#include "debuggee_thread.hpp"
#include "locals_monitor_window.hpp"
#include "monitor_model.hpp"
#include "program_monitor_window.hpp"

#include <map>
#include <memory>

namespace {

// The program monitor of the model's process and the locals monitors of its
// threads; view and popup monitors have no window here yet, so their
// monitors are not taken.
class MonitorWindows : public MonitorWindowKinds {
public:
  explicit MonitorWindows(MonitorModel &model) : model_(model) {}
  ~MonitorWindows() override {
    locals_.clear();
    program_.reset();
  }
  MonitorWindowSite *programMonitor(DebuggeeProcess &process,
                                    const ProfileRecord *record) override {
    if (!program_)
      program_ = std::make_unique<ProgramMonitorWindow>(process, model_, record);
    return program_.get();
  }
  MonitorWindowSite *viewMonitor(ProgramViewWindow &, const ProfileRecord *) override {
    return nullptr;
  }
  MonitorWindowSite *newPopup(PopupMonitorRegistry *, MonitorModel &,
                              const ProfileRecord *) override {
    return nullptr;
  }
  MonitorWindowSite *localsMonitor(DebuggeeThread &thread) override {
    return &locals(thread, false);
  }
  MonitorWindowSite *showLocalsMonitor(DebuggeeThread &thread) override {
    LocalsMonitorWindow &window = locals(thread, true);
    if (window.isMinimized())
      window.restore();
    window.setFocus();
    window.show();
    return &window;
  }
  void threadEnded(DebuggeeThread &thread) override { locals_.erase(&thread); }
  DebuggerFrameWindow *existingProgramMonitor() override { return program_.get(); }
  DebuggerFrameWindow *existingLocalsMonitor(DebuggeeThread &thread) override {
    const auto found = locals_.find(&thread);
    return found != locals_.end() ? found->second.get() : nullptr;
  }
  void destroyWindow(MonitorWindowSite &window) override {
    if (program_ && program_.get() == &window)
      program_.reset();
    for (auto at = locals_.begin(); at != locals_.end(); ++at)
      if (at->second.get() == &window) {
        locals_.erase(at);
        return;
      }
  }

private:
  // The thread's window, made (asking the engine when OPEN is set) when it
  // has none.
  LocalsMonitorWindow &locals(DebuggeeThread &thread, bool open) {
    std::unique_ptr<LocalsMonitorWindow> &held = locals_[&thread];
    if (!held)
      held = std::make_unique<LocalsMonitorWindow>(thread, model_, open);
    return *held;
  }

  MonitorModel &model_;
  std::unique_ptr<ProgramMonitorWindow> program_;
  std::map<DebuggeeThread *, std::unique_ptr<LocalsMonitorWindow>> locals_;
};

} // namespace

std::unique_ptr<MonitorWindowKinds> makeMonitorWindows(MonitorModel &model) {
  return std::make_unique<MonitorWindows>(model);
}
