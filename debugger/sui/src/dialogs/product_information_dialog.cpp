// The built-in product information dialog and the menus' choice of which
// product information to show.
#include "dialogs/product_information_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "prodinfo.hpp"
#include "services/error_reporting.hpp"
#include "services/integration.hpp"
#include "services/session_services.hpp"

#include <icontrol.hpp>
#include <idll.hpp>

namespace {

// Shows a logo with lines of product text until OK is pressed or an optional timer runs out; both
// end in dismiss() with okId. The constructor creates the controls, starts the timer and then
// stays in the modal loop, so it returns only after the dialog has ended.
// DialogManager::openProductInformation() first tries the two outside forms of the information and
// builds this dialog when neither applies.
constexpr unsigned long kUpperCanvas = 16441, kLogo = 16442, kHeading = 16443, kTextCanvas = 16444,
                        kFirstLine = 16445, kDateLine = 16446;
constexpr unsigned long kLogoBitmap = 22201;
constexpr const char *kBuildDate = "Sep 25 1999";
constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;

} // namespace

ProductInformationDialog::ProductInformationDialog(IWindow *owner, uint32_t timerMs,
                                                   SessionServices &services,
                                                   DialogManager *manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  upperCanvas_ = std::make_unique<ISetCanvas>(kUpperCanvas, &client(), &client());
  if (IDynamicLinkLibrary *resources = services.resourceLibrary())
    logo_ = std::make_unique<IBitmapControl>(kLogo, upperCanvas_.get(), upperCanvas_.get(),
                                             kLogoBitmap, *resources);
  else
    logo_ = std::make_unique<IBitmapControl>(kLogo, upperCanvas_.get(), upperCanvas_.get(),
                                             kLogoBitmap);
  // The canvas gives the logo the room of its image.
  logo_->setMinimumSize(logo_->bitmapSize());
  heading_ = std::make_unique<IStaticText>(kHeading, &client(), &client());
  textCanvas_ =
      std::make_unique<IMultiCellCanvas>(kTextCanvas, upperCanvas_.get(), upperCanvas_.get());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    lines_[i] = std::make_unique<IStaticText>(kFirstLine + i, textCanvas_.get(), textCanvas_.get());
    textCanvas_->addToCell(lines_[i].get(), 1, static_cast<unsigned long>(i + 1));
  }
  // Without a manager the dialog is never put on the stack.
  if (manager != nullptr)
    manager->pushDialog(this);
  addPushButton(okId, kOkStyle);

  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const unsigned long id = kFirstLine + i;
    std::string text = resourceText(static_cast<int>(id));
    if (id == kDateLine)
      text += std::string(" (") + kBuildDate + ")";
    fitToText(lines_[i]->setText(text.c_str()));
  }
  fitToText(heading_->setText(resourceText(static_cast<int>(kHeading)).c_str()));

  client().addToCell(upperCanvas_.get(), 2, 1, 1, 30);
  client().addToCell(heading_.get(), 3, 2);
  client().setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), false);
  positionOverOwner(clientCanvas(), owner, 0);
  // A time of 0 means no timeout, as when opened through the manager. The handler is attached
  // before the start so that no expiry is missed, and timerAttached_ tells the destructor to undo
  // it.
  if (timerMs != 0) {
    timer_.handleEventsFor(this);
    timerAttached_ = true;
    timer_.start(this, timerId, timerMs);
  }
  setFocus();
  result_ = showModally();
}

ProductInformationDialog::~ProductInformationDialog() {
  if (timerAttached_) {
    if (timer_.timerId() != 0)
      timer_.stop(this);
    timer_.stopHandlingEventsFor(this);
  }
  for (auto &line : lines_)
    line.reset();
  // Children go before their parents: the text canvas and the logo both sit in the upper canvas,
  // which is therefore last.
  textCanvas_.reset();
  heading_.reset();
  logo_.reset();
  upperCanvas_.reset();
}

// Always allowed: the logo goes also while a request is outstanding.
bool ProductInformationDialog::closed(IFrameEvent &) { return false; }

bool ProductInformationDialog::command(ICommandEvent &event) {
  if (event.commandId() != okId)
    return false;
  dismiss(static_cast<int>(okId));
  return true;
}

bool ProductInformationDialog::Timer::timerExpired(TimerEvent &event) {
  // The timer is stopped before the dismissal so that it cannot fire again while the dialog is
  // ending.
  stop(event);
  dialog_.dismiss(static_cast<int>(okId));
  return false;
}

int DialogManager::openProductInformation(IWindow *owner, int pop) {
  // 0 is returned only here, when another modal dialog is busy; every later path returns 1.
  if (isModalDialogBusy())
    return 0;
  if (isProductInformationHTM()) {
    showHTMProductInformation(0, owner);
    return 1;
  }
  // A missing integration object, or one that answers 0, falls through to the built-in dialog.
  Integration *integration = services_.integration();
  if (isProductInformationPHM() && integration != nullptr &&
      integration->showProductInformation(owner, 0) != 0)
    return 1;
  // The modal loop runs inside the construction, so adopt() and the pop below happen after the
  // user has answered.
  adopt(std::make_unique<ProductInformationDialog>(owner, 0, services_, this));
  if (pop != 0)
    popDialog();
  return 1;
}
