// The settings file in the profile directory: read at the session start,
// written at its end.
#include "control/control_object.hpp"
#include "control/session_parts.hpp"
#include "services/error_reporting.hpp"

namespace {
constexpr int TEXT_SETTINGS_NOT_SAVED = 15109;
}

void ControlObjectWindow::loadSettingsFile() {
  if (settingsManager && !settingsFileName.empty())
    settingsManager->loadFile(profileDirectory_ + settingsFileName);
}

void ControlObjectWindow::saveSettingsFile() {
  // Before the session start named the file there is nothing to keep.
  if (!settingsManager || settingsFileName.empty())
    return;
  if (!settingsManager->saveFile(profileDirectory_ + settingsFileName))
    showWarningMessage(TEXT_SETTINGS_NOT_SAVED, nullptr, false);
}
