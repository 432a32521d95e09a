// A program view's find: the find dialog, Find next and Find selection all
// end in the view's find event, which searches the current source file and
// shows the hit as the control's selection.
#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "settings/program_view_settings.hpp"
#include "views/find_text_dialog.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_page.hpp"

#include <ihandler.hpp>
#include <imenu.hpp>

// Carries a search from the request to the highlighted hit. findNext copies the text to the heap
// and posts it with the find event; the handler takes that copy over, frees it when done and calls
// onFind, which searches and moves the selection. The optional findText_ is shared by all the
// steps: while it is unset, findNext only beeps and onFind declines the event. The handler keeps a
// reference to the view, so it must be detached before the view goes.
class ProgramViewWindow::FindEventHandler : public IHandler {
public:
  explicit FindEventHandler(ProgramViewWindow &view) : view_(view) {}
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() != FindTextDialog::findEvent)
      return false;
    // The sender made the text for us.
    std::unique_ptr<std::string> text(reinterpret_cast<std::string *>(event.parameter1()));
    // Starts as not found; onFind sets 0 only for a hit.
    long result = 1;
    const bool handled =
        view_.onFind(text ? *text : std::string(), event.parameter2() != 0, result);
    event.setResult(result);
    return handled;
  }

private:
  ProgramViewWindow &view_;
};

void ProgramViewWindow::attachFindHandler() {
  findHandler_ = std::make_unique<FindEventHandler>(*this);
  findHandler_->handleEventsFor(this);
}

void ProgramViewWindow::detachFindHandler() {
  if (findHandler_)
    findHandler_->stopHandlingEventsFor(this);
}

// The starting text is chosen in rising priority: the last search text, then the current
// selection, then the dialog manager's own text if it is not empty.
void ProgramViewWindow::openFindDialog() {
  if (!findText_)
    findText_.emplace();
  SourceTextPage *current = page(currentFile_);
  if (current != nullptr && current->control().selectionLine != -1)
    findText_ = current->control().selectionText;
  DialogManager *dialogs = services().dialogManager();
  if (dialogs == nullptr)
    return;
  if (!dialogs->viewDialogText.empty())
    findText_ = dialogs->viewDialogText;
  dialogs->openProgramViewDialog16420(IWindow::desktopWindow(), this, *findText_);
  findText_ = dialogs->viewDialogText;
  // An empty text is turned back into no text, so that a later findNext beeps instead of searching
  // for nothing.
  if (findText_->empty())
    findText_.reset();
}

void ProgramViewWindow::findNext() {
  if (!findText_) {
    beep();
    return;
  }
  const ProgramViewSettings *settings = sharedProgramViewSettings(services());
  const bool matchCase = settings != nullptr && settings->findOption != 0;
  // The event outlives this call, so it carries its own heap copy; release gives up ownership here
  // and the handler takes it up again.
  auto text = std::make_unique<std::string>(*findText_);
  postEvent(FindTextDialog::findEvent, reinterpret_cast<unsigned long>(text.release()),
            matchCase ? 1 : 0);
}

void ProgramViewWindow::findSelection() {
  if (!findText_)
    findText_.emplace();
  if (SourceTextPage *current = page(currentFile_)) {
    SourceTextControl &text = current->control();
    findText_ = text.selectionText;
    // The search takes the cursor line as one of its inputs, so the cursor is put on the
    // selection's line before the event is posted.
    if (text.selectionLine != -1)
      text.setCursorLine(text.selectionLine);
  }
  findNext();
}

// The return value says whether the event was handled, while result says whether the text was
// found: 0 for a hit, 1 otherwise.
bool ProgramViewWindow::onFind(const std::string &text, bool matchCase, long &result) {
  result = 1;
  if (!findText_)
    return false;
  findText_ = text;
  SourceTextPage *current = page(currentFile_);
  if (current == nullptr)
    return true;
  SourceTextControl &control = current->control();
  SourceTextLayout &layout = control.layout();
  ViewTK::Search request;
  // Lines count from 1 and the request is unsigned, so unset or negative values are raised before
  // the casts.
  request.cursorLine = static_cast<uint32_t>(std::max(layout.cursorLine, 1));
  request.selectionLine = control.selectionLine;
  request.selectionStart = static_cast<uint32_t>(std::max(control.selectionStart, 0));
  request.prefixLength = static_cast<uint32_t>(layout.prefixLength);
  request.lastLine = static_cast<uint32_t>(layout.maxLine);
  request.firstVisible = static_cast<uint32_t>(std::max(layout.firstLine, 1));
  request.lastVisible = static_cast<uint32_t>(std::max(layout.lastLine, 1));
  request.text = text;
  request.matchCase = matchCase;
  uint32_t foundLine = 0, foundColumn = 0;
  control.viewTK().search(control.key(), request, foundLine, foundColumn);
  // The earlier hit goes, drawn plain again.
  const int32_t previous = control.selectionLine;
  // The old selection is cleared before its line is redrawn, or the line would be painted
  // highlighted again. The search request already holds the old position.
  control.selectionLine = control.selectionStart = control.selectionEnd = -1;
  control.selectionText.clear();
  if (previous != -1 && layout.lineVisible(previous))
    control.redrawLine(previous);
  if (foundLine == 0)
    return true;
  result = 0;
  const auto line = static_cast<int32_t>(foundLine);
  const auto column = static_cast<int32_t>(foundColumn);
  const auto length = static_cast<int32_t>(text.size());
  // Taken before the cursor moves, because the move can scroll the line into view.
  const bool wasVisible = layout.lineVisible(line);
  control.selectionLine = line;
  // The hit's column does not count the prefix, but the selection does: column 5 with a prefix of
  // 8 and a text of 3 characters selects from 13 up to 16.
  control.selectionStart = column + layout.prefixLength;
  control.selectionEnd = control.selectionStart + length;
  control.moveCursorTo(line, true, false);
  current->verticalBar().moveScrollBoxTo(layout.firstLine / current->verticalScale());
  control.makeSelectionText();
  if (!wasVisible) {
    control.moveCursorTo(line, true, false);
    current->verticalBar().moveScrollBoxTo(layout.firstLine / current->verticalScale());
  }
  // One column before the hit is shown too, unless that falls below the smallest column: column 5
  // and length 3 ask for 4 to 7.
  layout.showColumns(std::max(column - 1, layout.minColumn), column + length - 1);
  current->horizontalBar().moveScrollBoxTo(layout.firstColumn / current->horizontalScale());
  // One repaint shows the hit, a scroll of either kind included.
  control.repaintText();
  control.repaintPrefixes();
  if (menuBar_)
    menuBar_->enableItem(findNextItem);
  return true;
}
