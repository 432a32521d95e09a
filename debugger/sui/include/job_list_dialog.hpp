// JobListDialog: the engine's jobs for the startup dialog's job field. It
// registers with the dialog manager and runs modally in its constructor;
// the caller reads the answer and destroys it. The data-window issue builds
// it; until then a least dialog stands in.
#pragma once

#include "debugger_dialog.hpp"

#include <cstdint>
#include <string>

class JobListDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16160;
  // The jobs the engine lists for FILTER.
  JobListDialog(IWindow *owner, const std::string &filter);

  // The chosen job; empty until one is chosen.
  std::string jobText;
  // The push button that ended the dialog: 16010 or 2.
  int32_t resultId = 0;
};
