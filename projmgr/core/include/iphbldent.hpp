// The build action's entries in the core library, found by the options-library
// interface under the entry-point name BUILD.
#pragma once

#include "iphoptrec.hpp"

extern "C" {
// The build program's parameters, /project "<file>" /toolName "<action>", for the project and the
// action into the caller's buffer, which grows to the text's length + 10 when it is not longer than
// the text. 0, or 8 when an argument is missing or the buffer cannot grow (the caller's buffer is
// then kept).
IPH_TARGET_ENTRY IPHQUERYBUILDTARGET;
// Keeps nothing, so ends nothing: 0.
IPH_TERMINATE_ENTRY IPHBUILDTERMINATE;
}
