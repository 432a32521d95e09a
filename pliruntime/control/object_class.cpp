// The default operations of a PL/I object class: release the object's
// storage, and two operations that do nothing.
#include "control.h"

extern "C" {

void pliObjectDefaultRelease(void **object) { ORXPPGDB(-1, object); }

void pliObjectDefaultFirst() {}

void pliObjectDefaultSecond() {}

} // extern "C"
