// The input script the window core plays (ORX_INPUT_SCRIPT, OrxSetInputScript).
#pragma once

#include "win32/window.h"

namespace win32::window {

// The exit status of a process whose input script cannot be played.
constexpr int kInputScriptFailed = 125;

// Plays the script's next step when THREAD shows a window; false when there
// was none to play. Called with no lock held.
bool play_input_script_step(DWORD thread);

// The script's next step waits for a window to be shown or to go: the thread
// looks again soon even when nothing comes.
bool input_script_waits();

} // namespace win32::window
