// FETCHLIB2: one entry, no ordinal table.
#include <unistd.h>

extern "C" int ENTRYC() { return 3; }

__attribute__((destructor)) static void fetchlib2_unload() {
  static const char line[] = "FETCHLIB2 unloaded\n";
  (void)!::write(1, line, sizeof line - 1);
}
