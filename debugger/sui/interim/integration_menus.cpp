// Least body of the integration library's menus, until the integration is
// built: it is never enabled, so no frame asks for them.
#include "session_parts.hpp"

void Integration::createWindowMenus(IWindow *) {}
