// A test's own f, count and counter, taken in place of the product's member.
#include "shared.hpp"
int calls = 5;
int f() { return twice(calls); }
Counter::Counter() : value(-1) {}
static int helper() { return g(); }
int run_test() { return helper() + f() + Counter().value; }
