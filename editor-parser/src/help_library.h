// The help library bound by INITNDX.
#ifndef PLISCAN_HELP_LIBRARY_H
#define PLISCAN_HELP_LIBRARY_H

#include "ndx_help.h"
#include "win32/base.h"

struct HelpLibrary {
  HelpLibrary() = default;
  HelpLibrary(const HelpLibrary &) = delete;
  HelpLibrary &operator=(const HelpLibrary &) = delete;
  ~HelpLibrary();
  HMODULE library = nullptr;
  NdxHelpFn ndxHelpEntry = nullptr;
};

#endif
