// The tutorial, shown in the help viewer.
#pragma once

class DialogManager;

// The tutorial in the help viewer; 0 when the viewer could not be started.
int launchHelpViewer(DialogManager *manager);
