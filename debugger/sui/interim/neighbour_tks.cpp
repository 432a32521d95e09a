// Least bodies of the stack and registers bindings until their windows are
// built: the engine reports no stack columns and no register groups.
#include "neighbour_tks.hpp"

std::vector<uint32_t> StackTK::columns() { return {}; }
bool RegTK::detailsInToolkit() { return true; }
void RegTK::fetchDetails() {}
std::vector<uint32_t> RegTK::groups() { return {}; }
