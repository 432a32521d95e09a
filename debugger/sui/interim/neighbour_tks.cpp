// Least body of the stack binding until its window is built: the engine
// reports no stack columns.
#include "neighbour_tks.hpp"

std::vector<uint32_t> StackTK::columns() { return {}; }
