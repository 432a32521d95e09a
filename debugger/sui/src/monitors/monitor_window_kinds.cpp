// The monitor windows a model finds or makes for its new monitors. The
// program monitor and the locals monitors are the model's own; a program
// view owns its view monitor and its pop-ups, so the model asks the view
// (or its pop-up registry) to delete one.
#include "model/debuggee_thread.hpp"
#include "monitors/locals_monitor_window.hpp"
#include "monitors/monitor_model.hpp"
#include "monitors/popup_monitor_window.hpp"
#include "monitors/program_monitor_window.hpp"
#include "monitors/view_monitor_window.hpp"
#include "views/program_view_window.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Makes, finds and destroys the monitor windows of one model. Program, locals and ownerless pop-up
// windows are held here by unique pointers, while windows belonging to a program view are only
// listed by address and are destroyed through the view or its pop-up registry. A request for the
// program, locals or view monitor returns the existing window if there is one; a pop-up is made
// anew each time. Destroying a window first finds out which of these groups holds it, since that
// decides who deletes it.
class MonitorWindows : public MonitorWindowKinds {
public:
  explicit MonitorWindows(MonitorModel &model) : model_(model) {}
  // The groups are emptied here rather than by the implicit member destruction, so viewOwned_
  // still exists while the windows are being destroyed.
  ~MonitorWindows() override {
    // The windows of views go through their owners; each forgets itself.
    const std::vector<MonitorWindowSite *> owned = viewOwned_;
    // Walks a copy, because forget removes entries from viewOwned_ and would invalidate the
    // iteration.
    for (MonitorWindowSite *window : owned)
      destroyViewOwned(*window);
    orphans_.clear();
    locals_.clear();
    program_.reset();
  }
  MonitorWindowSite *programMonitor(DebuggeeProcess &process,
                                    const ProfileRecord *record) override {
    // The record matters only for the call that creates the window; later calls ignore it.
    if (!program_)
      program_ = std::make_unique<ProgramMonitorWindow>(process, model_, record);
    return program_.get();
  }
  MonitorWindowSite *viewMonitor(ProgramViewWindow &view, const ProfileRecord *record) override {
    if (OwnedMonitorWindow *held = view.viewMonitor())
      return held->monitorSite();
    auto made = std::make_unique<ViewMonitorWindow>(view, model_, record);
    // The plain pointer is taken before the move, which leaves the unique pointer empty.
    ViewMonitorWindow *window = made.get();
    view.setViewMonitor(std::move(made));
    viewOwned_.push_back(window);
    return window;
  }
  MonitorWindowSite *newPopup(PopupMonitorRegistry *owner, MonitorModel &model,
                              const ProfileRecord *record) override {
    auto made = std::make_unique<PopupMonitorWindow>(owner, model, record);
    PopupMonitorWindow *window = made.get();
    if (owner != nullptr) {
      owner->add(std::move(made));
      viewOwned_.push_back(window);
    } else {
      orphans_.push_back(std::move(made));
    }
    return window;
  }
  MonitorWindowSite *localsMonitor(DebuggeeThread &thread) override {
    // Creates the window if needed but does not open it in the engine, unlike the restoring and
    // showing calls below.
    return &locals(thread, false);
  }
  MonitorWindowSite *restoreLocalsMonitor(DebuggeeThread &thread,
                                          const ProfileRecord &record) override {
    // A saved record is applied only to a new window; null tells the caller that the thread
    // already had one.
    if (existingLocalsMonitor(thread) != nullptr)
      return nullptr;
    return &locals(thread, true, &record);
  }
  MonitorWindowSite *showLocalsMonitor(DebuggeeThread &thread) override {
    LocalsMonitorWindow &window = locals(thread, true);
    if (window.isMinimized())
      window.restore();
    window.setFocus();
    window.show();
    return &window;
  }
  void threadEnded(DebuggeeThread &thread) override {
    const auto found = locals_.find(&thread);
    if (found == locals_.end())
      return;
    // The model is told while the window still exists, because erasing the entry destroys it.
    model_.windowGone(*found->second);
    locals_.erase(found);
  }
  DebuggerFrameWindow *existingProgramMonitor() override { return program_.get(); }
  DebuggerFrameWindow *existingLocalsMonitor(DebuggeeThread &thread) override {
    // Uses find, as indexing the map would add an empty entry for a thread that has no window.
    const auto found = locals_.find(&thread);
    return found != locals_.end() ? found->second.get() : nullptr;
  }
  void destroyWindow(MonitorWindowSite &window) override {
    // Compares addresses and does nothing if no group holds the window. After a match the
    // reference is dead once this call returns, so callers must not use it again.
    if (std::find(viewOwned_.begin(), viewOwned_.end(), &window) != viewOwned_.end()) {
      destroyViewOwned(window);
      return;
    }
    const auto orphan = std::find_if(orphans_.begin(), orphans_.end(),
                                     [&window](const auto &held) { return held.get() == &window; });
    if (orphan != orphans_.end()) {
      // Taken out of the vector before it is destroyed, so the window's destructor runs at the
      // return, when orphans_ no longer lists it.
      std::unique_ptr<PopupMonitorWindow> taken = std::move(*orphan);
      orphans_.erase(orphan);
      return;
    }
    if (program_ && program_.get() == &window) {
      model_.windowGone(window);
      program_.reset();
      return;
    }
    for (auto at = locals_.begin(); at != locals_.end(); ++at)
      if (at->second.get() == &window) {
        model_.windowGone(window);
        // Erasing invalidates the iterator, so the loop has to end here.
        locals_.erase(at);
        return;
      }
  }
  void forget(MonitorWindowSite &window) override {
    // Removes just the address and deletes nothing; a window that is not listed changes nothing.
    viewOwned_.erase(std::remove(viewOwned_.begin(), viewOwned_.end(), &window), viewOwned_.end());
  }

private:
  // Deleted by the view or the registry that owns it.
  static void destroyViewOwned(MonitorWindowSite &window) {
    // The window's actual type tells who owns it. Pop-ups reach this point only if they were made
    // with a registry, since the others are kept in orphans_.
    if (auto *popup = dynamic_cast<PopupMonitorWindow *>(&window)) {
      popup->registry()->destroy(*popup);
      return;
    }
    if (auto *own = dynamic_cast<ViewMonitorWindow *>(&window))
      own->view().setViewMonitor(nullptr);
  }
  // Returns the thread's window, making it on first use. If it already exists, both open and
  // record are ignored, so an existing window is not opened in the engine by a later call.
  LocalsMonitorWindow &locals(DebuggeeThread &thread, bool open,
                              const ProfileRecord *record = nullptr) {
    // Indexing adds an empty slot for a new thread. The reference stays valid if other threads are
    // added meanwhile, since a std::map does not move its entries.
    std::unique_ptr<LocalsMonitorWindow> &held = locals_[&thread];
    if (held)
      return *held;
    held = std::make_unique<LocalsMonitorWindow>(thread, model_, record, false);
    // Held before the engine's reply brings the locals, which the model
    // adds to this window.
    if (open)
      held->openInEngine();
    return *held;
  }

  MonitorModel &model_;
  std::unique_ptr<ProgramMonitorWindow> program_;
  // Keyed by the thread's address, so threadEnded has to drop the entry before that address can
  // belong to another thread.
  std::map<DebuggeeThread *, std::unique_ptr<LocalsMonitorWindow>> locals_;
  // Windows that program views own, as the model made them.
  std::vector<MonitorWindowSite *> viewOwned_;
  // Pop-ups made with no view.
  std::vector<std::unique_ptr<PopupMonitorWindow>> orphans_;
};

} // namespace

// The result keeps a reference to the model, which must therefore outlive it.
std::unique_ptr<MonitorWindowKinds> makeMonitorWindows(MonitorModel &model) {
  return std::make_unique<MonitorWindows>(model);
}
