// The entry of the table-driven macro facility.
#pragma once

#include "pp_control_block.h"

namespace pp {
class PliServices;
}

extern "C" void ORXMAKRO(PP_CONTROL_BLOCK *control);

namespace nmac {
// One run with these run-time services (ORXMAKRO passes the library's own).
void runMakro(PP_CONTROL_BLOCK *control, pp::PliServices &pli);
} // namespace nmac
