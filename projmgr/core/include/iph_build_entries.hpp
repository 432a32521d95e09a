// The build action's entries in the core library, found by the options-library
// interface under the entry-point name BUILD.
#pragma once

#include "iph_plain_exports.hpp"

extern "C" {
// Shows the build options notebook for the project and the action; on OK
// the stored options with their zero byte go into the caller's block (grown
// through the reallocation function when smaller) and the answer is 0.
// Cancel answers 1 and leaves the block; 8 when a failure was shown (the
// caller's block and size are kept).
IPH_OPTIONS_ENTRY IPHQUERYBUILDOPTIONS;
// The build program's parameters, /project "<file>" /toolName "<action>", for the project and the
// action into the caller's buffer, which grows to the text's length + 10 when it is not longer than
// the text. 0, or 8 when an argument is missing or the buffer cannot grow (the caller's buffer is
// then kept).
IPH_TARGET_ENTRY IPHQUERYBUILDTARGET;
// Keeps nothing, so ends nothing: 0.
IPH_TERMINATE_ENTRY IPHBUILDTERMINATE;
}
