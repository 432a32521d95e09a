// Run-time library calls with the meanings the Win32 programs rely on.
#pragma once

#include "win32/base.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>

// Sharing modes of _sopen.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#ifndef _O_BINARY
#define _O_BINARY 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

// The shared low-level open: NAME as CreateFileA takes it, OFLAG the open
// flags (O_RDONLY, O_WRONLY or O_RDWR with O_CREAT, O_TRUNC, O_EXCL,
// O_APPEND), SHFLAG one of the sharing modes, and with O_CREAT a permission
// mode. The sharing modes are the ones CreateFileA keeps. Answers the
// descriptor, or -1 with errno: EACCES when the sharing modes refuse the
// open, ENOENT when the file does not exist, and so on.
extern "C" int _sopen(const char *name, int oflag, int shflag, ...);

// A run-time descriptor for a file handle: a duplicate of the handle's own
// descriptor, so the handle stays open and the caller's to close. -1 with
// errno EBADF when HANDLE is no open file. FLAGS are not used.
extern "C" int _open_osfhandle(intptr_t handle, int flags);
// A stream over a run-time descriptor (fdopen).
extern "C" std::FILE *_fdopen(int fd, const char *mode);
