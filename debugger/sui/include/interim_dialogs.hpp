// The dialogs other window kinds bring, behind the dialog manager's openers
// until they land: each registers with the manager and is dismissed.
#pragma once

#include "debugger_dialog.hpp"

class DialogManager;

class DataRepresentationDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16120;
  DataRepresentationDialog(int languageIndex, IWindow *owner, DialogManager &manager);
  int languageIndex() const { return languageIndex_; }

private:
  int languageIndex_;
};

class ProductInformationDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16440;
  ProductInformationDialog(IWindow *owner, DialogManager &manager);
};
