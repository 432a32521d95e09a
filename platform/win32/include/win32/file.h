// Files, directories, searches and paths.
//
// Names may use '\' or '/' as separators and may start with a drive prefix
// "X:" (a drive mapped with OrxMapDrive is its folder; every other drive is
// the one Linux file tree, where "X:" alone and "X:name" are relative to the
// current directory). When a name component does not exist
// exactly, an entry of the same name in another case (ASCII) is used; among
// several such entries the first in byte order wins. Names of MAX_PATH (260)
// characters or more answer ERROR_FILENAME_EXCED_RANGE. Answered paths use
// '/' separators.
//
// Share modes are kept with open-file-description locks on the file, which
// every opener in this layer honours, across threads and processes; they are
// advisory, so programs outside this layer are not stopped.
#pragma once

#include "win32/base.h"
#include "win32/time.h"

#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// Write-through opens with O_DSYNC; sequential scan advises the kernel.
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

struct OVERLAPPED;
typedef OVERLAPPED *LPOVERLAPPED;

// "CONOUT$" and "CONIN$" (any case) open the controlling terminal;
// ERROR_FILE_NOT_FOUND when the process has none.
WINBASEAPI HANDLE WINAPI CreateFileA(
    LPCSTR name, DWORD access, DWORD share_mode, LPSECURITY_ATTRIBUTES security,
    DWORD disposition, DWORD flags_and_attributes, HANDLE template_file);
// Regular files are read until COUNT bytes or the end; pipes and terminals
// answer what one read gives. A read at the end answers TRUE with 0 bytes.
WINBASEAPI BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count,
                                LPDWORD read, LPOVERLAPPED overlapped);
WINBASEAPI BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count,
                                 LPDWORD written, LPOVERLAPPED overlapped);
WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE file, LONG distance,
                                       LPLONG distance_high, DWORD method);
// Growing a file allocates its blocks at once, so a full disk answers
// ERROR_DISK_FULL here rather than on a later write.
WINBASEAPI BOOL WINAPI SetEndOfFile(HANDLE file);
WINBASEAPI DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high);
// What a handle's descriptor is, known from its open: a file or block device
// (FILE_TYPE_DISK), a terminal or other character device (FILE_TYPE_CHAR), a
// pipe or socket (FILE_TYPE_PIPE); FILE_TYPE_UNKNOWN with an error otherwise.
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u
WINBASEAPI DWORD WINAPI GetFileType(HANDLE file);
WINBASEAPI BOOL WINAPI FlushFileBuffers(HANDLE file);
// Handles of descriptors 0, 1 and 2; they do not close the descriptor.
WINBASEAPI HANDLE WINAPI GetStdHandle(DWORD which);

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
typedef BY_HANDLE_FILE_INFORMATION *LPBY_HANDLE_FILE_INFORMATION;
WINBASEAPI BOOL WINAPI
GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);

WINBASEAPI BOOL WINAPI DeleteFileA(LPCSTR name);
// Fails with ERROR_ALREADY_EXISTS when the new name exists.
WINBASEAPI BOOL WINAPI MoveFileA(LPCSTR existing, LPCSTR new_name);
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
// With MOVEFILE_REPLACE_EXISTING a file replaces NEW_NAME in one step
// (rename(2)); other flags are ignored. Without it, as MoveFileA.
WINBASEAPI BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags);
WINBASEAPI BOOL WINAPI CopyFileA(LPCSTR existing, LPCSTR new_name,
                                 BOOL fail_if_exists);
WINBASEAPI BOOL WINAPI CreateDirectoryA(LPCSTR name,
                                        LPSECURITY_ATTRIBUTES security);
WINBASEAPI BOOL WINAPI RemoveDirectoryA(LPCSTR name);
// Directory; read-only when the owner may not write; hidden for names that
// start with a dot; archive for other files.
WINBASEAPI DWORD WINAPI GetFileAttributesA(LPCSTR name);

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA *LPWIN32_FIND_DATAA;

// Patterns use '*' and '?' and match without regard to case; "*.*" matches
// every name. "." and ".." come first, then the other names sorted without
// regard to case. The end answers FALSE with ERROR_NO_MORE_FILES.
WINBASEAPI HANDLE WINAPI FindFirstFileA(LPCSTR pattern,
                                        LPWIN32_FIND_DATAA data);
WINBASEAPI BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
WINBASEAPI BOOL WINAPI FindClose(HANDLE find);

// The calls below that fill a buffer answer the length without the NUL, or,
// when the buffer is too small, the size needed with the NUL (buffer
// untouched).
//
// Makes NAME absolute and removes "." and ".." without looking at the disk.
WINBASEAPI DWORD WINAPI GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer,
                                         LPSTR *file_part);
// The name of an existing file or folder as the file system has it: the
// parts in their own case, '/' between them (NAME may be in another case
// and use '\'). Fails with the error of the missing path when there is none.
WINBASEAPI DWORD WINAPI GetLongPathNameA(LPCSTR name, LPSTR buffer, DWORD size);
// PATH is a ';'-separated list of folders; NULL searches the program's folder,
// the current directory and then PATH. EXTENSION is added to a name without
// one. A name ending in ".dll" also finds NAME.so (then NAME.msg, a message
// library), and a name ending in ".exe" finds the program NAME.
WINBASEAPI DWORD WINAPI SearchPathA(LPCSTR path, LPCSTR name, LPCSTR extension,
                                    DWORD size, LPSTR buffer, LPSTR *file_part);
WINBASEAPI DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);
// Changes the process's current directory (names resolve as above).
WINBASEAPI BOOL WINAPI SetCurrentDirectoryA(LPCSTR name);
// TMP, TEMP or TMPDIR, else "/tmp/"; always ends with '/'.
WINBASEAPI DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer);
// BUFFER must hold MAX_PATH characters. UNIQUE 0 creates a new empty file.
WINBASEAPI UINT WINAPI GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique,
                                        LPSTR buffer);
// The configuration folder (where WIN.INI lives).
WINBASEAPI UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);

// Only the existence test (OF_EXIST) of the old open call.
#define OF_EXIST 0x00004000u
#define OFS_MAXPATHNAME 128
#define HFILE_ERROR (-1)
typedef int HFILE;
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
};
typedef OFSTRUCT *LPOFSTRUCT;
WINBASEAPI HFILE WINAPI OpenFile(LPCSTR name, LPOFSTRUCT info, UINT style);

#define FILE_CASE_SENSITIVE_SEARCH 0x00000001u
#define FILE_CASE_PRESERVED_NAMES 0x00000002u
// The volume name and the file-system name are both the mount's file-system
// type (for example "ext4").
WINBASEAPI BOOL WINAPI GetVolumeInformationA(LPCSTR root, LPSTR volume_name,
                                             DWORD volume_size, LPDWORD serial,
                                             LPDWORD max_component,
                                             LPDWORD fs_flags, LPSTR fs_name,
                                             DWORD fs_size);

// The share-mode check of CreateFileA for a descriptor opened elsewhere (for
// instance by a run-time open with sharing modes). FD must be open for
// reading. Answers FALSE with ERROR_SHARING_VIOLATION on a conflict; the
// locks last as long as FD's open file description.
WINBASEAPI BOOL WINAPI OrxShareLock(int fd, DWORD access, DWORD share_mode);

// The drive map (process-wide): LETTER (A-Z, any case) names FOLDER from now
// on; a NULL folder unmaps it. FALSE with ERROR_INVALID_PARAMETER for a bad
// letter or an empty folder.
WINBASEAPI BOOL WINAPI OrxMapDrive(char letter, LPCSTR folder);
// The volume label GetVolumeInformationA answers for drive LETTER (NULL:
// the default, the file system's type).
WINBASEAPI BOOL WINAPI OrxSetDriveLabel(char letter, LPCSTR label);
// LETTER stands for a removable drive without a medium (NONE FALSE: no
// longer): it exists, GetVolumeInformationA answers ERROR_NOT_READY and no
// name on it is found. A process starts with the drives of ORX_DRIVE_MAP,
// "LETTER=FOLDER" entries separated by ';' ("LETTER=": without a medium).
WINBASEAPI BOOL WINAPI OrxSetDriveNoMedium(char letter, BOOL none);
// Bit 0 for A: ... bit 25 for Z: of the mapped drives (those without a
// medium among them).
WINBASEAPI DWORD WINAPI OrxMappedDrives(void);
// The drives that exist: the mapped ones and C:, the file tree itself.
WINBASEAPI DWORD WINAPI GetLogicalDrives(void);
