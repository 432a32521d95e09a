// imgconv's program entry: the Win32 window program entry (instance,
// previous instance, command line, show state). Answers the quit message's
// value, or 0 when start-up fails.
#pragma once

#include <windows.h>

int imgconvMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
