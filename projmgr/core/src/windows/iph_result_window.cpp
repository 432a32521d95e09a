#include "iph_result_window.hpp"

#include "dezoviru_global.hpp"
#include "iph_output.hpp"
#include "mmake_batch.hpp"
#include "mmake_window.hpp"

#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <ihelp.hpp>
#include <imsgbox.hpp>
#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {
constexpr IPH_ULONG keepQuestion = 11035;
constexpr IPH_ULONG discardQuestion = 11036;
constexpr IPH_ULONG resultQuestionTitle = 11050;
constexpr unsigned long helpPanel = 4070;
// Posted after a key, once the page has taken it.
constexpr unsigned long recheckCommand = 0x7F37;

// The average character width of FONT in pixels, measured in WINDOW.
long averageCharWidth(HWND window, const IFont &font) {
  HDC dc = GetDC(window);
  if (dc == nullptr)
    return 0;
  HFONT handle = CreateFontA(static_cast<int>(font.pixelHeight()), 0, 0, 0,
                             font.isBold() ? 700 : 400, font.isItalic(), font.isUnderscore(),
                             font.isStrikeout(), 0, 0, 0, 0, 0, font.name().c_str());
  HGDIOBJ old = handle != nullptr ? SelectObject(dc, handle) : nullptr;
  TEXTMETRICA metrics{};
  const long width = GetTextMetricsA(dc, &metrics) ? metrics.tmAveCharWidth : 0;
  if (handle != nullptr) {
    SelectObject(dc, old);
    DeleteObject(handle);
  }
  ReleaseDC(window, dc);
  return width;
}
} // namespace

long IPHResultWindow::tabWidth(unsigned long length, long averageWidth) {
  return static_cast<long>(static_cast<double>(length) * static_cast<double>(averageWidth) * 1.3);
}

IPHResultWindow::IPHResultWindow(unsigned long id, IWindow *owner, _DEZOVIRU_GLOBAL *global,
                                 const char *viewText, _IPHOUT_TARGETS_OFFSETS *targets)
    : IFrameWindow(id, desktopWindow(), owner, IRectangle(IPoint(0, 0), IPoint(860, 480))),
      resources_(resourceFileName()), placement_("IPHMMake", "PBResults", this),
      client_(clientId, this, this), label_(labelId, &client_, &client_),
      targets_(targetsId, &client_, &client_), keep_(keepId, &client_, &client_),
      discard_(discardId, &client_, &client_), help_(helpId, &client_, &client_),
      notebook_(notebookId, &client_, &client_, IRectangle()), global_(global), owner_(owner),
      targetList_(targets), closeHandler_(this) {
  IPHTrace trace("IPHResultWindow::IPHResultWindow()", 2, "");
  IString title = resources_.loadString(id);
  if (viewText != nullptr && *viewText != '\0')
    title += IString(" - ") + viewText;
  setTitle(title.data());
  setClient(&client_);
  label_.setText(resources_.loadString(targetsId).data());
  for (IPushButton *pushButton : {&keep_, &discard_, &help_})
    pushButton->setText(resources_.loadString(pushButton->id()).data());

  // The makefile is read in the notebook: it is wide enough for a line of
  // commands and grows with the window, as the target list does. The list
  // gives the height of both (the notebook's reaches the buttons' row, which
  // a taller notebook would stretch).
  const long average = std::max(4L, averageCharWidth(notebook_.handle(), notebook_.font()));
  targets_.setMinimumSize(ISize(24 * average, 18 * IListBox::itemHeight + 2));
  notebook_.setMinimumSize(ISize(64 * average, 1));
  client_.addToCell(&label_, 2, 2, 6, 1)
      .addToCell(&targets_, 2, 4, 6, 2)
      .addToCell(&keep_, 2, 7)
      .addToCell(&discard_, 4, 7)
      .addToCell(&help_, 6, 7)
      .addToCell(&notebook_, 9, 2, 2, 6);
  client_.setColumnWidth(1, 10).setColumnWidth(8, 10);
  client_.setRowHeight(1, 10).setRowHeight(7, 10).setRowHeight(11, 10);
  client_.setColumnWidth(11, 10);
  client_.setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), true);
  client_.setColumnWidth(10, IMultiCellCanvas::defaultCell().width(), true);
  client_.setRowHeight(5, IMultiCellCanvas::defaultCell().height(), true);

  ISelectHandler::handleEventsFor(&targets_);
  IKeyboardHandler::handleEventsFor(&notebook_);
  ICommandHandler::handleEventsFor(this);
  closeHandler_.handleEventsFor(this);

  IPHOutput *output = global_ != nullptr ? global_->output : nullptr;
  if (output != nullptr && output->makefileText.length() != 0)
    makefilePage_ =
        addPage(makefilePageId, output->makefileText, global_->makefileName, makefileHandle_);
  if (output != nullptr && dependencyWanted())
    dependencyPage_ = addPage(dependencyPageId, output->dependencyText, global_->dependencyFileName,
                              dependencyHandle_);
  for (_IPHOUT_TARGETS_OFFSETS *entry = targetList_; entry != nullptr; entry = entry->pNext) {
    if (entry->ulLine == 0)
      continue;
    // Named as the file system names it.
    std::string name = entry->pTarget.str();
    std::replace(name.begin(), name.end(), '\\', '/');
    targets_.addAsLast(name.c_str());
    targets_.setItemHandle(targets_.count() - 1, reinterpret_cast<unsigned long>(entry));
  }
  if (output != nullptr)
    output->changed = 0;
  discard_.disable();
  placement_.restore();
  show();
}

IPHResultWindow::~IPHResultWindow() {
  IPHTrace trace("IPHResultWindow::~IPHResultWindow()", 2, "");
  closeHandler_.stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(this);
  IKeyboardHandler::stopHandlingEventsFor(&notebook_);
  for (IPHNotebookPage *page : {makefilePage_, dependencyPage_})
    if (page != nullptr)
      IKeyboardHandler::stopHandlingEventsFor(page);
  ISelectHandler::stopHandlingEventsFor(&targets_);
}

IPushButton &IPHResultWindow::button(unsigned long id) {
  return id == keepId ? keep_ : id == discardId ? discard_ : help_;
}

bool IPHResultWindow::dependencyWanted() const {
  const auto *frontEnd = dynamic_cast<const IPHMMake *>(owner_);
  return frontEnd != nullptr && frontEnd->getOptions().genDepFile == IPHOptionOn;
}

IPHNotebookPage *IPHResultWindow::addPage(unsigned long id, const IString &text,
                                          const char *tabText, unsigned long &pageHandle) {
  auto page = std::make_unique<IPHNotebookPage>(&notebook_, id, text.data());
  IPHNotebookPage *shown = page.get();
  const std::string tab = tabText != nullptr ? tabText : "";
  if (!tab.empty()) {
    const IFont font = notebook_.font();
    notebook_.setMajorTabSize(
        ISize(tabWidth(tab.size(), averageCharWidth(notebook_.handle(), font)),
              2 * std::labs(font.pixelHeight())));
  }
  pageHandle = notebook_.addLastPage(INotebook::PageSettings(tab.c_str()), std::move(page));
  shown->resetChangedFlag();
  shown->setCursorLinePosition(0);
  shown->setTop(0);
  // Keys typed in a page decide the discard button.
  IKeyboardHandler::handleEventsFor(shown);
  return shown;
}

bool IPHResultWindow::takePageChanges() {
  bool any = false;
  for (IPHNotebookPage *page : {makefilePage_, dependencyPage_}) {
    if (page == nullptr || !page->isChanged())
      continue;
    page->resetChangedFlag();
    any = true;
  }
  if (any && global_->output != nullptr)
    global_->output->changed = 1;
  return any;
}

void IPHResultWindow::recomputeTargets() {
  IPHOutput *output = global_->output;
  const IString makefile =
      makefilePage_ != nullptr ? makefilePage_->textWithLineFeeds() : IString();
  if (dependencyPage_ != nullptr) {
    const IString depends = dependencyPage_->textWithLineFeeds();
    output->updateTargetList(makefile.data(), static_cast<long>(makefile.length()), depends.data(),
                             static_cast<long>(depends.length()));
  } else {
    output->updateTargetList(makefile.data(), static_cast<long>(makefile.length()), nullptr, 0);
  }
}

bool IPHResultWindow::selected(ISelectEvent &event) {
  IPHTrace trace("IPHResultWindow::selected(ISelectEvent&)", 2, "");
  IListBox *list = event.listBox();
  if (list == nullptr || list->selection() == IListBox::noSelection)
    return false;
  if (takePageChanges())
    recomputeTargets();
  const auto *entry = reinterpret_cast<const _IPHOUT_TARGETS_OFFSETS *>(
      list->itemHandle(static_cast<unsigned long>(list->selection())));
  if (entry == nullptr)
    return false;
  IPHNotebookPage *page = entry->fInDepText != 0 ? dependencyPage_ : makefilePage_;
  const unsigned long handle = entry->fInDepText != 0 ? dependencyHandle_ : makefileHandle_;
  if (page == nullptr)
    return false;
  notebook_.turnToPage(handle);
  // The writer counts the line ends in front of the line; the page counts
  // lines from 0.
  page->setCursorLinePosition(entry->ulLine);
  page->setTop(entry->ulLine);
  return false;
}

bool IPHResultWindow::command(ICommandEvent &event) {
  IPHTrace trace("IPHResultWindow::command(ICommandEvent&)", 2, "");
  switch (event.commandId()) {
  case keepId:
    saveChanges();
    keepPlacement();
    dismiss(1);
    return true;
  case recheckCommand: {
    const bool changed = (global_->output != nullptr && global_->output->changed != 0) ||
                         (makefilePage_ != nullptr && makefilePage_->isChanged()) ||
                         (dependencyPage_ != nullptr && dependencyPage_->isChanged());
    discard_.enable(changed);
    return true;
  }
  case discardId: {
    bool discard = global_->preferences.noConfirm != 0;
    if (!discard) {
      IMessageBox box(this);
      box.setTitle(resources_.loadString(resultQuestionTitle).data());
      discard = box.show(resources_.loadString(discardQuestion).data(),
                         IMessageBox::yesNoButton | IMessageBox::warningIcon) == IMessageBox::yes;
    }
    if (discard) {
      for (IPHNotebookPage *page : {makefilePage_, dependencyPage_})
        if (page != nullptr)
          page->resetChangedFlag();
      if (global_->output != nullptr)
        global_->output->changed = 0;
      keepPlacement();
      dismiss(2);
    }
    return true;
  }
  case helpId:
    if (auto *window = dynamic_cast<IPHMMakeWindow *>(owner_);
        window != nullptr && window->helpWindow() != nullptr)
      window->helpWindow()->showPanel(helpPanel);
    return true;
  default:
    return false;
  }
}

void IPHResultWindow::keepPlacement() {
  try {
    placement_.save();
  } catch (IException &exception) {
    IPHTrace("IPHResultWindow::keepPlacement()", 2, "").write(exception);
  }
}

bool IPHResultWindow::key(IKeyboardEvent &) {
  PostMessageA(handle(), WM_COMMAND, recheckCommand, 0);
  return false;
}

bool IPHResultWindow::CloseHandler::closed(IFrameEvent &) {
  window_->saveChanges();
  window_->notebook_.removeAllPages();
  window_->makefilePage_ = nullptr;
  window_->dependencyPage_ = nullptr;
  return false;
}

void IPHResultWindow::saveChanges() {
  IPHTrace trace("IPHResultWindow::saveChanges()", 2, "");
  IPHOutput *output = global_->output;
  if (output == nullptr)
    return;
  takePageChanges();
  if (output->changed == 0)
    return;
  IMessageBox box(this);
  box.setTitle(resources_.loadString(resultQuestionTitle).data());
  if (box.show(resources_.loadString(keepQuestion).data(),
               IMessageBox::yesNoButton | IMessageBox::warningIcon) != IMessageBox::yes)
    return;
  if (output->makefileText.length() != 0 && makefilePage_ != nullptr)
    output->makefileText = makefilePage_->textWithLineFeeds();
  if (dependencyWanted() && dependencyPage_ != nullptr)
    output->dependencyText = dependencyPage_->textWithLineFeeds();
  recomputeTargets();
}
