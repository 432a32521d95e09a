// The exception-occurred dialog: the answers the engine offers, some
// disabled by the stop reason, and no way out but an answer.
#include "dialogs/exception_dialogs.hpp"

#include "bindings/engine_option_tks.hpp"
#include "dialogs/dialog_manager.hpp"
#include "services/engine_capabilities.hpp"
#include "services/engine_features.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/settings_manager.hpp"
#include "windows/list_container_base.hpp"

#include <icnrobj.hpp>
#include <isysmenu.hpp>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr unsigned long kDialogStyle =
    IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder;
constexpr unsigned long kDefaultStyle = IPushButton::defaultButton | IControl::tabStop;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;
constexpr unsigned long kPlainStyle = IControl::tabStop;
constexpr unsigned long kCancel = 2;
constexpr unsigned long kMessageLimit = 256;

struct Answer {
  unsigned long button, text;
  int (EngineCapabilities::*offered)() const;
};
const Answer kAnswers[] = {
    {ExceptionOccurredDialog::answerAId, 16155, &EngineCapabilities::hasExceptionOption30},
    {ExceptionOccurredDialog::answerBId, 16157, &EngineCapabilities::hasExceptionOption29},
    {ExceptionOccurredDialog::answerCId, 16159, &EngineCapabilities::hasExceptionOption28}};

bool offered(const SessionServices &services, int (EngineCapabilities::*query)() const) {
  const EngineFeatures *features = services.engineFeatures();
  return features != nullptr ? (features->*query)() != 0 : (EngineCapabilities().*query)() != 0;
}

// The answers the stop reason rules out.
std::vector<unsigned long> disabledBy(unsigned char reason, int attachFlag) {
  using D = ExceptionOccurredDialog;
  switch (reason) {
  case 6:
    return {D::answerBId};
  case 7:
    return {D::answerAId};
  case 8:
    return {D::answerAId, D::answerBId};
  default:
    return attachFlag == 1 ? std::vector<unsigned long>{D::answerBId, D::answerCId}
                           : std::vector<unsigned long>{};
  }
}

} // namespace

ExceptionOccurredDialog::ExceptionOccurredDialog(IWindow *owner, unsigned char reason,
                                                 int attachFlag, const std::string &message,
                                                 SessionServices &services)
    : AnsweredDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId, kDialogStyle) {
  DebuggerDialogClient &grid = client();
  messageLabel_ = std::make_unique<IStaticText>(16151, &grid, &grid);
  messageField_ = std::make_unique<IEntryField>(16152, &grid, &grid);
  answerCanvas_ = std::make_unique<IMultiCellCanvas>(answerCanvasId, &grid, &grid);
  const unsigned long textIds[] = {16155, 16157, 16159};
  for (std::size_t i = 0; i < answerTexts_.size(); ++i)
    answerTexts_[i] =
        std::make_unique<IStaticText>(textIds[i], answerCanvas_.get(), answerCanvas_.get());
  grid.addToCell(messageLabel_.get(), 2, 2);
  grid.addToCell(messageField_.get(), 4, 2);
  grid.addToCell(answerCanvas_.get(), 2, 4, 3, 1);
  fitToText(messageLabel_->setText(resourceText(16151).c_str()));
  messageField_->setLimit(kMessageLimit);
  messageField_->setForegroundColor(IColor(IColor::blue));
  messageField_->setReadOnly();
  // As wide as the message, within the screen.
  const long wanted = messageField_->font().textWidth(message) + 16;
  const long widest = std::max(300L, GetSystemMetrics(SM_CXSCREEN) - 200L);
  messageField_->setMinimumSize(ISize(std::clamp(wanted, 300L, widest), 20));
  messageField_->setText(message.c_str());

  std::vector<unsigned long> list;
  unsigned long row = 1;
  for (std::size_t i = 0; i < std::size(kAnswers); ++i) {
    if (!offered(services, kAnswers[i].offered))
      continue;
    list.push_back(kAnswers[i].button);
    fitToText(answerTexts_[i]->setText(resourceText(static_cast<int>(kAnswers[i].text)).c_str()));
    answerCanvas_->addToCell(answerTexts_[i].get(), 3, row);
    row += 2;
  }
  for (std::size_t i = 0; i < answerTexts_.size(); ++i)
    if (std::find(list.begin(), list.end(), kAnswers[i].button) == list.end())
      answerTexts_[i]->hide();
  if (list.empty())
    list.push_back(okId);
  list.push_back(helpId);
  // Enter keeps the program stopped where it failed (Examine) when the stop
  // lets it: the first key a person tries must not end the program.
  const std::vector<unsigned long> disabled = disabledBy(reason, attachFlag);
  const auto usable = [&disabled](unsigned long id) {
    return std::find(disabled.begin(), disabled.end(), id) == disabled.end();
  };
  unsigned long chosen = list.front();
  if (std::find(list.begin(), list.end(), answerCId) != list.end() && usable(answerCId))
    chosen = answerCId;
  for (std::size_t l = 0; l < list.size(); ++l) {
    const unsigned long id = list[l];
    const unsigned long style = (id == chosen   ? kDefaultStyle
                                 : id == helpId ? kHelpStyle
                                                : kPlainStyle) |
                                (l == 0 ? static_cast<unsigned long>(IControl::group) : 0UL);
    auto button = std::make_unique<IPushButton>(id, answerCanvas_.get(), answerCanvas_.get(),
                                                IRectangle(), style);
    button->setText(resourceText(static_cast<int>(id)).c_str());
    answerCanvas_->addToCell(button.get(), 1, static_cast<unsigned long>(2 * l + 1));
    answerButtons_[answerButtonCount_++] = std::move(button);
  }
  const ISize cell = IMultiCellCanvas::defaultCell();
  grid.setRowHeight(5, cell.height(), false);
  for (unsigned long id : disabled)
    for (int i = 0; i < answerButtonCount_; ++i)
      if (answerButtons_[i]->id() == id)
        answerButtons_[i]->disable();
  grid.setColumnWidth(5, cell.width(), false);
  positionOverOwner(clientCanvas(), owner, 0);
  ISystemMenu(this).disableItem(ISystemMenu::idClose);
  setFocus();
  for (int i = 0; i < answerButtonCount_; ++i)
    if (answerButtons_[i]->id() == chosen)
      answerButtons_[i]->setFocus();
  result_ = showModally();
}

ExceptionOccurredDialog::~ExceptionOccurredDialog() {
  for (auto &button : answerButtons_)
    button.reset();
}

bool ExceptionOccurredDialog::command(ICommandEvent &event) {
  const unsigned long id = event.commandId();
  if (id != kCancel)
    answer(id);
  return true;
}

namespace {

ExceptionSettings &storedExceptionSettings(const SessionServices &services) {
  return services.settingsManager()->exceptionSettings(true);
}

} // namespace

ExceptionHandlingDialog::ExceptionHandlingDialog(IWindow *parent, IWindow *owner,
                                                 DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId),
      services_(manager.services()) {
  DebuggerDialogClient &grid = client();
  exceptionList_ = std::make_unique<DialogListContainer>(listId, &grid, &grid, IRectangle(),
                                                         IContainerControl::tabStop |
                                                             IContainerControl::multipleSelection);
  group_ = std::make_unique<IGroupBox>(groupId, &grid, &grid);
  manager.pushDialog(this);
  addExtendedButtons();
  group_->setText(resourceText(static_cast<int>(groupId)).c_str());
  grid.addToCell(group_.get(), 2, 2, 40, 25);
  exceptionList_->showTreeView();
  grid.addToCell(exceptionList_.get(), 3, 4, 37, 21);
  fillList();
  // Wide enough for the longest name beside the scroll bar, tall enough for
  // a dozen of them.
  long widest = 0;
  for (IContainerObject *object : listObjects_)
    widest = std::max(widest, exceptionList_->font().textWidth(object->iconText()));
  exceptionList_->setMinimumSize(
      ISize(std::max(300L, widest + 48), std::max(200L, 12 * exceptionList_->font().charHeight())));
  grid.setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), false);
  showStatuses(storedExceptionSettings(services_));
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

ExceptionHandlingDialog::~ExceptionHandlingDialog() {
  // The list owns its objects.
  listObjects_.clear();
  group_.reset();
  exceptionList_.reset();
}

void ExceptionHandlingDialog::fillList() {
  storedExceptionSettings(services_);
  const std::vector<ExceptionTK::Exception> exceptions = ExceptionTK(services_).exceptions();
  exceptionCount = static_cast<uint32_t>(std::min<std::size_t>(exceptions.size(), maximumCount));
  listObjects_.assign(exceptionCount, nullptr);
  for (uint32_t i = 0; i < exceptionCount; ++i)
    listObjects_[i] = exceptionList_->addObject(
        std::make_unique<IContainerObject>(static_cast<const char *>(exceptions[i].name)));
}

void ExceptionHandlingDialog::showStatuses(const ExceptionSettings &record) {
  for (uint32_t i = 0; i < exceptionCount; ++i)
    exceptionList_->setSelected(listObjects_[i], record.statuses[i] != 0);
}

void ExceptionHandlingDialog::applyStatuses() {
  for (uint32_t i = 0; i < exceptionCount; ++i)
    statuses[i] = exceptionList_->isSelected(listObjects_[i]) ? 1 : 0;
  ExceptionTK(services_).changeExceptionStatus(exceptionCount, statuses.data());
  storedExceptionSettings(services_).fillFromDialog(exceptionCount, statuses.data());
}

bool ExceptionHandlingDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case kCancel:
    dismiss(static_cast<int>(kCancel));
    return true;
  case thirdId: { // the engine's defaults, shown only
    const ExceptionSettings defaults(true);
    showStatuses(defaults);
    return true;
  }
  case secondId:
    showStatuses(storedExceptionSettings(services_));
    return true;
  case okId:
    disableButtonsExceptHelp();
    applyStatuses();
    enableButtons();
    dismiss(static_cast<int>(okId));
    return true;
  default:
    return false;
  }
}
