// Product information: a start-up dialog once per session that ends itself,
// and a request dialog of which one at a time is up in the session.
#include "product_info.hpp"

#include "orxwtrw.h"
#include "ph_dynamic_resource_libraries.hpp"

#include <icolor.hpp>
#include <ifont.hpp>
#include <iphtrace.hpp>
#include <orxwenv.h>

#include <windows.h>

#include <iterator>

namespace {
constexpr const char *kComponent = "IPHCSTNF";
constexpr unsigned long kTimerId = 101;
// In milliseconds, as SetTimer takes it: the start-up dialog stays for 4 seconds.
constexpr unsigned long kStartUpPeriod = 4000;
constexpr unsigned long kOkButton = 10018;
constexpr const char *kFace = "Times New Roman(TrueType)";
// The word that switches the fly-over help on.
constexpr const char *kHiddenWord = "credits";

IString text(unsigned long id) { return phResourceLibraries().languageString(id); }

// Start-up dialogs live until their time is up; those gone go at the next start-up.
std::vector<std::unique_ptr<ProductInfoDlg>> &startUpDialogs() {
  static std::vector<std::unique_ptr<ProductInfoDlg>> dialogs;
  return dialogs;
}

// Request dialogs live until closed; closed ones go at the next request.
std::vector<std::unique_ptr<ProductInfoDlg>> &requestDialogs() {
  static std::vector<std::unique_ptr<ProductInfoDlg>> dialogs;
  return dialogs;
}

// True only if a dialog handle is stored and SetFocus returns a previous focus window. Otherwise
// ProductInformation goes on to build a new dialog.
bool showExistingInfo(HWND) {
  IPHTrace trace("showExistingInfo(HWND)", 3, kComponent);
  HWND dialog = getHandle();
  return dialog != nullptr && SetFocus(dialog) != nullptr;
}

void returnFocus() {
  IPHTrace trace("returnFocus()", 3, kComponent);
  if (HWND owner = getOwnerHandle())
    SetFocus(owner);
}

// The control id, font size, colour and language string of one text. The position in kTexts is
// also the position in texts_ and kTextRows.
struct TextSpec {
  unsigned long id;
  long points;
  bool darkBlue;
  unsigned long string;
};
// In member order; 10006 joins strings 120 and 121.
constexpr TextSpec kTexts[] = {
    {10007, 10, false, 110}, {10008, 10, false, 111}, {10003, 30, false, 102},
    {10004, 30, true, 103},  {10005, 30, true, 104},  {10014, 7, false, 117},
    {10015, 7, false, 118},  {10020, 7, false, 119},  {10006, 15, false, 120}};
// The canvas rows of the texts, in member order, in column 2: below the
// logo (row 2) the three large lines, the joined one and the version, the
// button canvas in row 8, then the rights and the three small lines.
constexpr unsigned long kTextRows[] = {7, 9, 3, 4, 5, 10, 11, 12, 6};
// setupControls walks the three in step, so a text added without a row would read past the end of
// kTextRows.
static_assert(std::size(kTextRows) == std::size(kTexts));
} // namespace

bool TimerEventHandler::dispatchHandlerEvent(IEvent &event) {
  // Other events are left to the next handler by returning false.
  if (event.eventId() != WM_TIMER)
    return false;
  TimerEvent timerEvent(event);
  return timer(timerEvent);
}

bool TimerEventHandler::timer(TimerEvent &) { return false; }

// Calls back into the dialog, so the handler has to be destroyed while the dialog still exists;
// ~ProductInfoDlg resets it by hand for that reason.
CodeKeyboardHandler::~CodeKeyboardHandler() {
  if (flyHelpOn_)
    dialog_.removeFlyHelp();
}

bool CodeKeyboardHandler::characterKeyPress(IKeyboardEvent &event) {
  const char c = event.character();
  // matched_ counts the letters of the word typed so far. After "cr" a second c does not fit but
  // starts the word again with 1. Looking only at the first letter is enough because c occurs just
  // once in the word. Upper-case letters do not match.
  matched_ = c == kHiddenWord[matched_] ? matched_ + 1 : (c == kHiddenWord[0] ? 1 : 0);
  if (kHiddenWord[matched_] == '\0') {
    // Back to 0 at the end of the word, so the next key is not compared beyond the terminator.
    matched_ = 0;
    if (!flyHelpOn_) {
      flyHelpOn_ = true;
      dialog_.setFlyHelp();
    }
  }
  return true;
}

bool CloseRequestHandler::dispatchHandlerEvent(IEvent &event) {
  // The low 16 bits of WM_COMMAND's first parameter are the control's id; the bits above hold the
  // notification code and must be masked off.
  const bool ok = event.eventId() == WM_COMMAND && (event.parameter1() & 0xFFFF) == ok_;
  const bool escape = event.eventId() == WM_KEYDOWN && event.parameter1() == VK_ESCAPE;
  if (!ok && !escape)
    return false;
  // Goes through the frame's close, so that ProductInfoDlg::closed does the clearing up for the
  // button and Escape alike.
  dialog_.close();
  return true;
}

ProductInfoDlg::ProductInfoDlg(short startUp, unsigned long bitmapId, IWindow *parent,
                               IWindow *owner)
    : IFrameWindow(10001, nullptr, owner, IRectangle(), IFrameWindow::defaultStyle,
                   text(105).data()),
      timerPeriod_(startUp != 0 ? kStartUpPeriod : 0) {
  // timerPeriod_ also tells the two kinds of dialog apart later: 0 means a request dialog, which
  // has no timer and stays until it is closed.
  IPHTrace trace("ProductInfoDlg::ProductInfoDlg(short,IResourceId,IWindow*,IWindow*)", 3,
                 kComponent);
  (void)parent;
  canvas_ = std::make_unique<IMultiCellCanvas>(10002, this, this);
  const IDynamicLinkLibrary *language = phResourceLibraries().languageDLL();
  // The logo is a resource of the language library; without that library the dialog is built with
  // no bitmap, and setupControls allows for it.
  if (language != nullptr)
    bitmap_ =
        std::make_unique<IBitmapControl>(10016, canvas_.get(), canvas_.get(), bitmapId, *language);
  for (const TextSpec &spec : kTexts)
    texts_.push_back(std::make_unique<IStaticText>(spec.id, canvas_.get(), canvas_.get()));
  buttonCanvas_ = std::make_unique<IMultiCellCanvas>(10017, canvas_.get(), canvas_.get());
  okButton_ =
      std::make_unique<IPushButton>(kOkButton, buttonCanvas_.get(), buttonCanvas_.get(),
                                    IRectangle(), IControl::tabStop | IPushButton::defaultButton);
  // Only a request dialog is stored, so showExistingInfo never gives the focus to a start-up logo.
  if (startUp == 0)
    storeHandle(handle());
  keyboardHandler_ = std::make_unique<CodeKeyboardHandler>(*this);
  keyboardHandler_->handleEventsFor(this);
  closeRequests_ = std::make_unique<CloseRequestHandler>(*this, kOkButton);
  closeRequests_->handleEventsFor(this);
  // Key messages go to the window with the focus, which is usually the button, so Escape has to be
  // caught there too.
  closeRequests_->handleEventsFor(okButton_.get());
  initialise(startUp);
}

ProductInfoDlg::~ProductInfoDlg() {
  IPHTrace trace("ProductInfoDlg::~ProductInfoDlg()", 3, kComponent);
  // The handlers are detached while the button and the frame they refer to still exist.
  if (closeRequests_) {
    closeRequests_->stopHandlingEventsFor(okButton_.get());
    closeRequests_->stopHandlingEventsFor(this);
  }
  if (keyboardHandler_)
    keyboardHandler_->stopHandlingEventsFor(this);
  // This may already remove the fly-over help; the call that follows then finds null pointers and
  // does nothing.
  keyboardHandler_.reset();
  removeFlyHelp();
  IFrameHandler::stopHandlingEventsFor(this);
  TimerEventHandler::stopHandlingEventsFor(this);
}

void ProductInfoDlg::initialise(short startUp) {
  IPHTrace trace("ProductInfoDlg::initialise(short)", 3, kComponent);
  // Texts, size and position are settled before the window is shown, and the timer starts only
  // after that, so its time counts from the display.
  setupControls();
  startHandlers();
  // The start-up logo goes by itself and takes no keys: those typed meanwhile go to the
  // window the program opens after it (the project guide's Enter).
  if (startUp != 0)
    ShowWindow(handle(), SW_SHOWNOACTIVATE);
  else
    show();
  startTimer();
}

void ProductInfoDlg::setupControls() {
  IPHTrace trace("ProductInfoDlg::setupControls()", 3, kComponent);
  setClient(canvas_.get());
  // The class library's canvases paint white already.
  if (bitmap_)
    canvas_->addToCell(bitmap_.get(), 2, 2);
  for (size_t i = 0; i < texts_.size(); ++i) {
    const TextSpec &spec = kTexts[i];
    IFont font(kFace, spec.points);
    if (spec.id == 10006)
      font.setBold();
    texts_[i]->setFont(font);
    // The flag is not the only source of the colour: text 10003 is dark blue as well.
    if (spec.darkBlue || spec.id == 10003)
      texts_[i]->setForegroundColor(IColor(IColor::darkBlue));
    // For 10006 the two strings are joined here and the one named in its table entry is not read
    // separately.
    const IString value = spec.id == 10006 ? text(120) + text(121) : text(spec.string);
    texts_[i]->setText(value.data());
    canvas_->addToCell(texts_[i].get(), 2, kTextRows[i]);
  }
  okButton_->setText(text(106).data());
  buttonCanvas_->addToCell(okButton_.get(), 1, 1);
  canvas_->addToCell(buttonCanvas_.get(), 2, 8);
  canvas_->setColumnWidth(1, 10, false);
  canvas_->setColumnWidth(2, 12, true);
  // The outer columns are fixed margins; only column 2 may expand and takes up extra width.
  canvas_->setColumnWidth(3, 10, false);
  // The canvas's minimum size is the client's; the frame goes round it.
  const ISize least = canvas_->minimumSize();
  const ISize size =
      frameRectFor(IRectangle(IPoint(0, 0), IPoint(least.width(), least.height()))).size();
  const ISize desktop = IWindow::desktopWindow()->size();
  // Centres the frame: on a desktop of 1024 by 768, a frame of 400 by 300 goes to (312, 234).
  const IPoint at((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2);
  moveSizeTo(IRectangle(at, IPoint(at.x() + size.width(), at.y() + size.height())));
  if (timerPeriod_ == 0)
    okButton_->setFocus();
}

void ProductInfoDlg::startHandlers() {
  IPHTrace trace("ProductInfoDlg::startHandlers()", 3, kComponent);
  // Both bases are event handlers with a function of this name, so the calls are qualified.
  // Without them neither closed() nor timer() would be reached.
  IFrameHandler::handleEventsFor(this);
  TimerEventHandler::handleEventsFor(this);
}

int ProductInfoDlg::startTimer() {
  IPHTrace trace("ProductInfoDlg::startTimer()", 3, kComponent);
  // Having no timer to start counts as success.
  if (timerPeriod_ == 0)
    return 1;
  return SetTimer(handle(), kTimerId, timerPeriod_, nullptr) != 0 ? 1 : 0;
}

void ProductInfoDlg::stopTimer() {
  IPHTrace trace("ProductInfoDlg::stopTimer()", 3, kComponent);
  if (timerPeriod_ != 0)
    KillTimer(handle(), kTimerId);
}

bool ProductInfoDlg::timer(TimerEvent &) {
  IPHTrace trace("ProductInfoDlg::timer(TimerEvent&)", 3, kComponent);
  // A Windows timer repeats until it is killed, so it is stopped at its first tick.
  stopTimer();
  hide();
  // The dialog is only marked here, since it is still handling its own event. The next start-up
  // request deletes it from the list.
  closed_ = true;
  return true;
}

bool ProductInfoDlg::closed(IFrameEvent &) {
  IPHTrace trace("ProductInfoDlg::closed(IFrameEvent&)", 3, kComponent);
  if (timerPeriod_ != 0) {
    // The start-up logo, closed before its time.
    stopTimer();
    hide();
    closed_ = true;
    return true;
  }
  // The focus goes back to the stored owner before the semaphore that marks a dialog as up is
  // reset, as the reset would change the answer of this test.
  if (logoUp() != 0)
    returnFocus();
  resetLogoUpSemaphore();
  dismiss(2);
  closed_ = true;
  // Kept until it is deleted: the modal caller's scope, or the next request.
  return true;
}

void ProductInfoDlg::setFlyHelp() {
  IPHTrace trace("ProductInfoDlg::setFlyHelp()", 3, kComponent);
  if (flyOverHelp_)
    return;
  // The handler is given a pointer to the text window, so that window is made first and
  // removeFlyHelp destroys it last.
  flyText_ = std::make_unique<IFlyText>(10, this);
  flyOverHelp_ = std::make_unique<IFlyOverHelpHandler>(flyText_.get());
  flyOverHelp_->setInitialDelayTime(100).setDelayTime(100);
  flyOverHelp_->setHelpText(10002, "Product information", "");
  flyOverHelp_->setHelpText(10003, "The product", "");
  flyOverHelp_->setHelpText(kOkButton, "Closes the window", "");
  flyOverHelp_->setHelpText(10004, "Its tools", "");
  flyOverHelp_->setHelpText(10005, "Its library", "");
  flyOverHelp_->setHelpText(10016, "The logo", "");
  flyOverHelp_->handleEventsFor(this);
}

void ProductInfoDlg::removeFlyHelp() {
  IPHTrace trace("ProductInfoDlg::removeFlyHelp()", 3, kComponent);
  if (flyOverHelp_)
    flyOverHelp_->stopHandlingEventsFor(this);
  flyOverHelp_.reset();
  flyText_.reset();
}

// Serves both kinds of dialog. The lists own the dialogs, which therefore outlive this call;
// closed ones are dropped at the next call of the same kind. Exceptions are traced and do not
// reach the caller.
extern "C" void ProductInformation(char *, char *, char *, short startUp, HWND owner) {
  const char *scope = "ProductInformation(char*,char*,char*,short,HWND)";
  IPHTrace trace(scope, 3, kComponent);
  trace.write("Startup flag == " + IString(static_cast<int>(startUp)));
  try {
    if (startUp != 0) {
      const char *solution = readenv("SOLUTION_LANG_SUPPORT", "Plexhall");
      setSolutionSupport(const_cast<char *>(solution != nullptr ? solution : ""));
      std::erase_if(startUpDialogs(), [](const auto &dialog) { return dialog->isClosed(); });
      // A non-zero answer means the start-up logo had its turn already, so no second one is made.
      if (logoStartedBefore() != 0)
        return;
      startUpDialogs().push_back(std::make_unique<ProductInfoDlg>(startUp, 100, nullptr, nullptr));
      return;
    }
    // Stored even if a dialog is already up, so that returnFocus goes to the window that asked
    // last.
    storeOwnerHandle(owner);
    std::erase_if(requestDialogs(), [](const auto &dialog) { return dialog->isClosed(); });
    // Both must hold: if the existing dialog cannot be given the focus, a new one is built.
    if (logoUp() != 0 && showExistingInfo(owner))
      return;
    IWindow *ownerWindow = owner != nullptr ? IWindow::windowWithHandle(owner) : nullptr;
    std::unique_ptr<IWindow> temporary;
    if (ownerWindow == nullptr && owner != nullptr) {
      temporary = std::make_unique<IWindow>(owner);
      ownerWindow = temporary.get();
    }
    // A request without an owner window is shown with the desktop as owner.
    if (ownerWindow == nullptr)
      ownerWindow = IWindow::desktopWindow();
    requestDialogs().push_back(std::make_unique<ProductInfoDlg>(0, 100, nullptr, ownerWindow));
  } catch (const IException &exception) {
    trace.write("Program exception occured.").write(exception);
  } catch (...) {
    IPHTrace(scope, 1, kComponent).write("Received an unknown exception.");
  }
}

extern "C" int isProductInfoEnabled() {
  IPHTrace trace("isProductInfoEnabled()", 3, kComponent);
  return phResourceLibraries().isProductInfoExist() ? 1 : 0;
}
