// FETCHLIB1: two entries and an ordinal table (ENTRYA is ordinal 1, ENTRYB 12).
#include "win32/library.h"

#include <unistd.h>

extern "C" {

int ENTRYA() { return 1; }
int ENTRYB() { return 2; }

extern const char *const OrxOrdinalTable[];
const char *const OrxOrdinalTable[] = {"ENTRYA", "", "", "", "",       "",     "",
                                       "",       "", "", "", "ENTRYB", nullptr};
}

static_assert(sizeof(ORX_ORDINAL_TABLE) == sizeof("OrxOrdinalTable"));

// The line tells a test the library was unloaded (or ended with the process).
__attribute__((destructor)) static void fetchlib1_unload() {
  static const char line[] = "FETCHLIB1 unloaded\n";
  (void)!::write(1, line, sizeof line - 1);
}
