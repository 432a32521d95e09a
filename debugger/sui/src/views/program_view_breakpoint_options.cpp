// The engine's two breakpoint options as the program-view settings keep them
// (alone in its file: the control object's tests give their own).
#include "control_object.hpp"
#include "neighbour_tks.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"

ProgramViewBreakpointOptions programViewBreakpointOptions() {
  if (theControlObject == nullptr || !theControlObject->settingsManager)
    return {};
  const ProgramViewSettings &settings =
      theControlObject->settingsManager->programViewSettings(true);
  return {settings.automaticEntryBreakpoints, settings.deferredBreakpoints};
}
