// The settings notebook: the notebook with growing tabs, the page base and
// the dialog that checks and saves the pages.
#include "iph_settings_dialog.hpp"

#include <iphexcpt.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <icolor.hpp>
#include <idll.hpp>
#include <imsgbox.hpp>
#include <isysmenu.hpp>

#include <win32/gdi.h>
#include <windows.h>

#include <algorithm>

namespace {

// Builds the project settings dialog as a frame around a notebook of pages, shows it modally on a
// chosen page and writes the edited fields back to the project when OK is pressed. The constructor
// makes the pages, adds them to the notebook and sizes the frame; display() then loads each page
// from the shared project before the modal loop starts. Button commands reach the frame through
// its handler object. OK runs in phases: checks, the question about missing directories, saving,
// dismissal. Until the saving starts, the edits live in the page controls, so Undo can reload a
// page from the project.
constexpr unsigned long kSettingsFrameId = 2025, kNotebookId = 2064;
constexpr unsigned long kTitleString = 23;
// These ids belong to the four buttons that each page creates, so the same id exists once per
// page. The command handler therefore acts on the id alone and asks the notebook for the top page
// where the page matters.
constexpr unsigned long kOk = 2026, kCancel = 2027, kUndo = 2028, kHelp = 2029;
constexpr unsigned long kMoveUp = 2067, kMoveDown = 2068;
// The box id must stay equal to the id that DirectoriesPage gives its default directory control,
// since subitemNotFound() recognizes the control by this number.
constexpr unsigned long kDefaultDirBox = 2057, kDefaultDirPanel = 15017;

const IFont germanFont("MS Sans Serif", 8);

// The text's width and the font's character size, measured in FONT.
struct Measure {
  // The zero defaults are also the result when GDI fails, and a zero measure leaves the largest
  // tab size as it was.
  long width = 0, charWidth = 0, charHeight = 0;
};

// Measures through a memory device context of its own, so no window has to exist or be painted.
// Steps that fail leave their fields at zero.
Measure measure(const IFont &font, const char *text) {
  Measure result;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr)
    return result;
  // Rebuilds the font as a GDI object from its name, height, weight and slant, because the
  // measuring calls work on the font selected into the context.
  HFONT handle = CreateFontA(static_cast<int>(font.pixelHeight()), 0, 0, 0,
                             font.isBold() ? FW_BOLD : FW_NORMAL, font.isItalic(), 0, 0, 0, 0, 0, 0,
                             0, font.name().c_str());
  // The font the context came with is remembered so that it can be put back. If CreateFontA
  // failed, nothing is selected and the context's default font is measured instead.
  HGDIOBJ previous = handle != nullptr ? SelectObject(dc, handle) : nullptr;
  SIZE size{};
  if (GetTextExtentPoint32A(dc, text, static_cast<int>(std::char_traits<char>::length(text)),
                            &size))
    result.width = size.cx;
  TEXTMETRICA metrics{};
  if (GetTextMetricsA(dc, &metrics)) {
    result.charWidth = metrics.tmAveCharWidth;
    result.charHeight = metrics.tmHeight;
  }
  // The order matters: a GDI font must not be deleted while it is selected into a context, so the
  // old one goes back first, then the new font is deleted, then the context.
  if (previous != nullptr)
    SelectObject(dc, previous);
  if (handle != nullptr)
    DeleteObject(handle);
  DeleteDC(dc);
  return result;
}

} // namespace

// ---- Notebook ----

IPHNotebook::IPHNotebook(unsigned long id, IWindow *parent, IWindow *owner)
    : INotebook(id, parent, owner) {
  IPHTrace trace("IPHNotebook::IPHNotebook(unsigned long,IWindow*,IWindow*)", 2, "IPHNotebook");
  if (isGerman())
    setFont(germanFont);
}

void IPHNotebook::setTabText(unsigned long page, unsigned long id, const IPHResource &resources) {
  IPHTrace trace("IPHNotebook::setTabText(const IPageHandle&,const IResourceId&)", 2,
                 "IPHNotebook");
  // The string loaded here is a temporary that lives until the end of this statement, which covers
  // the whole call to the other overload.
  setTabText(page, resources.loadString(id).data());
}

void IPHNotebook::setTabText(unsigned long page, const char *text) {
  IPHTrace trace("IPHNotebook::setTabText(const IPageHandle&,const char*)", 2, "IPHNotebook");
  // The tab size is raised before the text is set, so the tab already has room for it. The
  // qualified call below reaches the base class; without the qualifier this method would call
  // itself.
  setMaxTabSize(page, text);
  INotebook::setTabText(page, text);
}

// Keeps one running maximum for the whole notebook, which is why the page argument is unused. The
// size can grow but not shrink, even if a tab later gets a shorter text.
void IPHNotebook::setMaxTabSize(unsigned long, const char *text) {
  IPHTrace trace("IPHNotebook::setMaxTabSize(const IPageHandle&,const char*)", 2, "IPHNotebook");
  const Measure size = measure(font(), text != nullptr ? text : "");
  // Half an average character is added to the width and half a line to the height. A text 60 wide
  // with characters 7 wide and 16 high gives 60 + 3 = 63 by 16 + 8 = 24.
  const long width = size.width + size.charWidth / 2;
  const long height =
      size.charHeight + static_cast<long>(static_cast<unsigned long>(size.charHeight) / 2);
  // The notebook's pages all have major tabs.
  maxMajor_ = ISize(std::max(maxMajor_.width(), width), std::max(maxMajor_.height(), height));
  setMajorTabSize(maxMajor_);
}

// ---- Page base ----

IPHSettingsPage::IPHSettingsPage(unsigned long id, IWindow *parent, IWindow *owner,
                                 const IPHResource &resources)
    // OK is the default button: Enter in a field presses it.
    : IMultiCellCanvas(id, parent, owner),
      ok_(kOk, this, this, IRectangle(), IControl::tabStop | IPushButton::defaultButton),
      cancel_(kCancel, this, this), undo_(kUndo, this, this),
      help_(kHelp, this, this, IRectangle(), IControl::tabStop | IPushButton::helpButton),
      resources_(resources) {
  IPHTrace trace("IPHSettingsPage::IPHSettingsPage(unsigned long,IWindow*,IWindow*,const "
                 "IPHResource&)",
                 2, "IPHSettingsPage");
  ok_.setText(resources.loadString(24).data());
  cancel_.setText(resources.loadString(25).data());
  undo_.setText(resources.loadString(26).data());
  help_.setText(resources.loadString(27).data());
  for (IPushButton *button : {&ok_, &cancel_, &undo_, &help_})
    button->setBackgroundColor(IColor(IColor::paleGray));
  if (isGerman())
    for (IPushButton *button : {&ok_, &cancel_, &undo_, &help_})
      button->setFont(germanFont);
}

IPHSettingsPage::~IPHSettingsPage() = default;

// The client spans columns 2 to 9 of row 2, above the buttons in columns 2, 4, 6 and 8 of row 5.
// Row 2 and column 9 are the expandable ones, so extra space goes to the client while the buttons
// keep their places at the left. Column 10 is a fixed right margin.
void IPHSettingsPage::setClient(IWindow *client) {
  IPHTrace trace("IPHSettingsPage::setClient(IWindow*)", 2, "IPHSettingsPage");
  addToCell(client, 2, 2, 8, 1);
  addToCell(&ok_, 2, 5).addToCell(&cancel_, 4, 5).addToCell(&undo_, 6, 5).addToCell(&help_, 8, 5);
  setColumnWidth(10, 10, false);
  setRowHeight(2, defaultCell().height(), true);
  setColumnWidth(9, defaultCell().width(), true);
}

// Accepts anything, for pages that have nothing to check. An override that refuses is expected to
// turn to its page and show the message itself, as handleOk() adds nothing but the focus.
bool IPHSettingsPage::isDataValid(IPHProject::Ptr, INotebook &, IWindow *) {
  IPHTrace trace("IPHSettingsPage::isDataValid(IPHProject::Ptr,INotebook&,IWindow*)", 2,
                 "IPHSettingsPage");
  return true;
}

void IPHSettingsPage::showError(IWindow *owner, unsigned long message) const {
  showError(owner, IPHMessageText(message, resources_).data());
}

void IPHSettingsPage::showError(IWindow *owner, const char *text) const {
  IMessageBox(owner).show(text, IMessageBox::okButton | IMessageBox::errorIcon);
}

// ---- Dialog ----

// The dialog's command, system-menu and help handlers on its frame (the
// pages' buttons send their commands to the frame).
class IPHSettingsDialog::Handlers : public IHelpHandler {
public:
  // Registers itself on the dialog here and takes itself off in the destructor, so it must be
  // destroyed while the dialog is still whole.
  explicit Handlers(IPHSettingsDialog &dialog) : dialog_(dialog) { handleEventsFor(&dialog); }
  ~Handlers() override { stopHandlingEventsFor(&dialog_); }
  bool dispatchHandlerEvent(IEvent &event) override {
    // The low word of the first parameter of WM_COMMAND is the command id; the high word carries a
    // notification code and is masked off. A false result marks the command as not handled.
    if (event.eventId() == WM_COMMAND)
      return dialog_.command(event.parameter1() & 0xFFFF);
    if (event.eventId() == WM_SYSCOMMAND) {
      // Windows uses the low four bits of a system command internally, so they are cleared before
      // the value is compared with a command id.
      event.setResult(0);
      return dialog_.systemCommand(event.parameter1() & 0xFFF0);
    }
    return IHelpHandler::dispatchHandlerEvent(event);
  }

protected:
  // The Help buttons and F1: the top page's panel.
  bool showHelp(IEvent &) override { return dialog_.help(dialog_.notebook().topPage()); }
  bool subitemNotFound(IHelpSubitemNotFoundEvent &event) override {
    return dialog_.subitemNotFound(event);
  }
  bool handleError(IHelpErrorEvent &event) override { return dialog_.handleError(event); }
  bool helpUndefined(IEvent &event) override { return dialog_.helpUndefined(event); }

private:
  IPHSettingsDialog &dialog_;
};

// The pages are created with the notebook as parent, so the notebook comes first, and project_
// must be set before projectRenamed() reads the name for the title. The six pages exist in any
// case, but which of them get a tab depends on the solution file.
IPHSettingsDialog::IPHSettingsDialog(IWindow *owner, IPHProject::Ptr project,
                                     const IPHResource &resources)
    : IFrameWindow(kSettingsFrameId, IWindow::desktopWindow(), owner, IRectangle(),
                   titleBar | systemMenu | dialogBorder),
      resources_(resources) {
  IPHTrace trace("IPHSettingsDialog::IPHSettingsDialog(IWindow*,IPHProject::Ptr,const "
                 "IPHResource&)",
                 2, "IPHSettingsDialog");
  notebook_ = std::make_unique<IPHNotebook>(kNotebookId, this, this);
  IPHNotebook *book = notebook_.get();
  target_ = std::make_unique<TargetPage>(2030, book, book, resources);
  directories_ = std::make_unique<DirectoriesPage>(2031, book, book, resources);
  env_ = std::make_unique<EnvPage>(2032, book, book, resources);
  name_ = std::make_unique<NamePage>(2033, book, book, resources);
  project_ = project;
  columns_ = std::make_unique<ColumnsPage>(2066, book, book, resources);
  sort_ = std::make_unique<SortPage>(2074, book, book, resources);
  projectRenamed();
  handlers_ = std::make_unique<Handlers>(*this);
  setClient(book);
  book->setBackgroundColor(IColor(IColor::paleGray));

  struct Insert {
    IPHSettingsPage *page;
    unsigned long tab, panel;
  };
  std::vector<Insert> pages{{target_.get(), 29, 15013},
                            {directories_.get(), 34, 15014},
                            {env_.get(), 37, 15015},
                            {name_.get(), 39, 15016}};
  // Cuts the path down to the file name, accepting both kinds of slash; without a slash the whole
  // text is kept. For example "C:\work\drcpp.slx" becomes "drcpp.slx", which matches after
  // upper-casing, so that project gets no columns or sort tab.
  std::string type = project_->solutionFile().str();
  type =
      type.substr(type.find_last_of("\\/") == std::string::npos ? 0 : type.find_last_of("\\/") + 1);
  if (IString::upperCase(type) != "DRCPP.SLX") {
    pages.push_back({columns_.get(), 80, 15019});
    pages.push_back({sort_.get(), 87, 15020});
  } else {
    // These two pages are children of the notebook although they have no tab, so they are hidden.
    // They are still loaded, saved and counted in the common page size.
    columns_->hide();
    sort_->hide();
  }
  // Holds the handle of the page added last; its tab is the rightmost one and decides the minimum
  // width further down.
  unsigned long last = 0;
  for (const Insert &insert : pages) {
    last = book->addLastPage(INotebook::PageSettings(), insert.page);
    // The handle is known only after the page is added. The page keeps it for turning to itself
    // and for handleUndo(), and panels_ maps it to the help panel.
    insert.page->setPageHandle(last);
    book->setTabText(last, insert.tab, resources);
    panels_[last] = insert.panel;
  }

  // Help is optional: without an owner, or when the association throws, helpWindow_ ends up null
  // and the dialog works on. The methods that show a panel test for null first.
  try {
    helpWindow_ = owner != nullptr ? IHelpWindow::helpWindow(owner) : nullptr;
    if (helpWindow_ != nullptr)
      helpWindow_->setAssociatedWindow(this);
  } catch (const IException &exception) {
    trace.write(IString("No help: ") + exception.text());
    helpWindow_ = nullptr;
  }

  // Every page gets the size of the largest, shown or not.
  const std::vector<IPHSettingsPage *> all{sort_.get(),        columns_.get(), target_.get(),
                                           directories_.get(), env_.get(),     name_.get()};
  // Two passes are needed, since the largest width and height are known only after every page has
  // been asked.
  long width = 0, height = 0;
  for (IPHSettingsPage *page : all) {
    width = std::max(width, page->minimumSize().width());
    height = std::max(height, page->minimumSize().height());
  }
  for (IPHSettingsPage *page : all)
    page->setMinimumSize(ISize(width, height));
  // As wide as the row of tabs too, so that the last tab shows whole.
  const IRectangle tabs = book->tabRect(last);
  // With pages of 400 by 300 and a last tab that ends at 450 and is 20 high, the client area
  // becomes 450 by 320. frameRectFor() then adds the title bar and borders around it.
  const ISize client(std::max(width, tabs.maxPoint().x()), height + tabs.size().height());
  const IRectangle frame =
      frameRectFor(IRectangle(IPoint(0, 0), IPoint(client.width(), client.height())));
  const ISize desktop = IWindow::desktopWindow()->size();
  // Centers the frame on the desktop: a frame of 460 by 350 on a desktop of 1920 by 1080 goes to
  // (730, 365).
  const IPoint at((desktop.width() - frame.size().width()) / 2,
                  (desktop.height() - frame.size().height()) / 2);
  moveSizeTo(IRectangle(at, IPoint(at.x() + frame.size().width(), at.y() + frame.size().height())));
}

IPHSettingsDialog::~IPHSettingsDialog() {
  IPHTrace trace("IPHSettingsDialog::~IPHSettingsDialog()", 2, "IPHSettingsDialog");
  // The help window belongs with the owner and outlives the dialog, so it is handed back, but only
  // if it is still the one found for this dialog.
  if (helpWindow_ != nullptr && IHelpWindow::helpWindow(this) == helpWindow_)
    helpWindow_->setAssociatedWindow(owner());
  // Teardown runs against the order of construction. The handlers stop first so that no event
  // reaches half-destroyed pages, then the notebook is detached and emptied, and the pages go
  // before the notebook that is their parent.
  handlers_.reset();
  setClient(nullptr);
  notebook_->removeAllPages();
  sort_.reset();
  columns_.reset();
  name_.reset();
  env_.reset();
  directories_.reset();
  target_.reset();
  notebook_.reset();
}

// Returns 0 for a handle that was never entered, such as that of a page without a tab.
unsigned long IPHSettingsDialog::helpPanel(unsigned long page) const {
  const auto found = panels_.find(page);
  return found != panels_.end() ? found->second : 0;
}

void IPHSettingsDialog::showTargetPage() {
  IPHTrace trace("IPHSettingsDialog::showTargetPage()", 2, "IPHSettingsDialog");
  display(*target_);
}
void IPHSettingsDialog::showDirectoriesPage() {
  IPHTrace trace("IPHSettingsDialog::showDirectoriesPage()", 2, "IPHSettingsDialog");
  display(*directories_);
}
void IPHSettingsDialog::showEnvPage() {
  IPHTrace trace("IPHSettingsDialog::showEnvPage()", 2, "IPHSettingsDialog");
  display(*env_);
}
void IPHSettingsDialog::showNamePage() {
  IPHTrace trace("IPHSettingsDialog::showNamePage()", 2, "IPHSettingsDialog");
  display(*name_);
}
void IPHSettingsDialog::showColumnsPage() {
  IPHTrace trace("IPHSettingsDialog::showColumnsPage()", 2, "IPHSettingsDialog");
  display(*columns_);
}
void IPHSettingsDialog::showSortPage() {
  IPHTrace trace("IPHSettingsDialog::showSortPage()", 2, "IPHSettingsDialog");
  display(*sort_);
}

// Loads all the pages, not just the one to be shown, because OK saves all of them and a page left
// unloaded would write its empty fields to the project. The modal show comes last, when page and
// focus are set.
void IPHSettingsDialog::display(IPHSettingsPage &page) {
  IPHTrace trace("IPHSettingsDialog::display(IPHSettingsPage&)", 2, "IPHSettingsDialog");
  for (IPHSettingsPage *each : std::vector<IPHSettingsPage *>{
           target_.get(), directories_.get(), env_.get(), name_.get(), columns_.get(), sort_.get()})
    each->load(project_);
  notebook_->turnToPage(page.pageHandle());
  page.takeFocus();
  showModally();
}

void IPHSettingsDialog::projectRenamed() {
  setTitle((resources_.loadString(kTitleString) + " - " + project_->name()).data());
}

bool IPHSettingsDialog::command(unsigned long id) {
  IPHTrace trace("IPHSettingsDialog::command(ICommandEvent&)", 2, "IPHSettingsDialog");
  // Library exceptions stop here and are shown to the user. handleOk() dismisses as its last step,
  // so a failed save leaves the dialog open. The command still counts as handled.
  try {
    switch (id) {
    case kOk:
      return handleOk();
    case kCancel:
      return handleCancel();
    case kUndo:
      return handleUndo();
    case kMoveUp:
      return columns_->moveUp();
    case kMoveDown:
      return columns_->moveDown();
    default:
      return false;
    }
  } catch (IException &exception) {
    IphShowException(exception, this);
    return true;
  }
}

bool IPHSettingsDialog::systemCommand(unsigned long command) {
  IPHTrace trace("IPHSettingsDialog::systemCommand(ICommandEvent&)", 2, "IPHSettingsDialog");
  // Only Close is taken over; other system commands such as Move are reported as not handled. The
  // result differs by name from Cancel's, which passes its button id.
  if (command != ISystemMenu::idClose)
    return false;
  dismiss(closedResult);
  return true;
}

// The checks run for all four pages before anything is saved, so a refused page leaves the project
// unchanged. The refusing page has already shown its message; here it gets the focus and the
// dialog stays open. The true results mean that the command was handled, not that the data was
// good.
bool IPHSettingsDialog::handleOk() {
  IPHTrace trace("IPHSettingsDialog::handleOk()", 2, "IPHSettingsDialog");
  for (IPHSettingsPage *page :
       std::vector<IPHSettingsPage *>{target_.get(), env_.get(), name_.get(), directories_.get()})
    if (!page->isDataValid(project_, *notebook_, this)) {
      page->takeFocus();
      return true;
    }
  // Asked after the checks, because it may create directories on disk and needs paths already
  // known to be well formed. False means that the user cancelled.
  if (!directories_->queryCreate(*notebook_, this)) {
    directories_->takeFocus();
    return true;
  }
  target_->save(project_);
  // A result of 1 means that the page changed something that needs a refresh. Changed directories
  // refresh the whole project, and the sort page is saved before that so one refresh covers both.
  // Otherwise a changed sort order refreshes just the window, if the project has one.
  if (directories_->save(project_) == 1) {
    sort_->save(project_);
    project_->refreshView();
  } else if (sort_->save(project_) == 1 && project_->window() != nullptr) {
    project_->window()->refreshView(false, false);
  }
  env_->save(project_);
  name_->save(project_);
  if (columns_->save(project_) == 1 && project_->window() != nullptr)
    project_->window()->refreshColumns();
  dismiss(static_cast<int>(kOk));
  return true;
}

bool IPHSettingsDialog::handleCancel() {
  IPHTrace trace("IPHSettingsDialog::handleCancel()", 2, "IPHSettingsDialog");
  dismiss(static_cast<int>(kCancel));
  return true;
}

bool IPHSettingsDialog::handleUndo() {
  IPHTrace trace("IPHSettingsDialog::handleUndo()", 2, "IPHSettingsDialog");
  // Reloads only the page on top; edits on the other pages stay. The columns page is cleared
  // before it is loaded again.
  const unsigned long top = notebook_->topPage();
  for (IPHSettingsPage *page : std::vector<IPHSettingsPage *>{
           target_.get(), directories_.get(), env_.get(), name_.get(), sort_.get(), columns_.get()})
    if (page->pageHandle() == top) {
      if (page == columns_.get())
        columns_->clearPage();
      page->load(project_);
      break;
    }
  return true;
}

bool IPHSettingsDialog::help(unsigned long page) {
  IPHTrace trace("IPHSettingsDialog::help(IPageHelpEvent&)", 2, "IPHSettingsDialog");
  if (helpWindow_ == nullptr)
    return false;
  helpWindow_->showPanel(helpPanel(page));
  return true;
}

// Called when help finds no panel for an item. The default directory box is the one control
// answered with a panel of its own, whether it is reported as a window or as a control; the rest
// is written to the trace and reported as not handled.
bool IPHSettingsDialog::subitemNotFound(IHelpSubitemNotFoundEvent &event) {
  IPHTrace trace("IPHSettingsDialog::subitemNotFound(IHelpSubitemNotFoundEvent&)", 2,
                 "IPHSettingsDialog");
  const auto report = [&](const char *where) {
    trace.write("Help error");
    trace.write(where);
    trace.write("     control/item id =" + IString(event.controlId()));
    trace.write("     window/menu id =" + IString(event.windowId()));
  };
  if (event.isMenu()) {
    report("  help for menu");
    return false;
  }
  if (event.isWindow()) {
    if (event.windowId() == kDefaultDirBox && helpWindow_ != nullptr) {
      helpWindow_->showPanel(kDefaultDirPanel);
      return true;
    }
    report("  help for application window");
    return false;
  }
  if (event.controlId() == kDefaultDirBox && helpWindow_ != nullptr) {
    helpWindow_->showPanel(kDefaultDirPanel);
    return true;
  }
  // Requests that name the settings frame itself pass without a trace entry.
  if (event.windowId() != kSettingsFrameId)
    report("  help for frame window");
  return false;
}

bool IPHSettingsDialog::handleError(IHelpErrorEvent &event) {
  IPHTrace trace("IPHSettingsDialog::handleError(IHelpErrorEvent&)", 2, "IPHSettingsDialog");
  trace.write("Error=" + IString(event.error() & 0xFF));
  // True marks the error as handled once it is traced, so help trouble does not interrupt the
  // user.
  return true;
}

bool IPHSettingsDialog::helpUndefined(IEvent &) {
  IPHTrace trace("IPHSettingsDialog::helpUndefined(IEvent&)", 2, "IPHSettingsDialog");
  return true;
}
