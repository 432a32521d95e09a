// The option-text window.
#include "sql_options_window.hpp"
#include "option_page.hpp"

namespace orxvcopt {

// Keeps a reference to the caller's string, which must therefore outlive the window.
FWindowSQLOptions::FWindowSQLOptions(unsigned long id, IWindow *parent, IWindow *owner,
                                     const std::string &title, std::string &text,
                                     unsigned long limit)
    : IFrameWindow(id, parent, owner, IRectangle(),
                   IFrameWindow::defaultStyle | IFrameWindow::dialogBorder, title.c_str()),
      text_(text), limit_(limit), canvas_(8016, this, this), editor_(8015, &canvas_, &canvas_),
      buttons_(8017, &canvas_, &canvas_),
      ok_(okId, &buttons_, &buttons_, IRectangle(), IControl::tabStop | IPushButton::defaultButton),
      cancel_(cancelId, &buttons_, &buttons_) {
  setClient(&canvas_);
  // Text beyond the limit is not shown, so pressing OK drops it from the caller's string.
  editor_.setText(text.substr(0, limit).c_str());
  ok_.setText(textOf(8114).c_str());
  cancel_.setText(textOf(8115).c_str());
  buttons_.setMargin(ISize(10, 10));
  canvas_.addToCell(&editor_, 2, 2).addToCell(&buttons_, 2, 4);
  // Columns 1 and 3 and rows 1, 3 and 5 hold no control; they form the margins and the gap above
  // the buttons.
  canvas_.setColumnWidth(1, 10).setColumnWidth(3, 10);
  canvas_.setRowHeight(1, 10).setRowHeight(3, 10).setRowHeight(5, 10);
  ICommandHandler::handleEventsFor(this);
  editor_.setFocus();
}

FWindowSQLOptions::~FWindowSQLOptions() { ICommandHandler::stopHandlingEventsFor(this); }

bool FWindowSQLOptions::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    // The editor is given no limit of its own, so the length is enforced here.
    text_ = editor_.text().substr(0, limit_);
    dismiss(okId);
    return true;
  case cancelId:
    // Cancel leaves the caller's text as it was.
    dismiss(cancelId);
    return true;
  default:
    // Commands other than the two buttons' are passed on.
    return false;
  }
}

} // namespace orxvcopt
