// Least body of the Application's current location, until the debuggee
// model's threads exist: no process shows a location yet.
#include "application.hpp"

bool DebuggeeApplication::showCurrentLocation() { return false; }
