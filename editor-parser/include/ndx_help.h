// The entry a help library exports: show help on a topic for a language.
#ifndef PLISCAN_NDX_HELP_H
#define PLISCAN_NDX_HELP_H

extern "C" {
// Both texts are NUL-terminated; the result is 1 when a help program was started, else 0.
int do_ndx_help(const char *topic, const char *language);
using NdxHelpFn = int (*)(const char *, const char *);
}

#endif
