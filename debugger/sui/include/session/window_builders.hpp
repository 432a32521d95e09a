// The windows the program's models build: program views, monitors, storage
// windows, stack windows, registers windows and the breakpoint lists. The
// program installs them once its control object is made, with its services;
// the road tests on the real neighbours do the same.
#pragma once

class SessionServices;

void installWindowBuilders(SessionServices &services);
// Leaves no builder behind that would outlive the windows' classes.
void removeWindowBuilders();
