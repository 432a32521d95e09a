// The dialogs of the two stop reasons that ask the user how to go on: the
// choice dialog (reason 15: which threads run on) and the option dialog
// (reason 16: what happens to the program). Both run modally in their
// constructors and can only be left by answering.
#pragma once

#include "dialogs/answered_dialog.hpp"

#include <memory>
#include <string>

class DialogManager;
class IEntryField;
class IRadioButton;
class IStaticText;

class StopReasonChoiceDialog : public AnsweredDialog {
public:
  static constexpr unsigned long dialogId = 17840, firstAnswerId = 17846, secondAnswerId = 17847;
  // Registers with MANAGER when given; returns once answered, the frame's
  // result being the answer's id.
  StopReasonChoiceDialog(SessionServices &services, IWindow *owner, IWindow *parent,
                         DialogManager *manager);
  ~StopReasonChoiceDialog() override;

protected:
  bool command(ICommandEvent &event) override;

private:
  std::unique_ptr<IStaticText> explanation_, firstText_, secondText_;
  std::unique_ptr<IPushButton> first_, second_, help_;
};

class StopReasonOptionDialog : public AnsweredDialog {
public:
  static constexpr unsigned long dialogId = 17850, firstOptionId = 17853, secondOptionId = 17854,
                                 resetId = 16005;
  StopReasonOptionDialog(SessionServices &services, IWindow *owner, IWindow *parent,
                         const std::string &program, DialogManager *manager);
  ~StopReasonOptionDialog() override;
  // What was selected when OK was pressed.
  int firstOptionChosen = 0;
  int secondOptionChosen = 0;

protected:
  bool command(ICommandEvent &event) override;

private:
  std::unique_ptr<IMultiCellCanvas> buttons_;
  std::unique_ptr<IEntryField> name_;
  std::unique_ptr<IStaticText> explanation_;
  std::unique_ptr<IRadioButton> firstOption_, secondOption_;
  std::unique_ptr<IPushButton> ok_, reset_, help_;
};
