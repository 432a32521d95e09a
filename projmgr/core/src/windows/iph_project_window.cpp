// The project window: construction, the views of the file container and
// teardown.
#include "iph_project_window.hpp"
#include "iph_file.hpp"
#include "iph_initial_dialog.hpp"
#include "iph_menu_cfg.hpp"
#include "iph_solution.hpp"
#include "iphtrwreg.hpp"
#include "phobjw.hpp"

#include <iphfsys.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <iaccel.hpp>
#include <icanvas.hpp>
#include <icontrol.hpp>
#include <idll.hpp>
#include <iflyover.hpp>
#include <ilistctl.hpp>
#include <imenu.hpp>
#include <imsgbox.hpp>
#include <itoolbar.hpp>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <map>
#include <string>
#include <thread>

namespace {

constexpr const char *kProjectWindowComponent = "IPHPWin";

// Ids of the window and its parts.
constexpr unsigned long kAcceleratorTable = 1;
// The frame and its menu bar share the value 20000, so the two constants are told apart by use and
// not by number.
constexpr unsigned long kProjectFrameId = 20000, kMenuBarId = 20000, kProjectCanvasId = 2000,
                        kContainerId = 2001, kFilterBarId = 2002, kFilterBoxId = 2003,
                        kActionsBarId = 2004, kProjectBarId = 2034, kBuildKenningButton = 2035,
                        kSettingsButton = 2036, kRefreshButton = 2037, kFlyTextId = 2042,
                        kInfoLineId = 2043;
// These ids have to match the menu resource. The constructor asserts that the cascade, its default
// item and the options submenu exist, and the two submenus are emptied and refilled at run time.
constexpr unsigned long kProjectSubmenu = 20001, kSettingsCascade = 20006, kSettingsDefault = 20007,
                        kOptionsSubmenu = 20020;
// Items a DezoViru project's window goes without: details view, columns and
// sort pages, sort and refresh switches.
constexpr unsigned long kDrcppOmitted[] = {20061, 20065, 20064, 20062, 20063};
constexpr unsigned long kFrameIcon = 4, kClosedFolderIcon = 2, kOpenFolderIcon = 3;
// The deferred event that ends the window's life after a close request.
constexpr unsigned long kDeleteEvent = 0x7F10;
// The object window closes every project on this message and, with none
// left, ends the manager.

std::string windowUpper(std::string text) {
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char above 127 can have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The file part of a path of either separator.
std::string filePart(const std::string &path) {
  // The last separator of either kind counts, so "c:\a/b.slx" gives "b.slx". A path without a
  // separator comes back whole, and one that ends in a separator gives an empty string.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Splits at semicolons and drops empty parts, so "a;;b;" gives "a" and "b", and an empty text
// gives an empty list.
std::vector<std::string> splitList(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The test is <= because start equals the size after a trailing semicolon. For "a;" the second
  // pass starts at 2, where find returns npos and substr an empty string, both valid at that
  // position, and the loop ends.
  while (start <= text.size()) {
    const size_t end = text.find(';', start);
    const std::string part =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!part.empty())
      parts.push_back(part);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return parts;
}

} // namespace

// The order of construction matters: the controls first, then what the solution adds to menus and
// tool bars, then the handlers, then the view state stored in the project, and last the records
// and the display. Each stage uses what the earlier ones made, and the destructor takes the window
// down handlers first.
IPHProjectWindow::IPHProjectWindow(const IPHProject::Ptr &project)
    : IFrameWindow(kProjectFrameId, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(640, 480))),
      project_(project), placement_(project, this),
      columns_(project->ColumnOrder(), project->ColumnSortKey()) {
  IPHTrace trace("IPHProjectWindow::IPHProjectWindow(const IPHProject::Ptr&)", 2,
                 kProjectWindowComponent);
  // Seen by the launchers through the shared trace.
  IPHTrace("IPHProjectWindow::IPHProjectWindow(const IPHProject::Ptr&)", 1, kProjectWindowComponent)
      .write(("opened " + project->projectFile().str()).c_str());
  IPHResource &resources = *resourceLib();
  IPHInitialDialog::rememberProject(project->projectFile());
  setTitle((resources.loadString(2) + " - " + project->name()).data());
  menuBar_ = std::make_unique<IMenuBar>(kMenuBarId, this, &resources);
  // Ctrl and a letter runs the action of that accelerator.
  try {
    // A library without the table is tolerated: the exception is caught, accelerators_ stays null
    // and construction goes on.
    accelerators_ = std::make_unique<IAccelerator>(kAcceleratorTable, this, &resources);
  } catch (const IException &) {
    trace.write("No accelerator table");
  }
  canvas_ = std::make_unique<IMultiCellCanvas>(kProjectCanvasId, this, this);
  // The container is a child of the canvas, not of the frame, which is why the destructor drops
  // container_ before canvas_.
  container_ = std::make_unique<IContainerControl>(
      kContainerId, canvas_.get(), canvas_.get(), IRectangle(),
      IContainerControl::tabStop | IContainerControl::multipleSelection);
  projectBar_ = std::make_unique<IToolBar>(kProjectBarId, this);
  filterBar_ = std::make_unique<IToolBar>(kFilterBarId, this);
  filterBox_ = std::make_unique<IComboBox>(kFilterBoxId, filterBar_.get(), this,
                                           IRectangle(IPoint(0, 2), IPoint(160, 26)));
  infoLine_ = std::make_unique<IStaticText>(kInfoLineId, this, this);
  flyText_ = std::make_unique<IFlyText>(kFlyTextId, this);
  // The handler keeps working with the fly text it is given, so flyText_ is made before it and
  // destroyed after it.
  flyOver_ = std::make_unique<IFlyOverHelpHandler>(flyText_.get());
  flyOver_->setInitialDelayTime(100).setDelayTime(100).setResourceLibrary(&resources);
  isDBCS_ = IphIsDBCS() != 0;

  // Shown without an icon of its own when the library holds none.
  try {
    setIcon(kFrameIcon, resources);
  } catch (const IException &) {
    trace.write("Error loading application icon");
  }

  // This may be null for a project without a solution. The set-up of menus and tool bars below
  // tests it before asking for a configuration.
  solution_ = project->solution();
  actionsBar_ = std::make_unique<IToolBar>(kActionsBarId, this);
  setClient(canvas_.get());
  canvas_->addToCell(container_.get(), 1, 1);
  // Width and height 0 with the expandable flag let the single cell grow with the canvas, so the
  // container fills the client area.
  canvas_->setColumnWidth(1, 0, true);
  canvas_->setRowHeight(1, 0, true);

  const bool drcpp = isDrcppProject();
  if (drcpp)
    for (unsigned long id : kDrcppOmitted)
      menuBar_->deleteItem(id);
  // The settings item opens its default page when chosen itself.
  IASSERTSTATE(menuBar_->hasItem(kSettingsCascade) && menuBar_->hasItem(kSettingsDefault));
  menuBar_->setConditionalCascade(kSettingsCascade, kSettingsDefault);

  addColumns();

  const IFont dbcsFont("MINCHO", 8);
  if (isDBCS_)
    infoLine_->setFont(dbcsFont);
  // The value is worked out once and used twice: for the extra button here and for keeping or
  // clearing the built-in options items further down.
  const bool kenning = solution_ != nullptr && solution_->usesBuildKenning();
  if (kenning)
    addButton(kBuildKenningButton, 44, 1);
  addButton(kRefreshButton, 50, 3);
  addButton(kSettingsButton, 47, 2);
  // This runs after the addButton calls because it visits the buttons already on the bar; one
  // added later would keep the default font.
  if (isDBCS_)
    for (IToolBarButton *button : projectBar_->buttons())
      button->setFont(dbcsFont);
  // This just shows the stored filter in the box. The filtering itself reads the project's value
  // in addFiles, so the box need not be read back at start.
  if (solution_ != nullptr && !project->filter().str().empty())
    filterBox_->setText(project->filter().data());

  // The configuration is given the actions bar and the fly-over handler by reference, so both must
  // exist by now and must outlive toolBarCfg_.
  if (solution_ != nullptr && solution_->getToolBarCfg() != nullptr)
    toolBarCfg_ = std::make_unique<IPHToolBarCfg>(*solution_->getToolBarCfg(), *this, *actionsBar_,
                                                  *flyOver_);
  actionsBar_->show();

  // The options submenu: Build Kenning's items only where the solution uses
  // it, then the solution's option actions.
  IASSERTSTATE(menuBar_->hasItem(kOptionsSubmenu));
  if (!kenning)
    clearSubmenu(kOptionsSubmenu);
  if (solution_ != nullptr && solution_->getOptionMenuCfg() != nullptr)
    solution_->getOptionMenuCfg()->addItems(*menuBar_, kOptionsSubmenu);
  // The submenu is cleared even without a solution, so the items that came with the resource do
  // not stay behind.
  clearSubmenu(kProjectSubmenu);
  if (solution_ != nullptr && solution_->getProjectMenuCfg() != nullptr) {
    projectMenu_ = std::make_unique<IPHProjectMenuCfg>(*solution_->getProjectMenuCfg());
    projectMenu_->addItems(*menuBar_, kProjectSubmenu);
  }

  // The handlers are made once the controls they refer to exist; cnrHdr_ starts receiving events
  // as soon as it is constructed.
  menuHdr_ = std::make_unique<MenuHdr>(*this);
  cnrMenuHdr_ = std::make_unique<CnrMenuHdr>(this, container_.get());
  commandHdr_ = std::make_unique<CommandHdr>(*this);
  cnrHdr_ = std::make_unique<CnrHdr>(*this, *container_);
  filterHdr_ = std::make_unique<FilterHdr>(*this, *filterBox_);

  view_ = project->view();
  // View 1 is the icon, name or text view, 2 the tree and 3 the details view. A stored value
  // outside that range, such as 0 or 7, falls back to 1.
  if (view_ < 1 || view_ > 3)
    view_ = 1;
  // The details item was deleted from this kind of project's menu above, so a stored details view
  // is turned into view 1 as well.
  if (drcpp && view_ == 3)
    view_ = 1;
  showInfoLine_ = project->showInfoLine() != 0;
  showToolbar_ = project->showToolbar() != 0;
  showHoverHelp_ = project->showHoverHelp() != 0;
  toolbarStyle_ = project->toolbarStyle();
  // The switches go into columns_ before refreshView below, which reads both the sort and the
  // refresh switch from there.
  columns_.setSortEnabled(project->SortEnabled() != 0);
  columns_.setRefreshOn(project->RefreshOn() != 0);

  controlMenuItems();
  // The extension is added even when the line is switched off, with height 0 instead of 16, so the
  // destructor can remove it without a test.
  addExtension(infoLine_.get(), belowClient, showInfoLine_ ? 16 : 0);
  // The fill is forced so that the window starts with its records even when the stored refresh
  // switch is off.
  refreshView(false, true);
  refreshToolbar();
  createHelp();

  // Restoring comes before show(), so whatever it sets is in place when the window appears.
  placement_.restore();
  show();
  // The filter box sits on a tool bar, so it gets the focus only when the tool bars are switched
  // on; otherwise the frame takes it.
  if (showToolbar_)
    filterBox_->setFocus();
  else
    setFocus();
}

// Writes the view state back to the project, detaches the handlers, then destroys the controls
// with children before parents. The resets are explicit because this order must hold whatever
// order the members are declared in.
IPHProjectWindow::~IPHProjectWindow() {
  IPHTrace trace("IPHProjectWindow::~IPHProjectWindow()", 2, kProjectWindowComponent);
  // A destructor is noexcept by default, so an exception leaving it would end the process. An
  // IException is shown instead, without an owner window, and the setters after the failing one
  // are skipped.
  try {
    project_->view(view_);
    project_->showInfoLine(showInfoLine_);
    project_->showToolbar(showToolbar_);
    project_->showHoverHelp(showHoverHelp_);
    project_->toolbarStyle(toolbarStyle_);
    project_->SortEnabled(columns_.sortEnabled());
    project_->RefreshOn(columns_.refreshOn());
  } catch (IException &exception) {
    IphShowException(exception, nullptr);
  }
  // The handlers go before the controls, so no event reaches a handler while the parts it refers
  // to are being destroyed.
  filterHdr_.reset();
  cnrHdr_.reset();
  commandHdr_.reset();
  cnrMenuHdr_.reset();
  menuHdr_.reset();
  helpHdr_.reset();
  if (helpMenu_ != nullptr)
    iphtrw::HelpDestroyMenu(helpMenu_);
  helpMenu_ = nullptr;
  // flyOverOn_ tells whether the handler is attached to this window. It has to be detached here,
  // before flyOver_ is reset below.
  if (flyOverOn_)
    flyOver_->stopHandlingEventsFor(this);
  container_->deleteAllObjects();
  // This configuration was given references to the actions bar and the fly-over handler, so it
  // goes before either of them.
  toolBarCfg_.reset();
  popUpCfg_.reset();
  projectMenu_.reset();
  help_.reset();
  // The frame lays its parts out as they go: the extensions and the client
  // first.
  removeExtension(infoLine_.get());
  setClient(nullptr);
  actionsBar_.reset();
  // The box is a child of the filter bar and so goes first.
  filterBox_.reset();
  filterBar_.reset();
  projectBar_.reset();
  container_.reset();
  canvas_.reset();
  infoLine_.reset();
  flyOver_.reset();
  flyText_.reset();
  // The project is told last, when nothing above needs it any more; the project_ member still
  // holds it during the call.
  project_->windowClosed();
}

// Takes over the process handle: a detached thread waits for the process, reads its exit code,
// closes the handle and posts the result to the window. The caller must not close the handle
// itself. The work on the result is done in actionEnded, which is reached through the window's
// message queue.
void IPHProjectWindow::watchAction(const IString &actionName, bool isBuild, void *process) {
  IPHTrace trace("IPHProjectWindow::watchAction(const IString&,bool,void*)", 2,
                 kProjectWindowComponent);
  trace.write(("watching " + actionName.str()).c_str());
  // The handle is read here, on the calling thread, and the lambda captures its value instead of
  // this. The window object may therefore be deleted while the thread is still waiting.
  HWND__ *window = handle();
  std::thread([window, isBuild, process] {
    // The wait has no time limit, which is why it runs on a thread of its own and the window stays
    // responsive.
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    // The exit code has to be read before CloseHandle. It then travels as the first message
    // parameter and the build flag, 1 or 0, as the second, and CommandHdr unpacks them in that
    // order.
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    // A window closed meanwhile takes no message.
    PostMessageA(window, actionEndedEvent, code, isBuild ? 1 : 0);
  }).detach();
}

// Runs when CommandHdr receives the event that watchAction posted. The refresh reloads the files
// but is not forced, so with the refresh switch off the container stays as it is.
void IPHProjectWindow::actionEnded(unsigned long code, bool isBuild) {
  IPHTrace trace("IPHProjectWindow::actionEnded(unsigned long,bool)", 2, kProjectWindowComponent);
  // What the action made or changed shows (a new source, the build's objects).
  refreshView(true, false);
  // The info line reports the result of builds; other actions end with the refresh.
  if (!isBuild)
    return;
  // Exit codes of 128 plus a signal number mark a process ended by that signal, so 130 (128 + 2,
  // SIGINT) counts as stopped and not as failed.
  const bool stopped = code == 128 + SIGINT || code == 128 + SIGQUIT || code == 128 + SIGHUP ||
                       code == 128 + SIGTERM || code == 128 + SIGKILL;
  // Code 0 selects message 12090, a stopped build such as 130 selects 12103, and another code such
  // as 1 selects 12091.
  const unsigned long message = code == 0 ? 12090 : stopped ? 12103 : 12091;
  infoLine_->setText(IPHMessageText(message).data());
  trace.write(IPHMessageText(message).data());
}

// The library is made on the first call and later calls return the same object, so callers borrow
// the pointer and must not delete it.
IPHResource *IPHProjectWindow::resourceLib() {
  // Kept to the end of the process: every window, page and dialog uses it.
  static IPHResource *library = new IPHResource(resourceFileName());
  return library;
}

// text is the first of three consecutive string ids: the label, the fly text and the longer help
// text. With 44 these are 44, 45 and 46, which is why the constructor's calls use 44, 47 and 50.
// flyOver_ must exist before the first call.
IToolBarButton *IPHProjectWindow::addButton(unsigned long id, unsigned long text,
                                            unsigned long bitmap) {
  IPHResource &resources = *resourceLib();
  auto *button = new IToolBarButton(id, projectBar_.get(), bitmap);
  button->setBitmap(bitmap, resources);
  button->setText(resources.loadString(text).data());
  flyOver_->setHelpText(id, resources.loadString(text + 1).data(),
                        resources.loadString(text + 2).data());
  projectBar_->addAsLast(button);
  return button;
}

// Replaces the columns alone. The records are neither reloaded nor sorted again here; refreshView
// does that.
void IPHProjectWindow::refreshColumns() {
  IPHTrace trace("IPHProjectWindow::refreshColumns()", 2, kProjectWindowComponent);
  addColumns();
}

// Replaces the container's columns with those that columns_ describes. The container works with
// plain pointers while columnDefinitions_ owns the column objects, so the two have to be kept in
// step.
void IPHProjectWindow::addColumns() {
  IPHTrace trace("IPHProjectWindow::addColumns()", 2, kProjectWindowComponent);
  // A copy: removing changes the container's list.
  const std::vector<IContainerColumn *> old = container_->columns();
  for (IContainerColumn *column : old)
    container_->removeColumn(column);
  // The columns are destroyed after the container has let go of them; clearing first would leave
  // it with dangling pointers.
  columnDefinitions_.clear();
  // Positions in columns_ count from 1, unlike the indexes of the container's column list.
  for (unsigned long position = 1; position <= columns_.numberOfElements(); ++position) {
    const IPHColumnElement &element = columns_.elementAtPosition(position);
    std::unique_ptr<IContainerColumn> column = element.GetColumnDefinition();
    element.SetHeadingText(column.get());
    container_->addColumn(column.get());
    // Moving the unique_ptr hands over ownership but leaves the column at its address, so the
    // pointer given to the container stays valid.
    columnDefinitions_.push_back(std::move(column));
  }
}

// Brings back a folder's open or closed state after a refill. The state is kept by folder name
// because refreshView deletes the records themselves. Folders are created with the closed icon, so
// only the open case sets one.
void IPHProjectWindow::addTopFolder(IPHContainerObj *folder) {
  if (expandedFolders_.count(folder->name()) != 0) {
    folder->setIcon(resourceLib()->loadIcon(kOpenFolderIcon));
    container_->expand(folder);
  } else {
    container_->collapse(folder);
  }
}

// Fills the container with one record for each file that passes the filter. It only adds, so
// refreshView empties the container first; otherwise files would appear twice.
void IPHProjectWindow::addFiles() {
  IPHTrace trace("IPHProjectWindow::addFiles()", 2, kProjectWindowComponent);
  std::vector<IPHFile *> files;
  project_->files(files);
  // The filter comes from the project and not from the filter box, so a new text must be stored in
  // the project before a refresh.
  const FilterFunc filter(project_->filter());
  if (view_ != 2) {
    for (IPHFile *file : files)
      if (filter.isMemberOf(file))
        container_->addObject(std::make_unique<IPHContainerObj>(file));
    return;
  }
  // The tree view: a folder record per directory of the project, then one
  // per other location of a file; each file under the folder of its
  // location.
  const IPointerHandle closed = resourceLib()->loadIcon(kClosedFolderIcon);
  // Folder records by location, so files from the same place share one folder: the first file from
  // an unlisted location creates it, the next one finds it here.
  std::map<IString, IPHDirElement> folders;
  auto addFolder = [&](const IString &directory) {
    auto *folder = static_cast<IPHContainerObj *>(
        container_->addObject(std::make_unique<IPHContainerObj>(directory, closed)));
    folders.emplace(directory, IPHDirElement(folder, directory));
    return folder;
  };
  // Keeps the folders in the order they were added, with the project's directories first; the map
  // would give them sorted by name.
  std::vector<IPHContainerObj *> topFolders;
  for (const std::string &directory : splitList(project_->dirs().str())) {
    // A directory listed twice gets one folder: "a;b;a" gives two.
    if (folders.count(directory.c_str()) != 0)
      continue;
    // A listed path that is not a directory is traced and gets no folder here. A file whose
    // location has that name still gets one in the loop below.
    if (IPHFileSystem(directory.c_str(), false).isDirectory())
      topFolders.push_back(addFolder(directory.c_str()));
    else
      trace.write(("invalid directory: " + directory).c_str());
  }
  for (IPHFile *file : files) {
    if (!filter.isMemberOf(file))
      continue;
    const IString location = file->location();
    auto found = folders.find(location);
    IPHContainerObj *folder = nullptr;
    if (found == folders.end()) {
      folder = addFolder(location);
      topFolders.push_back(folder);
    } else {
      folder = found->second.folder();
    }
    // The new record goes after the folder's last child, which keeps the files in the project's
    // order. An empty folder has no sibling to follow, so null is passed.
    const std::vector<IContainerObject *> siblings = container_->childObjects(folder);
    container_->addObjectAfter(std::make_unique<IPHContainerObj>(file),
                               siblings.empty() ? nullptr : siblings.back(), folder);
  }
  // Folders are expanded or collapsed after the files are in, so the call acts on folders that
  // already hold their records.
  for (IPHContainerObj *folder : topFolders)
    addTopFolder(folder);
}

// Empties and refills the container, then applies view and sort order. reload makes the project
// read its files again first, and force overrides a refresh switch that is off. With the switch
// off, (true, false) changes nothing in the container, while (false, true) refills it from the
// files already known.
void IPHProjectWindow::refreshView(bool reload, bool force) {
  IPHTrace trace("IPHProjectWindow::refreshView(IBase::Boolean,IBase::Boolean)", 2,
                 kProjectWindowComponent);
  const IPointerHandle saved = mousePointer();
  setMousePointer(ISystemPointerHandle(ISystemPointerHandle::wait));
  if (columns_.refreshOn() || force) {
    // Painting is held back while records are deleted, added and sorted; setRefreshOff(false)
    // lifts this and refresh() then paints once.
    container_->setRefreshOff();
    // The records were made from the project's file objects, so they go before refreshAllFiles is
    // allowed to change those files.
    container_->deleteAllObjects();
    if (reload)
      project_->refreshAllFiles();
    addFiles();
    setView();
    if (columns_.sortEnabled()) {
      const unsigned long position = columns_.getSortColumn();
      // The sort column counts from 1 and 0 means none. A position past the last column, as after
      // columns were removed, is treated the same way, and the records stay in the order they were
      // added.
      if (position == 0 || position > container_->columns().size()) {
        trace.write("No column set to sort on");
      } else {
        // Position 3 is traced as 2, the index used for the column list in the sort below.
        trace.write("Sorting column: " + IString(position - 1));
        container_->sort(
            SortItems(container_->columns()[position - 1], project_->SortAscending() != 0));
      }
    }
    container_->setRefreshOff(false);
    container_->refresh();
  }
  setMousePointer(saved);
}

// Turns the project's icon size, arrangement type and font into the container's display for view_.
// Size 2 selects mini icons and size 3 text without icons; type 1 makes the view flowed, and in
// the tree type 2 turns the lines off.
void IPHProjectWindow::setView() {
  IPHTrace trace("IPHProjectWindow::setView()", 2, kProjectWindowComponent);
  const int size = project_->iconViewSize();
  const int type = project_->iconViewType();
  IString font = project_->iconViewFont();
  if (isDBCS_ && font.length() == 0)
    font = "MINCHO;8";
  miniIcons_ = size == 2;
  container_->showMiniIcons(miniIcons_);
  switch (view_) {
  case 2:
    presentation_ = size == 3 ? treeTextPresentation : treeIconPresentation;
    treeLines_ = type != 2;
    if (size == 3)
      container_->showTreeView();
    else
      container_->showTreeIconView();
    break;
  case 3:
    presentation_ = detailsPresentation;
    container_->showDetailsView();
    break;
  default:
    // Type 1 gives a flowed view and type 2 a plain one, each as text for size 3 and with icons
    // otherwise. Another type gives the name view whatever the size: type 1 with size 3 is flowed
    // text, type 0 with size 3 is the name view.
    if (type == 1)
      presentation_ = size == 3 ? flowedTextPresentation : flowedIconPresentation;
    else if (type == 2)
      presentation_ = size == 3 ? textPresentation : iconPresentation;
    else
      presentation_ = namePresentation;
    container_->setFlowed(type == 1);
    if (presentation_ == namePresentation)
      container_->showNameView();
    else if (size == 3)
      container_->showTextView();
    else
      container_->showIconView();
    break;
  }
  // The font is stored as name and points with a semicolon between, so "MINCHO;8" gives MINCHO at
  // 8 points. Without a semicolon the whole text is the name and the points are 0. An empty font
  // leaves the container's font alone.
  if (font.length() > 0) {
    const std::string text = font.str();
    const size_t semicolon = text.find(';');
    const long points =
        semicolon == std::string::npos ? 0 : std::strtol(text.c_str() + semicolon + 1, nullptr, 10);
    container_->setFont(IFont(text.substr(0, semicolon), points));
  }
}

// Rebuilds the project submenu, the actions bar and the options submenu from the solution's
// present configuration. In each case the old items go before the new ones are added, so repeated
// calls do not pile them up.
void IPHProjectWindow::refreshMenus() {
  IPHTrace trace("IPHProjectWindow::refreshMenus()", 3, "IPHPWIN");
  projectMenu_.reset();
  IASSERTSTATE(menuBar_->hasItem(kProjectSubmenu));
  clearSubmenu(kProjectSubmenu);
  if (solution_ != nullptr && solution_->getProjectMenuCfg() != nullptr) {
    projectMenu_ = std::make_unique<IPHProjectMenuCfg>(*solution_->getProjectMenuCfg());
    projectMenu_->addItems(*menuBar_, kProjectSubmenu);
  }
  // The configuration refers to the actions bar, so it is dropped before the bar, and the new bar
  // is made before the new configuration.
  toolBarCfg_.reset();
  actionsBar_.reset();
  actionsBar_ = std::make_unique<IToolBar>(kActionsBarId, this);
  if (solution_ != nullptr && solution_->getToolBarCfg() != nullptr)
    toolBarCfg_ = std::make_unique<IPHToolBarCfg>(*solution_->getToolBarCfg(), *this, *actionsBar_,
                                                  *flyOver_);
  // The bar is new, so the user's choice to hide or show the tool bars is applied to it again.
  actionsBar_->show(showToolbar_);
  IASSERTSTATE(menuBar_->hasItem(kOptionsSubmenu));
  // The option configuration is used straight from the solution, so there is no member to reset
  // here as there is for the project menu.
  clearSubmenu(kOptionsSubmenu);
  if (solution_ != nullptr && solution_->getOptionMenuCfg() != nullptr)
    solution_->getOptionMenuCfg()->addItems(*menuBar_, kOptionsSubmenu);
}

void IPHProjectWindow::treeExpanded(IPHContainerObj *folder) {
  IPHTrace trace("IPHProjectWindow::treeExpanded(ICnrObj*,ICnrCtl*)", 2, kProjectWindowComponent);
  expandedFolders_.insert(folder->name());
  folder->setIcon(resourceLib()->loadIcon(kOpenFolderIcon));
  container_->expand(folder);
}

// Forgetting the name makes addTopFolder collapse the folder on the next refill; erasing a name
// that is not in the set does nothing.
void IPHProjectWindow::treeCollapsed(IPHContainerObj *folder) {
  IPHTrace trace("IPHProjectWindow::treeCollapsed(ICnrObj*,ICnrCtl*)", 2, kProjectWindowComponent);
  expandedFolders_.erase(folder->name());
  folder->setIcon(resourceLib()->loadIcon(kClosedFolderIcon));
  container_->collapse(folder);
}

// The window deletes itself, so it must have been made with new, and the caller may not use it
// after the call. CloseHandler takes a deferred way instead.
void IPHProjectWindow::close() { delete this; }

// Deletes at position 0 until nothing is left, because the later items move up after each
// deletion. GetMenuItemCount returns -1 on failure, which also ends the loop.
void IPHProjectWindow::clearItems(HMENU__ *menu) {
  while (GetMenuItemCount(menu) > 0)
    DeleteMenu(menu, 0, MF_BYPOSITION);
}

// Searches the top level of the menu bar and empties the first submenu with this id. The submenu
// itself stays, so addItems can fill it again. An id that is not found changes nothing.
void IPHProjectWindow::clearSubmenu(unsigned long id) {
  const int count = GetMenuItemCount(menuBar_->handle());
  for (int position = 0; position < count; ++position) {
    HMENU submenu = GetSubMenu(menuBar_->handle(), position);
    // GetSubMenu returns null for an item that opens no submenu, so the null test has to come
    // before the id is asked for.
    if (submenu != nullptr && ISubmenu(submenu).id() == id) {
      clearItems(submenu);
      return;
    }
  }
}

IPHProjectWindow::SortItems::SortItems(IContainerColumn *column, bool ascending)
    : column_(column), direction_(ascending ? 1 : -1) {}

// Despite its name this is a three-way comparison: negative when first sorts before second, 0 when
// they are equal and positive otherwise. The casts rely on the container holding IPHContainerObj
// records, which is what addFiles puts there.
int IPHProjectWindow::SortItems::isEqual(IContainerObject *first, IContainerObject *second,
                                         IContainerControl *) const {
  IPHTrace trace("IPHProjectWindow::SortItems::isEqual(ICnrObj*,ICnrObj*,ICnrCtl*) const", 3,
                 kProjectWindowComponent);
  using F = IPHColumnElement;
  const auto *a = static_cast<const IPHContainerObj *>(first);
  const auto *b = static_cast<const IPHContainerObj *>(second);
  const auto field = static_cast<F::RecordField>(column_->field());
  // Comparing instead of subtracting avoids wrap-around with unsigned or large values. Sizes 10
  // and 20 give -1.
  auto sign = [](auto left, auto right) { return left < right ? -1 : right < left ? 1 : 0; };
  int order = 0;
  switch (field) {
  case F::sizeField:
    order = sign(a->size(), b->size());
    break;
  case F::writeDateField:
  case F::creationDateField:
  case F::accessDateField:
    order = sign(a->dateOf(field), b->dateOf(field));
    break;
  case F::writeTimeField:
  case F::creationTimeField:
  case F::accessTimeField:
    order = sign(a->timeOf(field), b->timeOf(field));
    break;
  // Icons have no order, so each pair counts as equal.
  case F::iconField:
    trace.write("Column type not recognized, no sorting performed");
    return 0;
  default:
    order = sign(first->fieldText(field), second->fieldText(field));
    break;
  }
  // A descending sort flips the sign: the -1 for sizes 10 and 20 becomes 1, and the larger file
  // comes first.
  return order * direction_;
}

// Compares the file name alone and without regard to case, so "c:\x\drcpp.slx" matches wherever
// the solution file lies.
bool IPHProjectWindow::isDrcppProject() const {
  return windowUpper(filePart(project_->solutionFile().str())) == "DRCPP.SLX";
}

// Ends the window when the event posted by closed() arrives and leaves other events to the base
// class. After the delete the code uses static members of the object window classes and locals,
// and no member of this handler.
bool IPHProjectWindow::CloseHandler::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() != kDeleteEvent)
    return IFrameHandler::dispatchHandlerEvent(event);
  // Nothing of the window is touched after this.
  delete &window_;
  // The manager's last window gone, the initial dialog shows that it runs, to open a project
  // again or end it (posted, so the close that led here returns first).
  if (PHObjectWindow *objectWindow = PHObjectWindow::getObjectWindow();
      objectWindow != nullptr && !PHObjectHandler::anyWindowShown())
    PostMessageA(objectWindow->handle(), PHObjectHandler::aloneEvent, 0, 0);
  return true;
}

// Runs while the frame is still handling the close event, so deleting the window here would pull
// it away from under its caller. It is hidden at once and deleted when the posted event comes
// round.
bool IPHProjectWindow::CloseHandler::closed(IFrameEvent &) {
  window_.hide();
  window_.postEvent(kDeleteEvent);
  return true;
}
