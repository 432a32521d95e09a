/*
 * Plain declarations; VERSION from hello.h gives names two elements.
 */
#include "hello.h"
typedef unsigned long count_t;
count_t total;
extern int counter;
static const char *names[VERSION];
struct point *origin;
