// Loaded modules: a shared object, a message library, or both.
#pragma once

#include "win32/base.h"

#include <string>

namespace win32 {

struct Module {
  std::string
      path; // the file loaded (the .so, or the .msg of a message library)
  void *library = nullptr; // dlopen handle; null for a message library
  int loads = 0;           // outstanding LoadLibrary calls
  int pin = -1; // open while loaded, so the file's inode cannot be reused
};

// The module behind HMODULE (NULL: the program), or null with
// ERROR_INVALID_HANDLE.
Module *module_of(HMODULE handle);
// The message file of a module: NAME.msg beside its file (any case), or empty.
std::string message_file_of(const Module &module);

} // namespace win32
