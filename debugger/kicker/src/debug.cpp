// The debugger's view of the library: the four variables and the four hooks
// it keeps breakpoints on. The debugger finds them by these names in this
// module's debug information, so each hook keeps a body and address of its own.
#include "orxddbg1.hpp"

extern "C" {

volatile int debug_attached = 0;
volatile int debug_started = 0;
volatile int debug_call_depth = 0;
volatile int debug_flow_value = 0;

// noipa keeps the compiler from inlining, cloning or folding the empty bodies.
__attribute__((noipa, used)) void debug_begin() { asm volatile("" ::: "memory"); }
__attribute__((noipa, used)) void debug_end() { asm volatile("" ::: "memory"); }
__attribute__((noipa, used)) void debug_suspend() { asm volatile("" ::: "memory"); }
__attribute__((noipa, used)) void debug_resume() { asm volatile("" ::: "memory"); }
}
