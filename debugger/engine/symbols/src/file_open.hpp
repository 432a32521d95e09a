// Opens a file for reading raw bytes by a name as the Win32 file calls take it
// ("\" or "/" separators, a drive prefix, case-insensitive matching). An i386
// ELF program with DWARF opens as its PE twin.
#pragma once

#include <cstdio>

std::FILE *open_for_reading(const char *name);
