// The editor's PL/I parser: its one entry point.
#ifndef PLISCAN_PLISCAN_H
#define PLISCAN_PLISCAN_H

#include <cstdint>

struct EDIT_HANDLE;

constexpr uint32_t LS_CALL_INIT = 1;
constexpr uint32_t LS_CALL_TERM = 3;

extern "C" {
// Call type 1 opens an instance (line: the view's scope for its parameters) and stores it
// through `instance`; 3 closes it; any other type runs the command word of `command` on it.
int32_t LScompCall(EDIT_HANDLE *editor, uint32_t callType, void *line, const char *command,
                   void **instance);
using LScompCallFn = int32_t (*)(EDIT_HANDLE *, uint32_t, void *, const char *, void **);
}

#endif
