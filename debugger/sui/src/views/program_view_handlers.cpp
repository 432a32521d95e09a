// A program view's handlers: its menu bar, the step commands, the letters
// of the execution commands, the focus and the dynamic submenus.
#include "program_view_handlers.hpp"

#include "control/session_parts.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_thread.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "views/source_text_page.hpp"

#include <idll.hpp>
#include <imenu.hpp>

#include <algorithm>

namespace {

// The virtual key (in the class library's numbering) that asks for index help.
constexpr unsigned long kIndexHelpKey = 35;

} // namespace

// The key characters come from the resource library. Without one the string keeps its earlier
// value, and while it is empty characterKey matches no key.
void ProgramViewWindow::buildMenuBar() {
  const IDynamicLinkLibrary *library = services().resourceLibrary();
  menuBar_ = std::make_unique<IMenuBar>(menuBarId, this, library);
  if (library != nullptr)
    keyCharacters_ = std::string(library->loadString(keyCharactersText));
  buildHelpMenu(*menuBar_, helpMenu);
}

// All handlers are made before the first is attached. The key handler goes on the frame and on the
// text control of each page present now; a page added later is not reached by this loop.
void ProgramViewWindow::attachHandlers() {
  closeHandler_ = std::make_unique<CloseHandler>(*this);
  focusHandler_ = std::make_unique<FocusHandler>(*this);
  keyHandler_ = std::make_unique<KeyHandler>(*this);
  menuHandler_ = std::make_unique<MenuHandler>(*this);
  pageHandler_ = std::make_unique<PageHandler>(*this);
  resizeHandler_ = std::make_unique<ResizeHandler>(*this);
  closeHandler_->handleEventsFor(this);
  attachFindHandler();
  // Page selection exists only in notebook form, so this handler may stay unattached.
  if (notebook_)
    pageHandler_->handleEventsFor(notebook_.get());
  focusHandler_->handleEventsFor(this);
  keyHandler_->handleEventsFor(this);
  menuHandler_->handleEventsFor(this);
  resizeHandler_->handleEventsFor(this);
  resizeHandler_->noteSize(this);
  // Keys reach the control that has the focus; the view sees them first,
  // as its frame would.
  for (const auto &[index, each] : pages_)
    keyHandler_->handleEventsFor(&each->control());
}

// Every handler is tested first, so this also works when attachHandlers never ran. The handlers
// are only detached here, not destroyed, and the pages must still exist because their controls are
// visited.
void ProgramViewWindow::detachHandlers() {
  if (keyHandler_)
    for (const auto &[index, each] : pages_)
      keyHandler_->stopHandlingEventsFor(&each->control());
  if (resizeHandler_) {
    resizeHandler_->stopHandlingEventsFor(this);
    resizeHandler_->forget(this);
  }
  if (pageHandler_ && notebook_)
    pageHandler_->stopHandlingEventsFor(notebook_.get());
  if (menuHandler_)
    menuHandler_->stopHandlingEventsFor(this);
  if (keyHandler_)
    keyHandler_->stopHandlingEventsFor(this);
  if (focusHandler_)
    focusHandler_->stopHandlingEventsFor(this);
  detachFindHandler();
  if (closeHandler_)
    closeHandler_->stopHandlingEventsFor(this);
}

// Beeps when a step makes no sense now: a request is pending, no lines are held, or the thread
// stopped in another part.
void ProgramViewWindow::stepCommand(int n) {
  if (services().isRequestPending()) {
    beep();
    return;
  }
  SourceTextPage *current = page(currentFile_);
  if (current == nullptr || !current->control().hasHeldLines() || thread().stopPart() != partId()) {
    beep();
    return;
  }
  // Step commands 0 to 3 are the thread's step kinds 2, 3, 1 and 4; one
  // the engine cannot do does nothing.
  struct Step {
    int (EngineCapabilities::*can)() const;
    void (DebuggeeThread::*step)(uint16_t);
  };
  // Capability and action stand side by side so that one index picks both: command 0 asks
  // canStepKind2 and then runs stepKind2.
  static constexpr Step steps[] = {{&EngineCapabilities::canStepKind2, &DebuggeeThread::stepKind2},
                                   {&EngineCapabilities::canStepKind3, &DebuggeeThread::stepKind3},
                                   {&EngineCapabilities::canStepKind1, &DebuggeeThread::stepKind1},
                                   {&EngineCapabilities::canStepKind4, &DebuggeeThread::stepKind4}};
  // The range test must precede the table access; other numbers are ignored without a beep.
  if (n < 0 || n > 3)
    return;
  const EngineCapabilities can;
  if ((can.*steps[n].can)() != 0)
    (thread().*steps[n].step)(viewNumber());
}

// Without a current page the line is 0.
ViewLineLocation ProgramViewWindow::runToLocationTarget() const {
  SourceTextPage *current = page(currentFile_);
  const int32_t line = current != nullptr ? current->control().layout().cursorLine : 0;
  return {partId(), currentFile_, viewNumber(), static_cast<uint32_t>(line)};
}

// True means the key was used up, which includes keys answered by a beep; false lets it go on to
// the control.
bool ProgramViewWindow::characterKey(IKeyboardEvent &event) {
  // One command per key press: releases and keys held with Ctrl or Alt go on.
  if (event.isUpTransition() || event.isCtrlDown() || event.isAltDown())
    return false;
  const char typed = event.character();
  int pair = 0;
  // Command k owns the characters at 2k-2 and 2k-1, so a match at index 8 gives k = 5 and step
  // command 0. The lowest k wins if a character occurs twice, and the size test lets the string be
  // shorter than 14.
  for (int k = 1; k <= 7 && pair == 0; ++k)
    for (const size_t at : {static_cast<size_t>(2 * k - 2), static_cast<size_t>(2 * k - 1)})
      if (at < keyCharacters_.size() && keyCharacters_[at] == typed)
        pair = k;
  // Pairs 1, 2, 5 and 7 are the step commands 2, 1, 0 and 3.
  switch (pair) {
  case 0:
    return false;
  case 1:
    stepCommand(2);
    return true;
  case 2:
    stepCommand(1);
    return true;
  case 5:
    stepCommand(0);
    return true;
  case 7:
    stepCommand(3);
    return true;
  default:
    break;
  }
  // Pairs 3, 4 and 6 arrive here. The step pairs have left already, since stepCommand makes its
  // own checks.
  SourceTextPage *current = page(currentFile_);
  if (services().isRequestPending() || current == nullptr || !current->control().hasHeldLines()) {
    beep();
    return true;
  }
  const EngineCapabilities can;
  if (pair == 3) {
    // If the engine cannot do it, the key is passed on as ordinary input, with no beep.
    if (can.canRunToLocation() == 0)
      return false;
    thread().runToLocation(*this);
    return true;
  }
  if (pair == 4) {
    if (can.canJumpToLocation() == 0)
      return false;
    const ViewLineLocation target = runToLocationTarget();
    thread().jumpToLocation(target.partId, target.fileIndex, target.viewNumber, target.line);
    return true;
  }
  // Only pair 6 is left at this point.
  services().runProgram();
  return true;
}

// Acts on the press of the index help key with Ctrl. The integration is checked before the pending
// request, so without an enabled one the key passes on silently.
bool ProgramViewWindow::virtualKey(IKeyboardEvent &event) {
  if (event.isUpTransition() || event.scanCode() == 0 ||
      static_cast<unsigned long>(event.virtualKey()) != kIndexHelpKey || !event.isCtrlDown())
    return false;
  Integration *integration = services().integration();
  if (integration == nullptr || !integration->isEnabled())
    return false;
  if (services().isRequestPending()) {
    beep();
    return true;
  }
  integration->showIndexHelp(selectedText());
  return true;
}

// Until the view is open the event is swallowed and the active view stays as it was. Later the
// event is passed on after the text has taken the focus.
bool ProgramViewWindow::gotFocus() {
  if (openFlag_ == 0)
    return true;
  PartViewSet::setActiveView(this);
  focusSourceText();
  return false;
}

// Matters only when the view grows while a request is pending: it then has to fill the new height
// from the lines already held. True means that the new size was refused.
bool ProgramViewWindow::windowResize(IResizeEvent &event) {
  SourceTextPage *current = page(currentFile_);
  if (current == nullptr || !services().isRequestPending())
    return false;
  const long oldHeight = event.oldSize().height(), height = event.newSize().height();
  if (height <= oldHeight)
    return false;
  SourceTextControl &text = current->control();
  uint32_t first = 0, last = 0;
  text.viewTK().heldRange(text.key(), first, last);
  const long top = text.layout().firstLine;
  // One line takes the character height plus one pixel.
  const long pitch = font_.charHeight() + 1;
  const long below = std::max(0L, long(last) - top);
  // The lines from the top one down already fill the window, so nothing has to move. A top line
  // beyond the last held one counts as 0 lines.
  if (below * pitch >= height)
    return false;
  if ((long(last) - long(first)) * pitch >= height) {
    // The held lines fill the new height when the view scrolls back.
    text.showExecutionLine(int32_t(long(last) - height / pitch));
    current->verticalBar().moveScrollBoxTo(text.layout().firstLine / current->verticalScale());
    return false;
  }
  // Not even every held line fills it: the frame goes back.
  if (IFrameWindow::isMaximized()) {
    IFrameWindow::restore();
  } else {
    const IPoint at = IFrameWindow::rect().minPoint();
    // The lower left corner stays and only the old extent returns. A resize event caused by this
    // shrinks the frame, so it leaves at the height test above.
    moveSizeTo(IRectangle(
        at, IPoint(at.x() + event.oldSize().width(), at.y() + event.oldSize().height())));
  }
  beep();
  return true;
}
