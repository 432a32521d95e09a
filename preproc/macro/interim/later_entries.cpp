// Least bodies of the entries later layers provide: the procedure statement tables are empty,
// and everything else ends the run as a terminating internal error naming the entry.
#include "macro_run.h"

namespace {
[[noreturn]] void unavailable(const char *entry) { pp::macro::terminate(9399, entry, 8); }
} // namespace

extern "C" {
void ZAMKDTAB() {}
void ZAMKDEF() { unavailable("ZAMKDEF "); }
void ZAMKCSLB() { unavailable("ZAMKCSLB"); }
void ZAMKMTRC() { unavailable("ZAMKMTRC"); }
void ZAMKICOS() { unavailable("ZAMKICOS"); }
void ZAMKINDX() { unavailable("ZAMKINDX"); }
void ZAMKITEM() { unavailable("ZAMKITEM"); }
void ZAMKTRNS() { unavailable("ZAMKTRNS"); }
void ZAMKNOTE() { unavailable("ZAMKNOTE"); }
void ZAMKINT() { unavailable("ZAMKINT "); }
}
