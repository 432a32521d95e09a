// A test's own f and count, taken in place of the product's member.
#include "shared.hpp"
int calls = 5;
int f() { return twice(calls); }
static int helper() { return g(); }
int run_test() { return helper() + f(); }
