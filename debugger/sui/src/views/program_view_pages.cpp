// A program view's source pages: which one is in front, the cursor on a
// location, a source file that must be found or named first, a file read
// again after its name changed, and the thread's stop.
#include "model/breakpoint_list.hpp"
#include "model/debuggee_part.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "program_view_dialogs.hpp"
#include "services/error_reporting.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_page.hpp"

#include <inotebk.hpp>

namespace {

// The attribute bit of a source file that may be read without a name.
constexpr uint8_t kNameMayBeEmpty = 0x04;

} // namespace

// A null location means the place where the thread stopped, if that lies in this view's part.
// False means that the file has no page or its source could not be verified; the cursor then stays
// where it was.
bool ProgramViewWindow::showLocation(const ThreadViewLocation *where, bool forceScroll) {
  ThreadViewLocation own;
  uint16_t stoppedIn = 0;
  if (where == nullptr) {
    // Elsewhere, the first file from its start.
    if (!stopLocation(own, stoppedIn) || stoppedIn != partId())
      own = ThreadViewLocation{0, 0, viewNumber()};
    where = &own;
  }
  SourceTextPage *shown = page(where->fileIndex);
  if (shown == nullptr)
    return false;
  SourceTextControl &text = shown->control();
  text.reloadMetrics();
  shown->updateScrollBars();
  if (!showSourcePage(where->fileIndex))
    return false;
  // Comes after the page is in front and its metrics are loaded, as the cursor is placed in the
  // page's current layout.
  text.moveCursorTo(int32_t(where->line), true, forceScroll);
  shown->updateScrollBars();
  if (notebook_)
    updateTitle();
  return true;
}

// Brings a file's page to the front, asking for the source file if it must. On false the page
// shown before is still the current one.
bool ProgramViewWindow::showSourcePage(uint32_t fileIndex) {
  SourceTextPage *shown = page(fileIndex);
  if (shown == nullptr)
    return false;
  const uint32_t previous = currentFile_;
  // ensureSourceVerified() checks whatever currentFile_ names, so the new index goes in first and
  // the previous one is put back on failure.
  currentFile_ = fileIndex;
  if (!ensureSourceVerified()) {
    currentFile_ = previous;
    return false;
  }
  if (notebook_) {
    // Notebook page I holds file index I.
    notebook_->turnToPage(notebookPages_[fileIndex]);
  } else {
    // One page at a time fills the canvas; the others stay hidden in it.
    if (previous != fileIndex)
      if (SourceTextPage *old = page(previous))
        old->hide();
    // The page is resized here because a hidden page may still have the size of an earlier window.
    if (const IWindow *cell = client()) {
      const ISize area = cell->size();
      shown->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(area.width(), area.height())));
    }
    shown->layoutChildren(shown->size(), 0);
    shown->show();
    updateTitle();
  }
  shown->control().reloadMetrics();
  shown->updateScrollBars();
  return true;
}

// Works on the file in currentFile_ and may open a dialog, so callers must have set that index
// first and be ready for a wait.
bool ProgramViewWindow::ensureSourceVerified() {
  const ViewKey key{partId(), currentFile_, viewNumber()};
  if (viewTK_.verifyView(key))
    return true;
  // Asks again after each name that does not verify. The loop ends with true once the view
  // verifies, or with false when there is no name to ask about, the prompt fails, or the user
  // cancels where a name is required.
  for (;;) {
    std::string name = viewTK_.fileName(key).fileName;
    const uint8_t attributes = viewTK_.viewAttributes(key);
    // Nothing to ask the user about.
    if (name.empty())
      return false;
    bool cancelled = false;
    if (!promptForSourceFileName(services(), this, name, cancelled))
      return false;
    // Cancelling is accepted only with the attribute bit set: attributes of 0x06 contain 0x04, so
    // the name is emptied and the view verified without one; with 0x02 the answer is false.
    if (!cancelled)
      viewTK_.setFileName(key, name);
    else if ((attributes & kNameMayBeEmpty) != 0)
      viewTK_.setFileName(key, std::string());
    else
      return false;
    if (viewTK_.verifyView(key))
      return true;
  }
}

std::string ProgramViewWindow::sourceFileName(uint32_t fileIndex) {
  return viewTK_.fileName({partId(), fileIndex, viewNumber()}).fileName;
}

// The first page with exactly this name is taken and the search ends there, even if showing it
// fails with a beep. A name that no page has is ignored.
void ProgramViewWindow::showSourceFileNamed(const std::string &name) {
  for (const auto &[index, held] : pages_) {
    if (viewTK_.fileName(held->control().key()).fileName != name)
      continue;
    if (showSourcePage(index)) {
      held->control().reloadMetrics();
      held->updateScrollBars();
    } else {
      beep();
    }
    return;
  }
}

// Only the file in front is read again; a call for another index does nothing.
void ProgramViewWindow::reloadSourceFile(uint32_t fileIndex) {
  if (fileIndex != currentFile_)
    return;
  SourceTextPage *reloaded = page(fileIndex);
  if (reloaded == nullptr)
    return;
  SourceTextControl &text = reloaded->control();
  const SourceTextLayout &layout = text.layout();
  const ViewTK::Bounds bounds{uint32_t(layout.minLine), uint32_t(layout.maxLine)};
  if (!text.viewTK().fetchLines(text.key(), bounds, uint32_t(std::max(layout.firstLine, 1)),
                                uint32_t(std::max(layout.lastLine, 1)), readyFlag()))
    beep();
  text.clearSelection();
  text.reloadMetrics();
  reloaded->layoutChildren(reloaded->size(), 0);
  reloaded->updateScrollBars();
  text.repaintText();
  text.repaintPrefixes();
  reloaded->updateScrollBars();
}

bool ProgramViewWindow::renameSourceFile(const std::string &name) {
  SourceTextPage *front = page(currentFile_);
  if (front == nullptr || !viewTK_.setFileName(front->control().key(), name))
    return false;
  // Views are told only once the new name has been accepted, so a refused name causes no reload.
  part().notifyViews(currentFile_);
  return true;
}

bool ProgramViewWindow::showThreadLocation() {
  ThreadViewLocation where;
  uint16_t stoppedIn = 0;
  if (!stopLocation(where, stoppedIn))
    where = ThreadViewLocation{0, 0, viewNumber()};
  // When the file is already in front, only the execution line moves and no page is turned or
  // verified. Otherwise showLocation() brings up the page first.
  if (where.fileIndex == currentFile_)
    if (SourceTextPage *front = page(currentFile_)) {
      front->control().showExecutionLine(int32_t(where.line));
      front->updateScrollBars();
      return true;
    }
  return showLocation(&where, false);
}

ViewLineLocation ProgramViewWindow::lineLocation(int32_t line, uint32_t fileIndex) const {
  return ViewLineLocation{partId(), fileIndex, viewNumber(), uint32_t(line)};
}

int ProgramViewWindow::lineBreakpointState(int32_t line, uint32_t fileIndex) const {
  return breakpointState(lineLocation(line, fileIndex));
}

// Does nothing for a null location, a file that is not in front, or a line outside the text held
// at the moment, so callers may pass a location unchecked.
void ProgramViewWindow::redrawHeldLine(const ThreadViewLocation *where) {
  if (where == nullptr || where->fileIndex != currentFile_)
    return;
  SourceTextPage *front = page(currentFile_);
  if (front == nullptr)
    return;
  SourceTextControl &text = front->control();
  if (text.viewTK().holdsLines(text.key(), where->line, where->line))
    text.redrawLine(int32_t(where->line));
}
