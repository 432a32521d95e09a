// StorageExpressionDialog: a new address expression for a storage window.
// It registers with the dialog manager and runs modally in its constructor;
// the window reads the answer from the top of the stack and pops it. The
// storage window kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <cstdint>
#include <string>

class DialogManager;
class StorageWindow;

class StorageExpressionDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16460;
  // OWNER is WINDOW's frame; STORAGEID its storage view.
  StorageExpressionDialog(IWindow *parent, IWindow *owner, StorageWindow &window,
                          uint16_t storageId, DialogManager &manager);

  // Taken at OK.
  std::string expressionText;
  int32_t boxSet = 0;
};
