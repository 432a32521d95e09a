// The Win32 subset the system calls, implemented on Linux by libwin32.so.
#pragma once

#include "win32/base.h"
#include "win32/console.h"
#include "win32/debug.h"
#include "win32/environment.h"
#include "win32/file.h"
#include "win32/library.h"
#include "win32/memory.h"
#include "win32/message.h"
#include "win32/nls.h"
#include "win32/process.h"
#include "win32/registry.h"
#include "win32/sync.h"
#include "win32/time.h"
#include "win32/window.h"
#include "win32/window_controls.h"
