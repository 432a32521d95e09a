// NameFieldForm: the one-field body of the dialogs that set a new
// breakpoint: a label over an entry field, and what OK does with the text.
// OK with a blank field or while a request is outstanding beeps and keeps
// the dialog open; a refused submission keeps it open too. The request gate
// is the session services'.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <functional>
#include <memory>
#include <string>

class DialogManager;
class FocusForward;
class SessionServices;

class NameFieldForm : public ICommandHandler {
public:
  // Answers true when the text was taken and the dialog may end.
  using Submit = std::function<bool(const std::string &text)>;

  // SERVICES outlive the form.
  NameFieldForm(DebuggerDialog &dialog, SessionServices &services, unsigned long labelId,
                unsigned long fieldId, unsigned long limit, const std::string &text, Submit submit);
  ~NameFieldForm() override;

  // Registers the dialog with MANAGER, places it over OWNER (MODE as
  // DebuggerDialog::positionOverOwner), gives the field the focus and runs
  // the dialog modally; answers how it ended.
  int run(DialogManager &manager, IWindow *owner, unsigned char mode = 1);

  IEntryField &field() const { return *field_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  void submit();

  DebuggerDialog &dialog_;
  SessionServices &services_;
  Submit submit_;
  std::unique_ptr<IStaticText> label_;
  std::unique_ptr<IEntryField> field_;
  std::unique_ptr<FocusForward> focusForward_;
};
