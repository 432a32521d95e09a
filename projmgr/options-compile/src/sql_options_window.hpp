// The modal window that edits a long option text (SQL or QUIL options).
#pragma once

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <iframe.hpp>
#include <imenu_handler.hpp>
#include <imle.hpp>

#include <string>

namespace orxvcopt {

class FWindowSQLOptions : public IFrameWindow, public ICommandHandler {
public:
  static constexpr unsigned long okId = 8018, cancelId = 8019;

  // TEXT is read now and written on OK, cut to LIMIT characters.
  FWindowSQLOptions(unsigned long id, IWindow *parent, IWindow *owner, const std::string &title,
                    std::string &text, unsigned long limit);
  ~FWindowSQLOptions() override;
  IMultiLineEdit &editor() { return editor_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  std::string &text_;
  unsigned long limit_;
  IMultiCellCanvas canvas_;
  IMultiLineEdit editor_;
  ISetCanvas buttons_;
  IPushButton ok_, cancel_;
};

} // namespace orxvcopt
