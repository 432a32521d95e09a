// The reply processing's and the closing's profile writes.
#include "window_services.hpp"

#include "control_object.hpp"

void handInProfileRecords() { theControlObject->handInCurrentProfile(); }

void saveAndWriteProfile() { theControlObject->writeCurrentProfile(false, false); }

void saveProfileAtClose() { theControlObject->writeCurrentProfile(true); }
