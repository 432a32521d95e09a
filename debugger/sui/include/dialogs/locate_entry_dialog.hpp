// LocateEntryDialog: asks for the name of an entry of a thread's program and
// shows its source. It registers with the dialog manager and runs modally in
// its constructor.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "model/module_selection.hpp"

#include <memory>
#include <string>

class DebuggeeThread;
class DialogManager;

class LocateEntryDialog : public DebuggerDialog, public ModuleSelection {
public:
  static constexpr unsigned long dialogId = 16190, labelId = 16191, nameFieldId = 16192,
                                 firstBoxId = 16193, secondBoxId = 16194, nameLimit = 256;
  // THREAD's program is searched; NAME starts the name field.
  LocateEntryDialog(IWindow *owner, DebuggeeThread *thread, const std::string &name,
                    DialogManager &manager);
  ~LocateEntryDialog() override;

  // The program view of the located entry's part, opened or brought
  // forward, at the entry.
  void showLocatedEntry();

  IEntryField &nameField() const { return *nameField_; }
  ICheckBox &firstBox() const { return *firstBox_; }
  ICheckBox &secondBox() const { return *secondBox_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  void lookUp();

  std::unique_ptr<IStaticText> label_;
  std::unique_ptr<IEntryField> nameField_;
  std::unique_ptr<ICheckBox> firstBox_;
  std::unique_ptr<ICheckBox> secondBox_;
  std::unique_ptr<IHandler> focusForward_;
};
