// What the monitor windows' tests share: keys as a user presses them and
// the delivery of what was posted.
#pragma once

#include <windows.h>

namespace monitortest {

// Delivers every message posted so far.
inline void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
}

// A press of the key KEY (a VK_ code) in WINDOW, then what it posted.
inline void press(HWND window, UINT key) {
  ORX_INPUT inputs[2] = {};
  inputs[0].type = ORX_INPUT_KEY_DOWN;
  inputs[0].window = window;
  inputs[0].key = key;
  inputs[1] = inputs[0];
  inputs[1].type = ORX_INPUT_KEY_UP;
  OrxSendInput(2, inputs);
  pump();
  // The editor's steps post further steps.
  pump();
}

} // namespace monitortest
