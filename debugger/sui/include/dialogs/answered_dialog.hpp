// A modal dialog that can only be left by answering: the frame's close
// request is refused until an answer was recorded.
#pragma once

#include "dialogs/debugger_dialog.hpp"

class AnsweredDialog : public DebuggerDialog {
public:
  using DebuggerDialog::DebuggerDialog;
  // The frame's result: the id of the answer.
  int result() const { return result_; }
  int answered = 0;
  // The close hook: the dialog stays open until answered.
  bool refuseClose() const { return answered == 0; }

protected:
  // Records ID as the answer and ends the modal loop with it.
  void answer(unsigned long id) {
    answered = 1;
    dismiss(static_cast<int>(id));
  }
  bool closed(IFrameEvent &) override { return refuseClose(); }

  int result_ = 0;
};
