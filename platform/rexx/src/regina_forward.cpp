// Loads the Regina interpreter library once per process.
#include "regina_forward.h"

#include <dlfcn.h>

void *reginaEntry(const char *name) {
  static void *library = dlopen("libregina.so.3", RTLD_NOW | RTLD_LOCAL);
  return library != nullptr ? dlsym(library, name) : nullptr;
}
