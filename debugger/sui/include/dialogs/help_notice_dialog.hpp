// HelpNoticeDialog: four fixed lines in a framed group, shown when the help
// system has no help for a request. Runs modally in its constructor.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <array>
#include <memory>

class DialogManager;
class IStaticText;

class HelpNoticeDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16513, closeId = 16004;
  // Entered in MANAGER's stack only when one is given.
  HelpNoticeDialog(SessionServices &services, IWindow *owner, DialogManager *manager = nullptr);
  ~HelpNoticeDialog() override;
  int result() const { return result_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  std::unique_ptr<IMultiCellCanvas> group_;
  std::array<std::unique_ptr<IStaticText>, 4> lines_;
  int result_ = 0;
};
