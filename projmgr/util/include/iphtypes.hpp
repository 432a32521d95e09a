// Scalar types of the project manager's interfaces.
#pragma once

#include <cstdint>

typedef int32_t IPH_BOOLEAN; // 0 false, any other value true
typedef int32_t IPH_BOOL;
typedef uint32_t IPH_ULONG;
typedef char IPH_CHAR;
typedef char *IPH_PSZ;
typedef void *IPH_PVOID;
typedef IPH_ULONG *IPH_PULONG;
typedef void *IPH_HANDLE;
typedef unsigned long IPH_HAB;
// A store handle of the project-file functions (a native pointer value).
typedef uintptr_t IPH_LHANDLE;

#define IPH_NULL nullptr

// State of one command-line switch.
enum IPHCommandOption : unsigned char { IPHOptionOff = 0, IPHOptionOn = 1, IPHOptionNotGiven = 2 };
