// What the window settings records share: the two predefined colours, the
// rectangle of two computed points and the general settings' frame
// defaults.
#pragma once

#include "icolor.hpp"
#include "iwindow.hpp"

class GeneralSettings;

// The shade the debugger's default colours give standard colour NUMBER (0
// white ... 15 pale grey, as IColor::Color numbers them): each keeps its
// colour's name, and every default pair of the views and data windows reads
// at a contrast of 4.5:1 at least (yellow is a dark amber, blue and pink are
// light, dark grey darker).
IColor defaultPaletteColor(int number);
// Predefined colours 0 and 7, in those shades.
const IColor &settingsColor0();
const IColor &settingsColor7();
// The rectangle spanned by (X1, Y1) and (X2, Y2), smaller coordinates first.
IRectangle spannedRect(long x1, long y1, long x2, long y2);
// The general settings of the current session's services (made with defaults
// when new).
GeneralSettings &currentGeneralSettings();
