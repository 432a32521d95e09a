// Tests only: a module loaded beside the engine library that lends the set
// request its address breakpoints of location type 1, made by the engine
// library's own classes.
#include "test_address_breakpoint.hpp"

extern "C" void orx_test_register_address_breakpoints() { register_test_address_breakpoints(); }

extern "C" void orx_test_unregister_address_breakpoints() { unregister_test_address_breakpoints(); }
