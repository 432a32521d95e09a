// The project manager's environment library.
#pragma once

// The value of variable NAME of SECTION (for example "Plexhall"; null for
// none), or null when the variable is not set. The text stays valid until the
// calling thread's next call.
//
// This stand-in keeps no settings of its own: every section reads the
// process environment.
extern "C" const char *readenv(const char *name, const char *section);
