// The monitor's program entry: start-up, the event loop and the end.
#pragma once

int runMonitor();
