// Least body of the tutorial, until the product information is built: no
// viewer is found, so nothing is shown.
#include "session_parts.hpp"

int launchHelpViewer(DialogManager *) { return 1; }
