// A program view's tool bar, info area and fly-over help: each change goes to
// the view's own monitor and its pop-up monitors first, then to the view,
// whose menu check mark, settings option and flag follow.
#include "views/program_view_window.hpp"

#include "control/session_parts.hpp"
#include "monitors/view_monitors.hpp"
#include "services/engine_capabilities.hpp"
#include "settings/general_settings.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"

#include <imenu.hpp>

namespace {

// Switches the tool bar, info area and fly-over help of one view on and off and keeps the
// monitors, menu check mark, shared settings and the view's flag in step. A menu command enters at
// toggleWindowOption, which picks a turn-on or turn-off method; that method calls passOn for the
// monitors, changes the view's own window and ends in markOption. Turning off with an update of 0
// changes the windows but skips markOption, so the recorded choice stays. The tool bar methods
// also test toolBarFlag_, so a bar is neither built twice nor removed when absent.
bool integrationEnabled(const SessionServices &services) {
  const Integration *integration = services.integration();
  return integration != nullptr && integration->isEnabled();
}

// Item ITEM of BAR, OPTION of the shared settings and the view's FLAG say
// whether one window option is on.
void markOption(const SessionServices &services, IMenuBar &bar, unsigned long item,
                int32_t ProgramViewSettings::*option, uint32_t &flag, bool on) {
  bar.checkItem(item, on);
  // Without a settings manager there is no option to write, but the check mark and the flag still
  // change.
  if (ProgramViewSettings *settings = sharedProgramViewSettings(services))
    settings->*option = on ? 1 : 0;
  flag = on ? 1 : 0;
}

} // namespace

void ProgramViewWindow::passOn(WindowOption option, unsigned long style, int update) {
  forEachMonitor([option, style, update](OwnedMonitorWindow &monitor) {
    monitor.applyWindowOption(option, style, update);
  });
}

// Adds the buttons in array order, so the order of the rows is the order on the bar. It sets no
// flag and no check mark: its callers do that, which lets construct build a bar without writing
// the shared settings.
void ProgramViewWindow::buildToolBar(unsigned long style) {
  const EngineCapabilities can;
  struct Button {
    bool wanted;
    unsigned long command, bitmap;
  };
  // The integration's two buttons are wanted only while an integration exists and is enabled. The
  // tables are filled anew for each bar, so a bar built later follows what the integration and
  // engine report then.
  const bool integration = integrationEnabled(services());
  const Button before[] = {{integration, 2949, 26136},
                           {true, 2905, 26013},
                           {true, 2306, 26020},
                           {can.hasStorageWindow() != 0, 2404, 26012},
                           {can.hasRegistersWindow() != 0, 2403, 26011},
                           {can.hasStackWindow() != 0, 2402, 26010},
                           {true, 2401, 26017},
                           {integration, 2941, 26035},
                           {true, 2917, 26015}};
  for (const Button &button : before)
    if (button.wanted)
      addToolBarButton(toolBarId, style, button.command, button.bitmap);
  // Run turns into Halt while the program runs, when the engine can halt.
  if (can.canHalt() != 0)
    addToolBarButton(toolBarId, style, 2505, runBitmap, 2506, haltBitmap);
  else
    addToolBarButton(toolBarId, style, 2505, runBitmap);
  const Button steps[] = {{can.canStepKind4() != 0, 2504, 26008},
                          {can.canStepKind1() != 0, 2503, 26006},
                          {can.canStepKind3() != 0, 2502, 26002},
                          {can.canStepKind2() != 0, 2501, 26004}};
  for (const Button &button : steps)
    if (button.wanted)
      addToolBarButton(toolBarId, style, button.command, button.bitmap);
}

void ProgramViewWindow::showToolBar(unsigned long style) {
  // The monitors are told even when the view's own bar is already up, as theirs may differ.
  passOn(WindowOption::showToolBar, style);
  if (toolBarFlag_ != 0)
    return;
  buildToolBar(style);
  markOption(services(), *menuBar_, toolBarItem, &ProgramViewSettings::toolBarShown, toolBarFlag_,
             true);
}

void ProgramViewWindow::dropToolBar(unsigned long style, int update) {
  if (toolBarFlag_ == 0)
    return;
  DebuggerFrameWindow::removeToolBar(style);
  if (update == 0)
    return;
  markOption(services(), *menuBar_, toolBarItem, &ProgramViewSettings::toolBarShown, toolBarFlag_,
             false);
}

void ProgramViewWindow::hideToolBar(unsigned long style, int update) {
  passOn(WindowOption::removeToolBar, style, update);
  dropToolBar(style, update);
}

void ProgramViewWindow::changeToolBarStyle(unsigned long style) {
  passOn(WindowOption::changeToolBarStyle, style);
  if (toolBarFlag_ == 0)
    return;
  // The bar goes in the style it was built with, the other of the two.
  dropToolBar(style == 0 ? 1 : 0, 1);
  // dropToolBar ran with update 1 and so cleared the flag, option and check mark; they are set
  // again after the rebuild. For a change to style 1 the old bar is removed as style 0, then built
  // as 1.
  buildToolBar(style);
  markOption(services(), *menuBar_, toolBarItem, &ProgramViewSettings::toolBarShown, toolBarFlag_,
             true);
}

void ProgramViewWindow::refreshToolBar(int flag) {
  passOn(WindowOption::refreshToolBar, 0, flag);
  DebuggerFrameWindow::refreshToolBar(flag);
}

void ProgramViewWindow::updateToolBar(int flag) {
  passOn(WindowOption::updateToolBar, 0, flag);
  DebuggerFrameWindow::updateToolBar(flag);
}

void ProgramViewWindow::turnInfoAreaOn() {
  passOn(WindowOption::showInfoArea);
  showInfoArea(infoAreaText);
  markOption(services(), *menuBar_, infoAreaItem, &ProgramViewSettings::infoAreaShown,
             infoAreaFlag_, true);
}

void ProgramViewWindow::turnInfoAreaOff(int update) {
  passOn(WindowOption::hideInfoArea, 0, update);
  hideInfoArea();
  if (update == 0)
    return;
  markOption(services(), *menuBar_, infoAreaItem, &ProgramViewSettings::infoAreaShown,
             infoAreaFlag_, false);
}

void ProgramViewWindow::turnFlyOverHelpOn() {
  passOn(WindowOption::enableFlyOverHelp);
  enableFlyOverHelp(flyOverText);
  markOption(services(), *menuBar_, flyOverItem, &ProgramViewSettings::flyOverHelpShown,
             flyOverHelpFlag_, true);
}

void ProgramViewWindow::turnFlyOverHelpOff(int update) {
  passOn(WindowOption::disableFlyOverHelp, 0, update);
  disableFlyOverHelp(update);
  if (update == 0)
    return;
  markOption(services(), *menuBar_, flyOverItem, &ProgramViewSettings::flyOverHelpShown,
             flyOverHelpFlag_, false);
}

void ProgramViewWindow::toggleWindowOption(unsigned long item) {
  // The check mark, read before anything changes it, is the state that decides: a checked item is
  // turned off, an unchecked one on.
  const bool on = menuBar_->isItemChecked(item);
  switch (item) {
  case toolBarItem: {
    const unsigned long style = generalToolBarStyle();
    // The update of 1 makes the hiding lasting: flag, option and check mark follow.
    if (on)
      hideToolBar(style, 1);
    else
      showToolBar(style);
    return;
  }
  case flyOverItem:
    if (on)
      turnFlyOverHelpOff(1);
    else
      turnFlyOverHelpOn();
    return;
  case infoAreaItem:
    if (on)
      turnInfoAreaOff(1);
    else
      turnInfoAreaOn();
    return;
  default:
    return;
  }
}
