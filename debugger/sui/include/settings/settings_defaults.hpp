// What the window settings records share: the two predefined colours, the
// rectangle of two computed points and the general settings' frame
// defaults.
#pragma once

#include "icolor.hpp"
#include "iwindow.hpp"

class GeneralSettings;

// Predefined colours 0 and 7.
const IColor &settingsColor0();
const IColor &settingsColor7();
// The rectangle spanned by (X1, Y1) and (X2, Y2), smaller coordinates first.
IRectangle spannedRect(long x1, long y1, long x2, long y2);
// The control object's general settings (made with defaults when new).
GeneralSettings &currentGeneralSettings();
