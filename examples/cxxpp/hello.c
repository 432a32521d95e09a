/*
 * Here VERSION is 2, so main returns greet("world", 2).
 */
#include "hello.h"
#define STR(x) #x
#define GREET(who) greet(STR(who), VERSION)
#if VERSION >= 2
int main(void) { return GREET(world); }
#else
int main(void) { return 0; }
#endif
