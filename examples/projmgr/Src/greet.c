/*
 * Prints one greeting line; who must be a terminated string.
 */
#include "greet.h"

#include <stdio.h>

void greet(const char *who) { printf("hello, %s\n", who); }
