// The program's one control object, for the control folder's own code.
#pragma once

class ControlObjectWindow;

// Set by the constructor before anything else uses it; never cleared.
extern ControlObjectWindow *theControlObject;
