// Services of the run time that later parts of the library provide. Until they
// are installed, the run time behaves as if no file were open and no program
// manager were attached.
#pragma once

#include "pli_types.h"

extern "C" {

struct PLI_LATER_SERVICES {
  // ORXPBFCM: non-zero when the two file declarations denote the same file.
  int32_t (*file_compare)(const PLI_FILE_DCL *a, const PLI_FILE_DCL *b);
  // Ends a pending SYSPRINT line before a message is written.
  void (*end_sysprint_line)();
};

// The installed services; a null member means "nothing to do".
extern PLI_LATER_SERVICES pliLaterServices;

} // extern "C"
