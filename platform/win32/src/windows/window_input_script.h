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

// Under the window lock, after a window of THREAD was shown or its text set:
// a shown step at the script's head whose window is now there is met, even
// when the thread is busy until the window has gone again.
void note_input_script_change_locked(DWORD thread);

} // namespace win32::window
