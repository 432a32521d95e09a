// Under a compiled program there is no drawing library to load.
#include "windows/window_state.h"

void win32::window::load_drawing_library() {}
