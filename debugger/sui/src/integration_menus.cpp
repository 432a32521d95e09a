// What the program views ask of the integration with the project manager.
#include "session_parts.hpp"

#include "control_object.hpp"

bool Integration::hasLanguageMenus() const {
  if (!isEnabled() || theControlObject == nullptr)
    return false;
  return theControlObject->languageKind == 1 || theControlObject->languageKind == 2;
}
