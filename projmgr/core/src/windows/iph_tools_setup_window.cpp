// The tools set-up window and its tree of the solution's types and actions.
#include "iph_tools_setup_window.hpp"
#include "iph_solution.hpp"
#include "iph_tool.hpp"
#include "iph_tools_setup_action.hpp"
#include "iph_types.hpp"
#include "iphmsg.hpp"

#include <iphexcpt.hpp>
#include <iphplat.hpp>
#include <iphshow.hpp>
#include <iphtrace.hpp>

#include <idll.hpp>
#include <imenu.hpp>
#include <imsgbox.hpp>

#include <win32/gdi.h>
#include <windows.h>

namespace {

// Shows a solution's types and actions as a tree and lets the user open, create and delete them.
// Tree events reach the window, which passes them to the selected object; that object runs a modal
// dialog or a deletion and then sends the refresh command. If the solution was marked as changed,
// a refresh writes it, reads it back as a new configuration and gathers the tree's contents on a
// second thread. The posted event, or the next user action, puts these contents in the tree
// through finishRebuild(). Tree objects hold plain pointers into the configuration, so they must
// be replaced along with it.
constexpr const char *kToolsSetupWindowComponent = "IPHToolsSetupWindow";
constexpr unsigned long kSetupFrameId = 2101, kSetupCanvasId = 2183, kTreeId = 2102;
// The pop-up menu's items are created with these ids, and command() receives them back.
constexpr unsigned long kOpenNew = 20067, kOpenChange = 20068, kDelete = 20069;
constexpr unsigned long kRootString = 258, kTypesString = 259, kActionsString = 260,
                        kSetupTitleString = 262;
constexpr unsigned long kNewTypeTitle = 254, kChangeTypeTitle = 255;
constexpr unsigned long kNewActionTitle = 256, kChangeActionTitle = 257;
// Posted when a rebuild has gathered the tree's contents.
constexpr unsigned long kRebuiltEvent = 0xFFD2;

IString windowText(unsigned long id) { return IPHToolsSetupWindow::resources()->loadString(id); }

} // namespace

// Not owned: the constructor points it at the resources it was given, so they must outlive every
// use. It is null until a first window has been constructed.
const IPHResource *IPHToolsSetupWindow::pResLib_ = nullptr;

// Hands out the system's dialog font. The static is built on the first call and copied afterwards,
// so a later change of the system font is not picked up.
void sharedDialogFont(IFont &font) {
  static const IFont shared = [] {
    LOGFONTA system{};
    // If the system font cannot be read, the default IFont is used from then on.
    if (GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof system, &system) == 0)
      return IFont();
    // A negative lfHeight gives the character height and a positive one the cell height, so only
    // its size is used here.
    const long height = system.lfHeight < 0 ? -system.lfHeight : system.lfHeight;
    // Converts pixels at 96 to the inch into points, with 48 added to round to the nearest. A
    // height of 11 gives (792 + 48) / 96 = 8, and 13 gives 984 / 96 = 10.
    return IFont(system.lfFaceName, (height * 72 + 48) / 96);
  }();
  font = shared;
}

IPHToolsSetupNotebook::IPHToolsSetupNotebook(unsigned long id, IWindow *parent, IWindow *owner)
    : INotebook(id, parent, owner) {
  IFont font;
  if (isGerman())
    font = IFont("MS Sans Serif", 8);
  else
    sharedDialogFont(font);
  setFont(font);
}

// ---- Actions of the tree ----

IPHToolsSetupToolEntry::IPHToolsSetupToolEntry(const IString &name, const IString &title,
                                               IPHProjectTool *tool)
    : name(name), title(title), projectTool(tool) {}

IPHToolsSetupToolEntry::IPHToolsSetupToolEntry(const IString &name, const IString &title,
                                               IPHFileTool *tool)
    : name(name), title(title), fileTool(tool) {}

// Looks an action up by title, not by name, and returns null if there is none. The result points
// into entries_, so it is meant for immediate use while entries are still being added.
IPHToolsSetupToolEntry *IPHToolsSetupTools::findTool(const IString &title) {
  for (IPHToolsSetupToolEntry &entry : entries_)
    if (entry.title == title)
      return &entry;
  return nullptr;
}

// A title that is already known gets this tool added to its entry instead of a second row. A file
// tool and a project tool of the same title thus share one entry, which keeps the name it was
// first given. A second project tool of that title replaces the first.
void IPHToolsSetupTools::addTool(const IString &name, const IString &title, IPHProjectTool *tool) {
  if (IPHToolsSetupToolEntry *entry = findTool(title))
    entry->projectTool = tool;
  else
    entries_.emplace_back(name, title, tool);
}

// Mirrors the overload for project tools, setting the file side of a shared entry.
void IPHToolsSetupTools::addTool(const IString &name, const IString &title, IPHFileTool *tool) {
  if (IPHToolsSetupToolEntry *entry = findTool(title))
    entry->fileTool = tool;
  else
    entries_.emplace_back(name, title, tool);
}

// ---- Tree objects ----

IPHToolsSetupCnrObj::IPHToolsSetupCnrObj(ObjectType type, const IString &name,
                                         IPHProject::Ptr project)
    : IContainerObject(name.data()), name_(name), project_(project), type_(type) {}

// Creates a new type or action from a folder. Opening a folder by double-click leaves the mode at
// its default and does nothing; only the menu's command sets the mode beforehand.
void IPHToolsSetupCnrObj::handleOpen(IPHToolsSetupWindow &window) {
  IPHTrace trace("IPHToolsSetupCnrObj::handleOpen(ICnrCtl*)", 2, kToolsSetupWindowComponent);
  if (window.openMode() == IPHToolsSetupWindow::openByDefault)
    return;
  if (type_ == typesFolder) {
    // The dialog runs inside its constructor, so these local objects live long enough to serve as
    // its blank starting point.
    IPHType type(project_->solution(), "", "", 0);
    const IPHToolsSetupTypesDialog dialog(&window, project_, &type, kNewTypeTitle);
  } else if (type_ == actionsFolder) {
    // A new action starts from an empty file action in a window.
    IPHFileTool empty("");
    empty.setRunMode(IPHTool::window);
    IPHToolsSetupToolEntry entry("", "", &empty);
    const IPHToolsSetupActionDialog dialog(&window, project_, &entry, kNewActionTitle);
  }
  window.command(IPHToolsSetupWindow::refreshCommand);
  window.setOpenMode(IPHToolsSetupWindow::openByDefault);
}

void IPHToolsSetupCnrObj::handleDelete(IPHToolsSetupWindow *) {}

IPHToolsSetupTypeCnrObj::IPHToolsSetupTypeCnrObj(const IString &name, IPHProject::Ptr project,
                                                 IPHType *type)
    : IPHToolsSetupCnrObj(typeObject, name, project), typeObj_(type) {}

// A double-click arrives in the default mode and counts as a change. From the menu the mode may be
// new, and the dialog then uses this type as the pattern for another one.
void IPHToolsSetupTypeCnrObj::handleOpen(IPHToolsSetupWindow &window) {
  IPHTrace trace("IPHToolsSetupTypeCnrObj::handleOpen(ICnrCtl*)", 2, kToolsSetupWindowComponent);
  if (window.openMode() == IPHToolsSetupWindow::openByDefault)
    window.setOpenMode(IPHToolsSetupWindow::openForChange);
  {
    const IPHToolsSetupTypesDialog dialog(
        &window, project_, typeObj_,
        window.openMode() == IPHToolsSetupWindow::openForNew ? kNewTypeTitle : kChangeTypeTitle);
  }
  // The mode is reset so that the next double-click is not taken for the last menu command.
  window.setOpenMode(IPHToolsSetupWindow::openByDefault);
  // The refresh rebuilds the tree and deletes this object.
  window.command(IPHToolsSetupWindow::refreshCommand);
}

void IPHToolsSetupTypeCnrObj::handleDelete(IPHToolsSetupWindow *window) {
  IPHTrace trace("IPHToolsSetupTypeCnrObj::handleDelete(IPHToolsSetupWindow*)", 2,
                 kToolsSetupWindowComponent);
  IMessageBox box(window);
  // Anything but a clear yes leaves the solution alone.
  if (box.show(IPHMessageText(263, *IPHToolsSetupWindow::resources(), name_.data()).data(),
               IMessageBox::yesNoButton | IMessageBox::warningIcon) != IMessageBox::yes)
    return;
  project_->solution()->types()->delType(name_);
  // Without this flag the refresh command would return at once, and the deletion would be neither
  // written nor shown.
  window->setSolutionChanged(true);
  window->command(IPHToolsSetupWindow::refreshCommand);
}

IPHToolsSetupToolCnrObj::IPHToolsSetupToolCnrObj(IString name, IPHProject::Ptr project,
                                                 IPHToolsSetupToolEntry *entry)
    : IPHToolsSetupCnrObj(actionObject, name, project), entry_(entry) {}

void IPHToolsSetupToolCnrObj::handleOpen(IPHToolsSetupWindow &window) {
  IPHTrace trace("IPHToolsSetupToolCnrObj::handleOpen(ICnrCtl*)", 2, kToolsSetupWindowComponent);
  if (window.openMode() == IPHToolsSetupWindow::openByDefault)
    window.setOpenMode(IPHToolsSetupWindow::openForChange);
  {
    const IPHToolsSetupActionDialog dialog(&window, project_, entry_,
                                           window.openMode() == IPHToolsSetupWindow::openForNew
                                               ? kNewActionTitle
                                               : kChangeActionTitle);
  }
  window.setOpenMode(IPHToolsSetupWindow::openByDefault);
  window.command(IPHToolsSetupWindow::refreshCommand);
}

void IPHToolsSetupToolCnrObj::handleDelete(IPHToolsSetupWindow *window) {
  IPHTrace trace("IPHToolsSetupToolCnrObj::handleDelete(IPHToolsSetupWindow*)", 2,
                 kToolsSetupWindowComponent);
  // name_ holds the entry's title here, as passed in by createApplTree(). These two actions are
  // refused before the user is asked to confirm.
  if (name_ == "Compile" || name_ == "Link") {
    IPHToolsSetupWindow::showError(
        window, IPHMessageText(16438, *IPHToolsSetupWindow::resources(), name_.data()).data());
    return;
  }
  IMessageBox box(window);
  if (box.show(IPHMessageText(263, *IPHToolsSetupWindow::resources(), name_.data()).data(),
               IMessageBox::yesNoButton | IMessageBox::warningIcon) != IMessageBox::yes)
    return;
  // The project tool is preferred when the entry has both. The row shows a title, but the solution
  // deletes by tool name, so the name has to come from a tool.
  const IPHTool *named = entry_->projectTool != nullptr
                             ? static_cast<const IPHTool *>(entry_->projectTool)
                             : static_cast<const IPHTool *>(entry_->fileTool);
  if (named != nullptr) {
    // Copied first, because the deletion may remove the tool that this name is read from.
    const IString name = named->name();
    project_->solution()->deleteTool(name);
  }
  window->setSolutionChanged(true);
  window->command(IPHToolsSetupWindow::refreshCommand);
}

// ---- Tree ----

IPHToolsSetupTreeCnr::IPHToolsSetupTreeCnr(IWindow *parent, IWindow *owner, IPHProject::Ptr project)
    : IContainerControl(kTreeId, parent, owner, IRectangle(), IContainerControl::tabStop),
      project_(project) {}

// Runs on the second thread during a rebuild, so it only reads the configuration and fills a local
// result, without touching a window. A null solution gives empty contents. The pointers collected
// are good only as long as that configuration exists.
IPHToolsSetupTreeCnr::Contents IPHToolsSetupTreeCnr::gather(IPHSolutionConfig *solution) {
  Contents contents;
  if (solution == nullptr)
    return contents;
  if (solution->types() != nullptr)
    for (IPHType &type : solution->types()->types())
      contents.types.emplace_back(type.name(), &type);
  if (IPHToolSet *set = solution->toolSet()) {
    // File tools come first, so an entry shared with a project tool takes its name from the file
    // tool.
    for (const auto &tool : set->fileTools())
      contents.tools.addTool(tool->name(), tool->title(), tool.get());
    for (const auto &tool : set->projectTools())
      contents.tools.addTool(tool->name(), tool->title(), tool.get());
  }
  return contents;
}

// Replaces the whole tree and must run on the window's own thread. Redrawing is held back until
// all objects are in place.
void IPHToolsSetupTreeCnr::createApplTree(Contents contents) {
  IPHTrace trace("IPHToolsSetupTreeCnr::createApplTree(IPHProject::Ptr)", 2,
                 kToolsSetupWindowComponent);
  setRefreshOff();
  // The old tool objects point at entries in tools_, so they have to go before tools_ is replaced.
  deleteAllObjects();
  tools_ = std::move(contents.tools);
  root_ = static_cast<IPHToolsSetupCnrObj *>(addObject(std::make_unique<IPHToolsSetupCnrObj>(
      IPHToolsSetupCnrObj::root, windowText(kRootString), project_)));
  types_ = static_cast<IPHToolsSetupCnrObj *>(
      addObject(std::make_unique<IPHToolsSetupCnrObj>(IPHToolsSetupCnrObj::typesFolder,
                                                      windowText(kTypesString), project_),
                root_));
  actions_ = static_cast<IPHToolsSetupCnrObj *>(
      addObject(std::make_unique<IPHToolsSetupCnrObj>(IPHToolsSetupCnrObj::actionsFolder,
                                                      windowText(kActionsString), project_),
                root_));
  for (const auto &[name, type] : contents.types)
    addObject(std::make_unique<IPHToolsSetupTypeCnrObj>(name, project_, type), types_);
  // Each object keeps the address of its entry. These are taken after the move into tools_, and
  // the list must not be added to while the objects exist.
  for (IPHToolsSetupToolEntry &entry : tools_.entries())
    addObject(std::make_unique<IPHToolsSetupToolCnrObj>(entry.title, project_, &entry), actions_);
  setRefreshOff(false);
  showTreeView();
  expand(root_);
  refresh();
}

// ---- Window ----

// The tree's open (double-click, Enter) and pop-up requests.
class IPHToolsSetupWindow::TreeHdr : public ICnrHandler {
public:
  TreeHdr(IPHToolsSetupWindow &window, IContainerControl &tree) : window_(window), tree_(tree) {
    // The handler attaches itself here and detaches in its destructor, so the window must destroy
    // it before the tree.
    handleEventsFor(&tree_);
  }
  ~TreeHdr() override { stopHandlingEventsFor(&tree_); }

protected:
  bool enter(ICnrEvent &event) override {
    window_.open(static_cast<IPHToolsSetupCnrObj *>(event.object()));
    return true;
  }
  bool popupMenuRequest(ICnrMenuEvent &event) override {
    return window_.handlePopUpEvent(static_cast<IPHToolsSetupCnrObj *>(event.object()),
                                    event.mousePosition());
  }

private:
  IPHToolsSetupWindow &window_;
  IContainerControl &tree_;
};

IPHToolsSetupWindow::IPHToolsSetupWindow(IWindow *owner, IPHProject::Ptr project,
                                         const IPHResource &resources)
    : IFrameWindow(kSetupFrameId, IWindow::desktopWindow(), owner), project_(project) {
  IPHTrace trace("IPHToolsSetupWindow::IPHToolsSetupWindow(IWindow*,IPHProject::Ptr,const "
                 "IPHResource&)",
                 2, kToolsSetupWindowComponent);
  handleEventsFor(this);
  // Set before anything is built, because the error messages read their text through it.
  pResLib_ = &resources;
  canvas_ = std::make_unique<IMultiCellCanvas>(kSetupCanvasId, this, this);
  tree_ = std::make_unique<IPHToolsSetupTreeCnr>(canvas_.get(), canvas_.get(), project);
  setTitle(resources.loadString(kSetupTitleString).data());
  treeHdr_ = std::make_unique<TreeHdr>(*this, *tree_);
  canvas_->setColumnWidth(1, 1, true).setRowHeight(1, 1, true);
  setClient(canvas_.get());
  // The first fill is done directly on this thread, so the tree is complete before the window
  // appears.
  tree_->createApplTree(project_);
  canvas_->addToCell(tree_.get(), 1, 1);
  if (project_->solution() != nullptr)
    project_->solution()->setSetupWindow(this);
  // The constructor stays here until the window is closed, so registration with the solution has
  // to come first.
  showModally();
}

IPHToolsSetupWindow::~IPHToolsSetupWindow() {
  IPHTrace trace("IPHToolsSetupWindow::~IPHToolsSetupWindow()", 2, kToolsSetupWindowComponent);
  // The gathering thread posts to this window, so the window may not go away before that thread
  // has finished.
  if (rebuild_.valid())
    rebuild_.wait();
  // Registration is withdrawn only if it still names this window, so another window's registration
  // is left alone.
  if (project_->solution() != nullptr && project_->solution()->setupWindow() == this)
    project_->solution()->setSetupWindow(nullptr);
  // The order matters: the handler leaves the tree first, the frame gives up its client, and the
  // tree is destroyed before the canvas that is its parent.
  treeHdr_.reset();
  popUp_.reset();
  setClient(nullptr);
  tree_.reset();
  canvas_.reset();
  stopHandlingEventsFor(this);
}

bool IPHToolsSetupWindow::dispatchHandlerEvent(IEvent &event) {
  if (event.eventId() == kRebuiltEvent)
    return finishRebuild();
  if (event.eventId() == WM_COMMAND)
    return command(event.parameter1() & 0xFFFF);
  return false;
}

// Carries out menu commands on menuObject_, the object last clicked for a pop-up menu, and the
// refresh that the objects send themselves.
bool IPHToolsSetupWindow::command(unsigned long id) {
  IPHTrace trace("IPHToolsSetupWindow::command(ICommandEvent&)", 2, kToolsSetupWindowComponent);
  // A rebuild in progress ends first: the objects it replaces go with it.
  finishRebuild();
  try {
    switch (id) {
    case kOpenNew:
    case kOpenChange:
      // menuObject_ is null after a refresh until a new pop-up is requested, because the old
      // objects are being replaced.
      if (menuObject_ == nullptr)
        return true;
      // handleOpen() reads the mode to choose between new and change, so it has to be set before
      // the call.
      openMode_ = id == kOpenNew ? openForNew : openForChange;
      menuObject_->handleOpen(*this);
      return true;
    case kDelete:
      if (menuObject_ != nullptr)
        menuObject_->handleDelete(this);
      return true;
    case refreshCommand:
      refreshApplications();
      return false;
    default:
      return false;
    }
  } catch (IException &exception) {
    IphShowException(exception, this);
    return true;
  }
}

void IPHToolsSetupWindow::open(IPHToolsSetupCnrObj *object) {
  IPHTrace trace("IPHToolsSetupWindow::open(ICnrEnterEvent&)", 2, kToolsSetupWindowComponent);
  finishRebuild();
  if (object == nullptr)
    return;
  try {
    object->handleOpen(*this);
  } catch (IException &exception) {
    IphShowException(exception, this);
  }
}

// Remembers the object under the pointer for the command that follows and shows the menu that fits
// it. The root is remembered too but has no menu; a null object returns false.
bool IPHToolsSetupWindow::handlePopUpEvent(IPHToolsSetupCnrObj *object, const IPoint &at) {
  IPHTrace trace("IPHToolsSetupWindow::handlePopUpEvent(IMenuEvent&)", 2,
                 kToolsSetupWindowComponent);
  finishRebuild();
  popUp_.reset();
  if (object == nullptr)
    return false;
  menuObject_ = object;
  if (object->objectType() == IPHToolsSetupCnrObj::root)
    return true;
  // Held as a member, so the menu still exists after this method returns. The reset above removes
  // the previous one.
  popUp_ = std::make_unique<IPopUpMenu>(tree_.get());
  popUp_->addText(kOpenNew, windowText(251).data());
  // Folders offer only the new item, since they cannot be changed or deleted.
  if (object->objectType() == IPHToolsSetupCnrObj::typeObject ||
      object->objectType() == IPHToolsSetupCnrObj::actionObject) {
    popUp_->addText(kOpenChange, windowText(252).data());
    popUp_->addText(kDelete, windowText(253).data());
  }
  popUp_->show(at);
  return true;
}

// Saves the solution and replaces it with a fresh reading, then moves projects, window and tree
// over to that one. Nothing happens unless the flag was set by an edit.
void IPHToolsSetupWindow::refreshApplications() {
  IPHTrace trace("IPHToolsSetupWindow::refreshApplications()", 2, kToolsSetupWindowComponent);
  if (solutionChanged_ == 0)
    return;
  IPHSolutionConfig *old = project_->solution();
  IPHProject *kept = old->currentProject();
  old->writeConfigFile();
  std::string file = old->fileName().str();
  // refresh() is given the bare file name: both kinds of slash are accepted, so c:\work\apps.cfg
  // becomes apps.cfg, and a name without a path stays whole.
  const size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos)
    file = file.substr(slash + 1);
  IPHSolutionConfig *fresh = IPHSolutionConfig::refresh(file);
  fresh->setCurrentProject(kept);
  fresh->setSetupWindow(this);
  // Every open project of the old reading moves, windows and menus too;
  // the kept project is attached after, or its window would be skipped.
  IPHProject::updateSolnCfgs(old, fresh);
  // The two pointers may be the same project, or the first may be null. The test on solution()
  // makes a second visit to an already moved project do nothing.
  for (IPHProject *project : {kept, project_.get()})
    if (project != nullptr && project->solution() != fresh)
      project->setSoln(fresh);
  // The tree's objects point into the old configuration: none is used again.
  menuObject_ = nullptr;
  // Must come before the flag is cleared, because refreshApplTree() checks the same flag and would
  // return without starting a rebuild.
  refreshApplTree();
  solutionChanged_ = 0;
}

void IPHToolsSetupWindow::refreshApplTree() {
  IPHTrace trace("IPHToolsSetupWindow::refreshApplTree()", 2, kToolsSetupWindowComponent);
  if (solutionChanged_ == 0)
    return;
  // The thread only gathers; the tree is changed on this thread when the
  // contents arrive.
  IPHSolutionConfig *solution = project_->solution();
  rebuild_ = std::async(std::launch::async, [this, solution] {
    IPHToolsSetupTreeCnr::Contents contents = IPHToolsSetupTreeCnr::gather(solution);
    // The event is posted before the result is returned and can therefore arrive early; get() in
    // finishRebuild() then waits the short remaining time.
    postEvent(kRebuiltEvent);
    return contents;
  });
}

// Puts gathered contents into the tree, waiting for the thread if need be, and returns false when
// no rebuild is pending.
bool IPHToolsSetupWindow::finishRebuild() {
  if (!rebuild_.valid())
    return false;
  // get() leaves the future invalid, so each rebuild is used once. If a command has already
  // fetched it, the posted event arrives later and finds nothing to do.
  tree_->createApplTree(rebuild_.get());
  return true;
}

// Creates the help window for a dialog; the signature only names the caller in the trace. A
// failure is traced and gives null, so a dialog still opens without help and its callers must test
// the pointer.
std::unique_ptr<IHelpWindow> IPHToolsSetupWindow::makeHelp(IFrameWindow *frame,
                                                           const char *signature) {
  IPHTrace trace(signature, 2, kToolsSetupWindowComponent);
  try {
    auto help = std::make_unique<IHelpWindow>(15022, frame, windowText(15021).data());
    help->setHelpLibraries(windowText(15024).data());
    help->setAssociatedWindow(frame);
    return help;
  } catch (const IException &exception) {
    trace.write(exception);
    return nullptr;
  }
}

// Answers the help messages for a dialog and returns false for other events. Keys help is answered
// with the panel id given by the caller, and a missing subitem falls back to the general help.
bool IPHToolsSetupWindow::dialogHelp(IEvent &event, IHelpWindow *help, unsigned long keysPanel,
                                     const char *signature) {
  IPHTrace trace(signature, 2, kToolsSetupWindowComponent);
  switch (event.eventId()) {
  case IHELP_KEYS_HELP_ID:
    event.setResult(keysPanel);
    return true;
  case IHELP_SUBITEM_NOT_FOUND:
    if (help != nullptr)
      help->show(IHelpWindow::general);
    return true;
  case IHELP_ERROR:
    trace.write("Error=" + IString(event.parameter1()));
    return true;
  case IHELP_UNDEFINED:
    return true;
  default:
    return false;
  }
}

// Looks the text up in the window's resources, so a window must have been constructed first. The
// other overload takes finished text, such as a message with a name filled in.
void IPHToolsSetupWindow::showError(IWindow *owner, unsigned long message) {
  showError(owner, pResLib_->loadString(message).data());
}

void IPHToolsSetupWindow::showError(IWindow *owner, const char *text) {
  IMessageBox(owner).show(text, IMessageBox::okButton | IMessageBox::errorIcon);
}
