// The help notice dialog: its group of four lines and its two buttons,
// either of which closes it.
#include "dialogs/help_notice_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"

namespace {

constexpr unsigned long kGroupId = 16515, kFirstLine = 16516;
constexpr unsigned long kCancel = 2;
constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;
constexpr unsigned long kPlainStyle = IControl::tabStop;

} // namespace

HelpNoticeDialog::HelpNoticeDialog(SessionServices &services, IWindow *owner,
                                   DialogManager *manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  // The four lines read as one paragraph, one below the other (side by side
  // they ran past the screen's edge).
  group_ = std::make_unique<IMultiCellCanvas>(kGroupId, &client(), &client());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    lines_[i] = std::make_unique<IStaticText>(kFirstLine + i, group_.get(), group_.get());
    group_->addToCell(lines_[i].get(), 1, static_cast<unsigned long>(i + 1));
  }
  if (manager != nullptr)
    manager->pushDialog(this);
  addPushButton(closeId, kOkStyle);
  addPushButton(kCancel, kPlainStyle);
  // The canvases paint in the system's colours; the lines keep the
  // controls' text colour on them.
  for (std::size_t i = 0; i < lines_.size(); ++i)
    fitToText(lines_[i]->setText(resourceText(static_cast<int>(kFirstLine + i)).c_str()));
  client().addToCell(group_.get(), 4, 2);
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  result_ = showModally();
}

HelpNoticeDialog::~HelpNoticeDialog() {
  for (auto &line : lines_)
    line.reset();
  group_.reset();
}

bool HelpNoticeDialog::command(ICommandEvent &event) {
  const unsigned long id = event.commandId();
  if (id != closeId && id != kCancel)
    return false;
  dismiss(static_cast<int>(id));
  return true;
}
