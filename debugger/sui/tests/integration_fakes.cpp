// Recording stand-ins of the integration, the start-up logo and the tutorial
// for the tests that do not test them.
#include "control_object.hpp"
#include "neighbour_fakes.hpp"
#include "session_parts.hpp"

using fakes::record;

Integration::Integration(ControlObjectWindow *control) : control_(control) {}
// Counts releases, so a test can check that its owner destroyed it.
Integration::~Integration() { ++fakes::releases().integration; }
bool Integration::isEnabled() const { return fakes::settings().integrationEnabled; }
// Asks the global control object rather than the one given to the constructor, and answers no
// while there is none. Only kinds 1 and 2 have a browser.
bool Integration::isBrowserAvailable() const {
  if (!isEnabled() || theControlObject == nullptr)
    return false;
  return theControlObject->languageKind == 1 || theControlObject->languageKind == 2;
}
void Integration::createMenus(IWindow *) { record("createMenus()"); }
void Integration::destroyMenus(IWindow *) { record("destroyMenus()"); }
// The window is left out of the record: ID 9003 with x.cpp is logged as launchAction(9003,x.cpp).
void Integration::launchAction(IWindow *, unsigned long id, const std::string &fileName) {
  record("launchAction(" + std::to_string(id) + "," + fileName + ")");
}
void Integration::launchHelp(IWindow *, unsigned long id) {
  record("launchHelp(" + std::to_string(id) + ")");
}
void Integration::editFile(const std::string &fileName, int32_t line) {
  record("editFile(" + fileName + "," + std::to_string(line) + ")");
}
void Integration::openProjectWindow() { record("openProjectWindow()"); }
void Integration::showIndexHelp(const std::string &text) { record("showIndexHelp(" + text + ")"); }
void Integration::browse(unsigned long id, const std::string &text) {
  record("browse(" + std::to_string(id) + "," + text + ")");
}
// Reports success, so callers take the information as shown and need no dialog of their own.
int Integration::showProductInformation(IWindow *, uint16_t mode) {
  record("showProductInformation(" + std::to_string(mode) + ")");
  return 1;
}

// Records only whether a manager was passed, since a pointer's value would differ between runs.
int launchHelpViewer(DialogManager *manager) {
  record(std::string("launchHelpViewer(") + (manager != nullptr ? "manager" : "none") + ")");
  return 1;
}

// Returns at once, without a modal loop or a timer, so start-up isn't held up.
StartupLogo::StartupLogo(IWindow *) { record("showStartupLogo()"); }
