// The monitor windows a model finds or makes for its new monitors.
#include "monitor_model.hpp"
#include "program_monitor_window.hpp"

#include <algorithm>
#include <memory>

namespace {

// The program monitor of the model's process; the other kinds have no
// window here yet, so their monitors are not taken.
class MonitorWindows : public MonitorWindowKinds {
public:
  explicit MonitorWindows(MonitorModel &model) : model_(model) {}
  ~MonitorWindows() override { program_.reset(); }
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
  MonitorWindowSite *localsMonitor(DebuggeeThread &) override { return nullptr; }
  void destroyWindow(MonitorWindowSite &window) override {
    if (program_ && program_.get() == &window)
      program_.reset();
  }

private:
  MonitorModel &model_;
  std::unique_ptr<ProgramMonitorWindow> program_;
};

} // namespace

std::unique_ptr<MonitorWindowKinds> makeMonitorWindows(MonitorModel &model) {
  return std::make_unique<MonitorWindows>(model);
}
