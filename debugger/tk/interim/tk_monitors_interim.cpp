// Least stand-in until the monitor cache exists: no monitor is held yet.
#include "tk_private.hpp"

void monitors_item_free(dbp *, uint32_t) {}
