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

// Beeps, shows text NUMBER in an error box titled text 10022 and ends the
// process with exit code 3.
[[noreturn]] void fatalMessage(uint16_t number);

// Sets *TEXT (made on first use) to the display text of WINDOW; *CHANGED
// tells whether it was (re)written. *LAST keeps the handle last shown.
void windowHandleText(HWND window, char **text, uint32_t **last, int *changed);
// The same for the window's class name, with *LAST the name last shown.
void classNameText(HWND window, char **text, char **last, int *changed);
// Forgets the handle texts loaded (for a new resource library).
void resetHandleTexts();
