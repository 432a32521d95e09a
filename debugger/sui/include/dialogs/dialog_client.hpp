// DebuggerDialogClient: the client canvas of a dialog, a multi-cell canvas
// filled by the dialog that owns it.
#pragma once

#include "icanvas.hpp"

class DebuggerDialogClient : public IMultiCellCanvas {
public:
  // COMPANION is an optional object of the dialog's own (may be null).
  DebuggerDialogClient(unsigned long id, IWindow *parent, IWindow *owner,
                       void *companion = nullptr);
  void *companion() const { return companion_; }

private:
  void *companion_;
};
