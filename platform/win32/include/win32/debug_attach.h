// Whether the debug interface can attach to a running program, asked by a
// debugger before it lets go of the program it has.
#pragma once

#include "win32/base.h"

// Only a scripted debuggee waiting for its pid can be attached; a program that
// runs without qemu-i386's stub cannot be (FALSE with ERROR_NOT_SUPPORTED), as
// DebugActiveProcess answers.
WINBASEAPI BOOL WINAPI OrxDebugCanAttach(void);
