// The product's f and its count: one archive member.
#include "shared.hpp"
int calls = 0;
int f() { return twice(++calls); }
