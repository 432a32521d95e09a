// Finding an entry of the Regina interpreter library.
#pragma once

// The entry NAME of libregina.so.3, or null when the library or the entry is
// missing.
void *reginaEntry(const char *name);
