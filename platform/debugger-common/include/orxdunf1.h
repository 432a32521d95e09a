// The debugger's common library: file names of the debugger's libraries,
// prefixed environment variables and byte-order helpers. Every call may be
// made from several threads at once.
#pragma once

#include <cstdint>

extern "C" {

// The file-name prefix that every library, message and help file of the
// debugger starts with ("ORX"). Never null; the text stays valid for the
// life of the process. The argument is reserved and must be 0.
const char *getFilenamePrefix(int reserved);

// Writes into BUFFER (at least 18 bytes) the NUL-terminated name under
// which the library loader finds the debugger library SUFFIX designates:
// the prefix, SUFFIX in upper case and "1" ("ddle" gives "ORXDDLE1"). A
// name longer than 17 characters is cut to 17.
void fabricateName(char *buffer, const char *suffix);

// The value of the environment variable <PREFIX>_DBG_<NAME> (prefix in
// upper case, "ORX_DBG_PATH" for "PATH") when it is set and not empty,
// else the value of NAME itself, else null.
const char *get_prefixed_env(const char *name);

uint16_t byte_reverse2(uint16_t value);
uint32_t byte_reverse4(uint32_t value);

// Test control: replaces the file-name prefix; null restores "ORX". Texts
// answered before stay valid.
void orx_set_filename_prefix(const char *prefix);
}
