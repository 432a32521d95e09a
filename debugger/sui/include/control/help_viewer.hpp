// The tutorial, shown in the help viewer (the program's session parts start it).
#pragma once

class DialogManager;

// The tutorial in the help viewer; 0 when the viewer could not be started.
int launchHelpViewer(DialogManager *manager);
