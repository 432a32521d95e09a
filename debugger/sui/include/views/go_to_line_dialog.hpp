// GoToLineDialog: asks for a line number of a program view's current source
// file and moves the view there; only digits can be typed into its field.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <cstdint>
#include <memory>
#include <string>

class DialogManager;
class IEntryField;
class IStaticText;
class ProgramViewWindow;

class GoToLineDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16415, labelId = 16416, numberFieldId = 16417,
                                 numberLimit = 256;
  // Sets a line breakpoint at the line, then goes there like OK.
  static constexpr unsigned long breakpointId = 16033;
  // OWNER is the program view that goes to the line (none: the dialog only
  // closes).
  GoToLineDialog(IWindow *parent, IWindow *owner, const std::string &text, DialogManager &manager);
  ~GoToLineDialog() override;

  const std::string &initialText() const { return initialText_; }
  IEntryField &numberField() { return *numberField_; }
  // The field's text as a decimal number: leading blanks and a sign allowed,
  // reading stops at the first other character; 0 when there is none.
  static int32_t lineNumber(const std::string &text);

protected:
  bool command(ICommandEvent &event) override;
  bool characterKeyPress(IKeyboardEvent &event) override;

private:
  ProgramViewWindow *programView_;
  std::string initialText_;
  std::unique_ptr<IStaticText> label_;
  std::unique_ptr<IEntryField> numberField_;
};
