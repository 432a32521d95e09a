// The components tree's lazy rows: the part change list, the children a row
// gets on its first expansion, the rows' default actions, pop-up menus and
// their commands.
#include "session/session_components_container.hpp"

#include "bindings/view_kind.hpp"
#include "bindings/view_tk.hpp"
#include "model/application.hpp"
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "session/session_threads_container.hpp"
#include "session_tree_support.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icnrhdr.hpp>
#include <imenu.hpp>

namespace {

constexpr uint8_t partChangedFlag = 0x08, partAddedFlag = 0x20;
constexpr unsigned long busyText = 17124;
// The menu ids also mark the ranges of their commands: 1811 to 1814, 1821 and 1822, and 1831 are
// the ones runCommand accepts.
constexpr unsigned long entryMenu = 1810, partMenu = 1820, moduleMenu = 1830;

using Row = ComponentsContainerRow;

// The cast is unchecked and relies on this container holding nothing but its own row type. A null
// object stays null.
Row *rowOf(IContainerObject *object) { return static_cast<Row *>(object); }

// Null when there is no application; process(0) is passed on as it comes, so callers test the
// result.
DebuggeeProcess *currentProcess(const SessionServices &services) {
  Application *application = services.application();
  return application != nullptr ? application->process(0) : nullptr;
}

} // namespace

// Expansions, Enter and double clicks, pop-up requests, presentation
// changes.
class SessionComponentsContainer::Handler
    : public SessionTreeHandler<SessionComponentsContainer, ComponentsContainerRow> {
public:
  using SessionTreeHandler::SessionTreeHandler;

protected:
  bool treeExpanded(IContainerObject *object, IContainerControl *) override {
    // Reading rows needs the engine, which is busy with a request. The row is folded up again and
    // stays unloaded, so a later expansion can still fill it.
    if (tree_.services().isRequestPending()) {
      beep();
      tree_.collapse(object);
      return true;
    }
    tree_.expandRow(rowOf(object));
    return true;
  }
};

// Sets up an empty tree: the rows come from fillModules and the update calls. The handler is
// attached in the body, once the members it reaches through the container exist.
SessionComponentsContainer::SessionComponentsContainer(IWindow *owner, IWindow *parent,
                                                       const std::string &title, uint32_t options,
                                                       SessionServices &services)
    : ListContainerBase(windowId, parent, owner), services_(services), title_(title),
      options_(options), order_((options & sortOption) != 0),
      handler_(std::make_unique<Handler>(*this)) {
  handler_->handleEventsFor(this);
  showTreeView();
  setRefreshOff(false);
  refresh();
}

// The handler is detached while it still exists; it is a member and is destroyed right after this
// body.
SessionComponentsContainer::~SessionComponentsContainer() {
  if (handler_)
    handler_->stopHandlingEventsFor(this);
}

// Switching sorting off leaves the rows where they are. It only keeps finish from sorting later,
// so new rows then stay where they were added.
void SessionComponentsContainer::setSorting(bool sorting) {
  order_ = ComponentsRowOrder(sorting);
  if (sorting)
    sort(order_);
  refresh();
}

// Without a settings manager the change of presentation is not stored.
void SessionComponentsContainer::takePresentation(unsigned long flags) {
  if (SettingsManager *manager = services_.settingsManager()) {
    GeneralSettings &settings = manager->generalSettings(true);
    takeTreeLook(*this, flags, settings.listColorA, settings.listContainerFont);
  }
}

void SessionComponentsContainer::applyListSettings(const GeneralSettings &settings) {
  // As the threads tree: the first colour is the background.
  applyTreeLook(*this, settings.listColorA, settings.listContainerFont);
}

// Collects the rows level by level, placeholders included. The list grows while it is walked, so
// the loop uses an index: an iterator would become invalid at the first push_back that
// reallocates.
std::vector<Row *> SessionComponentsContainer::allRows() const {
  std::vector<Row *> rows;
  std::vector<IContainerObject *> pending = childObjects();
  for (size_t i = 0; i < pending.size(); ++i) {
    rows.push_back(rowOf(pending[i]));
    for (IContainerObject *child : childObjects(pending[i]))
      pending.push_back(child);
  }
  return rows;
}

// The mask says which bits of the id count: part rows compare 16 bits, entry rows all 32.
// Placeholders carry id 0 and are skipped through isReal, so they never pass for a row with that
// id.
Row *SessionComponentsContainer::findRow(Row::Kind kind, uint32_t id, uint32_t mask) const {
  for (Row *row : allRows())
    if (row->kind() == kind && row->isReal() && (row->id() & mask) == (id & mask))
      return row;
  return nullptr;
}

Row *SessionComponentsContainer::findPartRow(uint16_t partId) const {
  return findRow(Row::partKind, partId, 0xFFFF);
}

Row *SessionComponentsContainer::findEntryRow(uint32_t entryId) const {
  return findRow(Row::entryKind, entryId, 0xFFFFFFFF);
}

Row *SessionComponentsContainer::moduleRowOfPart(uint16_t partId) {
  return findModuleRow(moduleTK_.partModule(partId));
}

// File indices start at 0 again in every part, so the search must stay among the children of one
// part row.
Row *SessionComponentsContainer::findFileRow(Row *partRow, uint32_t fileIndex) const {
  for (IContainerObject *object : childObjects(partRow)) {
    Row *row = rowOf(object);
    if (row->kind() == Row::fileKind && row->isReal() && row->id() == fileIndex)
      return row;
  }
  return nullptr;
}

// The result can be a placeholder; setEntryBreakpoint tests isReal for that reason.
Row *SessionComponentsContainer::selectedEntryRow() const {
  IContainerObject *cursored = cursoredObject();
  return cursored != nullptr && rowOf(cursored)->kind() == Row::entryKind ? rowOf(cursored)
                                                                          : nullptr;
}

// A null row means the row at the cursor; 0 is the answer when there is none either.
uint8_t SessionComponentsContainer::rowKind(Row *row) const {
  if (row == nullptr)
    row = rowOf(cursoredObject());
  return row != nullptr ? row->kind() : 0;
}

Row *SessionComponentsContainer::addPartRow(uint16_t partId, Row *moduleRow) {
  auto row = std::make_unique<Row>(Row::partKind, partId, true);
  row->setIconText(partTK_.partName(partId));
  IContainerObject *part = addObject(std::move(row), moduleRow);
  // The placeholder makes the part expandable without asking the engine for its files or entries
  // yet.
  addObject(std::make_unique<Row>(Row::entryKind, 0, false), part);
  collapse(part);
  return rowOf(part);
}

void SessionComponentsContainer::fillParts() {
  setRefreshOff(true);
  for (PartTK::Changed next = partTK_.nextPart(0); next.id != 0; next = partTK_.nextPart(next.id))
    if (shows(next.word))
      addPartRow(next.id, moduleRowOfPart(next.id));
  finish();
}

void SessionComponentsContainer::updateParts() {
  setRefreshOff(true);
  for (PartTK::Changed next = partTK_.nextChangedPart(0); next.id != 0;
       next = partTK_.nextChangedPart(next.id)) {
    if (!shows(next.word))
      continue;
    if (next.flags & PartTK::removedFlag) {
      if (Row *row = findPartRow(next.id))
        removeObject(row);
    }
    const bool added = (next.flags & partAddedFlag) != 0;
    // An entry flagged 0x28, changed and added together, counts as added only. A part that is
    // merely changed still gets a row if it has none, since it may not have qualified for one
    // earlier.
    const bool changed = (next.flags & partChangedFlag) != 0 &&
                         (next.flags & (PartTK::removedFlag | partAddedFlag)) == 0;
    if ((added || changed) && findPartRow(next.id) == nullptr) {
      // A module not yet expanded makes its part rows when it is.
      Row *module = moduleRowOfPart(next.id);
      // Adding the row to an unexpanded module would produce it twice, because loadModule later
      // adds the module's parts without looking for existing rows.
      if (module != nullptr && module->childrenLoaded())
        addPartRow(next.id, module);
    }
  }
  finish();
}

// View number 0 means there is no process or no first view kind; callers pass it on without a
// test.
uint16_t SessionComponentsContainer::defaultView() const {
  DebuggeeProcess *process = currentProcess(services_);
  ViewKind *kind = process != nullptr ? process->viewKindAt(0) : nullptr;
  return kind != nullptr ? kind->viewNumber : 0;
}

// Must run before nextPartEntry walks the part, so that the walk finds the entries loaded. Loading
// is skipped when they are already there.
void SessionComponentsContainer::ensureEntries(uint16_t partId) {
  if (!partTK_.verifyPartEntries(partId))
    partTK_.loadPartEntries(partId);
}

// Fills a row once, on its first expansion. Parts and files are refused with a beep while a
// request is pending, and stay unloaded for another try; modules are let through. The kind of the
// row then picks the loader.
void SessionComponentsContainer::expandRow(Row *row) {
  if (row == nullptr || row->childrenLoaded())
    return;
  if (row->kind() != Row::moduleKind && services_.isRequestPending()) {
    beep();
    return;
  }
  services_.showSessionBusyMessage(busyText, 0);
  // With both flags down, a finish reached during loading cannot sort or redraw a half-filled
  // branch. They must be up again before the finish below, or the new rows would stay unsorted and
  // refreshing would stay off.
  sortAllowed_ = refreshAllowed_ = false;
  setRefreshOff(true);
  // Marked before loading, so that a second expansion of the same row during the load returns at
  // once instead of adding the children twice.
  row->setChildrenLoaded();
  const std::vector<IContainerObject *> children = childObjects(row);
  // The placeholder was added first, so looking at the front child is enough; a real child there
  // is kept.
  if (!children.empty() && !rowOf(children.front())->isReal())
    removeObject(children.front());
  switch (row->kind()) {
  case Row::moduleKind:
    loadModule(row);
    break;
  case Row::partKind:
    loadPart(row);
    break;
  case Row::fileKind:
    loadFiles(row);
    break;
  default:
    break;
  }
  sortAllowed_ = refreshAllowed_ = true;
  finish();
  services_.showSessionReadyMessage();
}

// Without the show-all option, parts lacking debug information get no row.
void SessionComponentsContainer::loadModule(Row *row) {
  for (const uint16_t partId : moduleTK_.partIds(row->id()))
    if ((options_ & showAllOption) || partTK_.queryDebugInfo(partId) != 0)
      addPartRow(partId, row);
}

// Chooses between two shapes of the tree. With no source file or just one, the entries go directly
// below the part; with three files, say, there are file rows 0, 1 and 2, each with a placeholder
// that loadFiles later replaces.
void SessionComponentsContainer::loadPart(Row *row) {
  const auto partId = static_cast<uint16_t>(row->id());
  const uint16_t viewNumber = defaultView();
  ViewTK view(services_);
  // The view is verified before its file count is read, as the count and the names below belong to
  // this view.
  view.verifyView(ViewKey{partId, 0, viewNumber});
  const uint16_t files = view.sourceFileIndices(partId, viewNumber);
  if (files < 2) {
    ensureEntries(partId);
    for (uint32_t entry = partTK_.nextPartEntry(partId, 0); entry != 0;
         entry = partTK_.nextPartEntry(partId, entry)) {
      auto made = std::make_unique<Row>(Row::entryKind, entry, true);
      made->setIconText(partTK_.entryName(entry));
      addObject(std::move(made), row);
    }
    return;
  }
  for (uint32_t index = 0; index < files; ++index) {
    auto made = std::make_unique<Row>(Row::fileKind, index, true);
    made->setIconText(view.fileName(ViewKey{partId, index, viewNumber}).fileName);
    IContainerObject *file = addObject(std::move(made), row);
    addObject(std::make_unique<Row>(Row::entryKind, 0, false), file);
    collapse(file);
  }
}

// Entries are listed by part, not by file, so one walk fills the expanded file and all its
// siblings. Each entry goes below the file that its context names in the default view.
void SessionComponentsContainer::loadFiles(Row *fileRow) {
  Row *part = rowOf(parentObject(fileRow));
  if (part == nullptr)
    return;
  const auto partId = static_cast<uint16_t>(part->id());
  const uint16_t viewNumber = defaultView();
  // Prepares a file row for its first entry: marks it loaded and drops the placeholder. The
  // expanded row passes the test although expandRow has already marked it; repeating the steps
  // does no harm, as a real front child is kept.
  const auto takeOver = [&](Row *file) {
    if (file->childrenLoaded() && file != fileRow)
      return;
    file->setChildrenLoaded();
    const std::vector<IContainerObject *> children = childObjects(file);
    if (!children.empty() && !rowOf(children.front())->isReal())
      removeObject(children.front());
  };
  ensureEntries(partId);
  for (uint32_t entry = partTK_.nextPartEntry(partId, 0); entry != 0;
       entry = partTK_.nextPartEntry(partId, entry)) {
    uint32_t fileIndex = 0, line = 0;
    partTK_.entryFileContext(entry, viewNumber, fileIndex, line);
    Row *file = findFileRow(part, fileIndex);
    // An entry of a file the part does not list has no row to go under.
    if (file == nullptr)
      continue;
    takeOver(file);
    auto made = std::make_unique<Row>(Row::entryKind, entry, true);
    made->setIconText(partTK_.entryName(entry));
    addObject(std::move(made), file);
  }
  // Files that got no entry are settled too. They lose their placeholder and count as loaded, so
  // expanding one later does not walk the part again and add every entry a second time.
  for (IContainerObject *object : childObjects(part)) {
    Row *file = rowOf(object);
    if (file->kind() == Row::fileKind && !file->childrenLoaded()) {
      file->setChildrenLoaded();
      const std::vector<IContainerObject *> children = childObjects(file);
      if (!children.empty() && !rowOf(children.front())->isReal())
        removeObject(children.front());
    }
  }
}

// The request test comes first, so even a module row, which runDefaultAction would fold or unfold
// regardless, does nothing but beep here.
void SessionComponentsContainer::openSelectedRow() {
  if (services_.isRequestPending()) {
    beep();
    return;
  }
  if (IContainerObject *cursored = cursoredObject())
    runDefaultAction(rowOf(cursored));
}

namespace {

// Needs both a thread row, the selected one or else the first, and a process that knows its id.
// Null otherwise, also when no threads tree is set.
DebuggeeThread *selectedThread(const SessionServices &services, SessionThreadsContainer *threads) {
  ThreadRow *row = threads != nullptr ? threads->selectedOrFirstThreadRow() : nullptr;
  DebuggeeProcess *process = currentProcess(services);
  return row != nullptr && process != nullptr ? process->findThread(row->threadId()) : nullptr;
}

} // namespace

// Modules only fold or unfold and need no thread. An entry without a thread beeps, whereas a part
// or file without one is passed over silently.
void SessionComponentsContainer::runDefaultAction(Row *row) {
  if (row->kind() == Row::moduleKind) {
    if (isCollapsed(row))
      expand(row);
    else
      collapse(row);
    return;
  }
  DebuggeeThread *thread = selectedThread(services_, threads_);
  if (services_.isRequestPending() || !row->isReal() ||
      (row->kind() == Row::entryKind && thread == nullptr)) {
    beep();
    return;
  }
  if (thread == nullptr)
    return;
  switch (row->kind()) {
  case Row::partKind:
    thread->showPartInView(static_cast<uint16_t>(row->id()), nullptr);
    break;
  case Row::fileKind:
    if (Row *part = rowOf(parentObject(row)))
      thread->showLocation(static_cast<uint16_t>(part->id()), row->id(), 1, defaultView());
    break;
  case Row::entryKind:
    thread->showEntry(partTK_.entryPartId(row->id()), row->id(), -1);
    break;
  default:
    break;
  }
}

void SessionComponentsContainer::removeSelectedModule() {
  IContainerObject *cursored = cursoredObject();
  if (cursored == nullptr || rowOf(cursored)->kind() != Row::moduleKind)
    return;
  // Only the module itself is removed here. Its row goes when updateModules meets the module with
  // removedFlag set.
  moduleTK_.removeModule(rowOf(cursored)->id());
}

// Item 1813 needs both entry breakpoints and a thread, 1814 only the former and 1811 only the
// latter. With breakpoints but no thread, 1813 and 1811 are removed and 1814 stays.
std::vector<unsigned long> SessionComponentsContainer::entryMenuRemovals() const {
  const bool entryBreakpoints = EngineCapabilities().canSetEntryBreakpoint() != 0;
  const bool withThread = threads_ != nullptr && threads_->selectedOrFirstThreadRow() != nullptr;
  std::vector<unsigned long> removed;
  if (!entryBreakpoints)
    removed.push_back(1814);
  if (!entryBreakpoints || !withThread)
    removed.push_back(1813);
  if (!withThread)
    removed.push_back(1811);
  return removed;
}

void SessionComponentsContainer::showRowMenu(Row *row, const IPoint &position) {
  // The cursor has to move first: the menu's commands carry no row and act on the one at the
  // cursor.
  setSelected(row);
  setCursor(row);
  const bool withThread = threads_ != nullptr && threads_->selectedOrFirstThreadRow() != nullptr;
  unsigned long menuId = 0;
  std::vector<unsigned long> removed;
  switch (row->kind()) {
  case Row::entryKind:
    menuId = entryMenu;
    removed = entryMenuRemovals();
    break;
  case Row::partKind:
  case Row::fileKind:
    if (withThread)
      menuId = partMenu;
    break;
  case Row::moduleKind:
    if (EngineCapabilities().hasFileOption28() != 0)
      menuId = moduleMenu;
    break;
  default:
    break;
  }
  // No menu appears for a part or file without a thread, or for a module when the engine lacks the
  // option; the row stays selected all the same.
  if (menuId == 0)
    return;
  // The commands reach the session window through the menu's owner.
  IWindow *owner = this->owner() != nullptr ? this->owner() : this;
  IPopUpMenu menu(menuId, owner, services_.resourceLibrary());
  for (const unsigned long item : removed)
    if (menu.hasItem(item))
      menu.deleteItem(item);
  menu.show(position);
}

// The thread id is 0 for command 1814 and that of the chosen thread for 1813. A placeholder row is
// turned away, as its id 0 names no entry.
void SessionComponentsContainer::setEntryBreakpoint(uint32_t threadId) {
  Row *entry = selectedEntryRow();
  DebuggeeProcess *process = currentProcess(services_);
  if (entry == nullptr || !entry->isReal() || process == nullptr)
    return;
  if (BreakpointList *list = process->breakpointList())
    list->setEntryBreakpoint(entry->id(), threadId);
}

// The result tells whether the command belongs to this tree, not whether it did anything: a
// command refused with a beep still gives true, and only foreign ids give false.
bool SessionComponentsContainer::runCommand(unsigned long command) {
  switch (command) {
  case 1811:
  case 1812:
  case 1813:
  case 1814:
  case 1821:
  case 1822:
  case 1831:
    break;
  default:
    return false;
  }
  if (services_.isRequestPending()) {
    beep();
    return true;
  }
  switch (command) {
  case 1811:
  case 1821:
    openSelectedRow();
    break;
  case 1813: {
    ThreadRow *thread = threads_ != nullptr ? threads_->selectedOrFirstThreadRow() : nullptr;
    if (thread != nullptr)
      setEntryBreakpoint(thread->threadId());
    break;
  }
  case 1814:
    setEntryBreakpoint(0);
    break;
  case 1831:
    removeSelectedModule();
    break;
  default:
    break;
  }
  return true;
}
