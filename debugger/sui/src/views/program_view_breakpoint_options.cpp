// The engine's two breakpoint options as the program-view settings keep them.
#include "bindings/neighbour_tks.hpp"
#include "services/session_services.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"

ProgramViewBreakpointOptions programViewBreakpointOptions(const SessionServices &services) {
  SettingsManager *manager = services.settingsManager();
  if (manager == nullptr)
    return {};
  const ProgramViewSettings &settings = manager->programViewSettings(true);
  return {settings.automaticEntryBreakpoints, settings.deferredBreakpoints};
}
