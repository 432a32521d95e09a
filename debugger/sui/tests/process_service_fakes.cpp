// Recording forms of what a reply asks of the debuggee model, for the tests
// that watch the control object alone; the session tests take the real ones.
#include "neighbour_fakes.hpp"

#include "window_services.hpp"

#include <string>

using fakes::record;

void createDebuggeeProcess(SessionServices &, unsigned long processId) {
  record("createDebuggeeProcess(" + std::to_string(processId) + ")");
}
void rebuildThreadList(SessionServices &) { record("rebuildThreadList()"); }
void markStoppingThread(SessionServices &, unsigned long threadId, StopMark mark) {
  record("markStoppingThread(" + std::to_string(threadId) + "," +
         std::to_string(static_cast<int>(mark)) + ")");
}
