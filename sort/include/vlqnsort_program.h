// The entry of the program vlqnsort.
#pragma once

#include <cstdint>

namespace vlqn {

// As Velquin_Command without buffers, exits, table or callback, and the sort run on the
// calling thread: the program's thread has nothing else to do while the sort runs.
int32_t runProgramCommand(int argc, char **argv);

} // namespace vlqn
