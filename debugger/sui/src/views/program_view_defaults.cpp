// A program view goes back to the defaults of the program-view settings:
// font, colours, place, notebook and window options; the session's settings
// take the defaults too.
#include "views/program_view_window.hpp"

#include "settings/general_settings.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"

void ProgramViewWindow::restoreDefaultSettings() {
  const ProgramViewSettings defaults(true);
  applySourceFont(defaults.sourceFont, false);
  for (int i = 0; i < ProgramViewSettings::pairCount; ++i)
    setColorPair(i, defaults.colourPairs[static_cast<size_t>(i)],
                 i == ProgramViewSettings::pairCount - 1);
  // A maximized view is restored into the default rectangle.
  if (IFrameWindow::isMaximized())
    IFrameWindow::restore();
  moveSizeTo(defaults.windowRect);
  if (fileCount_ > 1 && (notebookFlag_ != 0) != (defaults.notebookDefault != 0))
    toggleNotebook();
  if (infoAreaFlag_ == 0)
    turnInfoAreaOn();
  if (toolBarFlag_ == 0)
    showToolBar(generalToolBarStyle());
  if (flyOverHelpFlag_ == 0)
    turnFlyOverHelpOn();
  setDefaultPlacement(defaults.windowRect, false);
  // Nothing goes to the engine: the breakpoint options are only the record's.
  if (ProgramViewSettings *shared = sharedProgramViewSettings(services()))
    *shared = defaults;
}
