/*
 * Shares VERSION and greet's prototype, guarded against repeated inclusion.
 */
#ifndef HELLO_H
#define HELLO_H
#define VERSION 2
int greet(const char *who, int version);
#endif
