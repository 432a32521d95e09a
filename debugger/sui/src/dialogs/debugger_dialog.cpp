// The dialog base: frame, content area, push-button row, default hooks and
// placement.
#include "dialogs/debugger_dialog.hpp"

#include "services/engine_features.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"

#include <istddlg.hpp>
#include <windows.h>

namespace {

constexpr unsigned long kClientCanvasId = 16030;
constexpr unsigned long kClientId = 16031;
constexpr unsigned long kButtonCanvasId = 16032;
constexpr long kDesktopMargin = 10;
constexpr int kLanguagePli = 4, kLanguageCobol = 6, kLanguageJava = 10;

bool filtersSet = false;
std::string dllFilter, exeFilter, sourceFilter;

// OK's style: the default button with its further bits.
constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;
constexpr unsigned long kPlainStyle = IControl::tabStop;

} // namespace

void initFileFilters(const SessionServices &services) {
  filtersSet = true;
  dllFilter = "*.DLL";
  exeFilter = "*.EXE";
  const int kind = services.languageKind();
  sourceFilter = kind == kLanguagePli     ? "*.PLI"
                 : kind == kLanguageCobol ? "*.CBL"
                 : kind == kLanguageJava  ? "*.JAV"
                                          : "*.C*";
}
IControl &fitToText(IControl &text) {
  constexpr long kRoom = 4; // the ink beyond the advance, and a line's gap
  const IFont font = text.font();
  // A check box or radio button draws its box before the text.
  const bool boxed =
      dynamic_cast<ICheckBox *>(&text) != nullptr || dynamic_cast<IRadioButton *>(&text) != nullptr;
  const long box = boxed ? ICheckBox::boxSize + 2 * kRoom : 0;
  text.setMinimumSize(ISize(box + font.textWidth(text.text()) + kRoom, font.charHeight() + kRoom));
  return text;
}

bool onlyBlanks(const std::string &text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

LabelledField addLabelledField(IMultiCellCanvas &grid, unsigned long labelId, unsigned long fieldId,
                               unsigned long limit, const std::string &text, long width) {
  LabelledField made;
  made.label = std::make_unique<IStaticText>(labelId, &grid, &grid);
  fitToText(made.label->setText(resourceText(static_cast<int>(labelId)).c_str()));
  grid.addToCell(made.label.get(), 2, 2, 3, 1);
  made.field = std::make_unique<IEntryField>(fieldId, &grid, &grid);
  made.field->setLimit(limit);
  made.field->setMinimumSize(ISize(width, 20));
  made.field->setText(text.c_str());
  grid.addToCell(made.field.get(), 2, 3, 3, 1);
  return made;
}

int showFileOpenDialog(DebuggerDialog *owner, const std::string &filter, std::string &fileName) {
  IFileDialog::Settings settings;
  settings.setFileName(filter);
  IFileDialog dialog(IWindow::desktopWindow(), owner, settings);
  if (!dialog.pressedOK())
    return 0;
  fileName = dialog.fileName();
  return 1;
}

const std::string &dllFileFilter() { return dllFilter; }
const std::string &exeFileFilter() { return exeFilter; }
const std::string &sourceFileFilter() { return sourceFilter; }

DebuggerDialog::DebuggerDialog(SessionServices &services, unsigned long frameId, IWindow *parent,
                               IWindow *owner, unsigned long titleId, unsigned long frameStyle)
    // A dialog is a window of its own on the desktop, owned by the window it
    // is for (a window manager keeps it above that one), never drawn inside
    // its parent.
    : IFrameWindow(frameId, IWindow::desktopWindow(), owner != nullptr ? owner : parent,
                   IRectangle(), frameStyle, resourceText(static_cast<int>(titleId)).c_str()),
      dialogServices_(services) {
  // Keys as in a dialog (Escape closes it), also without a modal loop.
  setDialog(true);
  clientCanvas_ = std::make_unique<IMultiCellCanvas>(kClientCanvasId, this, this);
  client_ =
      std::make_unique<DebuggerDialogClient>(kClientId, clientCanvas_.get(), clientCanvas_.get());
  buttonCanvas_ =
      std::make_unique<ISetCanvas>(kButtonCanvasId, clientCanvas_.get(), clientCanvas_.get());
  if (!filtersSet)
    initFileFilters(dialogServices_);
  setClient(clientCanvas_.get());
  clientCanvas_->addToCell(client_.get(), 1, 1);
  clientCanvas_->addToCell(buttonCanvas_.get(), 1, 3);
  clientCanvas_->setColumnWidth(1, 0, true);
  clientCanvas_->setRowHeight(1, 0, true);
  buttonCanvas_->setMargin(ISize(20, 10));
  buttonCanvas_->setPad(ISize(10, 10));
  clientCanvas_->setRowHeight(3, buttonCanvas_->minimumSize().height(), false);
  ICommandHandler::handleEventsFor(this);
  IFrameHandler::handleEventsFor(this);
  IKeyboardHandler::handleEventsFor(this);
}

DebuggerDialog::~DebuggerDialog() {
  ICommandHandler::stopHandlingEventsFor(this);
  IFrameHandler::stopHandlingEventsFor(this);
  IKeyboardHandler::stopHandlingEventsFor(this);
  for (auto &button : pushButtons_)
    button.reset();
  buttonCanvas_.reset();
  client_.reset();
  setClient(nullptr);
  clientCanvas_.reset();
}

int DebuggerDialog::addPushButton(unsigned long id, unsigned long style) {
  if (pushButtonCount_ >= maximumButtons) {
    reportFatalError("IPDLG Error  1.0", 0);
    return 0;
  }
  const EngineFeatures *features = dialogServices_.engineFeatures();
  const auto offered = [features](int (EngineCapabilities::*query)() const) {
    return features != nullptr ? (features->*query)() != 0 : (EngineCapabilities().*query)() != 0;
  };
  if ((id == generalOptionId && !offered(&EngineCapabilities::hasGeneralFunction28)) ||
      (id == startupOptionId && !offered(&EngineCapabilities::hasStartupOption29)) ||
      (id == attachId && !offered(&EngineCapabilities::canAttachProcess)))
    return 0;
  auto button = std::make_unique<IPushButton>(id, buttonCanvas_.get(), buttonCanvas_.get(),
                                              IRectangle(), style);
  button->setText(resourceText(static_cast<int>(id)).c_str());
  pushButtons_[pushButtonCount_++] = std::move(button);
  return 1;
}

int DebuggerDialog::addStandardButtons() {
  addPushButton(okId, kOkStyle);
  addPushButton(cancelId, kPlainStyle);
  addPushButton(helpId, kHelpStyle);
  return 1;
}

int DebuggerDialog::addExtendedButtons() {
  addPushButton(okId, kOkStyle);
  addPushButton(secondId, kPlainStyle);
  addPushButton(thirdId, kPlainStyle);
  addPushButton(cancelId, kPlainStyle);
  addPushButton(helpId, kHelpStyle);
  return 1;
}

void DebuggerDialog::enableButtons() {
  for (int i = 0; i < pushButtonCount_; ++i)
    pushButtons_[i]->enable();
}

void DebuggerDialog::disableButtonsExceptHelp() {
  for (int i = 0; i < pushButtonCount_; ++i)
    if (pushButtons_[i]->id() != helpId)
      pushButtons_[i]->disable();
}

void DebuggerDialog::enableButton(unsigned long id) {
  for (int i = 0; i < pushButtonCount_; ++i)
    if (pushButtons_[i]->id() == id) {
      pushButtons_[i]->enable();
      return;
    }
}

void DebuggerDialog::disableButton(unsigned long id) {
  for (int i = 0; i < pushButtonCount_; ++i)
    if (pushButtons_[i]->id() == id) {
      pushButtons_[i]->disable();
      return;
    }
}

IPoint DebuggerDialog::placeOverOwner(long w, long h, const IRectangle &ownerRect,
                                      const IRectangle &desktop, unsigned char mode) {
  const long dx0 = desktop.minPoint().x(), dy0 = desktop.minPoint().y();
  const long dx1 = desktop.maxPoint().x(), dy1 = desktop.maxPoint().y();
  const long ox0 = ownerRect.minPoint().x(), oy0 = ownerRect.minPoint().y();
  const long ox1 = ownerRect.maxPoint().x(), oy1 = ownerRect.maxPoint().y();
  long x = 0, y = 0;
  if (mode == 1) {
    x = ox0 + ((ox1 - ox0) - w) / 2;
    y = oy0 + ((oy1 - oy0) - h) / 2;
  } else if (mode == 2) {
    x = ox0 + ((ox1 - ox0) * 3) / 4;
    y = oy0 + ((oy1 - oy0) - h) / 2;
  } else {
    x = dx0 + (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    y = dy0 + (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  }
  if (x < dx0)
    x = dx0 + kDesktopMargin;
  if (x + w > dx1)
    x = dx1 - w - kDesktopMargin;
  if (y < dy0)
    y = dy0 + kDesktopMargin;
  if (y + h > dy1)
    y = dy1 - h - kDesktopMargin;
  return IPoint(x, y);
}

void DebuggerDialog::moveFrameTo(const IPoint &origin) {
  const IRectangle now = rect();
  const ISize size = now.size();
  moveSizeTo(IRectangle(origin, IPoint(origin.x() + size.width(), origin.y() + size.height())));
}

void DebuggerDialog::positionOverOwner(IWindow &window, IWindow *owner, unsigned char mode) {
  const ISize extent = window.minimumSize();
  positionNear(extent, owner, mode);
}

void DebuggerDialog::positionNear(const ISize &size, IWindow *owner, unsigned char mode) {
  const long w = size.width(), h = size.height();
  moveSizeTo(frameRectFor(IRectangle(IPoint(0, 0), IPoint(w, h))));
  const IRectangle desktop = IWindow::desktopWindow()->rect();
  if (owner == nullptr) {
    const long dx0 = desktop.minPoint().x(), dy0 = desktop.minPoint().y();
    const long dx1 = desktop.maxPoint().x(), dy1 = desktop.maxPoint().y();
    moveFrameTo(IPoint(dx0 + (dx1 - dx0) / 2 - w / 2, dy0 + (dy1 - dy0) / 2 - h / 2));
    return;
  }
  moveFrameTo(placeOverOwner(w, h, owner->rect(), desktop, mode));
}

bool DebuggerDialog::beepIfRequestPending() {
  if (dialogServices_.isRequestPending()) {
    beep();
    return true;
  }
  return false;
}

bool DebuggerDialog::closed(IFrameEvent &) { return beepIfRequestPending(); }
bool DebuggerDialog::frameCommand(ICommandEvent &event) { return command(event); }
bool DebuggerDialog::command(ICommandEvent &) { return true; }
bool DebuggerDialog::characterKeyPress(IKeyboardEvent &) { return true; }
