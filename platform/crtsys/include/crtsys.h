// System services of the C run time that the front ends call.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif

// Message identifiers: base + number for set 1.
#define SYS_MESSAGE_BASE 0x4500000ul

// Looks up message IDENTIFIER in the message file FILE ("name.dll" reads the
// catalog "name.msg" beside the program; a name with "/" is a path), fills in
// %1..%9 from INSERTS (COUNT of them) and puts the text into *BUFFER
// (malloc'ed, grown as needed, *BUFFER_SIZE its size) with its length in
// *LENGTH. Answers 0 when found; otherwise nonzero with an explanation in the
// buffer.
int _SysGetMessage(char **inserts, unsigned count, char **buffer, unsigned *buffer_size,
                   unsigned long identifier, const char *file, unsigned *length);

// Drives are numbered 1 ("A") to 26 ("Z"); 0 names the current drive. This
// system has one file tree: every drive letter reaches it, and the current
// drive is only the letter paths report.
unsigned _SysGetCurrentDisk(void);
// Makes DISK (1-26) the current drive; answers 15 for another number.
int _SysSetCurrentDisk(unsigned disk);

// The current directory of DISK as "X:\dir\sub" ("X:\" at the root). *LENGTH
// holds the buffer's size on entry and the text's length on return. Answers 0;
// 15 for a bad disk; 111 when the buffer is too small (*LENGTH then holds the
// size needed, with the NUL); 13 when the directory cannot be had.
int _SysGetCurrentDir(unsigned disk, char *buffer, unsigned *length);

// Search modes.
#define SYS_SEARCH_CUR_DIRECTORY 0x1u /* the current directory before the list */
#define SYS_SEARCH_PATH_TEXT 0x4u     /* LIST is the list itself, not a variable's name */

// Looks for NAME in the ';'-separated directory LIST ("." is the current
// directory); with a drive or a leading separator NAME is looked at only as it
// is. The found path is the directory (in the current-directory form for ".")
// followed by "\" and NAME, written into BUFFER of SIZE bytes. Answers 0 when
// found; 2 when not found; 111 when BUFFER is too small; 87 for a null
// argument.
int _SysSearchPath(unsigned mode, const char *list, const char *name, char *buffer, unsigned size);

// Path attributes.
#define SYS_ATTR_READONLY 0x01u
#define SYS_ATTR_DIRECTORY 0x10u

// The attributes of PATH (either separator, with or without a drive) in
// *ATTRIBUTES. Answers 0; 2 (3 when a directory on the way is missing) when
// there is no such file.
int _SysGetPathAttr(const char *path, unsigned *attributes);

// File status under the run time's name: the system's record (st_mtime the
// modification time in seconds, st_size, st_mode).
#ifdef __cplusplus
struct _stat : stat {};
#else
struct _stat;
#endif

// The status of PATH (either separator, with or without a drive, names
// matched as the platform's files are). Answers 0; -1 with errno ENOENT when
// there is no such file (or PATH holds a wildcard), EINVAL for a null
// argument.
int _stat(const char *path, struct _stat *buffer);
// Makes the directory PATH. Answers 0; -1 with errno EEXIST when it exists,
// ENOENT when a directory on the way is missing.
int _mkdir(const char *path);
// Access modes of _access.
#define SYS_ACCESS_EXISTS 0
#define SYS_ACCESS_WRITE 2
#define SYS_ACCESS_READ 4
// Answers 0 when PATH exists and, for the modes given, may be read and/or
// written; -1 with errno ENOENT (no such file) or EACCES otherwise.
int _access(const char *path, int mode);

// Memory allocation flags.
#define SYS_MEM_COMMIT 0x4u

// Obtains SIZE bytes (rounded up to 4096) of zeroed memory into *BLOCK. Answers
// 0; 8 when the memory cannot be had; 87 for a null BLOCK or a zero SIZE.
int _SysAllocMem(void **block, unsigned long size, unsigned flags);
// Returns a block obtained from _SysAllocMem with its SIZE. Answers 0; 87 for a
// null block.
int _SysFreeMem(void *block, unsigned long size);

// User heaps. A heap is made on MEMORY of SIZE bytes (CLEAN nonzero: already
// zeroed) and must be opened before it allocates. When it has no room it asks
// GROW (heap, *size: at least the bytes wanted on entry, those obtained on
// return; *clean) for more memory; DESTROY gives what GROW obtained back to
// RELEASE (the creator keeps the first memory). Each heap has its own lock;
// freed blocks are poisoned for the address sanitizer.
typedef struct CrtHeap CrtHeap;
typedef void *(*CrtHeapGrow)(CrtHeap *heap, size_t *size, int *clean);
typedef void (*CrtHeapRelease)(CrtHeap *heap, void *block, size_t size);
// Null when the memory is too small (or the failure switch is on).
CrtHeap *_crtHeapCreate(void *memory, size_t size, int clean, CrtHeapGrow grow,
                        CrtHeapRelease release);
// Open and close count; 0, or -1 for a null heap or a close without an open.
int _crtHeapOpen(CrtHeap *heap);
int _crtHeapClose(CrtHeap *heap);
// 0, or -1 for a null heap or the current default heap.
int _crtHeapDestroy(CrtHeap *heap);
// A block of HEAP (of the default heap when HEAP is null); null when none can
// be had.
void *_crtHeapAlloc(CrtHeap *heap, size_t size);
// A block of the default heap: the one _crtHeapSetDefault named, else the
// library's own allocator.
void *_crtAlloc(size_t size);
// Frees a block of any heap.
void _crtFree(void *block);
// The heap a block came from; null for the library's own allocator.
CrtHeap *_crtHeapOf(const void *block);
// Makes HEAP (null: the library's own allocator) the default; answers the
// previous one.
CrtHeap *_crtHeapSetDefault(CrtHeap *heap);
// Bytes of HEAP's blocks in use, headers included.
size_t _crtHeapLive(CrtHeap *heap);
// Failure switch for tests: while on, heaps are not made and nothing is
// allocated.
void _crtHeapTestFail(int fail);

// The command processor: runs COMMAND with "/bin/sh -c" and answers its exit
// status (128 + the signal when one ended it; -1 when it could not start).
// The caller's signal handling is left alone.
int _SysRunCommand(const char *command);

// Thread start: runs ENTRY(ARGUMENT) on a new detached thread whose stack holds
// STACK_SIZE bytes (0: the system's default). Answers the thread's handle, or
// -1 when it cannot start. The thread ends when ENTRY returns.
intptr_t _beginthread(void (*entry)(void *), unsigned stack_size, void *argument);

#ifdef __cplusplus
}
#endif
