// The windows the program's models build: program views, monitors, storage
// windows and stack windows. The program installs them before its control
// object is made; the road tests on the real neighbours do the same.
#pragma once

void installWindowBuilders();
// Leaves no builder behind that would outlive the windows' classes.
void removeWindowBuilders();
