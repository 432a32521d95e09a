// The product's g: another member, which no test replaces.
#include "shared.hpp"
int g() { return twice(3); }
