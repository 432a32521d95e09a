// Least bodies of the entries later layers provide: the procedure statement tables are empty,
// and everything else ends the run as a terminating internal error naming the entry.
#include "macro_driver.h"
#include "macro_interpreter.h"
#include "macro_procedure_parser.h"
#include "macro_run.h"
#include "macro_storage.h"

#include <cstdint>

namespace {
[[noreturn]] void unavailable(const char *entry) { pp::macro::terminate(9399, entry, 8); }
} // namespace

extern "C" {
void ZAMKITEM() { unavailable("ZAMKITEM"); }
}
