// The project window until the windows land: it records what it is asked
// and its close runs the window's teardown.
#include "iph_interim.hpp"
#include "iphpwin.hpp"

#include <iphtrace.hpp>

#include <string>

IPHInterimCounts &iphInterimCounts() {
  static IPHInterimCounts counts;
  return counts;
}

IPHProjectWindow::IPHProjectWindow(const IPHProject::Ptr &project)
    : project_(project), solution_(project->solution()) {
  ++iphInterimCounts().windowsMade;
  // Seen by tests of other processes through the shared trace.
  IPHTrace("IPHProjectWindow::IPHProjectWindow(const IPHProject::Ptr&)", 1, "IPHPWin")
      .write(("opened " + std::string(project->projectFile().data())).c_str());
}

IPHProjectWindow::~IPHProjectWindow() {
  ++iphInterimCounts().windowsClosed;
  project_->windowClosed();
}

void IPHProjectWindow::refreshView(bool reload, bool force) {
  IPHTrace trace("IPHProjectWindow::refreshView(IBase::Boolean,IBase::Boolean)", 1, "IPHPWin");
  ++(force ? iphInterimCounts().refreshViewsForced : iphInterimCounts().refreshViews);
  if (reload && (force || project_->RefreshOn() != 0))
    project_->refreshAllFiles();
}

void IPHProjectWindow::refreshMenus() { ++iphInterimCounts().refreshMenus; }

void IPHProjectWindow::close() { delete this; }

void IPHProjectWindow::show() {}

bool IPHProjectWindow::isMinimized() const { return false; }

void IPHProjectWindow::restore() {}

void IPHProjectWindow::setFocus() {}

IWindow *IPHProjectWindow::frame() const { return nullptr; }
