// Least bodies of the integration library's menus and requests, until the
// integration is built: it is never enabled, so no frame asks for them.
#include "session_parts.hpp"

void Integration::createWindowMenus(IWindow *) {}
void Integration::launchAction(IWindow *, unsigned long, const std::string &) {}
void Integration::launchHelp(IWindow *, unsigned long) {}
void Integration::editFile(const std::string &, int32_t) {}
void Integration::openProjectWindow() {}
void Integration::browse(unsigned long, const std::string &) {}
void Integration::showIndexHelp(const std::string &) {}
