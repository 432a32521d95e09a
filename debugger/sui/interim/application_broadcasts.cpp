// Least bodies of the Application's walks over its processes, until the
// debuggee model's processes and threads exist: no process is kept yet.
#include "application.hpp"

void DebuggeeApplication::beginExecution(int, int) {}
void DebuggeeApplication::endExecution(int, int) {}
void DebuggeeApplication::applyExceptionChoice(unsigned) {}
void DebuggeeApplication::runAllThreads(unsigned long) {}
void DebuggeeApplication::showRunningDisplay(int) {}
bool DebuggeeApplication::showCurrentLocation() { return false; }
void DebuggeeApplication::setCurrentThread(unsigned long) {}
void DebuggeeApplication::threadsChanged() {}
void DebuggeeApplication::walkChangedModules() {}
void DebuggeeApplication::walkChangedParts() {}
void DebuggeeApplication::stacksChanged() {}
void DebuggeeApplication::storageChanged() {}
void DebuggeeApplication::breakpointsChanged() {}
void DebuggeeApplication::registersChanged() {}
