// The reply processing's and the closing's profile writes.
#include "window_services.hpp"

#include "control_object.hpp"

void saveAndWriteProfile() { theControlObject->writeCurrentProfile(false); }

void saveProfileAtClose() { theControlObject->writeCurrentProfile(true); }
