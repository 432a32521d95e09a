// Operations the monitor's windows share: memory, resource texts.
#pragma once

#include <windows.h>

#include <cstdint>

// A block of SIZE bytes, zero-filled when ZEROED is nonzero; ends the program
// with exit code 55 when memory runs out.
void *MsgAlloc(uint32_t size, int zeroed);
void MsgFree(void *block);

// The resource library the texts come from (set at start-up).
void setResourceLibrary(HINSTANCE library);
HINSTANCE resourceLibrary();

// Copies text NUMBER of the resource library, cut to 255 characters, into
// the 256-byte BUFFER (empty when the library has no such text); returns 0.
int loadText(unsigned number, char *buffer);
