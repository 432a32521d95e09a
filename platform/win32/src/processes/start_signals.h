// The signals the process was started ignoring.
#pragma once

#include <signal.h>

namespace win32 {

// The signals ignored when the process started (nohup's SIGHUP, a background job's SIGINT and
// SIGQUIT): a program started from here keeps ignoring them, as a shell's child does. SIGCHLD,
// whose ignoring changes how children end, is never among them. Taken before main; a child of
// a fork may read it.
const sigset_t &signals_ignored_at_start();

} // namespace win32
