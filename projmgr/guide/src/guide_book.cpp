// The guide frame, its buttons and its numbered step headings.
#include "guide_book.hpp"

#include "guide_page.hpp"
#include "guide_texts.hpp"

#include <iapp.hpp>
#include <icolor.hpp>
#include <idll.hpp>
#include <isysmenu.hpp>

// Builds the guide's frame window and keeps its buttons and headings in step with the notebook's
// top page. The constructor lays out the notebook over a row of buttons and then attaches the
// frame as a handler, so commands, keys and page selections arrive in command, virtualKeyPress and
// select. A page selection refreshes the buttons first and then writes the numbered heading.
// Adding or removing a page refreshes the buttons too, because Back and Next depend on which pages
// are first and last. Closing the frame and ending the application are separate paths, told apart
// by the flag closing_.
void GuideButton::setDefault(bool on) {
  style_ = on ? style_ | defaultButton : style_ & ~defaultButton;
  refresh();
}

GuideBook::GuideBook(unsigned long resourceId, IWindow *owner)
    : IFrameWindow(resourceId, IWindow::desktopWindow(), owner),
      buttonFont(guideText(6001).str(), 8) {
  // The frame's resources (its icon) from the language library.
  if (const IDynamicLinkLibrary *resources = guideLanguage())
    setIcon(resources->loadIcon(resourceId));
  // The canvas comes first because the buttons and the notebook are created as its children. It is
  // also declared before them in the class, so it is destroyed after them.
  canvas = std::make_unique<IMultiCellCanvas>(24500, this, this);
  cancelButton = std::make_unique<GuideButton>(cancelId, canvas.get(), canvas.get());
  nextButton = std::make_unique<GuideButton>(nextId, canvas.get(), canvas.get());
  backButton = std::make_unique<GuideButton>(backId, canvas.get(), canvas.get());
  helpButton = std::make_unique<GuideButton>(helpId, canvas.get(), canvas.get(), IRectangle(),
                                             IPushButton::helpButton | IControl::tabStop);
  finishButton = std::make_unique<GuideButton>(finishId, canvas.get(), canvas.get());
  notebook = std::make_unique<INotebook>(24501, canvas.get(), canvas.get());
  canvas->setBackgroundColor(IColor::paleGray);
  setClient(canvas.get());

  notebook->setMajorTabSize(ISize(150, 25));
  notebook->setMinorTabSize(ISize(0, 0));
  notebook->setBackgroundColor(IColor::paleGray);
  notebook->setFont(IFont(guideText(6002).str(), 8));

  const std::pair<GuideButton *, unsigned long> texts[] = {{cancelButton.get(), 24512},
                                                           {nextButton.get(), 24514},
                                                           {backButton.get(), 24516},
                                                           {helpButton.get(), 24518},
                                                           {finishButton.get(), 24520}};
  for (const auto &[control, text] : texts) {
    control->setText(guideText(text));
    control->setFont(buttonFont);
  }
  nextButton->setDefault(true);

  // The notebook spans columns 2 to 10 of row 1; the buttons take the even columns of row 3, and
  // the odd columns between them are gaps.
  canvas->addToCell(notebook.get(), 2, 1, 9, 1);
  canvas->addToCell(finishButton.get(), 10, 3);
  canvas->addToCell(cancelButton.get(), 8, 3);
  canvas->addToCell(helpButton.get(), 6, 3);
  canvas->addToCell(backButton.get(), 2, 3);
  canvas->addToCell(nextButton.get(), 4, 3);
  canvas->setColumnWidth(1, 5);
  canvas->setColumnWidth(3, 10);
  // Columns marked true take up spare width. As the gap after Next, this one keeps Back and Next
  // at the left and Help, Cancel and Finish at the right when the frame grows; row 1 does the same
  // for the height, so only the notebook gets taller.
  canvas->setColumnWidth(5, 100, true);
  canvas->setColumnWidth(7, 10);
  canvas->setColumnWidth(9, 10);
  canvas->setColumnWidth(11, 5);
  canvas->setRowHeight(1, 300, true);
  canvas->setRowHeight(2, 3);
  canvas->setRowHeight(4, 3);

  const ISize desktop = IWindow::desktopWindow()->size();
  const long width = 650, height = 450;
  const long x = static_cast<long>(desktop.width() / 2.0 - width / 2.0);
  const long y = static_cast<long>(desktop.height() / 2.0 - height / 2.0);
  // Centred on the desktop: at 1920 by 1080, x is 960 - 325 = 635 and y is 540 - 225 = 315, so the
  // rectangle runs from (635, 315) to (1285, 765).
  moveSizeTo(IRectangle(IPoint(x, y), IPoint(x + width, y + height)));

  ICommandHandler::handleEventsFor(this);
  systemCommands_.handleEventsFor(this);
  IKeyboardHandler::handleEventsFor(this);
  IPageHandler::handleEventsFor(notebook.get());
}

GuideBook::~GuideBook() {
  ICommandHandler::stopHandlingEventsFor(this);
  systemCommands_.stopHandlingEventsFor(this);
  IKeyboardHandler::stopHandlingEventsFor(this);
  // The page handler is detached before the pages are removed, so the removals can't call select
  // on a book that is being torn down.
  IPageHandler::stopHandlingEventsFor(notebook.get());
  notebook->removeAllPages();
}

unsigned long GuideBook::pageCount() const { return notebook->totalPages(); }

// The value returned is the notebook's handle for the page, not its position; removePage,
// turnToPage and stepPrefix take the same handle. The buttons are refreshed because a new last
// page can make Next usable again.
unsigned long GuideBook::addPage(GuidePage *page, unsigned long tabTextId, bool first) {
  const INotebook::PageSettings settings(guideText(tabTextId));
  const unsigned long handle =
      first ? notebook->addFirstPage(settings, page) : notebook->addLastPage(settings, page);
  updateButtons();
  return handle;
}

unsigned long GuideBook::addFirstPage(GuidePage *page, unsigned long tabTextId) {
  return addPage(page, tabTextId, true);
}

unsigned long GuideBook::addLastPage(GuidePage *page, unsigned long tabTextId) {
  return addPage(page, tabTextId, false);
}

void GuideBook::removePage(unsigned long page) {
  notebook->removePage(page);
  updateButtons();
}

void GuideBook::turnToPage(unsigned long page) {
  // The page on top already (the first page added is) is turned to all the
  // same: the book's page handling gives it its heading and focus.
  if (page == notebook->topPage() && page != INotebook::noPage)
    notebook->sendEvent(INotebook::pageSelectEvent, page);
  else
    notebook->turnToPage(page);
}

bool GuideBook::updateButtons() {
  if (notebook->totalPages() == 0) {
    nextButton->disable();
    backButton->disable();
    return false;
  }
  const unsigned long top = notebook->topPage();
  const bool last = top == notebook->lastPage();
  if (last) {
    nextButton->disable();
    // A disabled Finish is not given the emphasis, although Next loses it below on the last page
    // in either case.
    if (finishButton->isEnabled())
      finishButton->setDefault(true);
  } else {
    nextButton->enable();
    finishButton->setDefault(false);
  }
  // With a single page the top page is both first and last, so Back and Next are both off.
  backButton->enable(top != notebook->firstPage());
  nextButton->setDefault(!last);
  return true;
}

// Changes only the state and the colours. The default emphasis moves to Finish when updateButtons
// next runs with the last page on top.
void GuideBook::enableFinish() {
  finishButton->enable();
  finishButton->setForegroundColor(IColor::white);
  finishButton->setBackgroundColor(IColor::darkGray);
}

void GuideBook::disableFinish() {
  finishButton->disable();
  finishButton->setForegroundColor(IColor::black);
  finishButton->setBackgroundColor(IColor::paleGray);
}

IString GuideBook::stepPrefix(unsigned long page) const {
  if (page == notebook->firstPage())
    return guideText(7001);
  if (page == notebook->lastPage())
    return guideText(7002);
  // Counts back from PAGE to the first page. For the third of four pages, position starts at 2,
  // the second page raises it to 3, and the first page is met next, giving 3. The comparison with
  // totalPages bounds the walk; if the first page is not reached, the prefix is empty.
  unsigned long position = 2;
  for (unsigned long before = notebook->previousPage(page); before != INotebook::noPage;
       before = notebook->previousPage(before)) {
    if (before == notebook->firstPage())
      return guideText(7003) + IString(position) + ": ";
    if (++position >= notebook->totalPages())
      break;
  }
  return IString();
}

void GuideBook::showStepHeader(unsigned long page) {
  auto *window = dynamic_cast<GuidePage *>(notebook->window(page));
  if (window == nullptr)
    return;
  // Built from the stored title and not from the heading's present text, so showing a page
  // repeatedly doesn't pile up prefixes.
  window->headingText().setText(stepPrefix(page) + window->title());
}

GuideButton &GuideBook::button(ButtonId id) {
  switch (id) {
  case cancelId:
    return *cancelButton;
  case nextId:
    return *nextButton;
  case backId:
    return *backButton;
  case helpId:
    return *helpButton;
  case finishId:
    // Finish leaves the switch to share the final return, which also gives every path a reference
    // to return.
    break;
  }
  return *finishButton;
}

void GuideBook::closeFrame() {
  // close leads to a system close request, which systemCommand would turn into an application exit
  // if this flag were not set meanwhile.
  closing_ = true;
  close();
  closing_ = false;
}

bool GuideBook::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    IApplication::current().exit();
    return true;
  case nextId:
    if (const unsigned long next = notebook->nextPage(notebook->topPage());
        next != INotebook::noPage)
      notebook->turnToPage(next);
    updateButtons();
    return true;
  case backId:
    if (const unsigned long back = notebook->previousPage(notebook->topPage());
        back != INotebook::noPage)
      notebook->turnToPage(back);
    updateButtons();
    return true;
  case helpId:
    notebook->moveSizeTo(notebook->rect());
    return true;
  case finishId:
    closeFrame();
    return true;
  default:
    return false;
  }
}

bool GuideBook::SystemCommands::dispatchHandlerEvent(IEvent &event) {
  constexpr unsigned long systemCommandEvent = 0x0112;
  if (event.eventId() != systemCommandEvent)
    return false;
  ICommandEvent command(event);
  return book_.systemCommand(command);
}

bool GuideBook::systemCommand(ICommandEvent &event) {
  // The frame's own close (Esc, Finish) goes through; the system menu's
  // Close ends the application like Cancel.
  if (event.commandId() != ISystemMenu::idClose || closing_)
    return false;
  IApplication::current().exit();
  return true;
}

bool GuideBook::virtualKeyPress(IKeyboardEvent &event) {
  // Only the key going down counts, so the release of the same Esc doesn't ask for a second close.
  if (event.virtualKey() == IVirtualKeys::esc && !event.isUpTransition())
    closeFrame();
  return false;
}

bool GuideBook::select(IPageSelectEvent &) {
  updateButtons();
  // The number is worked out at each selection because pages added or removed since the last visit
  // can change it.
  showStepHeader(notebook->topPage());
  return false;
}
