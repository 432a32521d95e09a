// The desktop library: the user's desktop folder and the system's major version.
#pragma once

extern "C" {
// The desktop folder: the one set with OrxSetDesktop, else ORX_DESKTOP_DIR;
// a text beginning "Error" when there is none. Valid until the next call.
const char *getDesktop();
// The system's major version: 4 unless set otherwise.
int getWinMajor();
// Test control: FOLDER (null: back to ORX_DESKTOP_DIR) and the version.
void OrxSetDesktop(const char *folder);
void OrxSetWinMajor(int major);
}
