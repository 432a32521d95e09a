// FindTextDialog: asks for the text a program view searches and whether
// letters must match in case; the search is the view's, sent to it as its
// find event.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <ihandler.hpp>

#include <memory>
#include <string>

class DialogManager;
class ICheckBox;
class IEntryField;
class IStaticText;

class FindTextDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16420, labelId = 16421, textFieldId = 16422,
                                 caseBoxId = 16423, textLimit = 256;
  // The private event of the owner that searches: parameter 1 a new
  // std::string the receiver deletes, parameter 2 the case flag; the result
  // 0 when found, 1 when not.
  static constexpr unsigned long findEvent = 2918;

  FindTextDialog(IWindow *parent, IWindow *owner, const std::string &text, DialogManager &manager);
  ~FindTextDialog() override;

  const std::string &initialText() const { return initialText_; }
  IEntryField &textField() { return *textField_; }
  ICheckBox &caseBox() { return *caseBox_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  void find();

  DialogManager &manager_;
  IWindow *owner_;
  std::string initialText_;
  std::unique_ptr<IStaticText> label_;
  std::unique_ptr<IEntryField> textField_;
  std::unique_ptr<ICheckBox> caseBox_;
  // Hands the frame's focus on to the text field.
  std::unique_ptr<IHandler> focusForward_;
};
