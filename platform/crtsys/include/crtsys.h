// System services of the C run time that the front ends call.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Message identifiers: base + number for set 1.
#define SYS_MESSAGE_BASE 0x4500000ul

// Looks up message IDENTIFIER in the message file FILE ("name.dll" reads the
// catalog "name.msg" beside the program; a name with "/" is a path), fills in
// %1..%9 from INSERTS (COUNT of them) and puts the text into *BUFFER (malloc'ed,
// grown as needed, *BUFFER_SIZE its size) with its length in *LENGTH.
// Answers 0 when found; otherwise nonzero with an explanation in the buffer.
int _SysGetMessage(char **inserts, unsigned count, char **buffer, unsigned *buffer_size,
                   unsigned long identifier, const char *file, unsigned *length);

#ifdef __cplusplus
}
#endif
