// The compile-options dialog.
#include "options_dialog.hpp"
#include "page_debug.hpp"
#include "page_execution.hpp"
#include "page_listing.hpp"
#include "page_output.hpp"
#include "page_processing.hpp"
#include "page_semantic.hpp"
#include "page_subsystem.hpp"
#include "page_syntax.hpp"
#include "page_system.hpp"
#include "ph_act_options_util.hpp"

#include <windows.h>

#include <cstring>
#include <iterator>

namespace orxvcopt {

namespace {
// The pages in notebook order: tab and status texts.
// The view-port id is the page's user data.
struct PageText {
  unsigned long tab, status, viewPort;
};
// Row i describes notebook position i. A nonzero viewPort must equal a windowId handled in
// createPage, as 4499 in row 3 equals VPPDebug::windowId. Row 0 has 0 because the constructor
// makes that page itself, which also makes select() pass over it.
constexpr PageText kPages[PhOptsOptionsDialog::pageCount] = {
    {1251, 1253, 0},    {1451, 1453, 1399}, {4551, 4553, 2499},
    {6551, 6553, 4499}, {5651, 5653, 5599}, {6301, 6303, 6499},
    {6801, 6803, 6999}, {7501, 7503, 7699}, {8102, 8104, 8999}};

// The page is held as an OptionsPage from here on; the virtual destructor there lets the base
// pointer destroy the view port together with its canvas.
template <typename ViewPort>
std::unique_ptr<OptionsPage> make(unsigned long id, INotebook *notebook) {
  return std::make_unique<ViewPort>(id, notebook);
}
} // namespace

// Both blocks stay the caller's and are kept as plain pointers, so they must outlive the dialog. A
// null title or project becomes an empty string.
PhOptsOptionsDialog::PhOptsOptionsDialog(COBOL_OPTIONS *defaultBlock, COBOL_OPTIONS *block,
                                         const char *title, const char *project, IWindow *owner)
    : IFrameWindow(2, IWindow::desktopWindow(), owner, IRectangle(), IFrameWindow::defaultStyle,
                   title != nullptr ? title : ""),
      pDefaultOptions(defaultBlock), pOptions(block), sProject(project != nullptr ? project : "") {
  buttons_ = std::make_unique<orxvopt::ButtonRow>(this, resourceText);
  notebook_ = std::make_unique<INotebook>(9, this, this);
  help_ = std::make_unique<IHelpWindow>(700, this, resourceText(710).str().c_str());
  help_->setHelpLibraries("ORXICCOD.HLP");
  help_->setAssociatedWindow(this);
  setClient(notebook_.get());
  // Made before the loop because the first notebook page is added with its window already in
  // place. The other positions get a null window until select() fills them.
  pages_[0] = make<VPPSyntax>(VPPSyntax::windowId, notebook_.get());
  for (size_t i = 0; i < std::size(kPages); ++i) {
    pageIds_[i] =
        notebook_->addLastPage(INotebook::PageSettings(resourceText(kPages[i].tab).str().c_str()),
                               i == 0 ? &pages_[0]->window() : nullptr);
    userData_[i] = kPages[i].viewPort;
  }
  sizeTabs();
  const std::string view = resourceText(110).str();
  // With title A and view text B the caption becomes "A - B"; a null title gives just "B". An
  // empty view text leaves the caption passed to the base class.
  if (!view.empty())
    setTitle(((title != nullptr ? std::string(title) + " - " : std::string()) + view).c_str());
  // Only the Syntax page exists now, and make() does not load it, so this call gives it its first
  // values.
  RefreshOptions(pOptions);
  ICommandHandler::handleEventsFor(this);
  IFrameHandler::handleEventsFor(this);
  IHelpHandler::handleEventsFor(this);
  IPageHandler::handleEventsFor(notebook_.get());
}

// Members are destroyed in reverse order of declaration, so pages_ would go before notebook_. The
// handlers are also taken off here, while the notebook still exists.
PhOptsOptionsDialog::~PhOptsOptionsDialog() {
  // The notebook lets go of the pages before they go.
  for (unsigned long id : pageIds_)
    notebook_->setWindow(id, nullptr);
  IPageHandler::stopHandlingEventsFor(notebook_.get());
  IHelpHandler::stopHandlingEventsFor(this);
  IFrameHandler::stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(this);
}

// The tabs are as wide as all tab texts side by side, each with a blank.
void PhOptsOptionsDialog::sizeTabs() {
  std::string joined;
  for (const PageText &page : kPages)
    joined += resourceText(page.tab).str() + " ";
  const IFont font = notebook_->font();
  // The 40 and 15 are added once to the whole text: a joined width of 600 and a character height
  // of 16 give tabs of 640 by 31.
  const ISize size(font.textWidth(joined) + 40, font.charHeight() + 15);
  notebook_->setMajorTabSize(size).setMinorTabSize(size);
}

// Pages never created keep the block's fields as they are.
void PhOptsOptionsDialog::SaveOptions() {
  // With the defaults showing, pages never opened must save defaults too, so the default block is
  // copied first. The created pages then write their own values over it; the other order would
  // lose edits made after Defaults was pressed.
  if (bShowDefaults != 0)
    std::memcpy(pOptions, pDefaultOptions, kOptionsSize);
  for (const auto &page : pages_)
    if (page)
      page->SaveOptions(pOptions);
}

// Pages not made yet are skipped without loss, because createPage loads each one from the block
// shown at that moment.
void PhOptsOptionsDialog::RefreshOptions(COBOL_OPTIONS *block) {
  for (const auto &page : pages_)
    if (page)
      page->RefreshOptions(block);
}

std::unique_ptr<OptionsPage> PhOptsOptionsDialog::createPage(unsigned long userData) {
  std::unique_ptr<OptionsPage> made;
  switch (userData) {
  case VPPListing::windowId:
    made = make<VPPListing>(userData, notebook_.get());
    break;
  case VPPProcessing::windowId:
    made = make<VPPProcessing>(userData, notebook_.get());
    break;
  case VPSubsystem::windowId:
    made = make<VPSubsystem>(userData, notebook_.get());
    break;
  case VPPDebug::windowId:
    made = make<VPPDebug>(userData, notebook_.get());
    break;
  case VPPExecution::windowId:
    made = make<VPPExecution>(userData, notebook_.get());
    break;
  case VPPOutput::windowId:
    made = make<VPPOutput>(userData, notebook_.get());
    break;
  case VPPSystem::windowId:
    made = make<VPPSystem>(userData, notebook_.get());
    break;
  case VPPSemantic::windowId:
    made = make<VPPSemantic>(userData, notebook_.get());
    break;
  default:
    // select() takes null as no page and leaves the position untouched.
    return nullptr;
  }
  // A page first opened after Defaults was pressed has to show the same block as the pages already
  // there.
  made->RefreshOptions(bShowDefaults != 0 ? pDefaultOptions : pOptions);
  const IRectangle area = notebook_->pageRect();
  made->window().moveSizeTo(
      IRectangle(IPoint(), IPoint(area.size().width(), area.size().height())));
  return made;
}

// The casts wrap a negative coordinate modulo 2^32, so an x of -5 is stored as 4294967291.
void PhOptsOptionsDialog::storeGeometry() {
  const IRectangle place = rect();
  pOptions->ulX = static_cast<uint32_t>(place.minPoint().x());
  pOptions->ulY = static_cast<uint32_t>(place.minPoint().y());
  pOptions->ulWidth = static_cast<uint32_t>(place.size().width());
  pOptions->ulHeight = static_cast<uint32_t>(place.size().height());
}

void PhOptsOptionsDialog::close(int result) {
  dismissed_ = result;
  dismiss(result);
}

bool PhOptsOptionsDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case ok:
    SaveOptions();
    // Follows SaveOptions, whose copy of the default block could otherwise replace the geometry
    // just stored.
    storeGeometry();
    if (CheckOptions() == 0)
      close(ok);
    return true;
  case reset:
    // Pages write to the block only in SaveOptions, so pOptions still has the values from before
    // the edits and reloading it drops them.
    bShowDefaults = 0;
    RefreshOptions(pOptions);
    return true;
  case defaults:
    bShowDefaults = 1;
    RefreshOptions(pDefaultOptions);
    return true;
  case cancel:
    // Cancel keeps the window's place and size but saves no options.
    storeGeometry();
    close(cancel);
    return true;
  case help:
    help_->show(IHelpWindow::general);
    return true;
  case 8013:
  case 8023:
    // The Subsystem page's option-window buttons: their commands come to the frame.
    if (pages_[8]) {
      // The cast is valid only while the Subsystem page has position 8 in kPages; moving its row
      // means changing this index. Before that page is created the command is passed on instead.
      static_cast<VPSubsystem &>(*pages_[8]).page().sendEvent(WM_COMMAND, event.commandId(), 0);
      return true;
    }
    return false;
  default:
    return false;
  }
}

// The system menu's close saves like OK but keeps the stored geometry.
bool PhOptsOptionsDialog::closed(IFrameEvent &) {
  SaveOptions();
  if (CheckOptions() == 0)
    close(ok);
  return true;
}

// Makes a page the first time its tab is selected. Clearing userData_ afterwards ensures later
// selections reuse it; if createPage returns null the id stays, and the next selection tries
// again.
bool PhOptsOptionsDialog::select(IPageSelectEvent &event) {
  for (size_t i = 0; i < pageIds_.size(); ++i) {
    if (pageIds_[i] != event.pageHandle() || userData_[i] == 0)
      continue;
    std::unique_ptr<OptionsPage> made = createPage(userData_[i]);
    if (made) {
      notebook_->setWindow(pageIds_[i], &made->window());
      userData_[i] = 0;
      // Moving the pointer does not move the page, so the window address given to the notebook
      // above stays valid.
      pages_[i] = std::move(made);
    }
  }
  return false;
}

bool PhOptsOptionsDialog::keysHelpId(IEvent &event) {
  event.setResult(keysHelpPanel);
  return true;
}

} // namespace orxvcopt
