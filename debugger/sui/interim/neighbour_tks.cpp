// Least bodies of the process, stack and registers bindings until their
// windows are built: nothing is attached, the engine reports no stack
// columns and no register groups.
#include "neighbour_tks.hpp"

#include "ui_events.hpp"

std::vector<uint32_t> StackTK::columns() { return {}; }
bool RegTK::detailsInToolkit() { return true; }
void RegTK::fetchDetails() {}
std::vector<uint32_t> RegTK::groups() { return {}; }
uint16_t ProcessTK::attach(uint32_t, uint32_t, const char *) { return TKRC_NOT_PREPARED_264; }
uint16_t ProcessTK::attachByName(uint32_t, const char *) { return TKRC_NOT_PREPARED_264; }
uint16_t ProcessTK::detach(uint32_t, uint8_t) { return 0; }
uint8_t ProcessTK::detachDefaults() { return 0; }
