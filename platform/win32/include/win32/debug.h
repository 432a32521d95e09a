// The Win32 debug interface: debug events, continuing, process memory, i386
// thread contexts, suspension and selectors. Debuggees are i386 programs run
// under qemu-i386 (a PE image runs as its ELF twin beside it), or scripted
// processes that tests install through win32/debug_script.h.
#pragma once

#include "win32/base.h"

// Creation flags that make the caller the debugger of the new process.
#define DEBUG_PROCESS 0x00000001u
#define DEBUG_ONLY_THIS_PROCESS 0x00000002u

#define DBG_CONTINUE 0x00010002u
#define DBG_EXCEPTION_NOT_HANDLED 0x80010001u

// WaitForDebugEvent's time-out; SuspendThread beyond the highest count.
#define ERROR_SEM_TIMEOUT 121L
#define ERROR_SIGNAL_REFUSED 156L
#define MAXIMUM_SUSPEND_COUNT 127

// Debug event codes.
#define EXCEPTION_DEBUG_EVENT 1
#define CREATE_THREAD_DEBUG_EVENT 2
#define CREATE_PROCESS_DEBUG_EVENT 3
#define EXIT_THREAD_DEBUG_EVENT 4
#define EXIT_PROCESS_DEBUG_EVENT 5
#define LOAD_DLL_DEBUG_EVENT 6
#define UNLOAD_DLL_DEBUG_EVENT 7
#define OUTPUT_DEBUG_STRING_EVENT 8
#define RIP_EVENT 9

// Exception codes.
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
#define EXCEPTION_INVALID_DISPOSITION 0xC0000026u
#define EXCEPTION_GUARD_PAGE 0x80000001u
#define EXCEPTION_INVALID_HANDLE 0xC0000008u
#define CONTROL_C_EXIT 0xC000013Au
// A stop by host signal S that has no Win32 counterpart: this base plus S.
#define EXCEPTION_HOST_SIGNAL_BASE 0xE0000000u

#define EXCEPTION_MAXIMUM_PARAMETERS 15

// An exception record as the debuggee's 32-bit system would hold it: 20
// 32-bit words (the nested-record link is a debuggee address).
struct EXCEPTION_RECORD {
  uint32_t ExceptionCode;
  uint32_t ExceptionFlags;
  uint32_t ExceptionRecord;
  uint32_t ExceptionAddress;
  uint32_t NumberParameters;
  uint32_t ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
static_assert(sizeof(EXCEPTION_RECORD) == 80);

struct EXCEPTION_DEBUG_INFO {
  EXCEPTION_RECORD ExceptionRecord;
  DWORD dwFirstChance;
};

// Debuggee addresses are 32-bit; handles are the receiver's to close.
struct CREATE_THREAD_DEBUG_INFO {
  HANDLE hThread;
  uint32_t lpThreadLocalBase;
  uint32_t lpStartAddress;
};

struct CREATE_PROCESS_DEBUG_INFO {
  HANDLE hFile; // read-only handle on the program's image file
  HANDLE hProcess;
  HANDLE hThread;
  uint32_t lpBaseOfImage;
  DWORD dwDebugInfoFileOffset;
  DWORD nDebugInfoSize;
  uint32_t lpThreadLocalBase;
  uint32_t lpStartAddress;
  uint32_t lpImageName;
  WORD fUnicode;
};

struct EXIT_THREAD_DEBUG_INFO {
  DWORD dwExitCode;
};

struct EXIT_PROCESS_DEBUG_INFO {
  DWORD dwExitCode;
};

struct LOAD_DLL_DEBUG_INFO {
  HANDLE hFile;
  uint32_t lpBaseOfDll;
  DWORD dwDebugInfoFileOffset;
  DWORD nDebugInfoSize;
  uint32_t lpImageName;
  WORD fUnicode;
};

struct UNLOAD_DLL_DEBUG_INFO {
  uint32_t lpBaseOfDll;
};

struct OUTPUT_DEBUG_STRING_INFO {
  uint32_t lpDebugStringData;
  WORD fUnicode;
  WORD nDebugStringLength;
};

struct RIP_INFO {
  DWORD dwError;
  DWORD dwType;
};

struct DEBUG_EVENT {
  DWORD dwDebugEventCode;
  DWORD dwProcessId;
  DWORD dwThreadId;
  union {
    EXCEPTION_DEBUG_INFO Exception;
    CREATE_THREAD_DEBUG_INFO CreateThread;
    CREATE_PROCESS_DEBUG_INFO CreateProcessInfo;
    EXIT_THREAD_DEBUG_INFO ExitThread;
    EXIT_PROCESS_DEBUG_INFO ExitProcess;
    LOAD_DLL_DEBUG_INFO LoadDll;
    UNLOAD_DLL_DEBUG_INFO UnloadDll;
    OUTPUT_DEBUG_STRING_INFO DebugString;
    RIP_INFO RipInfo;
  } u;
};
typedef DEBUG_EVENT *LPDEBUG_EVENT;

// The i386 thread context; its extended area holds the SSE registers in
// fxsave layout.
#define CONTEXT_i386 0x00010000u
#define CONTEXT_CONTROL (CONTEXT_i386 | 0x01u)            // Ebp Eip SegCs EFlags Esp SegSs
#define CONTEXT_INTEGER (CONTEXT_i386 | 0x02u)            // Edi Esi Ebx Edx Ecx Eax
#define CONTEXT_SEGMENTS (CONTEXT_i386 | 0x04u)           // SegGs SegFs SegEs SegDs
#define CONTEXT_FLOATING_POINT (CONTEXT_i386 | 0x08u)     // FloatSave
#define CONTEXT_DEBUG_REGISTERS (CONTEXT_i386 | 0x10u)    // Dr0-Dr3 Dr6 Dr7
#define CONTEXT_EXTENDED_REGISTERS (CONTEXT_i386 | 0x20u) // ExtendedRegisters
#define CONTEXT_FULL (CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS)
#define CONTEXT_ALL (CONTEXT_FULL | CONTEXT_FLOATING_POINT | CONTEXT_DEBUG_REGISTERS)

#define SIZE_OF_80387_REGISTERS 80
#define MAXIMUM_SUPPORTED_EXTENSION 512
// Where fxsave puts MXCSR and XMM0 (XMMn 16 bytes further each).
#define EXTENDED_MXCSR_OFFSET 24
#define EXTENDED_XMM0_OFFSET 160

// The x87 state in fnsave layout: the full 16-bit tag word, and RegisterArea
// holding ST(0)-ST(7) in stack order, ten bytes each.
struct FLOATING_SAVE_AREA {
  DWORD ControlWord;
  DWORD StatusWord;
  DWORD TagWord;
  DWORD ErrorOffset;
  DWORD ErrorSelector;
  DWORD DataOffset;
  DWORD DataSelector;
  BYTE RegisterArea[SIZE_OF_80387_REGISTERS];
  DWORD Cr0NpxState;
};
static_assert(sizeof(FLOATING_SAVE_AREA) == 112);

struct CONTEXT {
  DWORD ContextFlags;
  DWORD Dr0;
  DWORD Dr1;
  DWORD Dr2;
  DWORD Dr3;
  DWORD Dr6;
  DWORD Dr7;
  FLOATING_SAVE_AREA FloatSave;
  DWORD SegGs;
  DWORD SegFs;
  DWORD SegEs;
  DWORD SegDs;
  DWORD Edi;
  DWORD Esi;
  DWORD Ebx;
  DWORD Edx;
  DWORD Ecx;
  DWORD Eax;
  DWORD Ebp;
  DWORD Eip;
  DWORD SegCs;
  DWORD EFlags;
  DWORD Esp;
  DWORD SegSs;
  BYTE ExtendedRegisters[MAXIMUM_SUPPORTED_EXTENSION];
};
static_assert(sizeof(CONTEXT) == 716);
typedef CONTEXT *LPCONTEXT;

// EFLAGS trap flag, DR6 single-step bit.
#define EFLAGS_TF 0x00000100u
#define DR6_BS 0x00004000u

// A segment descriptor as GetThreadSelectorEntry gives it.
struct LDT_ENTRY {
  WORD LimitLow;
  WORD BaseLow;
  union {
    struct {
      BYTE BaseMid;
      BYTE Flags1; // type, S, DPL, P
      BYTE Flags2; // limit 16-19, AVL, L, D/B, G
      BYTE BaseHi;
    } Bytes;
    DWORD Raw;
  } HighWord;
};
static_assert(sizeof(LDT_ENTRY) == 8);
typedef LDT_ENTRY *LPLDT_ENTRY;

#define THREAD_GET_CONTEXT 0x0008u
#define THREAD_SET_CONTEXT 0x0010u
#define THREAD_SUSPEND_RESUME 0x0002u
#define THREAD_ALL_ACCESS 0x001FFFFFu

// Events reach only the thread that started or attached to the debuggee.
// FALSE with ERROR_SEM_TIMEOUT when MILLISECONDS pass, at once with
// ERROR_INVALID_HANDLE when the thread debugs nothing.
WINBASEAPI BOOL WINAPI WaitForDebugEvent(LPDEBUG_EVENT event, DWORD milliseconds);
// Only for the last event of that process (else ERROR_INVALID_PARAMETER).
WINBASEAPI BOOL WINAPI ContinueDebugEvent(DWORD process_id, DWORD thread_id, DWORD status);
// Scripted debuggees only: a running program cannot be attached to
// (ERROR_NOT_SUPPORTED).
WINBASEAPI BOOL WINAPI DebugActiveProcess(DWORD process_id);
WINBASEAPI BOOL WINAPI GetThreadContext(HANDLE thread, LPCONTEXT context);
WINBASEAPI BOOL WINAPI SetThreadContext(HANDLE thread, const CONTEXT *context);
WINBASEAPI BOOL WINAPI GetThreadSelectorEntry(HANDLE thread, DWORD selector, LPLDT_ENTRY entry);
// Answer the previous suspend count, or (DWORD)-1.
WINBASEAPI DWORD WINAPI SuspendThread(HANDLE thread);
WINBASEAPI DWORD WINAPI ResumeThread(HANDLE thread);
// Debuggee addresses are 32-bit; the whole range or nothing (ERROR_PARTIAL_COPY).
WINBASEAPI BOOL WINAPI ReadProcessMemory(HANDLE process, uint32_t address, LPVOID buffer,
                                         SIZE_T size, SIZE_T *bytes_read);
WINBASEAPI BOOL WINAPI WriteProcessMemory(HANDLE process, uint32_t address, LPCVOID buffer,
                                          SIZE_T size, SIZE_T *bytes_written);
WINBASEAPI BOOL WINAPI FlushInstructionCache(HANDLE process, uint32_t address, SIZE_T size);

// Operating-system version.
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
typedef OSVERSIONINFOA *LPOSVERSIONINFOA;

// Answers platform id 1 unless a test chose another (win32::script).
WINBASEAPI BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA information);

// Tool-help snapshots of the process list, found through
// GetProcAddress(GetModuleHandleA("kernel32.dll"), ...).
#define TH32CS_SNAPPROCESS 0x00000002u

struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  DWORD th32DefaultHeapID; // 32-bit, as the record is laid out for its callers
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
};
static_assert(sizeof(PROCESSENTRY32) == 296);
typedef PROCESSENTRY32 *LPPROCESSENTRY32;

WINBASEAPI HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD process_id);
WINBASEAPI BOOL WINAPI Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
WINBASEAPI BOOL WINAPI Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);

WINBASEAPI int WINAPI lstrcmpiA(LPCSTR first, LPCSTR second);

// The file a debugger reads for PROGRAM when it is an i386 ELF program with
// DWARF: its PE twin with debug data, made into a cache below the
// configuration folder when missing or older than the program. Copies the
// twin's path by the Win32 rule (its length when it fits, else the size
// needed); 0 with ERROR_BAD_EXE_FORMAT when PROGRAM has no such twin.
WINBASEAPI DWORD WINAPI OrxDebugImageName(LPCSTR program, LPSTR buffer, DWORD size);
// Why the file a debugger reads for PROGRAM has no debug data, so that it is
// debugged at machine level: "PROG has no DWARF debug information". Copied by
// the Win32 rule; 0 with ERROR_SUCCESS when PROGRAM has debug data or is no
// i386 ELF program.
WINBASEAPI DWORD WINAPI OrxDebugImageNote(LPCSTR program, LPSTR buffer, DWORD size);
// The host signal a program under qemu-i386 received for exception CODE (an
// access violation is SIGSEGV, EXCEPTION_HOST_SIGNAL_BASE + S is S), so that
// a Linux user reads its name; 0 for an exception no signal stands for.
WINBASEAPI int WINAPI OrxHostSignalOfException(DWORD code);
