// A program view's source pages: on a notebook with a tab per file, or one
// at a time on a single-cell canvas; and the user turning a notebook page.
#include "program_view_handlers.hpp"

#include "services/error_reporting.hpp"
#include "settings/program_view_settings.hpp"
#include "views/source_text_page.hpp"

#include <icontrol.hpp>
#include <imenu.hpp>

#include <algorithm>

// Builds one page per source file and keeps the pages in pages_ while their parent changes between
// a notebook and a canvas. notebookPages_ maps a file index to its notebook tab and must match the
// notebook, because page turns are translated through it in both directions. currentFile_ names
// the page in front in either form. Switching forms moves the existing pages instead of making new
// ones, then shows the old location again.
void ProgramViewWindow::sizeNotebookTabs() {
  // With a "0" 8 wide and a character height of 16, a tab becomes 12 * 8 + 8 = 104 wide and 16 + 8
  // = 24 high.
  notebook_->setMajorTabSize(ISize(12 * font_.textWidth("0") + 8, font_.charHeight() + 8));
  notebook_->setMinorTabSize(ISize(0, 0));
}

void ProgramViewWindow::createPages() {
  IWindow *parent = nullptr;
  ISize size;
  if (notebookFlag_ != 0) {
    notebook_ = std::make_unique<INotebook>(notebookId, this, this);
    notebook_->setFont(font_);
    sizeNotebookTabs();
    setClient(notebook_.get());
    size = notebook_->pageSize();
    menuBar_->checkItem(notebookItem);
    parent = notebook_.get();
  } else {
    canvas_ = std::make_unique<Canvas>(*this);
    setClient(canvas_.get());
    size = clientRect().size();
    parent = canvas_.get();
  }
  // On a notebook the pages are all shown and the notebook picks the visible one; on the canvas
  // every page but the current one must be hidden, since they share one area.
  for (uint32_t index = 0; index < fileCount_; ++index) {
    auto page = std::make_unique<SourceTextPage>(*this, parent, size, index, 0);
    if (notebook_) {
      const unsigned long tab = notebook_->addLastPage(INotebook::PageSettings(), page.get());
      notebook_->setTabText(tab, viewTK_.fileName(page->control().key()).fileName.c_str());
      notebookPages_[index] = tab;
      page->show();
    } else if (index != currentFile_) {
      page->hide();
    }
    pages_[index] = std::move(page);
  }
}

void ProgramViewWindow::toggleNotebook() {
  SourceTextPage *front = page(currentFile_);
  // Taken before the pages move, so that the final showLocation() can bring back the same file and
  // cursor line.
  const ThreadViewLocation shown{
      currentFile_,
      static_cast<uint32_t>(front != nullptr ? front->control().layout().cursorLine : 0),
      viewNumber()};
  ProgramViewSettings *settings = sharedProgramViewSettings(services());
  if (notebook_) {
    canvas_ = std::make_unique<Canvas>(*this);
    notebookFlag_ = 0;
    // The handler is detached before the pages are taken out, so none of the notebook's events
    // during the move reach it.
    pageHandler_->stopHandlingEventsFor(notebook_.get());
    for (const auto &[index, each] : pages_) {
      // The notebook lets go of the page before it moves, so it never lays
      // the page out again.
      IStaticText placeholder(placeholderId, notebook_.get(), notebook_.get());
      notebook_->setWindow(notebookPages_[index], &placeholder);
      each->setParent(*canvas_);
      each->show(index == currentFile_);
      notebook_->setWindow(notebookPages_[index], nullptr);
    }
    // The canvas becomes the client before the notebook is destroyed, so the window is never left
    // with a deleted client. By now the pages are children of the canvas and survive the notebook.
    setClient(canvas_.get());
    notebook_->removeAllPages();
    notebook_.reset();
    notebookPages_.clear();
    menuBar_->uncheckItem(notebookItem);
    if (settings != nullptr)
      settings->notebookDefault = 0;
  } else {
    notebookFlag_ = 1;
    menuBar_->checkItem(notebookItem);
    if (settings != nullptr)
      settings->notebookDefault = 1;
    notebook_ = std::make_unique<INotebook>(notebookId, this, this);
    notebook_->setFont(font_);
    sizeNotebookTabs();
    for (const auto &[index, each] : pages_) {
      each->setParent(*notebook_);
      const unsigned long tab = notebook_->addLastPage(INotebook::PageSettings(), each.get());
      notebook_->setTabText(tab, viewTK_.fileName(each->control().key()).fileName.c_str());
      notebookPages_[index] = tab;
    }
    setClient(notebook_.get());
    canvas_.reset();
    // Attached only after the pages are added and the notebook is the client, so the handler sees
    // no events from building it.
    pageHandler_->handleEventsFor(notebook_.get());
  }
  showLocation(&shown, false);
  updateTitle();
}

// Returns true when the turn was refused and undone, false when it was accepted or the page is not
// one of this view's.
bool ProgramViewWindow::onPageSelected(unsigned long notebookPage) {
  // The turn back after a refusal comes here again and is taken as it is.
  static bool turningBack = false;
  const auto found =
      std::find_if(notebookPages_.begin(), notebookPages_.end(),
                   [notebookPage](const auto &entry) { return entry.second == notebookPage; });
  if (found == notebookPages_.end())
    return false;
  const uint32_t shownBefore = currentFile_;
  // Turning back makes the notebook report a page once more. Example: file 0 is shown, the user
  // turns to file 1, which cannot be verified; the second call finds file 0, sets currentFile_
  // back to 0 and clears turningBack.
  const auto turnBack = [this, shownBefore] {
    turningBack = true;
    notebook_->turnToPage(notebookPages_[shownBefore]);
  };
  if (services().isRequestPending() && !turningBack) {
    beep();
    turnBack();
    return true;
  }
  // Set before the check, because ensureSourceVerified() builds its key from currentFile_.
  currentFile_ = found->first;
  // The user may be asked where the file is.
  if (!turningBack && !ensureSourceVerified()) {
    turnBack();
    showWarningMessage(17601, this, false);
    return true;
  }
  if (SourceTextPage *shown = page(currentFile_)) {
    shown->control().reloadMetrics();
    shown->updateScrollBars();
  }
  focusSourceText();
  turningBack = false;
  return false;
}
