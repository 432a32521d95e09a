// The monitor windows a program view owns.
#include "monitors/view_owned_monitor_window.hpp"

#include "model/debuggee_process.hpp"
#include "monitors/monitor_model.hpp"

// Holds what the monitor windows owned by a program view have in common: their tie to the monitor
// model, the handling of window options, and showing or hiding along with the view. The services
// for the base class are reached through the model's process, so the model must be usable before
// construction and remain so until the destructor has reported to it.
ViewOwnedMonitorWindow::ViewOwnedMonitorWindow(MonitorModel &model, unsigned long resourceId,
                                               const IRectangle *rect, CascadeRecord &placement,
                                               const Options &options, IWindow *owner)
    : MonitorWindowBase(model.process().services(), resourceId, rect, placement, noMenuId, options,
                        owner),
      model_(model) {}

// The derived part is already destroyed when the model is told, so the model must not rely on the
// window's derived behaviour here.
ViewOwnedMonitorWindow::~ViewOwnedMonitorWindow() { model_.windowGone(*this); }

void ViewOwnedMonitorWindow::applyWindowOption(WindowOption option, unsigned long style,
                                               int update) {
  switch (option) {
  case WindowOption::showToolBar:
    showToolBar(style);
    break;
  case WindowOption::removeToolBar:
    hideToolBar(style, update);
    break;
  case WindowOption::changeToolBarStyle:
    changeToolBarStyle(style);
    break;
  case WindowOption::refreshToolBar:
    refreshToolBar(update);
    break;
  case WindowOption::updateToolBar:
    updateToolBar(update);
    break;
  case WindowOption::showInfoArea:
    turnInfoAreaOn();
    break;
  case WindowOption::hideInfoArea:
    turnInfoAreaOff(update);
    break;
  case WindowOption::enableFlyOverHelp:
    turnFlyOverHelpOn();
    break;
  case WindowOption::disableFlyOverHelp:
    turnFlyOverHelpOff(update);
    break;
  }
}

// A window that was never shown stays hidden. Hiding leaves shown_ alone, so a hide followed by a
// show brings back just the windows that were up before.
void ViewOwnedMonitorWindow::showWithView() {
  if (shown_)
    IWindow::show(true);
}

void ViewOwnedMonitorWindow::hideWithView() { IWindow::show(false); }

// A style change is dropped while the tool bar is hidden.
void ViewOwnedMonitorWindow::changeToolBarStyle(unsigned long style) {
  if (isToolBarShown())
    DebuggerFrameWindow::changeToolBarStyle(style);
}
