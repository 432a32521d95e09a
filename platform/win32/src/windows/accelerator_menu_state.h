// The menu state an accelerator command must respect.
#pragma once

#include "win32/window.h"

namespace win32::window {

// As the system does before it sends an accelerator's command: when the
// window's menu holds COMMAND, sends WM_INITMENU and WM_INITMENUPOPUP for
// the pop-up that holds it, then answers whether the item is enabled.
// Commands outside the menu are enabled.
bool accelerator_command_enabled(HWND window, UINT command);

} // namespace win32::window
