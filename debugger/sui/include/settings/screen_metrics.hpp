// Screen and desktop measures the windows compute their layouts from.
#pragma once

#include "iwindow.hpp"

// The primary screen's width and height (SM_CXSCREEN, SM_CYSCREEN).
ISize screenSize();
// The first corner (left, top) of the desktop window's rectangle.
IPoint desktopOrigin();
// The far corner (right, bottom) of the desktop window's rectangle.
IPoint desktopFarCorner();
