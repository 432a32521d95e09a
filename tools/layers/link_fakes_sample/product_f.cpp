// The product's f, its count and counter: one archive member.
#include "shared.hpp"
int calls = 0;
int f() { return twice(++calls); }
Counter::Counter() : value(calls) {}
